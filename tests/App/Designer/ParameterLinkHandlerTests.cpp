// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"

#include "designer/Links/ParameterLinkBinding.h"
#include "designer/Links/ParameterLinkHandler.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace ParameterLinkHandlerTests
{
using namespace AppTests;

namespace
{
    /** The first parameter the predicate accepts; the tests read the module's own tables. */
    template <typename Predicate>
    int findParameter (Predicate accepts)
    {
        // Takes the lowest matching number and gives -1 when nothing matches, which must not be
        // used as an index into the tables.
        for (int n = 0; n < lNumParams; ++n)
            if (accepts (n))
                return n;

        return -1;
    }

    // Four choices put the normalised positions at 0, 1/3, 2/3 and 1, the numbers used throughout
    // these tests.
    int choiceOfFour()
    {
        return findParameter ([] (int n) { return lTypes[(size_t) n] == paramChoice && lChoices[(size_t) n].size() == 4; });
    }

    int onOff() { return findParameter ([] (int n) { return lTypes[(size_t) n] == paramOnOff; }); }

    int logarithmic()
    {
        // Told apart by its middle: the geometric mean of its ends.
        return findParameter ([] (int n)
                              {
                                  // For a range from 20 to 20000 the geometric mean is about 632,
                                  // while a linear range would have its middle at 10010. The start
                                  // must be above 0, or the geometric mean tells nothing.
                                  const auto& range = lParamRanges[(size_t) n];
                                  return lTypes[(size_t) n] == paramFloat && range.start > 0.0f
                                      && std::abs (range.convertFrom0to1 (0.5f) - std::sqrt (range.start * range.end)) < 0.01f;
                              });
    }

    // A skew of 1 is JUCE's linear mapping, so any other value picks a range whose conversion is
    // curved.
    int skewed()
    {
        return findParameter ([] (int n)
                              {
                                  const auto& range = lParamRanges[(size_t) n];
                                  return lTypes[(size_t) n] == paramFloat && range.skew != 1.0f;
                              });
    }

    // The identifier name, as opposed to the display name held in linkIDs; a link may use either.
    juce::String idOf (int n) { return instIDs[(size_t) n].toString(); }

    /** A GUI tree with one knob per link, compIndex 1, 2, ... and a preset, with a clock the
        test moves by hand and a record of what the handler shows. */
    struct LinkRig
    {
        // The handler member already exists when this body runs, so the knobs are added to a tree
        // it has been given. The callback is installed last, so nothing is recorded in shown while
        // the rig is being built.
        LinkRig (std::initializer_list<juce::String> linkList)
        {
            const juce::StringArray links (linkList);

            for (int i = 0; i < links.size(); ++i)
            {
                auto knob = createKnobState (i, i + 1, 10 * i, 10, 1000, 600);
                knob.setProperty (IDs::linkID, links[i], nullptr);
                gui.appendChild (knob, nullptr);
                knobs.add (knob);
            }

            handler.onValueChanged = [this] (juce::ValueTree element, float value)
            {
                // Keeps only the latest value for each compIndex. Tests clear the map before a
                // pass to see whether that pass showed anything.
                shown[(int) element[IDs::compIndex]] = value;

                // Changes the element from inside the callback, as a page would. The added 0.25
                // makes the value differ from the one shown, so a wrong write to the preset could
                // not go unnoticed.
                if (echo)
                    element.setProperty (IDs::componentValue, value + 0.25f, nullptr);
            };
        }

        // Takes the compIndex, which counts from 1, not the array index. A ValueTree refers to
        // shared data, so changes to the returned object reach the node in the GUI tree.
        juce::ValueTree knob (int compIndex) { return knobs[compIndex - 1]; }
        // JUCE tells listeners only when a property really changes, so turning a knob to the value
        // it already holds does not count as a turn.
        void turn (int compIndex, float value) { knob (compIndex).setProperty (IDs::componentValue, value, nullptr); }

        juce::ValueTree gui { createGUIState() };   // its LAYERS child comes first
        juce::Array<juce::ValueTree> knobs;
        juce::ValueTree preset { createPresetState ("Init") };
        juce::uint32 now = 100000;
        // Declared after gui, preset and now, since it is built from the two trees and reads the
        // clock through this; it is also destroyed before them.
        ParameterLinkHandler handler { gui, preset, [this] { return now; } };
        std::map<int, float> shown;
        bool echo = false;
    };
}

// Checks both directions of the conversion against the module's tables: a turned knob must store a
// plain value, and a stored value must come back as a position from 0 to 1.
TEST (ParameterLinkHandler, ConvertsWithTheModuleTables)
{
    const auto choice = choiceOfFour(), toggle = onOff(), log = logarithmic();
    ASSERT_GE (choice, 0);
    ASSERT_GE (toggle, 0);
    ASSERT_GE (log, 0);

    // Element -> preset: what turning a linked knob to x writes.
    const struct { const char* label; int parameter; float x; juce::var expected; } writes[] {
        { "choice 0.5 rounds 1.5 up", choice, 0.5f, 2 },
        { "choice 0", choice, 0.0f, 0 },
        { "choice 1", choice, 1.0f, 3 },
        { "choice above 1 is clamped", choice, 1.7f, 3 },
        { "on/off 0.5 is off", toggle, 0.5f, false },
        { "on/off 0.51 is on", toggle, 0.51f, true },
    };

    for (const auto& c : writes)
    {
        // A new rig for each case, so no earlier touch or stored value affects the result.
        LinkRig rig ({ idOf (c.parameter) });
        // With four choices the position is scaled by 3: 0.5 gives 1.5, stored as 2, while 1.7 is
        // limited to the last index, 3.
        rig.turn (1, c.x);
        const auto stored = rig.preset[instIDs[(size_t) c.parameter]];
        // Compares the type as well as the value: a choice must be stored as an int and a switch
        // as a bool, not as a number that merely compares equal.
        EXPECT_TRUE (stored.equalsWithSameType (c.expected)) << c.label << ": " << stored.toString();
    }

    // Preset -> element: what a pass shows for a stored value.
    const struct { const char* label; int parameter; juce::var stored; float expected; } shows[] {
        { "choice 3 of 4", choice, 3, 1.0f },
        { "choice 5 of 4 is clamped", choice, 5, 1.0f },
        { "choice 1 of 4", choice, 1, 1.0f / 3.0f },
        { "on/off true", toggle, true, 1.0f },
        { "on/off as read from a file", toggle, "1", 1.0f },
        { "on/off false", toggle, false, 0.0f },
        { "absent value reads 0", log, juce::var(), 0.0f },
    };

    for (const auto& c : shows)
    {
        LinkRig rig ({ idOf (c.parameter) });

        // The void case removes the property, so that no value set by createPresetState() can take
        // the place of the missing one.
        if (! c.stored.isVoid())
            rig.preset.setProperty (instIDs[(size_t) c.parameter], c.stored, nullptr);
        else
            rig.preset.removeProperty (instIDs[(size_t) c.parameter], nullptr);

        rig.handler.sync();
        // Must come before the value check: operator[] on a map inserts 0 for a missing key, so
        // the cases that expect 0 would pass even if nothing had been shown.
        ASSERT_EQ (rig.shown.count (1), 1u) << c.label;
        EXPECT_NEAR (rig.shown[1], c.expected, 1.0e-6f) << c.label;
    }

    // Numbers outside the parameters convert to nothing.
    EXPECT_EQ (ParameterLinkHandler::normalise (lNumParams, 3.0f), 0.0f);
    // lNumParams is the first number past the end. The void result differs from any stored value,
    // so a caller can tell that there is nothing to write.
    EXPECT_TRUE (ParameterLinkHandler::denormalise (lNumParams, 0.5f).isVoid());
    EXPECT_TRUE (ParameterLinkHandler::denormalise (-1, 0.5f).isVoid());
}

// Goes from position to value and back for one logarithmic and one skewed range, both ends
// included, so the two conversions have to be inverses of each other.
TEST (ParameterLinkHandler, ContinuousRangesSurviveARoundTrip)
{
    for (const auto parameter : { logarithmic(), skewed() })
    {
        ASSERT_GE (parameter, 0);

        for (const auto x : { 0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f })
        {
            const auto value = ParameterLinkHandler::denormalise (parameter, x);
            // Continuous values are kept as doubles; the cast below brings them back to the float
            // that normalise() takes.
            ASSERT_TRUE (value.isDouble()) << idOf (parameter);
            EXPECT_NEAR (ParameterLinkHandler::normalise (parameter, (float) (double) value), x, 1.0e-5f)
                << idOf (parameter) << " at " << x;
        }
    }

    // The logarithmic range really is one: the middle is the geometric mean, not the average.
    const auto& range = lParamRanges[(size_t) logarithmic()];
    // The tolerance is one percent of the range's end. For 20 to 20000 that is 200, far less than
    // the distance between 632 and the average of 10010.
    EXPECT_NEAR ((double) ParameterLinkHandler::denormalise (logarithmic(), 0.5f),
                 std::sqrt ((double) range.start * range.end), 0.01 * range.end);
}

TEST (ParameterLinkHandler, ResolvesIdentifierAndDisplayNamesButNotTheSpecialLinks)
{
    const auto n = choiceOfFour();

    // The special links have numbers of their own, while empty and unknown names give -1. A valid
    // number therefore does not prove that a link leads to a preset value.
    const struct { const char* link; int expected; } cases[] {
        { "", -1 },
        { "no such parameter", -1 },
        { "Preset Select", 179 },
        { "L Out", 180 },
        { "R Out", 181 },
        { "Midi Monitor", 182 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParameterLinkHandler::resolveLinkIndex (c.link), c.expected) << c.link;

    EXPECT_EQ (ParameterLinkHandler::resolveLinkIndex (idOf (n)), n);
    EXPECT_EQ (ParameterLinkHandler::resolveLinkIndex (linkIDs[(size_t) n]), n);

    // A knob linked by display name and one by identifier name move together.
    LinkRig rig ({ linkIDs[(size_t) n], idOf (n), "L Out", "Preset Select", "R Out", "Midi Monitor" });
    // Choice 2 of 0 to 3 must appear as 2/3 on both knobs, whichever name they are linked by.
    rig.preset.setProperty (instIDs[(size_t) n], 2, nullptr);
    rig.handler.sync();
    EXPECT_NEAR (rig.shown[1], 2.0f / 3.0f, 1.0e-6f);
    EXPECT_NEAR (rig.shown[2], 2.0f / 3.0f, 1.0e-6f);

    // The special links are no preset links: nothing is shown and turning them writes nothing.
    for (int ci = 3; ci <= 6; ++ci)
        EXPECT_EQ (rig.shown.count (ci), 0u) << rig.knob (ci)[IDs::linkID].toString();

    // A real copy is needed: plain assignment would refer to the same node, and the comparison
    // below would then compare the preset with itself.
    const auto before = rig.preset.createCopy();

    for (int ci = 3; ci <= 6; ++ci)
        rig.turn (ci, 0.9f);

    // Compares the whole tree, so a stray property written under any name would show up too.
    EXPECT_TRUE (rig.preset.isEquivalentTo (before));
}

// A turn starts a hold for that element. The test moves the rig's clock by hand and checks both
// sides of the 300 ms limit.
TEST (ParameterLinkHandler, LeavesAnElementAloneFor300msAfterTheUsersOwnChange)
{
    const auto n = choiceOfFour();
    const auto id = instIDs[(size_t) n];
    LinkRig rig ({ idOf (n) });

    // The touch is noted at 100000, the rig's starting time, and position 1 is stored as choice 3.
    rig.turn (1, 1.0f);
    EXPECT_EQ ((int) rig.preset[id], 3);

    // The preset changes elsewhere; passes within 300 ms keep the user's position.
    rig.preset.setProperty (id, 0, nullptr);

    // 299 ms is the last moment at which the element is still held.
    for (const auto elapsed : { 0u, 150u, 299u })
    {
        rig.shown.clear();
        rig.now = 100000 + elapsed;
        rig.handler.sync();
        EXPECT_EQ (rig.shown.count (1), 0u) << elapsed << " ms after the touch";
    }

    // At exactly 300 ms the hold is over, and the pass shows the 0 that was put into the preset
    // during it.
    rig.now = 100300;
    rig.handler.sync();
    ASSERT_EQ (rig.shown.count (1), 1u);
    EXPECT_EQ (rig.shown[1], 0.0f);

    // Forced, the rule does not apply.
    rig.turn (1, 1.0f);
    rig.shown.clear();
    rig.handler.syncComponent (rig.knob (1), true);
    EXPECT_EQ (rig.shown.count (1), 1u);

    // A touch across the counter's wrap-around still holds.
    rig.now = 0xffffff00u;
    rig.turn (1, 0.0f);
    // From 0xffffff00 to 0x10 the counter moves 0x110, or 272 ms, as unsigned subtraction gives
    // it. Comparing the two times directly would make the touch seem to lie in the future.
    rig.now = 0x00000010u;
    rig.shown.clear();
    rig.handler.sync();
    EXPECT_EQ (rig.shown.count (1), 0u);
}

// The hold is kept by compIndex, so an element without one can write to the preset but cannot be
// protected from the next pass.
TEST (ParameterLinkHandler, AnElementWithoutCompIndexStillWritesButIsNeverHeld)
{
    const auto n = choiceOfFour();
    LinkRig rig ({ idOf (n) });
    rig.knob (1).removeProperty (IDs::compIndex, nullptr);

    rig.turn (1, 1.0f);
    EXPECT_EQ ((int) rig.preset[instIDs[(size_t) n]], 3);

    int calls = 0;
    // Replaces the rig's callback, which files values by compIndex, with a plain counter. The
    // clock has not moved since the turn, so the single call proves that there was no hold.
    rig.handler.onValueChanged = [&calls] (juce::ValueTree, float) { ++calls; };
    rig.handler.sync();
    EXPECT_EQ (calls, 1);

    // Another property of a linked element writes nothing.
    rig.preset.setProperty (instIDs[(size_t) n], 1, nullptr);
    // The knob still stands at 1.0, which means choice 3. If moving it wrote its value, the preset
    // would go from 1 back to 3.
    rig.knob (1).setProperty (IDs::x, 40, nullptr);
    EXPECT_EQ ((int) rig.preset[instIDs[(size_t) n]], 1);
}

TEST (ParameterLinkHandler, ALinkChangeSyncsAtOnceAndShownValuesAreNotWrittenBack)
{
    const auto choice = choiceOfFour(), log = logarithmic();
    // An empty link resolves to no parameter, so the knob starts out unlinked.
    LinkRig rig ({ "" });
    rig.preset.setProperty (instIDs[(size_t) choice], 3, nullptr);

    // No sync() follows: changing linkID alone has to show the stored choice 3 as 1.0.
    rig.knob (1).setProperty (IDs::linkID, idOf (choice), nullptr);
    ASSERT_EQ (rig.shown.count (1), 1u);
    EXPECT_EQ (rig.shown[1], 1.0f);

    // The page sets componentValue while showing a value: the preset keeps its own value.
    rig.echo = true;
    rig.preset.setProperty (instIDs[(size_t) log], 440.0, nullptr);
    // Relinking shows 440 as a position, and the callback then sets componentValue to that
    // position plus 0.25. Were this taken for a user's turn, the preset would no longer hold 440.
    rig.knob (1).setProperty (IDs::linkID, linkIDs[(size_t) log], nullptr);
    EXPECT_EQ ((double) rig.preset[instIDs[(size_t) log]], 440.0);
}

// Uses the handler's default clock and calls no sync(), so the values can only arrive through its
// own repeated passes.
TEST (ParameterLinkHandler, FollowsThePresetFifteenTimesASecond)
{
    const auto n = choiceOfFour();
    auto gui = createGUIState();
    auto knob = createKnobState (0, 1, 10, 10, 1000, 600);
    knob.setProperty (IDs::linkID, idOf (n), nullptr);
    gui.appendChild (knob, nullptr);
    auto preset = createPresetState ("Init");

    ParameterLinkHandler handler (gui, preset);
    // Integer division gives 66 ms.
    EXPECT_EQ (handler.getSyncIntervalMs(), 1000 / 15);

    // Starts outside the range 0 to 1, so neither wait below can succeed before a value has been
    // shown.
    float shown = -1.0f;
    handler.onValueChanged = [&shown] (juce::ValueTree, float value) { shown = value; };

    preset.setProperty (instIDs[(size_t) n], 3, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return shown == 1.0f; }));

    // A second change proves that the passes go on after the first one.
    preset.setProperty (instIDs[(size_t) n], 0, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return shown == 0.0f; }));
}

