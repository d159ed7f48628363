// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/TreeValues.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

namespace InstrumentParametersTests
{
using namespace WrapperTests;

namespace
{
    /** An instrument with presets "P0", "P1", ... each holding one layer. */
    juce::ValueTree makeInstrument (int numPresets)
    {
        auto instrument = createInstrumentState();
        // Whatever children a fresh state brings are dropped first, so child i is exactly the
        // preset named "P" + i and the index arithmetic in the tests holds.
        instrument.removeAllChildren (nullptr);

        for (int i = 0; i < numPresets; ++i)
        {
            auto preset = createPresetState ("P" + juce::String (i));
            // The null undo manager keeps the fixture out of the undo history, so an undo in a
            // test can only reach what the test itself did.
            preset.appendChild (createLayerState (0, "Default Layer"), nullptr);
            instrument.appendChild (preset, nullptr);
        }

        return instrument;
    }

    juce::ValueTree namedPreset (const juce::String& name)
    {
        auto preset = createPresetState (name);
        preset.appendChild (createLayerState (0, "Default Layer"), nullptr);
        return preset;
    }

    /** Preset wrapper i wraps PRESET i. */
    void expectPresetsInStep (const InstrumentParameters& instrument)
    {
        const auto& tree = instrument.instrumentState;
        // On a mismatch ASSERT_EQ leaves only this helper, before the loop could index the wrapper
        // list past its end; the calling test carries on.
        ASSERT_EQ (instrument.getNumPresets(), tree.getNumChildren());

        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            SCOPED_TRACE (i);
            // Comparing two ValueTrees asks whether they refer to the same underlying node, not
            // whether their contents match, so a wrapper around an identical copy would fail here.
            EXPECT_EQ (instrument.getAllPresets()[(size_t) i]->presetState, tree.getChild (i));
        }
    }

    /** Records the instrument's calls; on `presetSelected` it follows the new current preset,
        as every engine does. */
    struct Follower : InstrumentParameters::Listener, PresetParameters::Listener
    {
        explicit Follower (InstrumentParameters& i) : instrument (i)
        {
            instrument.addListener (this);

            // The preset that is already current at construction gets no `presetSelected` call, so
            // it has to be followed by hand here.
            if (auto* current = instrument.getCurrentPreset())
                current->addListener (this);
        }

        // The instrument is held by reference and must still exist here, which is why each test
        // declares its follower after the instrument: locals are destroyed in reverse order.
        ~Follower() override { instrument.removeListener (this); }

        void newInstrumentLoaded() override      { calls.add ("loaded"); }
        void presetNameChanged() override        { calls.add ("name"); }
        void presetAdded (int i) override        { calls.add ("added " + juce::String (i)); }
        // The selected index is read during the call, so the text also pins the order of events:
        // "removed 2 sel 1" shows that the selection was already settled when the removal was
        // announced.
        void presetRemoved (int i) override      { calls.add ("removed " + juce::String (i) + " sel " + juce::String (instrument.getSelectedPresetIndex())); }
        void presetOrderChanged() override       { calls.add ("order"); }

        void presetSelected (int index) override
        {
            // The name is looked up through the instrument rather than taken from the index, which
            // shows that the current preset has already changed when listeners are told. "-"
            // stands for no current preset.
            calls.add ("selected " + juce::String (index) + " " + (instrument.getCurrentPreset() != nullptr ? instrument.getCurrentPreset()->getPresetName() : "-"));

            // Nothing is unregistered from the previous preset, because the instrument clears the
            // listeners of every preset before it announces a selection. This also makes it fine
            // to add the follower again when the same preset is announced twice.
            if (auto* current = instrument.getCurrentPreset())
                current->addListener (this);
        }

        void voiceParametersChanged() override   { calls.add ("voice"); }

        // No calls give an empty string, which is what the "" entries in the step table are
        // compared with.
        juce::String joined() const { return calls.joinIntoString (" | "); }

        InstrumentParameters& instrument;
        juce::StringArray calls;
    };
}

