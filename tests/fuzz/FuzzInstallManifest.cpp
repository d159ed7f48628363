// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of install_manifest.json through the installer's manifest reader; what it reads
// is written back and must read again the same.
#include "Worker/InstallManifest.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Velmora::Installer;
    const juce::Array<juce::File> defaults { juce::File ("/tmp/velmora-fuzz-shortcut.desktop") };
    const auto manifest = ManifestFile::parse (data, size, defaults);

    if (! manifest.has_value())
        return 0;

    const auto json = ManifestFile::toJson (*manifest);
    const auto again = ManifestFile::parse (json.toRawUTF8(), json.getNumBytesAsUTF8(), defaults);

    if (! again.has_value() || ! (*again == *manifest))
        __builtin_trap();

    return 0;
}