//==============================================================================
namespace
{
    // Stands in for the page's designs and logs each setter call. Drop-downs have a setter of
    // their own without a kind, so their calls are filed under Kind::dropDown to compare like the
    // rest.
    struct FakeDesigns final : LinkedDesigns
    {
        int getNumDesigns (Kind kind) const override { return counts.at (kind); }
        void setSliderValue (Kind kind, int index, float value) override { calls.add ({ kind, index, value }); }
        void setDropDownNormalisedValue (int index, float value) override { calls.add ({ Kind::dropDown, index, value }); }

        struct Call
        {
            Kind kind;
            int index;
            float value;
            // The exact float comparison works here because the tests pass 0.25, which a float
            // holds exactly and which must arrive unchanged.
            bool operator== (const Call& o) const { return kind == o.kind && index == o.index && value == o.value; }
        };

        // Sets the valid indices: 0 and 1 for knobs, 0 alone for faders and drop-downs. Asking for
        // a kind not listed here throws, since at() does not insert.
        std::map<Kind, int> counts { { Kind::knob, 2 }, { Kind::fader, 1 }, { Kind::dropDown, 1 } };
        juce::Array<Call> calls;
    };
}

TEST (ParameterLinkBinding, ShowsValuesOnTheDesignOfEachLinkedKind)
{
    using Kind = LinkedDesigns::Kind;

    // A negative index leaves the property out altogether, to build an element that has none.
    const auto element = [] (const juce::Identifier& type, const juce::Identifier& indexProperty, int index)
    {
        juce::ValueTree node (type);

        if (index >= 0)
            node.setProperty (indexProperty, index, nullptr);

        return node;
    };

    // A missing index must not be read as 0, although an absent property converts to 0 and knob 0
    // exists. The knob without an index and the knob with a fader's index both check this.
    const struct { const char* label; juce::ValueTree node; juce::Array<FakeDesigns::Call> expected; } cases[] {
        { "knob 1", element (IDs::KNOB, IDs::knobIndex, 1), { { Kind::knob, 1, 0.25f } } },
        { "knob beyond the list", element (IDs::KNOB, IDs::knobIndex, 2), {} },
        { "knob without index", element (IDs::KNOB, IDs::knobIndex, -1), {} },
        { "fader 0", element (IDs::FADER, IDs::faderIndex, 0), { { Kind::fader, 0, 0.25f } } },
        { "drop-down 0", element (IDs::DROPDOWN, IDs::dropDownIndex, 0), { { Kind::dropDown, 0, 0.25f } } },
        { "a fader's index on a knob", element (IDs::KNOB, IDs::faderIndex, 0), {} },
        { "label", element (IDs::LABEL, IDs::labelIndex, 0), {} },
    };

    for (const auto& c : cases)
    {
        FakeDesigns designs;
        showLinkedValue (designs, c.node, 0.25f);
        EXPECT_EQ (designs.calls, c.expected) << c.label;
    }
}

