// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Identifiers.h"
#include "Parameters/LayerParameters.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/TreeValues.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

namespace LayerParametersTests
{
using namespace WrapperTests;

namespace
{
    // Checks that a LayerParameters object stays in step with the layer tree it wraps: its sample
    // wrappers, its copies of the settings and the calls to its listeners. The tests build a tree
    // with makeLayer, wrap it, change it through the wrapper or directly in the tree, and compare
    // the two sides. The layer gets ID 7 and its samples get IDs counting from 0, so a sample's ID
    // equals its position until the list is edited.
    juce::ValueTree makeLayer (int numSamples)
    {
        auto layer = createLayerState (2, "Strings");
        layer.setProperty (IDs::layerID, 7, nullptr);

        for (int i = 0; i < numSamples; ++i)
            layer.appendChild (createSampleState (i, juce::File ("/s/" + juce::String (i) + ".wav"), 60, 0, 127, 0, 127), nullptr);

        return layer;
    }

    // Overwrites the sample ID so that it differs from the position. Inserted at 1 with ID 40, the
    // sample is reported as "added 2,1 7,40", which shows which number is which.
    juce::ValueTree namedSample (const juce::String& name, int id)
    {
        auto sample = createSampleState (99, juce::File ("/s/" + name + ".wav"), 60, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleID, id, nullptr);
        return sample;
    }

    /** Wrapper i wraps SAMPLE i and knows its index and its layer's. After a reorder the
        index properties wait for the preset's rebuild. */
    void expectInStep (const LayerParameters& layer, bool propertiesWritten = true)
    {
        const auto& tree = layer.layerState;
        // A failed ASSERT leaves this helper, so the loop does not dereference the null that
        // getSampleParameters gives for an index out of range. The comparison with the child count
        // holds only for trees whose children are all samples.
        ASSERT_EQ (layer.getSampleParametersSize(), tree.getNumChildren());
        EXPECT_EQ (layer.getNumSamples(), tree.getNumChildren());

        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            SCOPED_TRACE (i);
            auto* sample = layer.getSampleParameters (i);
            // ValueTree equality compares the shared node, not its contents, so a wrapper around
            // an equal copy would fail here.
            EXPECT_EQ (sample->sampleState, tree.getChild (i));
            EXPECT_EQ (sample->getSampleIndex(), i);
            if (propertiesWritten)
            {
                EXPECT_EQ ((int) tree.getChild (i)[IDs::sampleIndex], i);
            }

            EXPECT_EQ (sample->getLayerIndex(), layer.getLayerIndex());
        }
    }

    // Writes each call down as text, in the order it arrives, so that a test can compare both what
    // was reported and when.
    struct RecordingListener : LayerParameters::Listener
    {
        void sampleAdded (std::pair<int, int> i, std::pair<int, int> id) override
        {
            calls.add ("added " + pairs (i, id));
        }

        void sampleRemoved (std::pair<int, int> i, std::pair<int, int> id) override
        {
            calls.add ("removed " + pairs (i, id));
        }

        void layerPitchShifted() override { calls.add ("pitch"); }

        // The order is layer index, sample index, then layer ID, sample ID. "added 2,3 7,3" is
        // therefore the sample at position 3 of layer 2, with layer ID 7 and sample ID 3.
        static juce::String pairs (std::pair<int, int> i, std::pair<int, int> id)
        {
            return juce::String (i.first) + "," + juce::String (i.second) + " " + juce::String (id.first) + "," + juce::String (id.second);
        }

        juce::StringArray calls;
    };
}

