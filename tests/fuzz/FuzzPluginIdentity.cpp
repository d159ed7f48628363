// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in identity of every fuzz process that links the processor: the instrument
// template's defaults (a template's entry file defines it from its bundle's record).
#include "Shared/PluginIdentity.h"

VelmoraPluginInfo::Data& getPluginIdentity()
{
    static VelmoraPluginInfo::Data identity;
    static const bool initialised = [] {
        const auto code = VelmoraPluginInfo::Data::fourCharCode ("Vlmo");
        identity.init ("Velmora", "Thornquill", code, code);
        return true;
    }();

    juce::ignoreUnused (initialised);
    return identity;
}
