// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "GUI/ControlTestSupport.h"
#include "Sampler/EngineRig.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/GrowthRatio.h"
#include "Support/ImageFiles.h"

#include "mapping/SampleEditor/AdvancedSampleEditor.h"
#include "mapping/SampleEditor/EditedSampleLink.h"

#include "Parameters/LayerParameters.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/SampleParameters.h"

#include <gtest/gtest.h>

#include <set>

namespace AdvancedSampleEditorTests
{
using namespace Velmora::Testing;

namespace
{
    /** Records previews and lets the engine re-read its samples, as the hub's engine host does. */
    struct FakeHost final : SampleEditorHost
    {
        void playSamplePreview (const juce::File& file) override { played.add (file); }
        void stopSamplePreview() override { ++stops; }

        // The count goes up even while engine is null, so a test can tell that the editor asked
        // for a reload without having an engine to serve it.
        void reloadSamples() override
        {
            ++reloads;

            if (engine != nullptr)
                engine->reloadSamples();
        }

        // Not owned. It stays null until open() points it at the engine that engineRig holds, and
        // the null check in reloadSamples() covers the time before that.
        SamplerProcessor* engine = nullptr;
        juce::Array<juce::File> played;
        int stops = 0, reloads = 0;
    };

    /** An instrument over generated files, its engine, and the editor showing sample 0. */
    struct EditorRig
    {
        // The order of these members matters. editedFolder is initialised from engineRig.folder,
        // so engineRig has to come first, and destruction runs backwards, so the editor goes
        // before the host and the engine whose parameters it was given.
        AppTests::ScopedUndoHistory history;
        EngineRig engineRig;
        FakeHost host;
        juce::File editedFolder = engineRig.folder / "Edited Samples";
        std::unique_ptr<AdvancedSampleEditor> editor;

        // The same rate as the default in add(), and set before open() starts the engine, so
        // generated audio and rendered audio share one time scale unless a test asks otherwise.
        EditorRig() { engineRig.sampleRate = 44100.0; }

        // The returned ValueTree is a shared handle on the sample's node, not a copy. Properties
        // that a test sets on it before open() are what the editor finds as stored state.
        juce::ValueTree add (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate = 44100.0)
        {
            return engineRig.addSample (name, audio, rate);
        }

        // Call this after the samples have been added and their properties set. It starts the
        // engine, hands it to the host, builds the editor, selects sample 0 and returns once the
        // audio has arrived. The host gets its engine before the editor exists, so no reload
        // request can miss it.
        AdvancedSampleEditor& open (int width = 1000, int height = 420)
        {
            engineRig.start();
            host.engine = engineRig.engine.get();
            editor = std::make_unique<AdvancedSampleEditor> (engineRig.engine->getInstrumentParameters(), &host, editedFolder);
            editor->setSize (width, height);
            editor->selectSample (0, 0);
            waitForAudio();
            return *editor;
        }

        /** The audio is read on a thread of its own and delivered through the message loop. */
        void waitForAudio()
        {
            // A timeout is recorded as a failure but does not stop the test, so the checks after
            // it still run and report what state the editor was in.
            EXPECT_TRUE (AppTests::pumpUntil ([this] { return ! editor->isLoadingAudio(); }, 5000));
        }

        // Looked up afresh on each call, so a test sees the path and ranges as they stand after an
        // edit, an undo or a redo.
        SampleParameters& sample (int index = 0)
        {
            return *engineRig.preset().getLayerParameters (0)->getSampleParameters (index);
        }

        juce::Array<juce::File> editedFiles() const
        {
            // The pattern takes files of every extension, so a stray file that is not a WAV also
            // shows up in the counts. Sorting makes an index such as [0] independent of the order
            // the file system lists them in.
            auto files = editedFolder.findChildFiles (juce::File::findFiles, false, "*");
            files.sort();
            return files;
        }

        void click (juce::Button& button)
        {
            // triggerClick() only posts the click, so the messages have to be pumped before any
            // effect of the button can be checked.
            button.triggerClick();
            AppTests::pumpMessages (30);
        }
    };

    juce::AudioBuffer<float> ramp (int channels, int n)
    {
        // A scrambled ramp from -0.5 up to just below 0.5 in which neighbouring samples differ, so
        // reversed or shifted audio cannot pass for the original. With n = 1000, channel 0 starts
        // at -0.5 and -0.463, and channel 1 starts at -0.489. The peak of 0.5 also leaves
        // Normalize something to do.
        return makeSignal (channels, n, [n] (int ch, int i) { return (float) ((i * 37 + ch * 11) % n) / (float) n - 0.5f; });
    }

