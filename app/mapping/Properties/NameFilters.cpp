// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/Properties/NameFilters.h"

#include <string>

// Copies the accepted parts of the input into a new string, byte by byte for the plug-in name and
// character by character for the company name, so accented letters survive only in the latter.
juce::String PluginNameFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    // Byte by byte over the UTF-8 form: every byte of a multi-byte character is >= 0x80.
    const auto bytes = newInput.toStdString();
    std::string accepted;

    for (const auto byte : bytes)
    {
        const auto c = static_cast<unsigned char> (byte);

        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ',')
            accepted.push_back (static_cast<char> (c));
    }

    return juce::String (accepted);
}

juce::String CompanyNameFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    juce::String accepted;

    for (auto p = newInput.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Refuses both control ranges and delete: "A/B", a tab and "C" become "ABC", while 0xa0
        // and above pass.
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            continue;

        accepted += juce::String::charToString (c);
    }

    return accepted;
}
