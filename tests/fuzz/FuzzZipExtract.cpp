// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a ZIP archive, checked and extracted as the installer extracts its payload,
// into a fresh folder inside a fresh parent. Anything that appears in the parent beside that
// folder is a write outside it, and stops the run.
#include "Utils/FolderListing.h"
#include "Worker/ArchiveEntryNames.h"
#include "Worker/ArchiveExtractor.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Velmora::Installer;

    static const auto parent = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("velmora-fuzz-zip-" + juce::String ((int) ::getpid()));
    Velmora::Platform::deleteRecursively (parent);
    parent.createDirectory();
    const auto target = parent.getChildFile ("target");

    if (ArchiveEntryNames::checkArchive (data, size).wasOk())
    {
        juce::MemoryInputStream in (data, size, false);
        juce::ZipFile zip (in);

        ArchiveExtractor extractor (nullptr, nullptr);
        extractor.extract (zip, target);
    }

    // Whatever is left once the target is gone was written outside it, whatever its name.
    Velmora::Platform::deleteRecursively (target);

    if (! Velmora::Platform::isEmptyFolder (parent))
        __builtin_trap();

    Velmora::Platform::deleteRecursively (parent);
    return 0;
}
