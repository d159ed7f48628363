// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of reading outside XML safely, measured on project text as the program writes it:
// a project of 8 presets with 128 samples each and a design carrying 4 MB of embedded images.
// Three readers of the same bytes, each into the framework's XmlElement and then a value tree:
//   framework  - the framework's own reader (XmlDocument), as before; hangs on some inputs
//   check+fw   - a checking pass (UTF-8 and nesting depth) before the framework's reader
//   expat      - SafeXml: expat building the XmlElement (what the program uses)
// Usage: velmora_bench_xmlreader [runs]   (best of `runs`, default 5)
#include "BenchSupport.h"
#include "LargeProject.h"

#include "Utils/SafeXml.h"
#include "Utils/Utf8.h"

#include <cstdio>

namespace
{
    /** The checking pass: valid UTF-8, then the deepest nesting of elements, by a scan that
        knows tags, comments, processing instructions, CDATA and quoted attribute values. */
    bool checkBeforeFramework (const char* text, size_t size, int maxDepth)
    {
        if (! Velmora::Utf8::isValid (text, size))
            return false;

        int depth = 0;

        for (size_t i = 0; i < size; ++i)
        {
            if (text[i] != '<' || i + 1 >= size)
                continue;

            const auto next = text[i + 1];

            if (next == '?' || next == '!')
                continue;

            if (next == '/')
            {
                --depth;
                continue;
            }

            char quote = 0;
            size_t j = i + 1;

            for (; j < size; ++j)
            {
                if (quote != 0) { if (text[j] == quote) quote = 0; continue; }
                if (text[j] == '"' || text[j] == '\'') { quote = text[j]; continue; }
                if (text[j] == '>') break;
            }

            if (j < size && text[j - 1] != '/' && ++depth > maxDepth)
                return false;

            i = j;
        }

        return true;
    }
}

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 5;
    const auto text = BenchSupport::largeProject()->toString();
    const auto* bytes = text.toRawUTF8();
    const auto size = (size_t) text.getNumBytesAsUTF8();
    const auto mb = (double) size / BenchSupport::megabyte;

    std::printf ("project text: %.2f MB\n", mb);

    juce::ValueTree a, b, c;
    const auto framework = BenchSupport::bestCpuSeconds (runs, [&] { a = juce::ValueTree::fromXml (*juce::XmlDocument::parse (text)); });
    const auto checked = BenchSupport::bestCpuSeconds (runs, [&] {
        if (checkBeforeFramework (bytes, size, SafeXml::maxDepth))
            b = juce::ValueTree::fromXml (*juce::XmlDocument::parse (text));
    });
    const auto expat = BenchSupport::bestCpuSeconds (runs, [&] { c = SafeXml::toValueTree (*SafeXml::parse (bytes, size).element); });

    const auto line = [mb] (const char* name, double seconds) {
        std::printf ("%-10s %8.1f ms  %7.1f MB/s\n", name, seconds * 1000.0, mb / seconds);
    };

    line ("framework", framework);
    line ("check+fw", checked);
    line ("expat", expat);
    std::printf ("same trees: %s\n", a.isEquivalentTo (b) && a.isEquivalentTo (c) ? "yes" : "NO");
    return 0;
}
