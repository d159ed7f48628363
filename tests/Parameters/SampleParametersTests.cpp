// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/SampleParameters.h"
#include "Parameters/TreeValues.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SampleParametersTests
{
using namespace WrapperTests;

namespace
{
    // Exercises SampleParameters, which wraps one sample's ValueTree and serves cached copies of
    // its properties through getters. The tests build a tree with makeSample, wrap it, change it
    // through a setter or directly on the tree, then compare the getters with the tree. Where undo
    // steps matter, a ScopedHistory is opened before the sample exists: true stands for the
    // desktop program with history, false for the plug-in without it. A range repair after an
    // outside change runs on the message thread, so messages are pumped before the result is
    // checked.
    juce::ValueTree makeSample (int length = 1000)
    {
        auto sample = createSampleState (0, juce::File ("/samples/Kick.wav"), 60, 36, 48, 0, 127);
        sample.setProperty (IDs::sampleLength, length, nullptr);
        // The end lies well below the default length of 1000, so a start of 500 is valid for the
        // file but past the playback end, which is what the repair tests need.
        sample.setProperty (IDs::sampleEnd, 400.0, nullptr);
        return sample;
    }

    /** Every atomic copy must equal the tree after a change. */
    void expectCopiesEqualTree (const SampleParameters& s)
    {
        const auto& t = s.sampleState;
        auto f = [&] (const juce::Identifier& id) { return TreeValues::getFloat (t, id); };
        // Truncates toward zero as the integer copies do, so -7.8 becomes -7 and not -8.
        auto i = [&] (const juce::Identifier& id) { return (int) std::trunc (f (id)); };

        EXPECT_EQ (s.getSampleID(), i (IDs::sampleID));
        EXPECT_EQ (s.getRootNote(), i (IDs::rootNote));
        EXPECT_EQ ((int) s.getLoopMode(), i (IDs::loopMode));
        EXPECT_FLOAT_EQ (s.getLoopFade(), f (IDs::loopFade));
        EXPECT_FLOAT_EQ (s.getSampleGain(), f (IDs::sampleGain));
        EXPECT_FLOAT_EQ (s.getSamplePan(), f (IDs::samplePan));
        EXPECT_EQ (s.getSampleTune(), i (IDs::sampleTune));
        EXPECT_FLOAT_EQ (s.getSampleFadein(), f (IDs::sampleFadein));
        EXPECT_FLOAT_EQ (s.getSampleFadeout(), f (IDs::sampleFadeout));
        EXPECT_FLOAT_EQ (s.getDecayPct(), f (IDs::decayPct));
        EXPECT_FLOAT_EQ (s.getSustainPct(), f (IDs::sustainPct));
        EXPECT_FLOAT_EQ (s.getDecayPctNorm(), f (IDs::decayPct) / 100.0f);
        // juce::Range raises an end that lies below its start, while the key range copy lowers the
        // start instead. The two agree only while the tree's start is not above its end, so call
        // this helper with ordered ranges.
        EXPECT_EQ (s.getKeyRange(), juce::Range<int> (i (IDs::keyStart), i (IDs::keyEnd)));
        EXPECT_EQ (s.getVelRange(), juce::Range<int> (i (IDs::velStart), i (IDs::velEnd)));
        EXPECT_EQ (s.getPlaybackRange(), juce::Range<int> (i (IDs::sampleStart), i (IDs::sampleEnd)));

        // An empty loop in the tree is not copied: the getter keeps the last playable loop, so the
        // two may differ then and are compared only when the start is below the end.
        if (f (IDs::loopStart) < f (IDs::loopEnd))
        {
            EXPECT_EQ (s.getLoopRange(), juce::Range<int> (i (IDs::loopStart), i (IDs::loopEnd)));
        }
    }

    struct RecordingListener : SampleParameters::Listener
    {
        explicit RecordingListener (SampleParameters& s) : sample (s) {}

        void samplePropertyChanged (int sampleIndex, int layerIndex, const juce::Identifier& id) override
        {
            calls.add (id.toString() + " " + juce::String (sampleIndex) + "/" + juce::String (layerIndex));
            // Read inside the callback to capture the cached copy at that moment. One entry is
            // added per call, so index n here belongs to entry n of calls.
            rootNoteSeen.add (sample.getRootNote());
        }

        SampleParameters& sample;
        juce::StringArray calls;
        juce::Array<int> rootNoteSeen;
    };
}

TEST (SampleParameters, EverySetterWritesItsStepAndTheCopiesFollowTheTree)
{
    // With history on, each setter opens its own named step, which the loop below reads back as
    // the undo description.
    ScopedHistory desktop (true);

    struct Case
    {
        const char* step;
        std::function<void (SampleParameters&)> apply;
        const juce::Identifier& property;
        // Text is compared as text, anything else as a double, so 64, true and -6.0 can share one
        // table.
        juce::var expected;
    };

    // All cases run in this order on the same sample, and values build on earlier ones. Loop end
    // 700 comes before loop start 200, because a start past the end would trigger a repair whose
    // own step would then be the latest one and hide the expected name.
    const Case cases[] = {
        { "Set Root Note", [] (auto& s) { s.setRootNote (64); }, IDs::rootNote, 64 },
        { "Set Sample Length", [] (auto& s) { s.setSampleLength (5000); }, IDs::sampleLength, 5000 },
        { "Set Playback Start", [] (auto& s) { s.setPlaybackStart (100); }, IDs::sampleStart, 100 },
        { "Set Playback End", [] (auto& s) { s.setPlaybackEnd (900); }, IDs::sampleEnd, 900 },
        { "Set Playback Range", [] (auto& s) { s.setPlaybackRange ({ 10, 800 }); }, IDs::sampleStart, 10 },
        { "Set Loop Mode", [] (auto& s) { s.setLoopMode (forward); }, IDs::loopMode, 1 },
        { "Set Loop End", [] (auto& s) { s.setLoopEnd (700); }, IDs::loopEnd, 700 },
        { "Set Loop Start", [] (auto& s) { s.setLoopStart (200); }, IDs::loopStart, 200 },
        { "Set Loop Range", [] (auto& s) { s.setLoopRange ({ 300, 600 }); }, IDs::loopEnd, 600 },
        { "Set Loop Fade", [] (auto& s) { s.setLoopFade (25.0f); }, IDs::loopFade, 25.0 },
        { "Set One Shot On/Off", [] (auto& s) { s.setOneShotOnOff (true); }, IDs::oneShot, true },
        { "Set Round Robin Group", [] (auto& s) { s.setRRGroup (3); }, IDs::rrGroup, 3 },
        { "Set Sample Gain", [] (auto& s) { s.setSampleGain (-6.0f); }, IDs::sampleGain, -6.0 },
        { "Set Sample Pan", [] (auto& s) { s.setSamplePan (-30.0f); }, IDs::samplePan, -30.0 },
        { "Set Sample Tune", [] (auto& s) { s.setSampleTune (-7.8f); }, IDs::sampleTune, -7 },
        { "Set sample fade in", [] (auto& s) { s.setSampleFadein (0.5f); }, IDs::sampleFadein, 0.5 },
        { "Set sample fade out", [] (auto& s) { s.setSampleFadeout (0.25f); }, IDs::sampleFadeout, 0.25 },
        { "Set Decay Percentage", [] (auto& s) { s.setDecayPct (40.0f); }, IDs::decayPct, 40.0 },
        { "Set Sustain percentage", [] (auto& s) { s.setSustainPct (60.0f); }, IDs::sustainPct, 60.0 },
        { "Set Sample reversed", [] (auto& s) { s.setReversed (true); }, IDs::sampleReversed, true },
        { "Set File Path", [] (auto& s) { s.setFilePath ("/other/Snare.wav"); }, IDs::sampleFilePath, "/other/Snare.wav" },
        { "Set Sample File", [] (auto& s) { s.setSampleFile (juce::File ("/x/Hat.AIFF")); }, IDs::sampleFileExtension, ".AIFF" },
    };

    auto tree = makeSample();
    SampleParameters sample (tree, 0, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        c.apply (sample);
        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), c.step);
        // Paths have no numeric value and would both convert to 0, so comparing them as doubles
        // would pass for any path.
        if (c.expected.isString())
            EXPECT_EQ (tree[c.property].toString(), c.expected.toString());
        else
            EXPECT_EQ ((double) tree[c.property], (double) c.expected);

        // Also covers the half of a range the table leaves out, such as the end of 800 in the
        // playback range case.
        expectCopiesEqualTree (sample);
    }

    // Undoing everything returns the tree, and the copies, to where they started.
    while (VUndoManager::getInstance()->canUndo())
        VUndoManager::undoLast();

    // The tree handle refers to the same data the wrapper holds, so comparing it with a fresh
    // sample shows that no setter left an unrecorded change behind.
    EXPECT_TRUE (tree.isEquivalentTo (makeSample()));
    expectCopiesEqualTree (sample);
}