// The steps run on one instrument and build on each other, so each expected row depends on the
// rows before it; inserting or reordering a step means reworking everything below it.
TEST (InstrumentParameters, PresetsAreAddedSelectedMovedAndRemovedWithUndo)
{
    ScopedHistory desktop (true);

    struct Step
    {
        const char* label;
        std::function<void (InstrumentParameters&)> apply;
        juce::StringArray names;   // preset names in order afterwards
        int selected;              // selectedPresetIndex afterwards
        const char* calls;         // instrument listener calls, after the message thread ran
    };

    // "undo the selection" must take back the selection of index 2, so the two refused selections
    // before it may leave no undo step. When P0 is removed from P2, P0, P3, P1, the index stays 1
    // but P3 slides into it, hence an announcement without a change of number. The last preset is
    // called "Preset 4" because three remain, plus one.
    const Step steps[] = {
        { "add", [] (auto& i) { i.addPreset ("P3"); }, { "P0", "P1", "P2", "P3" }, 0, "added 3" },
        { "select", [] (auto& i) { i.selectPreset (2); }, { "P0", "P1", "P2", "P3" }, 2, "selected 2 P2" },
        { "select out of range", [] (auto& i) { i.selectPreset (4); i.selectPreset (-1); }, { "P0", "P1", "P2", "P3" }, 2, "" },
        { "undo the selection", [] (auto&) { VUndoManager::undoLast(); }, { "P0", "P1", "P2", "P3" }, 0, "selected 0 P0" },
        { "redo it", [] (auto&) { VUndoManager::redoLast(); }, { "P0", "P1", "P2", "P3" }, 2, "selected 2 P2" },
        { "move the selected one up", [] (auto& i) { i.movePresetUp (i.instrumentState.getChild (2)); }, { "P0", "P2", "P1", "P3" }, 1, "order | selected 1 P2" },
        { "move another one up: it is selected", [] (auto& i) { i.movePresetUp (i.instrumentState.getChild (3)); }, { "P0", "P2", "P3", "P1" }, 2, "order | selected 2 P3" },
        { "move the first up: nothing", [] (auto& i) { i.movePresetUp (i.instrumentState.getChild (0)); }, { "P0", "P2", "P3", "P1" }, 2, "" },
        { "move the last down: nothing", [] (auto& i) { i.movePresetDown (i.instrumentState.getChild (3)); }, { "P0", "P2", "P3", "P1" }, 2, "" },
        { "move down", [] (auto& i) { i.movePresetDown (i.instrumentState.getChild (0)); }, { "P2", "P0", "P3", "P1" }, 1, "order | selected 1 P0" },
        { "rename", [] (auto& i) { i.getAllPresets()[1]->setPresetName ("Zero"); }, { "P2", "Zero", "P3", "P1" }, 1, "name" },
        { "undo the rename", [] (auto&) { VUndoManager::undoLast(); }, { "P2", "P0", "P3", "P1" }, 1, "name" },
        { "remove the current one", [] (auto& i) { i.removeCurrentPreset(); }, { "P2", "P3", "P1" }, 1, "selected 1 P3 | removed 1 sel 1" },
        { "add without a name", [] (auto& i) { i.addPreset(); }, { "P2", "P3", "P1", "Preset 4" }, 1, "added 3" },
    };

    auto tree = makeInstrument (3);
    InstrumentParameters instrument (tree);
    Follower follower (instrument);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        follower.calls.clear();
        step.apply (instrument);
        // Some calls, such as those after a move, are delivered later on the message thread, so
        // the queue has to be emptied before the record is compared.
        pumpMessages();

        EXPECT_EQ (instrument.getPresetNames(), step.names);
        EXPECT_EQ (instrument.getSelectedPresetIndex(), step.selected);
        // The wrapper found through the selected index must carry the name expected at that
        // position, which ties the index, the order of names and the current preset together.
        EXPECT_EQ (instrument.getCurrentPreset()->getPresetName(), step.names[step.selected]);
        EXPECT_EQ (follower.joined(), step.calls);
        expectPresetsInStep (instrument);
    }

    // The follower listens to the current preset only.
    follower.calls.clear();
    for (auto* preset : instrument.getAllPresets())
        preset->setGlideTime (0.5f);
    // All four presets were changed, yet one "voice" is expected: registrations left over from the
    // earlier selections would add more.
    EXPECT_EQ (follower.joined(), "voice");

    EXPECT_TRUE (VUndoManager::getInstance()->getUndoDescriptions().contains ("Select Preset"));
}

