// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Forms/EulaTemplates.h"

namespace EulaTemplates
{
namespace
{
    // Keeps the licence texts as constant strings and hands them out by combo-box id, with a
    // matching list of names. Text and name are tied only by number: the name at index i belongs
    // to id i + 1, so a new template needs an enum value, a case and a name at the same position.
    // Adjacent literals join into one string, so a paragraph is one long line that ends only at
    // its "\n", and a piece that continues needs its trailing space.
    const char* const commercial =
        "END USER LICENSE AGREEMENT\n"
        "\n"
        "This End User License Agreement (\"Agreement\") is a legal agreement between you and [Company Name] "
        "(\"Licensor\") for the software product identified above (\"Software\").\n"
        "\n"
        "BY INSTALLING, COPYING, OR OTHERWISE USING THE SOFTWARE, YOU AGREE TO BE BOUND BY THE TERMS OF THIS AGREEMENT.\n"
        "\n"
        "1. LICENSE GRANT\n"
        "Licensor grants you a non-exclusive, non-transferable license to use the Software in accordance with "
        "the terms of this Agreement.\n"
        "\n"
        "2. RESTRICTIONS\n"
        "You may not reverse engineer, decompile, or disassemble the Software.\n"
        "\n"
        "3. TERMINATION\n"
        "This license is effective until terminated. It will terminate automatically without notice if you fail "
        "to comply with any term of this Agreement.\n"
        "\n"
        "4. LIMITED WARRANTY\n"
        "The Software is provided \"AS IS\" without warranty of any kind.\n"
        "\n"
        "Copyright (c) [Year] [Company Name]. All rights reserved.";

    // The MIT License, its paragraphs unwrapped so the editor wraps them to its width.
    const char* const mit =
        "MIT License\n"
        "\n"
        "Copyright (c) [Year] [Company Name]\n"
        "\n"
        "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
        "associated documentation files (the \"Software\"), to deal in the Software without restriction, including "
        "without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell "
        "copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the "
        "following conditions:\n"
        "\n"
        "The above copyright notice and this permission notice shall be included in all copies or substantial "
        "portions of the Software.\n"
        "\n"
        "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
        "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
        "EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER "
        "IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR "
        "THE USE OR OTHER DEALINGS IN THE SOFTWARE.";
}

// Takes a plain int because that is what a combo box reports as its selected id.
juce::String get (int id)
{
    switch (id)
    {
        case standardCommercial: return commercial;
        case openSource:         return mit;
        // A prompt, not a licence: it reaches the editor as ordinary text that the user has to
        // replace.
        case custom:             return "Enter your custom EULA text here...";
        // Includes 0, which a combo box reports when nothing is selected.
        default:                 return {};
    }
}

juce::StringArray getNames()
{
    // The order must follow the enum: "Open Source License" at index 1 is shown under id 2, for
    // which get() returns the MIT text.
    return { "Standard Commercial License", "Open Source License", "Custom License" };
}
}
