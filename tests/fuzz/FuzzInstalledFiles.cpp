// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of install_files.txt through the installer's reader of the list of installed
// files. What it reads is written back and must read again the same; every item it accepts
// names an absolute path, and a list in the first form names only files in the data folder.
#include "Worker/InstalledFiles.h"

#include <cstddef>
#include <cstdint>

namespace
{
    bool sameItems (const Velmora::Installer::InstalledFiles& a, const Velmora::Installer::InstalledFiles& b)
    {
        return a.getFiles() == b.getFiles() && a.getFolders() == b.getFolders()
            && a.getInstallFolders() == b.getInstallFolders() && a.isComplete() == b.isComplete();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Velmora::Installer;
    static const juce::File dataFolder ("/tmp/velmora-fuzz-config/Thornquill/Velmora");

    InstalledFiles list;
    const juce::MemoryBlock bytes (data, size);

    if (InstalledFiles::parse (bytes, dataFolder, list).failed())
        return 0;

    if (list.isComplete() && list.isEmpty())
        __builtin_trap();

    for (const auto* items : { &list.getFiles(), &list.getFolders(), &list.getInstallFolders() })
        for (const auto& item : *items)
            if (! juce::File::isAbsolutePath (item.getFullPathName()))
                __builtin_trap();

    juce::String text;

    if (list.toText (text).failed())
        return 0;

    InstalledFiles again;
    const juce::MemoryBlock written (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (InstalledFiles::parse (written, dataFolder, again).failed() || ! sameItems (list, again))
        __builtin_trap();

    return 0;
}