TEST (SampleParameters, KeyAndVelocityRangesShareTheCallersStep)
{
    ScopedHistory desktop (true);
    auto tree = makeSample();
    SampleParameters sample (tree, 0, 0);

    // The caller has to open the step, since these two setters open none themselves. Both changes
    // therefore land under this one name and undo together.
    VUndoManager::newTransaction ("Set Key Range");
    sample.setKeyRange ({ 40, 52 });
    sample.setVelRange ({ 10, 90 });

    EXPECT_EQ (ScopedHistory::steps(), juce::StringArray ({ "Set Key Range" }));
    EXPECT_EQ (sample.getKeyRange(), juce::Range<int> (40, 52));
    EXPECT_EQ (sample.getVelRange(), juce::Range<int> (10, 90));

    // A start above the end is lowered to the end.
    tree.setProperty (IDs::keyStart, 70, nullptr);
    // 70 is above the end of 52, so the start drops to 52 and the range is empty. A plain
    // juce::Range of 70 and 52 would give 70 to 70 instead.
    EXPECT_EQ (sample.getKeyRange(), juce::Range<int> (52, 52));
}

TEST (SampleParameters, SetReversedToItsValueOpensNoStep)
{
    ScopedHistory desktop (true);
    auto tree = makeSample();
    SampleParameters sample (tree, 0, 0);

    // The sample starts out not reversed, so this call changes nothing and must not leave an empty
    // step in the history.
    sample.setReversed (false);
    EXPECT_TRUE (ScopedHistory::steps().isEmpty());

    sample.setReversed (true);
    EXPECT_EQ (ScopedHistory::steps(), juce::StringArray ({ "Set Sample reversed" }));
}

