// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One ready-made FX template of the FX asset panel's Templates tab. */
struct FXTemplateItem
{
    juce::String name;          ///< shown, and the name the template loader receives
    juce::String description;   ///< shown under the name
    juce::String category;      ///< not shown
    juce::Image thumbnail;      ///< preview; null for the built-in templates
    juce::String templateId;    ///< for example "channel_strip"; not shown

    /** The twelve built-in templates, in display order. */
    static std::vector<FXTemplateItem> builtIn();
};