// A listener is put on every preset, and the checker then changes all of them from inside the
// announcement. If the spy hears nothing, the registrations were gone before the call, not merely
// after it.
TEST (InstrumentParameters, EveryPresetDropsItsListenersBeforeASelectionIsAnnounced)
{
    auto tree = makeInstrument (3);
    InstrumentParameters instrument (tree);

    struct Spy : PresetParameters::Listener
    {
        void voiceParametersChanged() override { ++heard; }
        int heard = 0;
    } spy;

    struct Checker : InstrumentParameters::Listener
    {
        explicit Checker (InstrumentParameters& i) : instrument (i) {}

        void presetSelected (int index) override
        {
            // Any change now would reach a listener that was still registered.
            for (auto* preset : instrument.getAllPresets())
                preset->setGlideTime (0.1f * (float) (++changes));

            selected = index;
        }

        InstrumentParameters& instrument;
        // `changes` also feeds the glide time, giving 0.1, 0.2 and 0.3, so no write repeats the
        // value before it. The -1 is no valid index, so a missing announcement cannot pass for a
        // selection.
        int changes = 0, selected = -1;
    } checker (instrument);

    for (auto* preset : instrument.getAllPresets())
        preset->addListener (&spy);

    instrument.addListener (&checker);
    // Adding the same listener twice must count once and a null one must be ignored.
    instrument.addListener (&checker);
    instrument.addListener (nullptr);
    instrument.selectPreset (2);

    EXPECT_EQ (checker.selected, 2);
    // Three presets times one call; a double registration of the checker would give 6.
    EXPECT_EQ (checker.changes, 3);
    EXPECT_EQ (spy.heard, 0);
    // The checker is destroyed before the instrument, so it has to be taken off while it still
    // exists.
    instrument.removeListener (&checker);
}