TEST (SampleParameters, LoopFadeIsLimitedToBelowOneHundredPercent)
{
    ScopedHistory plugin (false);
    struct Case { float input; double stored; };
    const Case cases[] = { { -5.0f, 0.0 }, { 0.0f, 0.0 }, { 50.0f, 50.0 }, { 100.0f, 99.9 }, { 250.0f, 99.9 } };

    auto tree = makeSample();
    SampleParameters sample (tree, 0, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        sample.setLoopFade (c.input);
        // The limit passes through a float, which holds 99.9 as about 99.9000015, so an exact
        // comparison with the double would fail.
        EXPECT_NEAR ((double) tree[IDs::loopFade], c.stored, 1.0e-5);
        EXPECT_NEAR (sample.getLoopFade(), c.stored, 1.0e-5);
    }

    // NaN fails every ordered comparison and can slip through a simple clamp. The value must still
    // be the upper limit afterwards, and the check below would fail if NaN had been stored.
    sample.setLoopFade (std::nanf (""));
    EXPECT_NEAR ((double) tree[IDs::loopFade], 99.9, 1.0e-5);
}

TEST (SampleParameters, ListenersHearEveryPropertyBeforeTheCopyIsRefreshed)
{
    auto tree = makeSample();
    SampleParameters sample (tree, 2, 5);
    RecordingListener listener (sample);
    sample.addListener (&listener);
    // Adding the same listener twice must still give one call per change, and a null listener must
    // be ignored. The two changes below therefore produce exactly two entries.
    sample.addListener (&listener);
    sample.addListener (nullptr);

    tree.setProperty (IDs::rrGroup, 4, nullptr);  // not cached, still reported
    tree.setProperty (IDs::rootNote, 72, nullptr);

    EXPECT_EQ (listener.calls, juce::StringArray ({ "rrGroup 2/5", "rootNote 2/5" }));
    // Entry 1 belongs to the root note change. A listener that needs the new value during the
    // callback has to read the tree, because the getter still returns the old one.
    EXPECT_EQ (listener.rootNoteSeen[1], 60); // the old value while being told
    EXPECT_EQ (sample.getRootNote(), 72);

    // One removal is enough although the listener was added twice, so the next change adds no
    // third entry.
    sample.removeListener (&listener);
    tree.setProperty (IDs::rootNote, 73, nullptr);
    EXPECT_EQ (listener.calls.size(), 2);
}

