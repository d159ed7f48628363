// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PluginInfo/PluginInfo.h"

#include <cstdint>

/** What the effect template calls itself before an identity record says otherwise, and the
    names its face always uses to find FX chain presets (an exported effect shares the template's
    preset folders, whatever its own name). */
namespace Velmora::EffectDefaults
{
    inline constexpr const char* pluginName = "VelmoraFX";
    inline constexpr const char* manufacturerName = "Your Company";
    inline constexpr std::int32_t pluginCode = VelmoraPluginInfo::Data::fourCharCode ("MFgM");
    inline constexpr std::int32_t manufacturerCode = VelmoraPluginInfo::Data::fourCharCode ("Tqil");
}
