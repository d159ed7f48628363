// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/Platform.h"

#include <juce_core/juce_core.h>

namespace Velmora::Testing
{
    /** The default images the project ships (resources/Assets). */
    inline juce::File shippedAssetsFolder()
    {
        return juce::File (VELMORA_SHIPPED_ASSETS_DIR);
    }

    /** The names of the default images the element builders and the default face use. */
    inline juce::StringArray defaultImageNames()
    {
        return { "default_knob", "default_vertfader", "default_onButton", "default_offButton", "default_onmeter",
                 "default_offmeter", "default_vumeter", "default_drumpad_bw", "default_static", "default_bg",
                 "regular_01", "regular_10", "mixer_metter", "Eph_metal_dark" };
    }

    /** Puts the shipped images where an installation puts them for the program (the per-user
        application data's Velmora/Assets, which the assets lookup falls back to); returns it. */
    inline juce::File installShippedAssets()
    {
        const auto target = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                                .getChildFile ("Velmora/Assets");
        target.createDirectory();
        shippedAssetsFolder().copyDirectoryTo (target);
        return target;
    }
}
