// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One module set of the FX asset panel's Modules tab: a named group of effect controls that a
    drag puts on the canvas at once. */
struct ModuleSetInfo
{
    juce::String name;          ///< first line of the item; sent as "moduleId"
    juce::String category;
    juce::String description;   ///< second line of the item
    juce::StringArray components; ///< PRESET properties of the set's controls, in order
    bool hasContainer = false;  ///< shown as a "C" badge
};

namespace ModuleSetCatalogue
{
    /** The module sets in display order. Every component names a parameter the preset has:
        one that does not is left out of its set, and a set left without components is not
        offered. */
    const std::vector<ModuleSetInfo>& get();
}