    // Reads the file from disk independently of the editor. The optional bit depth is written only
    // if a reader could be made, so callers give their variable a start value.
    juce::AudioBuffer<float> readAll (const juce::File& file, int* bitsPerSample = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        // An unreadable file gives an empty buffer, which then fails the length checks or the
        // comparison with real audio instead of crashing the test.
        if (reader == nullptr)
            return {};

        if (bitsPerSample != nullptr)
            *bitsPerSample = (int) reader->bitsPerSample;

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Different shapes cannot be compared sample by sample. The huge result fails both the
        // "less than a tolerance" checks and the "exactly zero" checks.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return 1.0e9f;

        float worst = 0.0f;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        return worst;
    }
}

TEST (AdvancedSampleEditor, EveryEditWritesANewWavAndResetsTheRanges)
{
    // storedLoop goes into the node before the editor opens, and expectedLength is the number of
    // frames in the new file. Trim keeps the loop only, so 200 to 800 leaves 600 frames. Normalize
    // and Reverse keep the length but start from a loop of 100 to 700, which shows that the ranges
    // are reset and not merely left alone.
    struct Case { const char* button; int numSamples; int expectedLength; juce::Range<int> storedLoop; };
    const Case cases[] = {
        { "x2", 1000, 2000, { 0, 1000 } },
        { "x4", 1000, 4000, { 0, 1000 } },
        { "Normalize", 1000, 1000, { 100, 700 } },
        { "Reverse", 1000, 1000, { 100, 700 } },
        { "Fade", 2205, 2205, { 0, 2205 } },
        { "Trim", 1000, 600, { 200, 800 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        // A fresh rig for each case, so that the single file expected below can only come from
        // this case's button.
        EditorRig rig;
        auto node = rig.add ("tone.wav", ramp (2, c.numSamples));
        node.setProperty (IDs::loopStart, (double) c.storedLoop.getStart(), nullptr);
        node.setProperty (IDs::loopEnd, (double) c.storedLoop.getEnd(), nullptr);
        const auto original = juce::File (node[IDs::sampleFilePath].toString());
        // Taken before the editor opens, so the comparison at the end covers loading as well as
        // the edit.
        const auto originalBytes = bytesOf (original);
        auto& editor = rig.open();

        juce::Button* button = nullptr;

        for (auto* candidate : { &editor.x2Button, &editor.x4Button, &editor.normalizeButton, &editor.reverseButton,
                                 &editor.fadeButton, &editor.trimButton })
            if (candidate->getButtonText() == c.button)
                button = candidate;

        // Stops here if a caption in the table matches no button, because the next line
        // dereferences the pointer.
        ASSERT_NE (button, nullptr);
        rig.click (*button);
        AppTests::pumpMessages (50);

        const auto files = rig.editedFiles();
        ASSERT_EQ (files.size(), 1);
        int bits = 0;
        const auto written = readAll (files[0], &bits);
        EXPECT_EQ (bits, 24);
        EXPECT_EQ (files[0].getFileExtension(), ".wav");
        EXPECT_EQ (written.getNumSamples(), c.expectedLength);
        EXPECT_EQ (written.getNumChannels(), 2);
        // The editor has to show what was written. One step of 24-bit audio is about 1.2e-7, so
        // the tolerance allows for rounding to the file's format but not for a real difference.
        EXPECT_LT (maxDifference (written, editor.getAudio()), 1.0e-6f);

        auto& sample = rig.sample();
        EXPECT_EQ (juce::File (sample.getFilePath()), files[0]);
        EXPECT_EQ (sample.getSampleLength(), c.expectedLength);
        // Ranges are half open, so both must run from 0 to the new length. After Trim that is 0 to
        // 600, and the old positions 200 and 800 are gone.
        EXPECT_EQ (sample.getPlaybackRange(), juce::Range<int> (0, c.expectedLength));
        EXPECT_EQ (sample.getLoopRange(), juce::Range<int> (0, c.expectedLength));
        EXPECT_EQ (bytesOf (original), originalBytes);
        EXPECT_GE (rig.host.reloads, 1);
    }
}

TEST (AdvancedSampleEditor, FadeAndReverseProduceTheExpectedAudio)
{
    {
        EditorRig rig;
        rig.add ("short.wav", makeSignal (1, 2205, [] (int, int) { return 0.5f; })); // 0.05 s
        auto& editor = rig.open();
        // For this short file the fade is a quarter of the length: 2205 / 4 gives 551 frames. The
        // constant 0.5 makes the gain directly readable: frame 275 should hold 0.5 * 275 / 551,
        // about 0.2495, frame 550 about 0.4991, and frame 551 the full 0.5.
        const int fade = 2205 / 4;

        rig.click (editor.fadeButton);
        const auto written = readAll (juce::File (rig.sample().getFilePath()));
        ASSERT_EQ (written.getNumSamples(), 2205);
        EXPECT_NEAR (written.getSample (0, 0), 0.0f, 1.0e-6f);
        EXPECT_NEAR (written.getSample (0, fade / 2), 0.5f * (float) (fade / 2) / (float) fade, 1.0e-6f);
        EXPECT_NEAR (written.getSample (0, fade - 1), 0.5f * (float) (fade - 1) / (float) fade, 1.0e-6f);
        EXPECT_NEAR (written.getSample (0, fade), 0.5f, 1.0e-6f);
    }

    // Reverse twice: the second file holds the original samples again, each edit in its own file.
    EditorRig rig;
    rig.add ("ramp.wav", ramp (2, 1500));
    auto& editor = rig.open();
    // Read before the first click, since the sample's path points to another file after each edit.
    const auto original = readAll (juce::File (rig.sample().getFilePath()));

    rig.click (editor.reverseButton);
    // The first frame of the reversed second channel must be the last frame, 1499, of the
    // original. Using channel 1 also shows that the channels were not swapped, as the two ramps
    // are offset from each other.
    EXPECT_EQ (readAll (juce::File (rig.sample().getFilePath())).getSample (1, 0), original.getSample (1, 1499));
    rig.click (editor.reverseButton);

    EXPECT_EQ (rig.editedFiles().size(), 2);
    EXPECT_EQ (maxDifference (readAll (juce::File (rig.sample().getFilePath())), original), 0.0f);
    EXPECT_EQ (maxDifference (editor.getAudio(), original), 0.0f);
}

TEST (AdvancedSampleEditor, NormalizeOnSilenceWritesNothing)
{
    EditorRig rig;
    auto node = rig.add ("silence.wav", makeSignal (2, 1000, [] (int, int) { return 0.0f; }));
    // A deep copy, so later changes to the live node cannot reach it. It is taken before open(),
    // which means that selecting the sample must not alter the node either.
    const auto before = node.createCopy();
    auto& editor = rig.open();

    rig.click (editor.normalizeButton);

    EXPECT_TRUE (rig.editedFiles().isEmpty());
    EXPECT_TRUE (node.isEquivalentTo (before));
    // Without a peak there is no gain to apply, so the click must not leave an empty undo step
    // behind. This check relies on the history being empty when the test begins.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

TEST (AdvancedSampleEditor, UndoPointsBackAndTheEngineRendersTheOriginalAgain)
{
    EditorRig rig;
    rig.engineRig.useNeutralPreset();
    // One second of a sine with a peak of 0.2. Normalizing brings the peak to 1.0, a gain of 5,
    // which is the factor the renders are compared by.
    rig.add ("sine.wav", makeSine (441.0, 44100.0, 44100, 1, 0.2f));
    auto& editor = rig.open();
    const auto original = juce::File (rig.sample().getFilePath());
    const auto originalBytes = bytesOf (original);
    // The note starts with the block and is released at frame 8000, just inside the 8192 frames
    // that are rendered. The level is measured up to the release only.
    const std::vector<SamplerEvent> note { { 0, 60, 1.0f }, { 8000, 60, 0.0f } };

    // Each call gives the message loop time, plays the note and then renders a second block
    // without events. That second block keeps the tail of one note out of the next render, so that
    // two renders of the same file can be compared sample by sample.
    const auto render = [&rig, &note]
    {
        EngineRig::pump (300);
        auto out = rig.engineRig.render (8192, note);
        rig.engineRig.render (8192, {}); // let the release end
        return out;
    };

    // The engine takes each change of file through the message loop: the renders go on until
    // it plays what the check expects (bounded), however long a loaded machine takes.
    const auto originalRender = render();
    rig.click (editor.normalizeButton);
    auto editedRender = render();
    AppTests::pumpUntil ([&]
    {
        // Every poll plays the note again, because only a new render can show which file the
        // engine now uses. The threshold of 4 lies between the old level (1) and the normalized
        // one (5); the stricter check of the factor follows after the loop.
        editedRender = render();
        return rms (editedRender.getReadPointer (0), 0, 8000) > 4.0f * rms (originalRender.getReadPointer (0), 0, 8000);
    });
    // The wait above may have timed out, and its result is not looked at. This comparison decides:
    // five times the original level, within five percent.
    EXPECT_NEAR (rms (editedRender.getReadPointer (0), 0, 8000), 5.0f * rms (originalRender.getReadPointer (0), 0, 8000),
                 0.05f * rms (editedRender.getReadPointer (0), 0, 8000));

    VUndoManager::undoLast();
    AppTests::pumpMessages (50);
    // Undo changes the file path, and the editor then reads the original again on its own thread.
    // Without this wait getAudio() could not be relied on to hold the restored samples below.
    rig.waitForAudio();

    EXPECT_EQ (juce::File (rig.sample().getFilePath()), original);
    EXPECT_EQ (rig.sample().getSampleLength(), 44100);
    AppTests::pumpUntil ([&] { return maxDifference (render(), originalRender) < 1.0e-5f; });
    EXPECT_LT (maxDifference (render(), originalRender), 1.0e-5f);
    EXPECT_EQ (bytesOf (original), originalBytes);
    EXPECT_NEAR (editor.getAudio().getMagnitude (0, 0, editor.getAudio().getNumSamples()), 0.2f, 1.0e-3f);

    // Redo brings the edited file back; the edit's file is still there for it.
    VUndoManager::redoLast();
    AppTests::pumpMessages (50);
    rig.waitForAudio();
    // There was one edit, so index 0 is its file. Redo has to point back to that same file.
    EXPECT_EQ (juce::File (rig.sample().getFilePath()), rig.editedFiles()[0]);
    EXPECT_NEAR (editor.getAudio().getMagnitude (0, 0, editor.getAudio().getNumSamples()), 1.0f, 1.0e-3f);
}

TEST (AdvancedSampleEditor, AfterATrimTheEnginePlaysTheTrimmedAudio)
{
    // Half a silence, then a tone; the loop markers on the tone. The edit gives the sample its
    // new length and ranges at once, so an engine still holding the old audio would now play
    // the silent first half only.
    EditorRig rig;
    rig.engineRig.useNeutralPreset();
    // 0.2 s in total. Frames 0 to 4409 are silent and the rest is a sine with a peak of 0.5, so
    // the level of a rendered note tells which part of the audio the engine is reading.
    auto node = rig.add ("gap.wav", makeSignal (1, 8820, [] (int, int i)
                                                {
                                                    return i < 4410 ? 0.0f : 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 441.0 * i / 44100.0);
                                                }));
    node.setProperty (IDs::loopStart, 4410.0, nullptr);
    node.setProperty (IDs::loopEnd, 8820.0, nullptr);
    auto& editor = rig.open();
    // The sliders work in fractions of the length: 4410 / 8820 is 0.5.
    ASSERT_DOUBLE_EQ (editor.loopStartSlider.getValue(), 0.5);
    // Without voices in the engine the silence check below would pass for the wrong reason, so the
    // test does not go on until there are some.
    ASSERT_TRUE (AppTests::pumpUntil ([&rig] { return rig.engineRig.countVoices (false) > 0; }));

    const auto note = [&rig]
    {
        // The note ends at frame 4000, before the silent 4410 frames run out. Played from the
        // untrimmed file it can give nothing but silence.
        auto out = rig.engineRig.render (4096, { { 0, 60, 1.0f }, { 4000, 60, 0.0f } });
        rig.engineRig.render (4096, {}); // let the release end
        // The first 512 frames are left out, which keeps the start of the note from weighing on
        // the level.
        return rms (out.getReadPointer (0), 512, 4000);
    };

    EXPECT_LT (note(), 1.0e-4f);

    rig.click (editor.trimButton);
    ASSERT_EQ (rig.sample().getSampleLength(), 4410);
    // A sine with a peak of 0.5 has an RMS of about 0.35, so 0.1 leaves room for the engine's gain
    // and is still far above silence. Each poll plays a new note, as the engine takes the new file
    // some time after the edit.
    EXPECT_TRUE (AppTests::pumpUntil ([&note] { return note() > 0.1f; }));
}

TEST (AdvancedSampleEditor, EditsNeverWriteOverAnyExistingFile)
{
    EditorRig rig;
    rig.add ("loop.flac", ramp (2, 3000));
    // The original's path is taken from the node now, because the first edit replaces it.
    const auto flac = juce::File (rig.engineRig.getLayer().getChild (0)[IDs::sampleFilePath].toString());
    const auto flacBytes = bytesOf (flac);

    // An earlier edit of another project under the first free name.
    rig.editedFolder.createDirectory();
    // With this name taken, Reverse has to move on to "loop (edit 2).wav" and x2 to "loop (edit
    // 3).wav". The second edit counts on from the plain name "loop" and does not append a second
    // suffix to the first edit's name.
    const auto foreign = rig.editedFolder.getChildFile ("loop (edit).wav");
    foreign.replaceWithText ("another project's edit");

    auto& editor = rig.open();
    rig.click (editor.reverseButton);
    rig.click (editor.x2Button);

    EXPECT_EQ (bytesOf (flac), flacBytes);
    EXPECT_EQ (foreign.loadFileAsString(), "another project's edit");
    // The foreign file and the two edits. The first edit's file stays after the second edit, so
    // that undo has something to return to.
    EXPECT_EQ (rig.editedFiles().size(), 3);
    EXPECT_EQ (rig.sample().getSampleFileExtension(), ".wav");
    EXPECT_EQ (juce::File (rig.sample().getFilePath()).getFileName(), "loop (edit 3).wav");
    EXPECT_TRUE (rig.editedFolder.getChildFile ("loop (edit 2).wav").existsAsFile());
    // The pattern matches names that begin with a dot.
    EXPECT_EQ (rig.editedFolder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0); // no temporary left
}

TEST (AdvancedSampleEditor, AnUnreadableSampleShowsItAndCannotBeEdited)
{
    struct Case { const char* name; bool createFile; };
    const Case cases[] = { { "missing.wav", false }, { "broken.wav", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        const auto file = rig.engineRig.folder / c.name;

        if (c.createFile)
            file.replaceWithText ("not audio");

        // The node is built by hand because there is no audio to generate: one case has no file at
        // all, the other has a file with text in it.
        auto node = createSampleState (0, file, 60, 0, 127, 0, 127);
        // A plausible stored length and a loop of 1000 to 4000 inside it. If any click below reset
        // the ranges to the whole sample, the comparison with the copy would show it.
        node.setProperty (IDs::sampleLength, 5000, nullptr);
        node.setProperty (IDs::sampleEnd, 5000.0, nullptr);
        node.setProperty (IDs::loopStart, 1000.0, nullptr);
        node.setProperty (IDs::loopEnd, 4000.0, nullptr);
        rig.engineRig.getLayer().appendChild (node, nullptr);
        const auto before = node.createCopy();

        // The wait inside open() ends for these files too, because a failed read also has to
        // finish the loading state.
        auto& editor = rig.open();
        EXPECT_TRUE (editor.isSampleUnreadable());
        EXPECT_TRUE (editor.getStatusText().contains (c.name));

        for (auto* button : { &editor.normalizeButton, &editor.reverseButton, &editor.trimButton, &editor.fadeButton,
                              &editor.x2Button, &editor.x4Button, &editor.autoLoopButton })
            rig.click (*button);

        // The synchronous notification runs the editor's handler before the next line. Were it to
        // store the value, the loop would start at 2500 of 5000 frames and no longer at 1000.
        editor.loopStartSlider.setValue (0.5, juce::sendNotificationSync);

        EXPECT_TRUE (rig.editedFiles().isEmpty());
        EXPECT_TRUE (node.isEquivalentTo (before));
        // The missing file must not have been created, and the broken one must not have been
        // removed.
        EXPECT_EQ (file.existsAsFile(), c.createFile);
    }
}

TEST (AdvancedSampleEditor, AutoLoopOnDCGivesTenToNinetyPercent)
{
    EditorRig rig;
    rig.add ("dc.wav", makeSignal (1, 1000, [] (int, int) { return 0.3f; }));
    auto& editor = rig.open();

    rig.click (editor.autoLoopButton);
    AppTests::pumpMessages (50);

    // A constant signal never crosses zero, so there is no crossing to place a loop on and the
    // fixed fractions 0.1 and 0.9 apply. For 1000 frames that is 100 to 900, stored as both the
    // loop and the playback range, without any new audio file.
    EXPECT_DOUBLE_EQ (editor.loopStartSlider.getValue(), 0.1);
    EXPECT_DOUBLE_EQ (editor.loopEndSlider.getValue(), 0.9);
    EXPECT_EQ (rig.sample().getLoopRange(), juce::Range<int> (100, 900));
    EXPECT_EQ (rig.sample().getPlaybackRange(), juce::Range<int> (100, 900));
    EXPECT_TRUE (rig.editedFiles().isEmpty());
}

TEST (AdvancedSampleEditor, SelectingShowsStoredPointsWithoutChangingThem)
{
    EditorRig rig;
    auto node = rig.add ("odd.wav", ramp (1, 3001));
    // 1234 / 3001 is 0.4112, which the slider shows as 0.411. Written back, that would be 0.411 *
    // 3001, about 1233, so the stored point would move by a frame if selecting a sample also
    // stored what the sliders show.
    node.setProperty (IDs::loopStart, 1234.0, nullptr);
    node.setProperty (IDs::loopEnd, 2345.0, nullptr);
    node.setProperty (IDs::sampleStart, 17.0, nullptr);
    node.setProperty (IDs::rrGroup, 3, nullptr);
    // A second sample in group 3 gives the label a count of 2. Once sample 0 moves to group 5 it
    // is alone there, and the label has to follow at once.
    rig.add ("other.wav", ramp (1, 100)).setProperty (IDs::rrGroup, 3, nullptr);
    const auto before = node.createCopy();

    auto& editor = rig.open();
    AppTests::pumpMessages (50);

    EXPECT_TRUE (node.isEquivalentTo (before));
    EXPECT_NEAR (editor.loopStartSlider.getValue(), 0.411, 1.0e-9);
    EXPECT_EQ (editor.rrGroupLabel.getText(), "Group 3 (2 samples)");

    editor.rrGroupSlider.setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.sample().getRRGroup(), 5);
    EXPECT_EQ (editor.rrGroupLabel.getText(), "Group 5 (single sample)");

    rig.click (editor.loopButton);
    EXPECT_EQ (rig.sample().getLoopMode(), LoopMode::forward);

    rig.click (editor.playButton);
    rig.click (editor.stopButton);
    ASSERT_EQ (rig.host.played.size(), 1);
    EXPECT_EQ (rig.host.played[0], juce::File (rig.sample().getFilePath()));
    EXPECT_EQ (rig.host.stops, 1);
}

TEST (AdvancedSampleEditor, ShiftReleaseSnapsTheDraggedMarkerToTheNearestCrossing)
{
    // Flips at 3000 and 5001 of 8000 samples; the area is 1000 px wide, so x / 1000 is the fraction.
    struct Case { const char* name; bool startMarker; float dragTo; juce::Range<int> expectedLoop; };
    // The first drag ends near frame 0.52 * 8000 = 4160, which is 841 frames from the flip at 5001
    // and 1160 from the one at 3000, so it snaps forward. The second ends near 3120 and the third
    // near 3040, both closest to the flip at 3000, so they snap back.
    const Case cases[] = {
        { "start forward to 5001", true, 520.0f, { 5000, 8000 } },  // 5001 / 8000 rounds to 0.625
        { "start backward to 2999", true, 390.0f, { 3000, 8000 } }, // 2999 / 8000 rounds to 0.375
        { "end backward to 2999", false, 380.0f, { 0, 3000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        rig.add ("square.wav", makeSignal (1, 8000, [] (int, int i) { return (i >= 3000 && i < 5001) ? -0.5f : 0.5f; }));
        auto& editor = rig.open();
        auto& area = editor.getWaveformArea();
        // The drag positions are pixels that stand for thousandths of the sample, so another width
        // would make the expected loops meaningless.
        ASSERT_EQ (area.getWidth(), 1000);

        // The markers stand at the two edges of the area, since the loop is still the whole
        // sample. The mouse goes down a few pixels inside, close enough to take hold of the
        // marker.
        const juce::Point<float> grab (c.startMarker ? 2.0f : 996.0f, 100.0f);
        const juce::Point<float> to (c.dragTo, 100.0f);
        area.mouseDown (ControlTest::press (area, grab));
        area.mouseDrag (ControlTest::mouseEvent (area, to, grab, true));
        // Shift is held only on release. The drag itself moves the marker freely, and the snap is
        // decided here.
        area.mouseUp (ControlTest::mouseEvent (area, to, grab, false, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
        AppTests::pumpMessages (50);

        EXPECT_EQ (rig.sample().getLoopRange(), c.expectedLoop);
    }
}

TEST (AdvancedSampleEditor, ScreenshotOfTheEditor)
{
    EditorRig rig;
    // Two seconds of audio, so the loop points 22050 and 66150 set below lie at exactly one
    // quarter and three quarters of the width. The channels have different pitches, which makes
    // them distinguishable in the picture.
    rig.add ("pad.wav", makeSignal (2, 88200, [] (int ch, int i)
    {
        const float t = (float) i / 44100.0f;
        return 0.7f * std::exp (-1.2f * t) * std::sin (juce::MathConstants<float>::twoPi * (110.0f + 55.0f * (float) ch) * t)
               * (0.6f + 0.4f * std::sin (juce::MathConstants<float>::twoPi * 3.0f * t));
    }));
    auto node = rig.engineRig.getLayer().getChild (0);
    node.setProperty (IDs::loopStart, 22050.0, nullptr);
    node.setProperty (IDs::loopEnd, 66150.0, nullptr);

    auto& editor = rig.open (900, 460);
    // Having the audio is not enough for the picture; the waveform has a ready state of its own,
    // so it is waited for separately.
    ASSERT_TRUE (AppTests::pumpUntil ([&editor] { return editor.isWaveformReady(); }, 5000));

    const auto image = saveScreenshot (editor, "SampleEditor.png");

    // The start marker's flag (green) and the end marker's flag (red) are drawn where they belong.
    const auto areaTop = editor.getWaveformArea().getY();
    // At 900 px the start marker stands at x = 225 and its flag extends to the right, so column
    // 226 is inside it. The end marker stands at 675 with its flag to the left, so column 666 is
    // inside that one.
    EXPECT_EQ (image.getPixelAt (900 / 4 + 1, areaTop + 10).getGreen(), editor.startMarkerColour.getGreen());
    EXPECT_EQ (image.getPixelAt (900 * 3 / 4 - 9, areaTop + 10).getRed(), editor.endMarkerColour.getRed());
}

TEST (AdvancedSampleEditor, MarkersKeepTheirOrderAndZoomStaysWithinItsLimits)
{
    EditorRig rig;
    rig.add ("tone.wav", ramp (1, 4000));
    auto& editor = rig.open();
    auto& area = editor.getWaveformArea();

    // The end marker stands at 0.6; the start marker dragged past it stops a thousandth before.
    editor.loopEndSlider.setValue (0.6, juce::sendNotificationSync);
    const juce::Point<float> grab (3.0f, 50.0f), past (900.0f, 50.0f);
    area.mouseDown (ControlTest::press (area, grab));
    area.mouseDrag (ControlTest::mouseEvent (area, past, grab, true));
    area.mouseUp (ControlTest::release (area, past));
    AppTests::pumpMessages (50);
    // 0.6 less one thousandth is 0.599. In frames of 4000 that is 2396 to 2400, so the loop stays
    // in order and never becomes empty.
    EXPECT_NEAR (editor.loopStartSlider.getValue(), 0.599, 1.0e-9);
    EXPECT_EQ (rig.sample().getLoopRange(), juce::Range<int> (2396, 2400));

    juce::MouseWheelDetails wheelUp {};
    wheelUp.deltaY = 0.5f;
    // Shift turns the wheel from scrolling into zooming. Twelve steps are more than the range
    // holds, so the factor must stop at 10 exactly.
    const auto shifted = ControlTest::mouseEvent (area, grab, grab, false, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));

    for (int i = 0; i < 12; ++i)
        area.mouseWheelMove (shifted, wheelUp);

    EXPECT_FLOAT_EQ (area.getZoomFactor(), 10.0f);
}

TEST (AdvancedSampleEditor, AFailedWriteIsShownAndChangesNothing)
{
    EditorRig rig;
    auto node = rig.add ("tone.wav", ramp (2, 1000));
    const auto before = node.createCopy();
    // A plain file where the folder belongs makes it impossible to create the folder, so the write
    // fails on every platform without changing any permissions.
    rig.editedFolder.replaceWithText ("a file where the folder should be");
    auto& editor = rig.open();
    // A copy of the buffer, not a reference, so it can prove afterwards that the editor still
    // shows the unedited audio.
    const auto shown = editor.getAudio();

    rig.click (editor.reverseButton);

    EXPECT_TRUE (editor.getStatusText().startsWith ("The edit was not saved."));
    EXPECT_TRUE (node.isEquivalentTo (before));
    EXPECT_EQ (maxDifference (editor.getAudio(), shown), 0.0f);
    EXPECT_EQ (rig.editedFolder.loadFileAsString(), "a file where the folder should be");
}

TEST (AdvancedSampleEditor, NarrowEditorsCarryTheButtonsOnToFurtherBands)
{
    EditorRig rig;
    rig.add ("tone.wav", ramp (1, 4000));
    auto& editor = rig.open();

    // At 368 px the first band holds Play, Stop, Loop and, after the wider gap, Normalize up to x
    // = 307. Reverse would end at 376 and starts the second band, where the rest ends at 354. At
    // 200 px the bands begin with Play, Loop, Reverse and x2.
    struct Case { int width; int bands; };
    // 368 is about what the editor gets beside the sample list in a window of the first size:
    // in one band, Trim, Fade, x2, x4 and Auto Loop would get no width at all.
    const Case cases[] = { { 1000, 1 }, { 368, 2 }, { 200, 4 } };
    // In the same order as the buttons array below, as both are read with one index. A button must
    // keep its full width however narrow the editor is.
    const int fullWidths[] = { 65, 65, 65, 80, 65, 50, 50, 45, 45, 75 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        editor.setSize (c.width, 420);

        juce::Array<juce::Button*> buttons { &editor.playButton, &editor.stopButton, &editor.loopButton,
                                             &editor.normalizeButton, &editor.reverseButton, &editor.trimButton,
                                             &editor.fadeButton, &editor.x2Button, &editor.x4Button,
                                             &editor.autoLoopButton };
        // Buttons of one band share their top edge, so the number of different tops is the number
        // of bands.
        std::set<int> bandTops;

        for (int i = 0; i < buttons.size(); ++i)
        {
            const auto bounds = buttons[i]->getBounds();
            EXPECT_EQ (bounds.getHeight(), 28) << buttons[i]->getButtonText();
            EXPECT_EQ (bounds.getWidth(), fullWidths[i]) << buttons[i]->getButtonText();
            EXPECT_TRUE (editor.getLocalBounds().contains (bounds)) << buttons[i]->getButtonText();
            bandTops.insert (bounds.getY());

            for (int j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE (bounds.intersects (buttons[j]->getBounds())) << buttons[i]->getButtonText();
        }

        EXPECT_EQ ((int) bandTops.size(), c.bands);
        EXPECT_EQ (editor.playButton.getBounds(), juce::Rectangle<int> (4, 4, 65, 28));
        // A band takes 36 px: the button's 28 with 4 above and 4 below. Everything beneath moves
        // down with the bands, so the waveform starts at 96, 132 and 204 px for one, two and four
        // bands.
        EXPECT_EQ (editor.loopStartCaption.getY(), 36 * c.bands);
        EXPECT_EQ (editor.getWaveformArea().getY(), 36 * c.bands + 12 + 32 + 16);
    }

    // Wide enough, the buttons keep their one band and their gaps.
    editor.setSize (1000, 420);
    // Three buttons of 65 px with their gaps of 4, plus 16 more to set the group apart, put
    // Normalize at x = 227. Coming from 200 px, this also shows that the wrapped layout is undone
    // again.
    EXPECT_EQ (editor.normalizeButton.getX(), 4 + 3 * (65 + 4) + 16);
    EXPECT_EQ (editor.autoLoopButton.getRight(), editor.x4Button.getRight() + 4 + 75);
}

namespace
{
    /** A PCM WAV whose header says what the test wants, whatever the file really holds. */
    void writeWavHeader (const juce::File& file, int channels, int sampleRate, juce::uint32 claimedDataBytes, int realFrames)
    {
        juce::MemoryOutputStream out;
        // Two bytes for each 16-bit value. This size decides how much audio is really written,
        // while the header carries claimedDataBytes.
        const auto realBytes = (juce::uint32) (realFrames * channels * 2);
        out.write ("RIFF", 4);
        // The RIFF size counts the 36 header bytes after this field plus the data. The data size
        // is capped first so that the sum still fits a signed int: a claim of 0x7ffffff0 gives
        // 0x7fffffff here.
        out.writeInt ((int) (36 + juce::jmin (claimedDataBytes, 0x7fffffffu - 36)));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt (sampleRate);
        out.writeInt (sampleRate * channels * 2);
        out.writeShort ((short) (channels * 2));
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) claimedDataBytes);

        // A square wave that flips every 7 values, so the file has something visible to draw
        // whatever its rate.
        for (juce::uint32 i = 0; i < realBytes / 2; ++i)
            out.writeShort ((short) ((i / 7) % 2 == 0 ? 12000 : -12000));

        // A fatal assertion can only return from a function that gives back void, which is why
        // writing the file is separate from adding the sample.
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    }

    juce::ValueTree addHeaderOnlySample (EditorRig& rig, const juce::String& name, int channels, int rate,
                                         juce::uint32 claimedBytes, int realFrames)
    {
        const auto file = rig.engineRig.folder / name;
        writeWavHeader (file, channels, rate, claimedBytes, realFrames);
        // No length or ranges are set here, so what the editor knows about the audio comes from
        // the file's header.
        auto node = createSampleState (0, file, 60, 0, 127, 0, 127);
        rig.engineRig.getLayer().appendChild (node, nullptr);
        return node;
    }

    /** The first column of the waveform area, left to right, where the waveform itself is drawn
        (the bright waveform colour low in the area, below the markers' flags). */
    int firstWaveformColumn (AdvancedSampleEditor& editor)
    {
        auto& area = editor.getWaveformArea();
        const auto image = ControlTest::render (area);
        // Three quarters of the way down, where a loud waveform still reaches. If no column is
        // bright enough there the result is -1.
        const auto y = area.getHeight() * 3 / 4;

        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBlue() > 180)
                return x;

        return -1;
    }
}

TEST (AdvancedSampleEditor, AudioIsReadOffTheMessageThreadAndFilesTooLargeToEditAreRefused)
{
    struct Case
    {
        const char* label;
        int channels, rate;
        juce::uint32 claimedBytes;
        int realFrames;
        bool editable;
    };

    // The second claim is one value over the limit, at two bytes for each mono 16-bit value. Both
    // oversized files hold just 1000 frames, so the refusal has to follow from the header. The
    // third claims precisely what it holds.
    const Case cases[] = {
        { "a 2 GB stereo header over a few bytes", 2, 44100, 0x7ffffff0u, 1000, false },
        { "a mono header just over the limit", 1, 44100, (juce::uint32) (SampleAudioLoader::maxEditableValues + 1) * 2, 1000, false },
        { "an honest short file", 2, 44100, 4000 * 2 * 2, 4000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EditorRig rig;
        auto node = addHeaderOnlySample (rig, "claimed.wav", c.channels, c.rate, c.claimedBytes, c.realFrames);
        const auto before = node.createCopy();
        rig.engineRig.start();
        // Built by hand because open() waits for the audio, and this test has to look at the
        // editor before it arrives.
        rig.editor = std::make_unique<AdvancedSampleEditor> (rig.engineRig.engine->getInstrumentParameters(), &rig.host,
                                                             rig.editedFolder);
        auto& editor = *rig.editor;
        editor.setSize (1000, 420);

        // Selecting returns at once; the audio arrives later through the message loop.
        editor.selectSample (0, 0);
        // No messages have been pumped since the selection, so the audio cannot have been
        // delivered yet however fast the reading thread is. That makes these three checks
        // independent of timing.
        EXPECT_TRUE (editor.isLoadingAudio());
        EXPECT_EQ (editor.getAudio().getNumSamples(), 0);
        EXPECT_TRUE (editor.getStatusText().startsWith ("Reading"));
        rig.waitForAudio();

        EXPECT_EQ (editor.isSampleUnreadable(), ! c.editable);

        if (c.editable)
        {
            EXPECT_EQ (editor.getAudio().getNumSamples(), c.realFrames);
            EXPECT_TRUE (editor.getStatusText().isEmpty());
            continue;
        }

        EXPECT_TRUE (editor.getStatusText().contains ("too large to edit")) << editor.getStatusText();
        EXPECT_TRUE (editor.getStatusText().contains ("claimed.wav"));
        EXPECT_EQ (editor.getAudio().getNumSamples(), 0);

        for (auto* button : { &editor.normalizeButton, &editor.reverseButton, &editor.x2Button, &editor.autoLoopButton })
            rig.click (*button);

        EXPECT_TRUE (rig.editedFiles().isEmpty());
        EXPECT_TRUE (node.isEquivalentTo (before));
        saveScreenshot (editor, "SampleEditor-too-large.png");
    }
}

TEST (AdvancedSampleEditor, GridLinesStayFewWhateverTheSampleRateClaims)
{
    using Waveform = AdvancedSampleEditor::WaveformViewport;

    struct Case
    {
        const char* label;
        double duration, pixelsPerSecond, first, last;
        std::vector<double> expected;   // empty: only the count is checked
        int maxCount;
    };

    // The end of the sample gets no line, so two seconds give 0 and 1. At 4 px a second the lines
    // would stand too close, and every other second gives 8 px. At 0.05 px a second, 8 px stand
    // for 160 s, and 20000 s come to about 125 lines instead of 20000. Without a duration or a
    // width there are none.
    const Case cases[] = {
        { "two seconds at 500 px/s", 2.0, 500.0, 0.0, 2.0, { 0.0, 1.0 }, 2 },
        { "a visible window", 100.0, 100.0, 10.5, 12.2, { 11.0, 12.0 }, 2 },
        { "a second is 4 px: every 2 s", 10.0, 4.0, 0.0, 10.0, { 0.0, 2.0, 4.0, 6.0, 8.0 }, 5 },
        { "a 1 Hz header: 20000 s over 1000 px", 20000.0, 0.05, 0.0, 20000.0, {}, 1000 / 8 + 1 },
        { "days of audio", 1.0e9, 1.0e-6, 0.0, 1.0e9, {}, 1000 / 8 + 1 },
        { "no duration", 0.0, 100.0, 0.0, 10.0, {}, 0 },
        { "no width", 10.0, 0.0, 0.0, 10.0, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto seconds = Waveform::gridSeconds (c.duration, c.pixelsPerSecond, c.first, c.last);
        EXPECT_LE (seconds.size(), c.maxCount);

        if (! c.expected.empty())
        {
            ASSERT_EQ ((size_t) seconds.size(), c.expected.size());

            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_DOUBLE_EQ (seconds[(int) i], c.expected[i]);
        }

        // Also covers the cases that list no expected positions. The small allowance is for
        // rounding in the multiplication.
        for (int i = 1; i < seconds.size(); ++i)
            EXPECT_GE ((seconds[i] - seconds[i - 1]) * c.pixelsPerSecond, Waveform::minGridSpacing - 1.0e-9);
    }

    // A real file whose header claims 1 Hz: selected, drawn, and the drawing ends, at about the
    // cost of the same frames at 44.1 kHz. A runaway grid loop takes minutes.
    EditorRig rig, usualRate;
    // Both files claim and hold 20000 mono frames. They differ only in the rate: 20000 seconds
    // here, less than half a second in the other.
    addHeaderOnlySample (rig, "one-hertz.wav", 1, 1, 20000 * 2, 20000);
    addHeaderOnlySample (usualRate, "usual.wav", 1, 44100, 20000 * 2, 20000);
    auto& editor = rig.open();
    auto& usualEditor = usualRate.open();
    ASSERT_EQ (editor.getAudio().getNumSamples(), 20000);
    ASSERT_EQ (usualEditor.getAudio().getNumSamples(), 20000);
    // Comparing two renders on the same machine, rather than one against a fixed time, keeps a
    // slow or busy machine from failing the test.
    const auto ratio = Velmora::Testing::costRatio ([&] (bool oneHertz)
    {
        ControlTest::render ((oneHertz ? editor : usualEditor).getWaveformArea());
    });
    EXPECT_LT (ratio, 10.0);
}

TEST (AdvancedSampleEditor, TheWaveformFollowsZoomAndScrollingAsTheMarkersDo)
{
    // Silent first half, loud second half: the waveform starts where the fraction 0.5 lies.
    EditorRig rig;
    // The change lies on a boundary of the thumbnail's 512-sample blocks, so it is sharp at any zoom.
    constexpr int length = 512 * 1000;
    // The loud half flips every 3 samples, so each 512-sample block in it spans the full height
    // and is drawn as a solid area. The silent half ends after 500 whole blocks.
    rig.add ("half.wav", makeSignal (1, length, [] (int, int i) { return i < length / 2 ? 0.0f : ((i / 3) % 2 == 0 ? 0.9f : -0.9f); }));
    auto& editor = rig.open();
    ASSERT_TRUE (AppTests::pumpUntil ([&editor] { return editor.isWaveformReady(); }, 5000));
    auto& area = editor.getWaveformArea();
    ASSERT_EQ (area.getWidth(), 1000);

    struct Case { const char* label; float zoom; int offset; int expectedOffset; };
    // At zoom z the sample is 1000 * z px wide, so the offset can be at most 1000 * z - 1000.
    // Hence 5000 becomes 1000 at zoom 2, and zoomed out nothing is left to scroll. At zoom 4 and
    // offset 1700 the middle lies at 2000 - 1700 = 300 px.
    const Case cases[] = {
        { "whole sample", 1.0f, 0, 0 },
        { "zoomed twice, scrolled half a screen", 2.0f, 500, 500 },
        { "zoomed four times", 4.0f, 1700, 1700 },
        { "zoomed twice, scrolled past the end", 2.0f, 5000, 1000 },
        { "zoomed out", 0.5f, 300, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Zoom goes first, because the limit applied to the offset depends on it.
        area.setZoom (c.zoom);
        area.setViewOffset (c.offset);
        EXPECT_EQ (area.getViewOffset(), c.expectedOffset);

        const auto markerX = area.fractionToX (0.5);
        const auto expected = juce::jlimit (0, area.getWidth(), markerX);
        EXPECT_NEAR (firstWaveformColumn (editor), expected, 5) << "the fraction 0.5 lies at " << markerX;
    }

    // The mouse scrolls and zooms the same way: a middle-button drag, the wheel, Shift and the wheel.
    area.setZoom (2.0f);
    area.setViewOffset (0);
    const juce::Point<float> from (600.0f, 100.0f), to (400.0f, 100.0f);
    const juce::ModifierKeys middle (juce::ModifierKeys::middleButtonModifier);
    // The drag goes 200 px to the left, and the view moves on by the same distance, from offset 0
    // to 200.
    area.mouseDown (ControlTest::mouseEvent (area, from, from, true, middle));
    area.mouseDrag (ControlTest::mouseEvent (area, to, from, true, middle));
    area.mouseUp (ControlTest::mouseEvent (area, to, from, false));
    EXPECT_EQ (area.getViewOffset(), 200);
    EXPECT_NEAR (firstWaveformColumn (editor), area.fractionToX (0.5), 5);

    juce::MouseWheelDetails wheelDown {};
    // One full step down scrolls 100 px further, from 200 to 300.
    wheelDown.deltaY = -1.0f;
    area.mouseWheelMove (ControlTest::mouseEvent (area, to, to, false), wheelDown);
    EXPECT_EQ (area.getViewOffset(), 300);
    EXPECT_NEAR (firstWaveformColumn (editor), area.fractionToX (0.5), 5);

    // Zooming keeps the point under the mouse where it is.
    const auto under = area.xToFraction (700);
    juce::MouseWheelDetails wheelUp {};
    wheelUp.deltaY = 0.5f;
    area.mouseWheelMove (ControlTest::mouseEvent (area, { 700.0f, 100.0f }, { 700.0f, 100.0f }, false,
                                                  juce::ModifierKeys (juce::ModifierKeys::shiftModifier)),
                         wheelUp);
    EXPECT_FLOAT_EQ (area.getZoomFactor(), 3.0f);
    EXPECT_NEAR (area.xToFraction (700), under, 0.002);
    EXPECT_NEAR (firstWaveformColumn (editor), juce::jlimit (0, area.getWidth(), area.fractionToX (0.5)), 5);
}
}
