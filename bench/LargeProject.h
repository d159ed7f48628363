// SPDX-License-Identifier: GPL-3.0-or-later
// The project the XML benchmarks read and write: 8 presets with 128 samples each and a design
// carrying 4 MB of embedded images (base64 text), as the program turns it into XML.
#pragma once

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

#include <memory>

namespace BenchSupport
{
// Builds the project as a ValueTree, whose copies are handles on the same shared node, so
// appending to `instrument`, `layer` or `images` changes `project` itself. The caller owns the XML
// returned.
inline std::unique_ptr<juce::XmlElement> largeProject()
{
    auto project = createGreenDefaultAppState();
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);

    // Counting starts at 1 because the default state brings the first preset; this adds Preset 2
    // to Preset 8.
    for (int p = 1; p < 8; ++p)
        instrument.appendChild (createPresetState ("Preset " + juce::String (p + 1)), nullptr);

    for (auto preset : instrument)
    {
        if (! preset.hasType (IDs::PRESET))
            continue;

        // Without a child, `getChild (0)` below would return an invalid tree and the samples would
        // go nowhere.
        if (preset.getNumChildren() == 0)
            preset.appendChild (createLayerState (0, "Default Layer"), nullptr);

        auto layer = preset.getChild (0);

        for (int s = 0; s < 128; ++s)
            layer.appendChild (createSampleState (s, juce::File ("/home/user/Samples/Piano/Piano_" + juce::String (s) + ".wav"),
                                                  s % 128, s % 128, s % 128, 0, 127), nullptr);
    }

    auto images = project.getChildWithName (IDs::GUI).getOrCreateChildWithName (IDs::IMAGES, nullptr);
    // A fixed seed gives the same bytes each run.
    juce::Random random (7);

    for (int i = 0; i < 16; ++i)
    {
        // 192 KiB becomes 256 KiB of base64 text, and 16 of those make the 4 MB.
        juce::MemoryBlock bytes (192 * 1024);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        juce::ValueTree image ("IMAGE");
        image.setProperty ("name", "image" + juce::String (i), nullptr);
        image.setProperty ("data", bytes.toBase64Encoding(), nullptr);
        images.appendChild (image, nullptr);
    }

    return project.createXml();
}
}
