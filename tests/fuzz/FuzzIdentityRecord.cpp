// SPDX-License-Identifier: GPL-3.0-or-later
// Both readers of PluginInfo.dat take bytes from a bundle anyone can edit.
#include "PluginInfo/FactoryIdentityReader.h"
#include "PluginInfo/PluginInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    VelmoraPluginInfo::ParsedRecord parsed;
    VelmoraPluginInfo::parseRecord (data, size, parsed);

    juce::MemoryInputStream in (data, size, false);
    VelmoraPluginInfo::FactoryFields fields;
    VelmoraPluginInfo::readFactoryIdentity (in, fields);
    return 0;
}
