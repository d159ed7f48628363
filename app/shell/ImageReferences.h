// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The images a design names: its background and, on every element of the design and of its
    descendants (IMAGES and LAYERS skipped), each pair of properties holding an image's name and
    its file's stored path (knob and meter strips, fader, button, MIDI meter, drum pad and static
    images), with the rule by which the element's kind embeds it. Message thread, or any thread
    on a tree of its own. */
namespace ImageReferences
{
    struct Reference
    {
        juce::ValueTree node;
        const juce::Identifier& file;
        const juce::Identifier& name;
        bool isBackground, scaleStrip, fitHeight;

        juce::String imageName() const { return node[name].toString(); }
        juce::String storedPath() const { return node[file].toString(); }
    };

    /** In tree order, the background first when `withBackground`. */
    std::vector<Reference> of (const juce::ValueTree& design, bool withBackground);
}