TEST (LayerParameters, SampleWrappersStayInStepWithTheTree)
{
    ScopedHistory desktop (true);

    struct Step
    {
        const char* label;
        std::function<void (LayerParameters&)> apply;
        juce::StringArray names;   // sample names in tree order afterwards
        const char* call;          // the listener call, or empty
    };

    // Edits made directly on the tree need the undo manager passed in, or the later undo step
    // would have nothing to put back.
    auto um = [] { return VUndoManager::get(); };
    // The steps run on one layer, each starting from the list the previous one left, so they
    // cannot be reordered or dropped singly. In the last step the final call names position 0 and
    // ID 1: 1.wav, the first in the list, is the last to go.
    const Step steps[] = {
        { "append through addSample", [] (auto& l) { l.addSample (juce::File ("/s/a.wav"), 60, 0, 127); }, { "0.wav", "1.wav", "2.wav", "a.wav" }, "added 2,3 7,3" },
        { "insert in the middle", [&] (auto& l) { l.layerState.addChild (namedSample ("m", 40), 1, um()); }, { "0.wav", "m.wav", "1.wav", "2.wav", "a.wav" }, "added 2,1 7,40" },
        { "remove the first", [] (auto& l) { l.removeSample (0); }, { "m.wav", "1.wav", "2.wav", "a.wav" }, "removed 2,0 7,0" },
        { "move down", [] (auto& l) { l.moveSampleDown (0); }, { "1.wav", "m.wav", "2.wav", "a.wav" }, "" },
        { "move up", [] (auto& l) { l.moveSampleUp (3); }, { "1.wav", "m.wav", "a.wav", "2.wav" }, "" },
        { "remove in the middle with undo", [&] (auto& l) { l.layerState.removeChild (1, um()); }, { "1.wav", "a.wav", "2.wav" }, "removed 2,1 7,40" },
        { "undo puts it back in the middle", [] (auto&) { VUndoManager::undoLast(); }, { "1.wav", "m.wav", "a.wav", "2.wav" }, "added 2,1 7,40" },
        { "refused moves", [] (auto& l) { l.moveSampleUp (0); l.moveSampleDown (3); l.moveSampleUp (9); }, { "1.wav", "m.wav", "a.wav", "2.wav" }, "" },
        { "remove all", [] (auto& l) { l.removeAllSamples(); }, {}, "removed 2,0 7,1" },
    };

    auto tree = makeLayer (3);
    // The index given here, 2, is the first number in the expected listener calls.
    LayerParameters layer (tree, 2);
    RecordingListener listener;
    layer.addListener (&listener);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        listener.calls.clear();
        // Separates the steps in the undo history, so that undoLast takes back just the removal of
        // m.wav and not the moves before it.
        VUndoManager::newTransaction (step.label);
        step.apply (layer);

        EXPECT_EQ (layer.getSampleNames(), step.names);
        // The label decides what is checked: one that starts with "move" skips the index
        // properties. "refused moves" does not start that way, and its properties are up to date
        // because the undo before it added a sample.
        expectInStep (layer, ! juce::String (step.label).startsWith ("move"));
        EXPECT_FALSE (layer.isLoadingNewSample());

        if (juce::String (step.call).isNotEmpty())
        {
            // Compares just the last call, since one step may report several samples. With no
            // calls the index is -1, for which StringArray gives an empty text, so the check fails
            // without a crash.
            EXPECT_EQ (listener.calls[listener.calls.size() - 1], step.call);
        }
        else
        {
            EXPECT_TRUE (listener.calls.isEmpty());
        }
    }
}

TEST (LayerParameters, OnlySampleChildrenGetWrappers)
{
    auto tree = makeLayer (2);
    // With another kind of child in front, sample 0 is tree child 1. Wrapper indices count
    // samples, not children.
    tree.addChild (juce::ValueTree ("NOTE"), 0, nullptr);
    LayerParameters layer (tree, 0);

    EXPECT_EQ (layer.getNumSamples(), 2);
    EXPECT_EQ (layer.getSampleParameters (0)->sampleState, tree.getChild (1));
    EXPECT_EQ (layer.getSampleParameters (2), nullptr);
    EXPECT_EQ (layer.getSampleParameters (-1), nullptr);

    // Sample 1 is tree child 2 here. It must swap with the other sample and leave the NOTE in
    // first place.
    layer.moveSampleUp (1);
    EXPECT_EQ (layer.getSampleNames(), juce::StringArray ({ "1.wav", "0.wav" }));
    EXPECT_TRUE (tree.getChild (0).hasType ("NOTE"));
}

TEST (LayerParameters, CopiesFollowTheSettersAndThePercentagesNormalise)
{
    ScopedHistory plugin (false);
    auto tree = makeLayer (0);
    LayerParameters layer (tree, 4);

    // Wrapping the tree writes the index passed to the constructor into it.
    EXPECT_EQ ((int) tree[IDs::layerIndex], 4);
    EXPECT_EQ (layer.getLayerID(), 7);

    layer.setKeyRange ({ 24, 96 });
    layer.setLayerGain (-3.0f);
    layer.setLayerPan (25.0f);
    layer.setAttackPct (50.0f);
    layer.setDecayPct (150.0f);
    layer.setSustainPct (80.0f);
    layer.setReleasePct (200.0f);

    EXPECT_EQ (layer.getKeyRange(), juce::Range<int> (24, 96));
    EXPECT_EQ ((int) tree[IDs::keyStart], 24);
    EXPECT_FLOAT_EQ (layer.getLayerGain(), -3.0f);
    EXPECT_FLOAT_EQ (layer.getLayerPan(), 25.0f);
    // The setters take percent and these getters give factors: 50 becomes 0.5, and 200, the top of
    // the range, becomes 2.
    EXPECT_FLOAT_EQ (layer.getAttackPctNorm(), 0.5f);
    EXPECT_FLOAT_EQ (layer.getDecayPctNorm(), 1.5f);
    EXPECT_FLOAT_EQ (layer.getSustainPctNorm(), 0.8f);
    EXPECT_FLOAT_EQ (layer.getReleasePctNorm(), 2.0f);

    // A sample's like-named property does not touch the layer's copy.
    layer.addSample (juce::File ("/s/x.wav"), 60, 10, 20);
    // ValueTree listeners also hear changes in child trees. A handler that went by the property
    // name alone would take this 12 for the layer's own key start.
    tree.getChild (0).setProperty (IDs::keyStart, 12, nullptr);
    EXPECT_EQ (layer.getKeyRange(), juce::Range<int> (24, 96));
}