TEST (SampleParameters, AStartBeyondTheEndIsRepairedInOneFurtherStep)
{
    ScopedHistory desktop (true);
    auto tree = makeSample (1000);
    SampleParameters sample (tree, 0, 0);

    // 500 is past the end of 400, so the start is pulled back to one sample before it, 399. No
    // messages are pumped here: after a setter the repair is already done on return.
    sample.setPlaybackStart (500);

    EXPECT_EQ ((double) tree[IDs::sampleStart], 399.0);
    EXPECT_EQ ((double) tree[IDs::sampleEnd], 400.0);
    EXPECT_EQ (sample.getPlaybackRange(), juce::Range<int> (399, 400));
    // Steps are listed newest first, so the repair stands before the change that caused it.
    EXPECT_EQ (ScopedHistory::steps(), juce::StringArray ({ "Set Playback Range", "Set Playback Start" }));

    // Each step undoes on its own: first the repair, then the user's change.
    VUndoManager::undoLast();
    // The tree is out of order again at 500 to 400, and undo must leave it so. A new repair at
    // this point would add a step and keep the next undo from reaching the original start of 0.
    EXPECT_EQ ((double) tree[IDs::sampleStart], 500.0);
    VUndoManager::undoLast();
    EXPECT_EQ ((double) tree[IDs::sampleStart], 0.0);
    EXPECT_EQ (sample.getPlaybackRange(), juce::Range<int> (0, 400));

    VUndoManager::redoLast();
    VUndoManager::redoLast();
    EXPECT_EQ (sample.getPlaybackRange(), juce::Range<int> (399, 400));
}

