// SPDX-License-Identifier: GPL-3.0-or-later
// At rest the program paints nothing: on every page of the hub the program builds (every page
// and panel it has), once the page has drawn itself, the window is not painted again while
// nothing happens. A repaint loop, a meter or animation that redraws an unchanged picture, or a
// timer that repaints on every tick shows up here by name.
#include "App/PaintCounter.h"
#include "App/ProgramPages.h"
#include "App/ShellRig.h"

#include "mapping/Editor/MappingEditor.h"
#include "shell/ProgramServices.h"

#include <gtest/gtest.h>

namespace IdlePaintTests
{
using namespace Velmora::Testing;

namespace
{
    /** Pumps until a whole `quietMs` passes without a paint (at most `limitMs`). */
    bool settle (PaintCounter& paints, int quietMs = 300, int limitMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            paints.reset();
            pump (quietMs);

            if (paints.getPaints() == 0)
                return true;
        }

        return false;
    }
}

TEST (IdlePaints, NoPageRepaintsWhileNothingHappens)
{
    ShellRig rig ({}, makeProgramServices());
    PaintCounter paints (rig.hub());

    for (const auto& p : programPages)
    {
        SCOPED_TRACE (p.name);
        rig.hub().setPage (p.page);
        ASSERT_TRUE (rig.hub().isPageAvailable (p.page));

        // The page's own first paints (and the device selector's arrival on Settings) end.
        EXPECT_TRUE (settle (paints)) << paints.describe().joinIntoString ("\n");

        paints.reset();
        pump (1000);
        EXPECT_EQ (paints.getPaints(), 0) << paints.describe().joinIntoString ("\n");
    }
}

TEST (IdlePaints, TheMidiMonitorRedrawsOnlyForANewMessage)
{
    ShellRig rig ({}, makeProgramServices());
    rig.hub().setPage (MainComponent::sampleEditorPage);
    auto* page = rig.hub().getMappingEditor();
    ASSERT_NE (page, nullptr);

    PaintCounter paints (rig.hub());
    ASSERT_TRUE (settle (paints));

    auto& monitor = page->getMidiMonitor();
    const auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).getDescription();
    paints.reset();
    monitor.setText (message);
    ASSERT_TRUE (pumpUntil ([&] { return monitor.getShownText() == message; }));
    EXPECT_GT (paints.getPaints(), 0);

    // The same message again changes nothing on screen, so nothing is drawn.
    ASSERT_TRUE (settle (paints));
    monitor.setText (message);
    paints.reset();
    pump (500);
    EXPECT_EQ (paints.getPaints(), 0) << paints.describe().joinIntoString ("\n");
}
}