TEST (LayerParameters, AnOlderLayerGainsItsPitchShiftWhenWrappedAndReadingNeverWrites)
{
    // The tree a host saves must not change with the thread or the moment of the first read.
    auto tree = makeLayer (0);
    ASSERT_FALSE (tree.hasProperty (IDs::pitchShift));
    LayerParameters layer (tree, 0);
    EXPECT_TRUE (tree.hasProperty (IDs::pitchShift));
    EXPECT_EQ ((double) tree[IDs::pitchShift], 0.0);

    RecordingListener listener;
    layer.addListener (&listener);
    // Takes the property away behind the wrapper's back, so that the reads below meet a tree
    // without it.
    tree.removeProperty (IDs::pitchShift, nullptr);
    listener.calls.clear();

    // Even with the property gone, the read has to give 0 without allocating on the audio thread;
    // the next line repeats it on the test's own thread.
    EXPECT_EQ (allocationsOnAudioThread ([&] { EXPECT_EQ (layer.getPitchShift(), 0.0f); }), 0u);
    EXPECT_EQ (layer.getPitchShift(), 0.0f);
    EXPECT_FALSE (tree.hasProperty (IDs::pitchShift)) << "a getter writes nothing, on any thread";

    auto older = makeLayer (1);
    // Loading fills in the missing property just as construction does, so later reads have no need
    // to.
    layer.loadState (older);
    EXPECT_TRUE (older.hasProperty (IDs::pitchShift));

    listener.calls.clear();
    layer.setPitchShift (-12.0f);
    EXPECT_EQ (layer.getPitchShift(), -12.0f);
    // Comparing the whole list shows that one change of pitch shift gives exactly one call.
    EXPECT_EQ (listener.calls, juce::StringArray ({ "pitch" }));
}

