// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** How the link menu groups the engine parameters: top menus "Sampler", "Synth" and "FX",
    each with categories of parameter numbers (`lIDs`) in menu order. The FM parameters and
    the flanger's LFO shape and phase are in no category. Constant; any thread may read it. */
struct LinkMenuCategory
{
    const char* topMenu;
    const char* name;
    std::vector<int> parameters;
};

const std::vector<LinkMenuCategory>& getLinkMenuCategories();

/** The parameter identifiers a layer module of the given type offers as link targets:
    "OSC", "LFO" and "ARP" have their lists, any other type none. */
juce::StringArray getLayerModuleParameterIDs (const juce::String& moduleType);