TEST (InstrumentParameters, RemovingPresetsKeepsTheSelectionAndTheIndexesRight)
{
    struct Case
    {
        const char* label;
        int selectedBefore, removed;
        int selectedAfter;
        const char* calls;
    };

    // The index is kept unless it falls off the end. With index 2 on P2, removing P0 leaves P1,
    // P2, so the index drops to 1 and still names P2. With index 1 on P1, the same removal keeps
    // 1, which now names P2. In both cases the selection is announced before the removal.
    const Case cases[] = {
        { "the selected last of three", 2, 2, 1, "selected 1 P1 | removed 2 sel 1" },
        { "the selected middle one: its successor is announced", 1, 1, 1, "selected 1 P2 | removed 1 sel 1" },
        { "one before the selected last: the index falls back to the last", 2, 0, 1, "selected 1 P2 | removed 0 sel 1" },
        { "one before the selected: the index stays and names the next preset", 1, 0, 1, "selected 1 P2 | removed 0 sel 1" },
        { "one after the selected: nothing to select", 0, 2, 0, "removed 2 sel 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedHistory plugin (false);
        auto tree = makeInstrument (3);
        // Set before the instrument and follower exist, so this starting selection is not among
        // the recorded calls.
        tree.setProperty (IDs::selectedPresetIndex, c.selectedBefore, nullptr);
        InstrumentParameters instrument (tree);
        Follower follower (instrument);

        // The child is removed from the tree directly, so the instrument has to react to the
        // tree's own change. The messages are not pumped before the checks, so its calls must
        // arrive during the removal.
        tree.removeChild (c.removed, nullptr);

        EXPECT_EQ (instrument.getSelectedPresetIndex(), c.selectedAfter);
        EXPECT_EQ (follower.joined(), c.calls);
        expectPresetsInStep (instrument);

        for (int i = 0; i < 2; ++i)
            EXPECT_EQ ((int) tree.getChild (i)[IDs::presetIndex], i);
    }
}

TEST (InstrumentParameters, AnUndoThatRemovesTheSelectedPresetLeavesOneSelected)
{
    // The selection is mended while the undo runs, when an undoable write would be dropped.
    ScopedHistory desktop (true);
    auto tree = makeInstrument (2);
    InstrumentParameters instrument (tree);
    Follower follower (instrument);

    // A transaction of its own makes the undo below take back just the added preset.
    VUndoManager::newTransaction ("Add Preset");
    tree.appendChild (namedPreset ("New"), VUndoManager::get());
    // The selection bypasses the history, so undoing the append does not restore it. Index 2 would
    // then point past the two presets left, and it has to be pulled back to 1, which is P1.
    tree.setProperty (IDs::selectedPresetIndex, 2, nullptr);
    follower.calls.clear();

    VUndoManager::undoLast();

    EXPECT_EQ (instrument.getNumPresets(), 2);
    EXPECT_EQ (instrument.getSelectedPresetIndex(), 1);
    ASSERT_NE (instrument.getCurrentPreset(), nullptr);
    EXPECT_EQ (follower.joined(), "selected 1 P1 | removed 2 sel 1");
}

TEST (InstrumentParameters, APresetInsertedInTheMiddleGetsItsWrapperAtItsPosition)
{
    ScopedHistory desktop (true);
    auto tree = makeInstrument (3);
    tree.setProperty (IDs::selectedPresetIndex, 2, nullptr);
    InstrumentParameters instrument (tree);
    Follower follower (instrument);

    // Index 2 named P2 before; with "Mid" at position 1 the order is P0, Mid, P1, P2 and the same
    // index names P1.
    tree.addChild (namedPreset ("Mid"), 1, VUndoManager::get());

    EXPECT_EQ (instrument.getPresetNames(), juce::StringArray ({ "P0", "Mid", "P1", "P2" }));
    expectPresetsInStep (instrument);
    EXPECT_EQ (instrument.getSelectedPresetIndex(), 2) << "the index stays";
    EXPECT_EQ (follower.joined(), "selected 2 P1 | added 1") << "the preset now at it is announced";

    // Undo removes it again, and every wrapper still wraps its own preset.
    follower.calls.clear();
    VUndoManager::undoLast();
    EXPECT_EQ (instrument.getPresetNames(), juce::StringArray ({ "P0", "P1", "P2" }));
    EXPECT_EQ (instrument.getSelectedPresetIndex(), 2);
    expectPresetsInStep (instrument);

    // A removal by position now removes the right wrapper.
    tree.removeChild (0, nullptr);
    EXPECT_EQ (instrument.getPresetNames(), juce::StringArray ({ "P1", "P2" }));
    expectPresetsInStep (instrument);
}

TEST (InstrumentParameters, AMoveSendsNothingAtOnceAndSelectsTheMovedPresetLater)
{
    auto tree = makeInstrument (3);
    InstrumentParameters instrument (tree);
    Follower follower (instrument);

    instrument.movePresetDown (tree.getChild (0));

    // Checked before the messages are pumped: the wrappers are reordered during the move, while
    // listeners hear of it only afterwards.
    EXPECT_TRUE (follower.calls.isEmpty());
    EXPECT_EQ (instrument.getPresetNames(), juce::StringArray ({ "P1", "P0", "P2" })) << "in step at once";
    EXPECT_EQ (instrument.getCurrentPreset()->getPresetName(), "P0") << "still the preset the engines follow";

    pumpMessages();
    EXPECT_EQ (follower.joined(), "order | selected 1 P0");
    EXPECT_EQ (instrument.queuedSelectedPreset, 1);

    // A reorder made elsewhere keeps the selected preset selected.
    follower.calls.clear();
    // P1, P0, P2 becomes P2, P1, P0, so the selected P0 shifts from 1 to 2 although it was not the
    // child being moved; the index has to follow the preset.
    tree.moveChild (2, 0, nullptr);
    pumpMessages();
    EXPECT_EQ (instrument.getPresetNames(), juce::StringArray ({ "P2", "P1", "P0" }));
    EXPECT_EQ (instrument.getCurrentPreset()->getPresetName(), "P0");
    EXPECT_EQ (follower.joined(), "order | selected 2 P0");
}

TEST (InstrumentParameters, AddPresetBuildsADefaultPresetWithOneLayerAndLogsIt)
{
    struct Capture : juce::Logger
    {
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
    } capture;
    // The logger is not owned by JUCE, which keeps only the pointer. It is set before the
    // instrument is built, so anything logged by the construction would also show up in the exact
    // comparison below.
    juce::Logger::setCurrentLogger (&capture);

    auto tree = makeInstrument (3);
    InstrumentParameters instrument (tree);
    instrument.addPreset();
    // Reset ahead of the ASSERT below, which could leave the test early and destroy `capture`
    // while it was still the current logger.
    juce::Logger::setCurrentLogger (nullptr);

    auto* added = instrument.getAllPresets().back();
    EXPECT_EQ (added->getPresetName(), "Preset 4");
    ASSERT_EQ (added->getNumLayers(), 1);
    EXPECT_EQ (added->getLayerParameters (0)->getLayerName(), "Default Layer");
    EXPECT_EQ (capture.lines, juce::StringArray ({ "InstrumentParameters::addPreset: Adding preset 'Preset 4' to instrumentState, valid=true type=INSTRUMENT",
                                                   "InstrumentParameters::addPreset: After addChild, numPresets=4" }));
}

TEST (InstrumentParameters, CurrentPresetLookupsAndRefusals)
{
    auto tree = makeInstrument (2);
    InstrumentParameters instrument (tree);

    tree.setProperty (IDs::selectedPreset, "P1", nullptr);
    EXPECT_EQ (instrument.getCurrentPresetFromName()->getPresetName(), "P1");
    // A name that matches no preset falls back to the first one, whereas an index out of range
    // gives no preset at all, as checked next.
    tree.setProperty (IDs::selectedPreset, "unknown", nullptr);
    EXPECT_EQ (instrument.getCurrentPresetFromName()->getPresetName(), "P0");

    tree.setProperty (IDs::selectedPresetIndex, 5, nullptr);
    EXPECT_EQ (instrument.getCurrentPreset(), nullptr);
    // The property holds text here, and the lookup must still treat it as the number 1.
    tree.setProperty (IDs::selectedPresetIndex, "1", nullptr); // read back from a file
    EXPECT_EQ (instrument.getCurrentPreset()->getPresetName(), "P1");

    auto single = makeInstrument (1);
    InstrumentParameters one (single);
    // The last remaining preset cannot be removed.
    one.removeCurrentPreset();
    EXPECT_EQ (one.getNumPresets(), 1);

    // With no presets even the fallback to the first has nothing to return, so both lookups must
    // give null.
    InstrumentParameters none (juce::ValueTree (IDs::INSTRUMENT));
    EXPECT_EQ (none.getCurrentPresetFromName(), nullptr);
    EXPECT_EQ (none.getCurrentPreset(), nullptr);

    instrument.setInstrumentName ("Organ");
    instrument.setCompanyName ("Acme");
    instrument.setUniqueCode ("ABCD");
    instrument.setSamplesEncrypted (true);
    EXPECT_EQ (instrument.getInstrumentName() + instrument.getCompanyName() + instrument.getUniqueCode(), "OrganAcmeABCD");
    EXPECT_TRUE (instrument.areSamplesEncrypted());
}

TEST (InstrumentParameters, ANewTreeIsAnnouncedOnceAndWrappedAfresh)
{
    auto first = makeInstrument (2);
    auto second = makeInstrument (3);
    // Both trees start with a preset "P0"; the new name makes it possible to tell which tree is
    // wrapped.
    second.getChild (0).setProperty (IDs::presetName, "Other", nullptr);
    InstrumentParameters instrument (first);
    Follower follower (instrument);

    // loadState swaps silently.
    instrument.loadState (second);
    // Pumping first makes the empty record meaningful, since a queued announcement would only
    // arrive now.
    pumpMessages();
    EXPECT_TRUE (follower.calls.isEmpty());
    expectPresetsInStep (instrument);

    // Pointing the handle elsewhere is announced once, later, with wrappers of the new tree.
    instrument.instrumentState = first;
    EXPECT_TRUE (follower.calls.isEmpty());
    pumpMessages();
    EXPECT_EQ (follower.joined(), "loaded");
    expectPresetsInStep (instrument);
    EXPECT_EQ (instrument.getPresetNames(), juce::StringArray ({ "P0", "P1" }));

    follower.calls.clear();
    // A second swap must be announced again, so the first one may not use up the notification.
    instrument.instrumentState = second;
    pumpMessages();
    EXPECT_EQ (follower.joined(), "loaded");
    EXPECT_EQ (instrument.getPresetNames()[0], "Other");

    // 1 is a valid index in the first tree, so an instrument still attached to it would have a
    // selection to report.
    first.setProperty (IDs::selectedPresetIndex, 1, nullptr);
    EXPECT_EQ (follower.joined(), "loaded") << "the old tree is no longer heard";
}
}