TEST (LayerParameters, PastingSettingsScalesPositionsToTheOtherLength)
{
    struct Case { const char* label; int copiedLength, pastedLength; juce::Range<int> pastedBefore, expectedPlayback, expectedLoop; };
    // Positions scale by pasted length over copied length: 250 of 1000 becomes 500 of 2000. A
    // copied length of 0 is taken as 1, so 250 becomes 250000 in a sample of length 1000, which
    // shows that the result is not clamped to the length. The second row starts from 0 to 400,
    // where the new start, 500, lies beyond the old end and both ends must still arrive intact.
    const Case cases[] = {
        { "double length", 1000, 2000, { 0, 1024 }, { 500, 1500 }, { 200, 1200 } },
        { "new start beyond the old end", 1000, 2000, { 0, 400 }, { 500, 1500 }, { 200, 1200 } },
        { "zero length counts as 1", 0, 1000, { 0, 1024 }, { 250000, 750000 }, { 100000, 600000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedHistory desktop (true);
        auto tree = makeLayer (2);
        LayerParameters layer (tree, 0);
        auto* copied = layer.getSampleParameters (0);
        auto* pasted = layer.getSampleParameters (1);

        copied->setSampleLength (c.copiedLength);
        copied->setPlaybackRange ({ 250, 750 });
        copied->setLoopRange ({ 100, 600 });
        copied->setLoopMode (forward);
        copied->setSampleGain (-6.0f);
        copied->setSampleTune (3.0f);
        copied->setReversed (true);
        copied->setRootNote (40);
        pasted->setSampleLength (c.pastedLength);
        pasted->setPlaybackRange (c.pastedBefore);
        // The setters above leave steps of their own; clearing them makes the list below hold just
        // what the paste did.
        VUndoManager::getInstance()->clearUndoHistory();

        layer.copyAndPasteSampleSettings (0, 1);

        EXPECT_EQ (pasted->getPlaybackRange(), c.expectedPlayback);
        EXPECT_EQ (pasted->getLoopRange(), c.expectedLoop);
        EXPECT_EQ (pasted->getLoopMode(), forward);
        EXPECT_FLOAT_EQ (pasted->getSampleGain(), -6.0f);
        EXPECT_EQ (pasted->getSampleTune(), 3);
        EXPECT_TRUE (pasted->isReversed());
        EXPECT_EQ (pasted->getRootNote(), 60); // not copied
        // One step per value that changed, in the order of the paste (the fades pass
        // through 32-bit copies, so 0.01 arrives as its nearest float).
        EXPECT_EQ (ScopedHistory::steps().joinIntoString ("|"),
                   "Set Sample reversed|Set sample fade out|Set sample fade in|Set Sample Tune|Set Sample Gain|"
                   "Set Loop End|Set Loop Start|Set Loop Mode|Set Playback End|Set Playback Start");
    }

    auto tree = makeLayer (1);
    LayerParameters layer (tree, 0);
    // Index 1 has no wrapper, so the paste must return before it touches either side.
    layer.copyAndPasteSampleSettings (0, 1); // no second sample: nothing happens
    EXPECT_EQ (layer.getSampleParameters (0)->getPlaybackRange(), juce::Range<int> (0, 1024));
}

TEST (LayerParameters, LoadStateRebuildsForAnotherLayer)
{
    auto first = makeLayer (1);
    auto second = makeLayer (3);
    // A gain that differs from the first layer's shows that loadState reads the settings again as
    // well as the samples.
    second.setProperty (IDs::layerGain, -9.0, nullptr);
    LayerParameters layer (first, 0);

    layer.loadState (second);

    EXPECT_EQ (layer.getNumSamples(), 3);
    EXPECT_FLOAT_EQ (layer.getLayerGain(), -9.0f);
    expectInStep (layer);

    // Appending to each tree in turn shows which one the wrapper follows: the new tree raises the
    // count to 4, and the old one no longer has an effect.
    second.appendChild (namedSample ("late", 5), nullptr);
    EXPECT_EQ (layer.getNumSamples(), 4);
    first.appendChild (namedSample ("ignored", 6), nullptr);
    EXPECT_EQ (layer.getNumSamples(), 4);
}

TEST (LayerParameters, AtomicGettersNeitherAllocateNorLock)
{
    auto tree = makeLayer (1);
    // Stored before wrapping, so the getter has a value other than the default to read.
    tree.setProperty (IDs::pitchShift, 2.0, nullptr);
    LayerParameters layer (tree, 0);
    // Writes to a volatile must be carried out, which keeps the compiler from dropping the getter
    // calls whose allocations are counted.
    volatile float sink = 0;

    const auto allocations = allocationsOnAudioThread ([&]
    {
        for (int i = 0; i < 100; ++i)
            sink = sink + layer.getLayerGain() + layer.getLayerPan() + layer.getAttackPctNorm() + layer.getDecayPctNorm()
                   + layer.getSustainPctNorm() + layer.getReleasePctNorm() + layer.getPitchShift()
                   + (float) layer.getKeyRange().getStart() + (float) layer.getNumSamples() + (float) layer.getLayerID()
                   + (float) layer.isLoadingNewSample() + (float) (layer.getSampleParameters (0) != nullptr);
    });

    EXPECT_EQ (allocations, 0u);
}

TEST (LayerParameters, ANewSampleNeverTakesAnIdentityInUse)
{
    auto tree = makeLayer (3); // IDs 0, 1, 2
    LayerParameters layer (tree, 0);
    RecordingListener listener;
    layer.addListener (&listener);

    // Leaves IDs 1 and 2 at positions 0 and 1, so the number of samples and the next free ID are
    // no longer the same.
    layer.removeSample (0);
    layer.addSample (juce::File ("/s/new.wav"), 60, 0, 127);

    // The count (2) names a sample that is still there; the new one gets the next free ID.
    EXPECT_EQ (layer.getSampleParameters (2)->getSampleID(), 3);
    // Position and identity part here: the new sample has index 2 but ID 3.
    EXPECT_EQ ((int) tree.getChild (2)[IDs::sampleIndex], 2);
    // Entry 0 is the removal, so the addition is entry 1.
    EXPECT_EQ (listener.calls[1], "added 0,2 7,3");

    layer.addSample (juce::File ("/s/next.wav"), 60, 0, 127);
    EXPECT_EQ (layer.getSampleParameters (3)->getSampleID(), 4);
}
}