// Two presets hold different values for the same parameter, so each check shows which of them the
// binding is following.
TEST (ParameterLinkBinding, APresetSwitchReplacesTheHandlerAndSyncsAtOnce)
{
    const auto n = choiceOfFour();
    const auto id = instIDs[(size_t) n];
    auto gui = createGUIState();
    // The design index is 1, not 0, so the index check below cannot pass on a default of 0.
    auto knob = createKnobState (1, 1, 10, 10, 1000, 600);
    knob.setProperty (IDs::linkID, idOf (n), nullptr);
    gui.appendChild (knob, nullptr);

    auto first = createPresetState ("A"), second = createPresetState ("B");
    first.setProperty (id, 3, nullptr);
    second.setProperty (id, 1, nullptr);

    // Declared before the binding, which is given a pointer to it, so it outlives the binding.
    FakeDesigns designs;
    ParameterLinkBinding binding (gui);
    // The designs have to be set before the first preset, or the sync made on setting it would
    // have nowhere to show its value.
    binding.setDesigns (&designs);

    binding.setCurrentPresetTree (first);
    // Exactly one call: the value is shown once on setting the preset, with no message pumping.
    ASSERT_EQ (designs.calls.size(), 1);
    EXPECT_EQ (designs.calls.getLast().value, 1.0f);
    EXPECT_EQ (designs.calls.getLast().index, 1);

    binding.setCurrentPresetTree (second);
    EXPECT_NEAR (designs.calls.getLast().value, 1.0f / 3.0f, 1.0e-6f);
    // ValueTree's == asks whether both refer to the same node, so an equal copy of the preset
    // would not do.
    EXPECT_TRUE (binding.getHandler()->getPresetTree() == second);

    // Without a preset the handler stays.
    auto* handler = binding.getHandler();
    binding.setCurrentPreset (nullptr);
    EXPECT_EQ (binding.getHandler(), handler);

    // Only the current preset hears the element.
    knob.setProperty (IDs::componentValue, 1.0f, nullptr);
    EXPECT_EQ ((int) second[id], 3);
    EXPECT_EQ ((int) first[id], 3);
    // The first preset held 3 from the start, so the turn to 1.0 could not show whether it was
    // written too. The turn to 0 does: the second goes to 0 while the first stays at 3.
    knob.setProperty (IDs::componentValue, 0.0f, nullptr);
    EXPECT_EQ ((int) second[id], 0);
    EXPECT_EQ ((int) first[id], 3);
}
}
