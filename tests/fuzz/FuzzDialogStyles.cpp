// SPDX-License-Identifier: GPL-3.0-or-later
// The XML of a DIALOGSTYLES node, as a project file carries it, applied to the desktop
// program's preset browser over a small instrument, laid out at a large and a small size and
// painted with its lists.
#include "FuzzSupport.h"

#include "editors/Presets/AppPresetBrowser.h"

#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectTree.h"
#include "Utils/SafeXml.h"

#include <cstddef>
#include <cstdint>

namespace
{
    juce::ValueTree makeProject()
    {
        auto project = createProjectState();
        auto instrument = project.getChildWithName (IDs::INSTRUMENT);

        for (const auto* name : { "Bass", "Lead", "Pad" })
        {
            auto preset = createPresetState (name);
            preset.setProperty (IDs::presetCategory, "USER", nullptr);
            preset.setProperty (IDs::presetTags, "warm; dark", nullptr);
            instrument.appendChild (preset, nullptr);
        }

        return project;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A private HOME: the desktop settings cache the window system's libraries create
    // (~/.cache/dconf) goes there, not into the HOME of whoever runs the fuzzers.
    FuzzSupport::usePrivateHome();
    FuzzSupport::initialiseMessageThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto parsed = SafeXml::parse (data, size);

    if (parsed.element == nullptr)
        return 0;

    auto styles = SafeXml::toValueTree (*parsed.element);

    if (! styles.isValid())
        return 0;

    auto project = makeProject();
    project.appendChild (styles, nullptr);

    {
        InstrumentParameters instrument (project.getChildWithName (IDs::INSTRUMENT));
        AppPresetBrowser browser (instrument, styles);

        for (const auto size : { juce::Point<int> (900, 600), juce::Point<int> (60, 40) })
        {
            browser.setSize (size.x, size.y);
            juce::Image picture (juce::Image::ARGB, size.x, size.y, true);
            juce::Graphics g (picture);
            browser.paintEntireComponent (g, false);
        }

        FuzzSupport::deliverPostedMessages();
    }

    FuzzSupport::deliverPostedMessages();
    return 0;
}