TEST (SampleParameters, RangeRepairsAreTheSameWithAndWithoutHistory)
{
    struct Case
    {
        const char* label;
        bool history;
        // Receives both the tree and the wrapper, so a case can write a property from outside or
        // go through a setter.
        std::function<void (juce::ValueTree&, SampleParameters&)> change;
        juce::Range<int> playback, loop;
    };

    // In the last case the new end of 20 lies below the old start of 600. Start and end must be
    // treated as one change, or the passing state of 600 to 20 would be repaired and the result
    // would not be 10 to 20.
    const Case cases[] = {
        { "plug-in, direct start", false, [] (auto& t, auto&) { t.setProperty (IDs::sampleStart, 500.0, nullptr); }, { 399, 400 }, { 0, 0 } },
        { "plug-in, setter", false, [] (auto&, auto& s) { s.setPlaybackStart (500); }, { 399, 400 }, { 0, 0 } },
        { "desktop, direct start", true, [] (auto& t, auto&) { t.setProperty (IDs::sampleStart, 500.0, VUndoManager::get()); }, { 399, 400 }, { 0, 0 } },
        { "desktop, loop start past end", true, [] (auto&, auto& s) { s.setLoopRange ({ 100, 300 }); s.setLoopStart (350); }, { 0, 400 }, { 299, 300 } },
        { "desktop, range moved below start", true, [] (auto&, auto& s) { s.setPlaybackRange ({ 600, 900 }); s.setPlaybackRange ({ 10, 20 }); }, { 10, 20 }, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedHistory history (c.history);
        auto tree = makeSample (1000);
        SampleParameters sample (tree, 0, 0);

        c.change (tree, sample);
        pumpMessages(); // a change from outside is repaired on the message thread

        EXPECT_EQ (sample.getPlaybackRange(), c.playback);
        EXPECT_EQ (sample.getLoopRange(), c.loop);
        // The tree is checked beside the getters because a cached range can look valid while the
        // tree behind it is not.
        EXPECT_EQ (TreeValues::getInt (tree, IDs::sampleStart), c.playback.getStart());
        EXPECT_EQ (TreeValues::getInt (tree, IDs::loopStart), c.loop.getStart());
    }
}

TEST (SampleParameters, ALoopEndOfZeroEndsAtZeroToZeroAndKeepsTheLastPlayableLoop)
{
    for (const bool history : { false, true })
    {
        SCOPED_TRACE (history ? "desktop" : "plug-in");
        ScopedHistory scope (history);
        auto tree = makeSample (1000);
        SampleParameters sample (tree, 0, 0);

        sample.setLoopRange ({ 0, 100 });
        // The usual repair, one below the end, would put the start at -1. The loop stays at 0 to 0
        // instead, and the cached copy remains 0 to 100.
        sample.setLoopEnd (0);
        pumpMessages();

        // Nothing left to repair: the tree says 0 .. 0, the voices keep the last valid loop.
        EXPECT_EQ ((double) tree[IDs::loopStart], 0.0);
        EXPECT_EQ ((double) tree[IDs::loopEnd], 0.0);
        EXPECT_EQ (sample.getLoopRange(), juce::Range<int> (0, 100));

        if (history)
        {
            // Only the two setter calls appear, so no repair step was added for the empty loop.
            EXPECT_EQ (ScopedHistory::steps(), juce::StringArray ({ "Set Loop End", "Set Loop Range" }));
        }
    }
}

TEST (SampleParameters, ValuesReadBackFromXmlAsText)
{
    auto xml = makeSample().createXml();
    xml->setAttribute ("rootNote", "61");
    xml->setAttribute ("oneShot", "1");
    xml->setAttribute ("sampleTune", "-3.0");
    // XML attributes come back as text, so every property of this tree is a string, including the
    // playback end that was set as a double.
    auto tree = juce::ValueTree::fromXml (*xml);
    // With the extension gone, the wrapper has to derive it from the path, which uses backslashes
    // whatever platform the test runs on.
    tree.removeProperty (IDs::sampleFileExtension, nullptr);
    tree.setProperty (IDs::sampleFilePath, "C:\\Users\\Me\\Drums\\Kick 01.WAV", nullptr);

    SampleParameters sample (tree, 3, 1);

    // Reading converts only the copy; the tree keeps its text form.
    EXPECT_EQ (tree[IDs::rootNote].toString(), "61");
    EXPECT_EQ (sample.getRootNote(), 61);
    EXPECT_EQ (sample.getSampleTune(), -3);
    EXPECT_TRUE (sample.getOneShotOnOff());
    EXPECT_EQ (sample.getPlaybackRange(), juce::Range<int> (0, 400));
    // The index comes from the constructor argument, which writes it into the tree.
    EXPECT_EQ ((int) tree[IDs::sampleIndex], 3);
    EXPECT_EQ (sample.getSampleFileExtension(), ".WAV"); // completed from a stored Windows path
}

TEST (SampleParameters, AtomicGettersNeitherAllocateNorLock)
{
    auto tree = makeSample();
    SampleParameters sample (tree, 0, 0);
    // Writes to a volatile cannot be optimised away, so the getter calls really run while
    // allocations are counted.
    volatile float sink = 0;

    const auto allocations = allocationsOnAudioThread ([&]
    {
        for (int i = 0; i < 100; ++i)
        {
            sink = sink + (float) sample.getSampleID() + (float) sample.getRootNote() + (float) sample.getLoopMode()
                   + sample.getLoopFade() + sample.getSampleGain() + sample.getSamplePan() + (float) sample.getSampleTune()
                   + sample.getSampleFadein() + sample.getSampleFadeout() + sample.getDecayPct() + sample.getSustainPct()
                   + sample.getDecayPctNorm() + sample.getSustainPctNorm()
                   + (float) sample.getKeyRange().getLength() + (float) sample.getVelRange().getLength()
                   + (float) sample.getPlaybackRange().getLength() + (float) sample.getLoopRange().getLength();
        }
    });

    EXPECT_EQ (allocations, 0u);
}
}
