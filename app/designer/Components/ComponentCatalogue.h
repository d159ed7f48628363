// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One ready-made effect control of the FX asset panel's Components tab. */
struct ComponentInfo
{
    juce::String name;            ///< first line of the entry
    juce::String category;        ///< effect-module word, the caption prefix on the canvas
    juce::String parameterId;     ///< the PRESET property the control links to
    juce::String componentType;   ///< "knob", "fader", "button", "dropdown" or "visualeq"
    juce::String description;     ///< kept with the entry, not drawn
};

/** The Components tab's catalogue: category headers, each with its entries, in display order. */
namespace ComponentCatalogue
{
    struct Category
    {
        juce::String name;
        juce::Colour colour;
        std::vector<ComponentInfo> entries;
    };

    /** Every category with the entries that link to a parameter the preset has; an entry whose
        parameter is unknown is left out (and a category left without entries with it). */
    const std::vector<Category>& get();

    /** True when `parameterId` names one of the preset's sound parameters exactly. */
    bool isKnownParameter (const juce::String& parameterId);
}
