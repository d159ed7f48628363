// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of writing only what the reader gives back, on the project of the reader's benchmark
// (LargeProject.h). Three writers of the same document into memory (no disk):
//   framework  - the framework's own writer (XmlElement::writeTo), which writes any string
//   check      - the checked writer's pass over every name and text, alone
//   checked    - SafeXml::write, what the program saves with: the pass, the framework's writer
//                and the reader reading the text back before it may replace a file
// Usage: velmora_bench_xmlwriter [runs]   (best of `runs`, default 5)
#include "BenchSupport.h"
#include "LargeProject.h"

#include "Utils/SafeXmlWriter.h"

#include <cstdio>

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 5;
    const auto project = BenchSupport::largeProject();

    juce::MemoryOutputStream plain, checked;
    bool passes = true;

    const auto framework = BenchSupport::bestCpuSeconds (runs, [&] { plain.reset(); project->writeTo (plain); });
    const auto check = BenchSupport::bestCpuSeconds (runs, [&] { passes = SafeXml::checkWritable (*project).wasOk() && passes; });
    const auto written = BenchSupport::bestCpuSeconds (runs, [&]
    {
        checked.reset();
        passes = SafeXml::write (*project, checked, Velmora::FileSizeLimits::projectFiles).wasOk() && passes;
    });

    const auto mb = (double) plain.getDataSize() / BenchSupport::megabyte;
    std::printf ("project text: %.2f MB\n", mb);

    const auto line = [mb, framework] (const char* name, double seconds) {
        std::printf ("%-10s %8.1f ms  %7.1f MB/s  %5.2fx the framework's writer\n",
                     name, seconds * 1000.0, mb / seconds, seconds / framework);
    };

    line ("framework", framework);
    line ("check", check);
    line ("checked", written);
    std::printf ("same text, every check passed: %s\n",
                 passes && plain.getMemoryBlock() == checked.getMemoryBlock() ? "yes" : "NO");
    return 0;
}
