// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PluginInfo/PluginInfo.h"

/** The process-wide identity of a plug-in module, read once from the bundle's PluginInfo.dat
    on first use (a function-local static, so the first call may come from any thread).
    Each template defines `getPluginIdentity` with its own defaults; the rest is shared. */
VelmoraPluginInfo::Data& getPluginIdentity();

juce::String getPluginIdentityName();
juce::String getPluginIdentityManufacturer();
std::int32_t getPluginIdentityPluginCode();
std::int32_t getPluginIdentityManufacturerCode();

namespace Velmora
{
    /** Contents/Resources/PluginInfo.dat of the bundle this module was loaded from; an
        invalid File, and a line in the identity's trace saying why, when the module's path is
        not valid UTF-8 (no string names anything beside it). */
    juce::File locateIdentityRecord();
}
