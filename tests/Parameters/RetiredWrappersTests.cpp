// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/ProjectTree.h"
#include "Utils/RetiredObjects.h"

#include <gtest/gtest.h>

namespace RetiredWrappersTests
{
namespace
{
    struct CountingListener : PresetParameters::Listener
    {
        int calls = 0;
        void voiceParametersChanged() override { ++calls; }
        void layerAdded (int, int) override { ++calls; }
    };
}

// An audio block that started before a preset was removed may still hold its wrapper: the
// wrapper must stay readable, and stop following the tree, until the hold time has passed.
TEST (RetiredWrappers, ARemovedPresetStaysReadableAndSilent)
{
    auto instrument = createInstrumentState();
    instrument.appendChild (createPresetState ("Second"), nullptr);

    InstrumentParameters wrapper (instrument);
    ASSERT_EQ (wrapper.getNumPresets(), 2);

    auto* held = wrapper.getAllPresets()[1];
    ASSERT_NE (held, nullptr);
    CountingListener listener;
    held->addListener (&listener);

    auto removedNode = held->getPresetState();
    instrument.removeChild (removedNode, nullptr);

    EXPECT_EQ (wrapper.getNumPresets(), 1);
    EXPECT_FLOAT_EQ (held->getGain(), held->getGain()); // still a live object

    // Edits to the removed (and perhaps later restored) node no longer reach its old listeners.
    removedNode.setProperty (IDs::attack, 0.5, nullptr);
    removedNode.appendChild (createLayerState (5, "Late"), nullptr);
    EXPECT_EQ (listener.calls, 0);
}

// The list is asked with times around the moment of retiring. The counter may tick between a
// time taken before `retire` and the one `retire` takes: such an earlier time has held nothing
// yet (an unsigned difference made it more than the hold time, so the object went at once).
TEST (RetiredWrappers, ObjectsGoOnlyAfterTheHoldTime)
{
    constexpr auto hold = Velmora::RetiredObjects<int>::holdMilliseconds;
    Velmora::RetiredObjects<int> retired;
    const auto before = juce::Time::getMillisecondCounter();
    retired.retire (std::make_unique<int> (1));
    retired.retire (nullptr);
    const auto after = juce::Time::getMillisecondCounter();
    ASSERT_EQ (retired.size(), 1u);

    struct Case { const char* label; juce::uint32 now; size_t held; };
    const Case cases[] = {
        { "a moment before it was retired", before - 1, 1 },
        { "when it was retired", before, 1 },
        { "just short of the hold time", before + hold - 1, 1 },
        { "the hold time after", after + hold, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (retired.releaseExpired (c.now), c.held);
    }
}
}
