// SPDX-License-Identifier: GPL-3.0-or-later
// The Playground's engine driven by calling its device and MIDI callbacks: no sound card.
#include "App/Playground/PlaygroundTestSupport.h"

#include "playground/Engine/SampleTestProcessor.h"

#include "Support/AllocationCounter.h"
#include "Support/MessagePump.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

namespace PlaygroundEngineTests
{
using namespace Velmora::Testing;

namespace
{
    // Scans the whole buffer and matches on kind, note number and channel; velocity and sample
    // position play no direct part. JUCE's default rules apply: a note-on with velocity 0 counts
    // as a note-off, so a search with `on` true skips it and one with `on` false finds it. An
    // empty buffer gives false.
    bool containsNote (const juce::MidiBuffer& midi, bool on, int note, int channel)
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            if ((on ? message.isNoteOn() : message.isNoteOff()) && message.getNoteNumber() == note
                && message.getChannel() == channel)
                return true;
        }

        return false;
    }

    // Stamps in seconds on the high-resolution millisecond counter, the scale JUCE's own MIDI
    // inputs use: a counter at 2500 ms gives 2.5. A message made by `juce::MidiMessage::noteOn`
    // carries time 0, so one handed straight to the MIDI callback needs this to look as if it had
    // just arrived.
    juce::MidiMessage stampedNow (juce::MidiMessage message)
    {
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        return message;
    }

    // Fills in three fields only. `isInstrument` keeps its default of false, so two descriptions
    // that differ only in `name` can yield an effect and an instrument only through that name.
    // Without a file the identifier is an empty string, which is enough for the tests that install
    // a FakePluginLoader; the default loader's test passes real paths.
    juce::PluginDescription describe (const juce::String& name, const juce::String& format = "VST3",
                                      const juce::File& file = {})
    {
        juce::PluginDescription description;
        description.name = name;
        description.pluginFormatName = format;
        description.fileOrIdentifier = file.getFullPathName();
        return description;
    }
}

TEST (PlaygroundEngine, TheDeviceStartSetsRateBlockAndAFiveMinuteCaptureBuffer)
{
    // No device has started yet, so these are the engine's values from construction. Five minutes
    // are 300 seconds: 44100 * 300 = 13,230,000 samples per channel.
    PlaygroundEngine engine;
    EXPECT_EQ (engine.getCaptureChannels(), 2);
    EXPECT_EQ (engine.getCaptureLength(), 13230000);
    EXPECT_EQ (engine.getSampleRate(), 44100.0);
    EXPECT_EQ (engine.getBlockSize(), 512);
    EXPECT_EQ (engine.getMode(), PlaygroundEngine::instrumentMode);

    // A capture running when the device restarts ends there with what it holds, at the rate
    // it was made at: the restart resizes the buffer it was written into.
    engine.setMode (PlaygroundEngine::inputMode);
    // Filled by the callback and read after the restart. Nothing here calls `stopCapture` or pumps
    // messages, so an entry can only come from inside the device start itself.
    std::vector<juce::AudioBuffer<float>> delivered;
    engine.onCaptureAudio = [&] (const juce::AudioBuffer<float>& audio) { delivered.push_back (audio); };
    engine.startCapture();
    Block block (2, 2, 512);
    block.run (engine);
    block.run (engine);

    // Both values differ from the defaults, so a start that ignored the device would show. The
    // capture length must follow the rate: 48000 * 300 = 14,400,000.
    RateDevice device (48000.0, 256);
    engine.audioDeviceAboutToStart (&device);
    EXPECT_EQ (engine.getCaptureChannels(), 2);
    EXPECT_EQ (engine.getCaptureLength(), 14400000);
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_EQ (engine.getBlockSize(), 256);

    EXPECT_FALSE (engine.isCapturing());
    ASSERT_EQ (delivered.size(), 1u);
    // Two blocks of 512 ran before the restart, hence 1024 samples. The last one, 1023, is index
    // 1023 - 512 = 511 of the second block, which replayed the same input.
    ASSERT_EQ (delivered[0].getNumSamples(), 1024);
    EXPECT_EQ (delivered[0].getSample (1, 1023), block.inputs.getSample (1, 511));
    // The capture keeps its own rate, apart from `getSampleRate`, which is 48000 by now. Audio
    // labelled with the new rate would play back too fast.
    EXPECT_EQ (engine.getCaptureSampleRate(), 44100.0);
}

TEST (PlaygroundEngine, EachModeRendersItsSourceAndLeavesTheRestSilent)
{
    RateDevice device (44100.0, 64);
    FakeInstrument instrument;
    PlaygroundEngine engine;
    engine.audioDeviceAboutToStart (&device);

    // Mode 0: outputs 0 and 1 go to the instrument (output 0 twice on a mono device).
    engine.setInstrument (&instrument);

    // The first number is the device's output count, the second how many of them the instrument
    // may be given. With four outputs it still gets two.
    for (const auto& [outputs, expectedChannels] : { std::pair { 1, 1 }, std::pair { 4, 2 } })
    {
        SCOPED_TRACE (outputs);
        Block block (2, outputs, 64);
        block.run (engine);
        EXPECT_EQ (instrument.lastNumOutputs, expectedChannels);
        // Compares addresses, not samples: the instrument has to render straight into the device's
        // buffers, with no copy in between.
        EXPECT_EQ (instrument.lastOutputs[0], block.outputs.getWritePointer (0));

        if (outputs > 1)
        {
            EXPECT_EQ (instrument.lastOutputs[1], block.outputs.getWritePointer (1));
        }

        // Outputs 0 and 1 carry the fake instrument's level of 0.25. On the four-output device, 2
        // and 3 have no source and must be cleared to 0 by the engine.
        for (int c = 0; c < outputs; ++c)
            EXPECT_EQ (block.outputs.getSample (c, 10), c < 2 ? 0.25f : 0.0f) << "output " << c;
    }

    // Mode 2: each input present goes to the output of its index.
    engine.setMode (PlaygroundEngine::inputMode);
    {
        Block block (2, 1, 64);
        block.run (engine);
        EXPECT_EQ (block.outputs.getSample (0, 9), block.inputs.getSample (0, 9));
    }
    {
        Block block (2, 2, 64);
        // A device may pass a null pointer for a channel that is not active, so the callback is
        // called directly with one here. Input 1 is null while output 1 exists, and the engine
        // must neither read the null nor leave old data in that output.
        const float* inputs[] = { block.inputs.getReadPointer (0), nullptr };
        engine.audioDeviceIOCallbackWithContext (inputs, 2, block.outputs.getArrayOfWritePointers(), 2, 64, {});
        EXPECT_EQ (block.outputs.getSample (0, 63), block.inputs.getSample (0, 63));
        EXPECT_TRUE (block.isSilent (1)) << "an absent input leaves its output silent";
    }

    // What is missing is skipped: no instrument in mode 0, no test source in mode 1.
    for (const auto mode : { PlaygroundEngine::instrumentMode, PlaygroundEngine::testSourceMode })
    {
        // Takes the instrument away before the mode is set. No plug-in or sample was loaded in
        // this test, so test source mode has nothing to render either.
        engine.setInstrument (nullptr);
        engine.setMode (mode);
        Block block (2, 2, 64);
        block.run (engine);
        EXPECT_TRUE (block.isSilent (0) && block.isSilent (1)) << "mode " << mode;
    }
}

// MIDI gets into a block by three routes: the engine's own test notes, the device's MIDI callback
// and the buffer added by the hub. Each route uses its own note and channel (60 on 1, 48 on 2, 72
// on 5), so a missing event names the route that lost it.
TEST (PlaygroundEngine, TestNotesInputsAndTheHubsMidiReachTheBlock)
{
    RateDevice device (44100.0, 512);
    FakeInstrument instrument;
    PlaygroundEngine engine;
    engine.setInstrument (&instrument);

    // Queued before the device starts: dropped by the start.
    engine.sendNoteOn (64, 0.8f, 3);
    engine.audioDeviceAboutToStart (&device);

    Block block (2, 2, 512);
    block.run (engine);
    EXPECT_TRUE (engine.getBlockMidi().isEmpty());

    engine.sendNoteOn (60, 0.8f, 1);
    block.run (engine);
    EXPECT_TRUE (containsNote (engine.getBlockMidi(), true, 60, 1));
    EXPECT_EQ (instrument.lastMidiEvents, 1) << "the instrument plays the block's MIDI";

    engine.sendNoteOff (60, 1);
    // The source input is null, as no real MIDI device sends this, and the stamp puts the message
    // at the present time on the clock described above.
    engine.handleIncomingMidiMessage (nullptr, stampedNow (juce::MidiMessage::noteOn (2, 48, (juce::uint8) 100)));
    juce::MidiBuffer fromHub;
    // Position 10 lies inside the 512-sample block. The buffer is added before `run`, because the
    // block that follows is the one expected to play it.
    fromHub.addEvent (juce::MidiMessage::noteOn (5, 72, (juce::uint8) 90), 10);
    engine.addHostMidi (fromHub);
    block.run (engine);

    const auto& midi = engine.getBlockMidi();
    EXPECT_TRUE (containsNote (midi, false, 60, 1));
    EXPECT_TRUE (containsNote (midi, true, 48, 2));
    EXPECT_TRUE (containsNote (midi, true, 72, 5));

    block.run (engine);
    EXPECT_TRUE (engine.getBlockMidi().isEmpty()) << "the hub's MIDI plays once";
}

// Runs two captures of different length and content on one engine. The second is shorter (1024
// samples after 1536) and has another gain, so a capture that carried on from the old position, or
// delivered leftovers of the first, would fail the length or sample checks.
TEST (PlaygroundEngine, ACaptureCanBeStartedStoppedAndStartedAgainFromItsStart)
{
    RateDevice device (44100.0, 512);
    PlaygroundEngine engine;
    engine.audioDeviceAboutToStart (&device);
    engine.setMode (PlaygroundEngine::inputMode);

    std::vector<juce::AudioBuffer<float>> delivered;
    int finished = 0;
    engine.onCaptureFinished = [&] { ++finished; };
    engine.onCaptureAudio = [&] (const juce::AudioBuffer<float>& audio) { delivered.push_back (audio); };

    EXPECT_FALSE (engine.stopCapture()) << "nothing to stop";

    Block block (2, 2, 512);

    for (const auto& [blocks, scale] : { std::pair { 3, 1.0f }, std::pair { 2, -2.0f } })
    {
        // The gain is applied to what the block already holds: the first round leaves the input as
        // it was, the second multiplies it by -2.
        block.inputs.applyGain (scale);
        engine.startCapture();
        EXPECT_TRUE (engine.isCapturing());

        for (int b = 0; b < blocks; ++b)
            block.run (engine);

        // No messages are pumped between this call and the checks, so a stop on this thread has to
        // deliver the audio before it returns.
        EXPECT_TRUE (engine.stopCapture());
        EXPECT_FALSE (engine.isCapturing());

        // Both callbacks must have run equally often, once for each capture so far. The assertion
        // also guards `back()`, which must not be called on an empty vector if nothing arrived.
        ASSERT_EQ ((int) delivered.size(), finished);
        const auto& audio = delivered.back();
        ASSERT_EQ (audio.getNumChannels(), 2);
        ASSERT_EQ (audio.getNumSamples(), blocks * 512);

        // Looks at both ends and at the seam between the first two blocks. Every block replays the
        // same input, so sample 512 must equal input 0, and the last sample, 1535 or 1023, must
        // equal input 511.
        for (int c = 0; c < 2; ++c)
            for (int i : { 0, 511, 512, blocks * 512 - 1 })
                EXPECT_EQ (audio.getSample (c, i), block.inputs.getSample (c, i % 512)) << "capture " << finished << " channel " << c << " at " << i;
    }

    EXPECT_EQ (finished, 2);
    EXPECT_EQ (engine.getCaptureSampleRate(), 44100.0);
}

TEST (PlaygroundEngine, AFullCaptureEndsOnTheAudioThreadAndIsDeliveredOnTheMessageThread)
{
    // At 100 Hz five minutes are 30,000 samples: a full capture in 59 blocks.
    RateDevice device (100.0, 512);
    PlaygroundEngine engine;
    engine.audioDeviceAboutToStart (&device);
    ASSERT_EQ (engine.getCaptureLength(), 30000);
    engine.setMode (PlaygroundEngine::inputMode);

    // The second round shows that a capture that ended by filling up can be started again. The
    // callbacks are set anew each time because they refer to variables local to the round.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::vector<bool> onMessageThread;
        // -1 means not delivered yet; 0 would be a possible length, and the wait below relies on
        // telling the two apart.
        int samplesDelivered = -1;
        engine.onCaptureFinished = [&] { onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread()); };
        engine.onCaptureAudio = [&] (const juce::AudioBuffer<float>& audio)
        {
            onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread());
            samplesDelivered = audio.getNumSamples();
        };

        engine.startCapture();
        size_t allocations = 0, frees = 0;
        int blocks = 0;

        std::thread audioThread ([&]
        {
            Block block (2, 2, 512);

            // The limit of 100 blocks ends the thread even if the capture never reports itself
            // full; `join` would otherwise wait for ever.
            while (engine.isCapturing() && blocks < 100)
            {
                // Made anew for each block, after `Block` has allocated its buffers, so the totals
                // cover the callback and not the test's own setup.
                const ScopedAllocationCounter counter;
                block.run (engine);
                allocations += counter.getCount();
                frees += counter.getFreeCount();
                ++blocks;
            }
        });
        audioThread.join();

        EXPECT_EQ (blocks, 59);
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (frees, 0u);
        // Read only after `join`, so the two threads never touch the vector at the same time. It
        // is still empty because this thread has not pumped messages since the capture filled.
        EXPECT_TRUE (onMessageThread.empty()) << "no callback on the audio thread";

        ASSERT_TRUE (pumpMessagesUntil ([&] { return samplesDelivered >= 0; }));
        EXPECT_EQ (samplesDelivered, 30000);
        EXPECT_EQ (engine.getCapturedAudio().getNumSamples(), 30000);
        // Two entries mean that both callbacks ran exactly once, and two trues that both ran on
        // the message thread.
        EXPECT_EQ (onMessageThread, (std::vector<bool> { true, true }));
    }
}

TEST (PlaygroundEngine, BlocksAllocateNothingInAnyMode)
{
    // Declared before the engine and so destroyed after it: the folder with the sample file
    // outlives the engine that loaded it.
    TempFolder folder;
    RateDevice device (44100.0, 512);
    FakeInstrument instrument;
    PlaygroundEngine engine;
    engine.audioDeviceAboutToStart (&device);
    engine.setInstrument (&instrument);

    juce::ValueTree sample ("SamplePlugin");
    sample.setProperty ("sampleFile", writeTestSample (folder / "tone.wav").getFullPathName(), nullptr);

    Block block (2, 2, 512);
    block.run (engine); // the collector's first block

    // Mode 1 comes last because it needs the sample loaded first, and because the check after the
    // loop depends on the engine still being in that mode.
    for (const auto mode : { 0, 2, 1 })
    {
        SCOPED_TRACE (mode);

        if (mode == 1)
        {
            ASSERT_TRUE (engine.loadSamplePlugin (sample, "tone", 0).wasOk());
        }

        engine.setMode (mode);
        engine.sendNoteOn (60, 1.0f, 1);
        engine.startCapture();

        // Counting starts after the load, the mode change, the note and the capture start. Those
        // calls may allocate; the two blocks may not, even with a note waiting and a capture
        // running.
        const ScopedAllocationCounter counter;
        block.run (engine);
        block.run (engine);
        EXPECT_EQ (counter.getCount(), 0u);
        EXPECT_EQ (counter.getFreeCount(), 0u);

        engine.sendNoteOff (60, 1);
        engine.stopCapture();
    }

    // The sample plays on the test note. The note lands in a block as far in as the time it was
    // sent, so blocks run as a device runs them until it sounds.
    engine.sendNoteOn (60, 1.0f, 1);
    EXPECT_TRUE (pumpMessagesUntil ([&] { block.run (engine); return block.outputs.getMagnitude (0, 0, 512) > 0.1f; }));
}

TEST (PlaygroundEngine, LoadingReplacesTheTestSourceAndReportsFailures)
{
    TempFolder folder;
    // The counter is static and shared by every test in the process, so it has to start from 0 for
    // the exact counts below.
    CheckingProcessor::deleted = 0;
    RateDevice device (44100.0, 512);
    PlaygroundEngine engine;
    engine.audioDeviceAboutToStart (&device);

    auto loader = std::make_unique<FakePluginLoader>();
    // The engine owns the loader after the move. The reference stays valid while the engine keeps
    // it, and lets the test switch on a failure later.
    auto& fake = *loader;
    engine.setPluginLoader (std::move (loader));

    int changes = 0;
    // Counts successful changes of source: the effect, the synth, the sample and the export's
    // instrument make 4. The two failed loads must add nothing.
    engine.onStateChanged = [&] { ++changes; };

    // The name and type are the plug-in's.
    ASSERT_TRUE (engine.loadPlugin (describe ("Reverb")).wasOk());
    EXPECT_EQ (engine.getLoadedName(), "Reverb");
    EXPECT_EQ (engine.getLoadedType(), PlaygroundEngine::fxType);
    EXPECT_EQ (engine.getMode(), PlaygroundEngine::testSourceMode);
    EXPECT_TRUE (engine.hasProcessor());
    EXPECT_EQ (changes, 1);

    // An effect processes the device's input; the loaded processor was prepared before use.
    Block block (2, 2, 512);
    block.run (engine);
    // The fake processor adds 0.1 to what it is given, so an effect shows input plus 0.1, while
    // the instrument below shows 0.1 alone.
    EXPECT_NEAR (block.outputs.getSample (0, 99), block.inputs.getSample (0, 99) + 0.1f, 1e-6f);
    EXPECT_EQ (CheckingProcessor::misuses.load(), 0);

    ASSERT_TRUE (engine.loadPlugin (describe ("Synth Pad")).wasOk());
    EXPECT_EQ (engine.getLoadedType(), PlaygroundEngine::instrumentType);
    EXPECT_EQ (CheckingProcessor::deleted.load(), 1) << "the first one is gone";
    block.run (engine);
    EXPECT_NEAR (block.outputs.getSample (0, 99), 0.1f, 1e-6f) << "an instrument gets no input";

    // A failure changes nothing.
    fake.failure = "broken bundle";
    const auto failed = engine.loadPlugin (describe ("Other"));
    EXPECT_TRUE (failed.failed());
    EXPECT_EQ (failed.getErrorMessage(), "broken bundle");
    EXPECT_EQ (engine.getLoadedName(), "Synth Pad");
    EXPECT_EQ (changes, 2);

    // A sample: type as given, the tree kept as a copy.
    juce::ValueTree sample ("SamplePlugin");
    sample.setProperty ("sampleFile", writeTestSample (folder / "kick.wav").getFullPathName(), nullptr);
    sample.setProperty ("sampleName", "kick", nullptr);
    ASSERT_TRUE (engine.loadSamplePlugin (sample, "kick", 7).wasOk());
    EXPECT_EQ (engine.getLoadedType(), 7);
    EXPECT_EQ (engine.getLoadedName(), "kick");
    EXPECT_TRUE (engine.getSampleState().isEquivalentTo (sample));
    // `juce::ValueTree` compares identity with `==` and content with `isEquivalentTo`. Equal
    // content in a different tree proves the copy, so later edits to `sample` do not reach the
    // engine.
    EXPECT_NE (engine.getSampleState(), sample);
    EXPECT_EQ (CheckingProcessor::deleted.load(), 2);

    const auto garbage = folder / "bad.wav";
    ASSERT_TRUE (garbage.replaceWithText ("not audio"));
    juce::ValueTree bad ("SamplePlugin");
    bad.setProperty ("sampleFile", garbage.getFullPathName(), nullptr);
    const auto badLoad = engine.loadSamplePlugin (bad, "bad", 0);
    EXPECT_EQ (badLoad.getErrorMessage(), "no audio format reads bad.wav");
    EXPECT_EQ (engine.getLoadedName(), "kick");

    // The export's instrument: back to mode 0 without a test source.
    engine.useInstrument ("My Synth", 0);
    EXPECT_EQ (engine.getMode(), PlaygroundEngine::instrumentMode);
    EXPECT_FALSE (engine.hasProcessor());
    EXPECT_EQ (engine.getLoadedName(), "My Synth");
    EXPECT_EQ (changes, 4);
}

TEST (PlaygroundEngine, TheDefaultLoaderHostsOnlyVst3AndSaysWhyNot)
{
    TempFolder folder;
    const auto emptyBundle = folder / "Empty.vst3";
    ASSERT_TRUE (emptyBundle.createDirectory());

    // The two files of other formats are never created, yet the expected error names the format:
    // the format is checked before the file's existence. The empty bundle does exist, so it gets
    // past that check and fails only when searched for a plug-in.
    const struct { const char* label; juce::PluginDescription description; juce::String error; } cases[] = {
        { "VST",     describe ("Old", "VST", folder / "Old.vst"),          "VST plug-ins cannot be hosted; only VST3 plug-ins can" },
        { "Unknown", describe ("Mac", "Unknown", folder / "Mac.component"), "this kind of plug-in file cannot be hosted; only VST3 plug-ins can" },
        { "missing", describe ("Gone", "VST3", folder / "Gone.vst3"),      (folder / "Gone.vst3").getFullPathName() + " does not exist" },
        { "empty",   describe ("Empty", "VST3", emptyBundle),              "no VST3 plug-in found in Empty.vst3" },
    };

    PlaygroundEngine engine;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = engine.loadPlugin (c.description);
        EXPECT_EQ (result.getErrorMessage(), c.error);
        EXPECT_FALSE (engine.hasProcessor());
        EXPECT_EQ (engine.getMode(), PlaygroundEngine::instrumentMode);
    }
}

// One thread renders without pause while this one keeps replacing the source. CheckingProcessor
// keeps the count of misuses, which must stay at 0 however the two interleave.
TEST (PlaygroundEngine, TheAudioThreadNeverUsesATestSourceBeingReplaced)
{
    CheckingProcessor::misuses = 0;
    RateDevice device (44100.0, 128);
    PlaygroundEngine engine;
    engine.audioDeviceAboutToStart (&device);
    engine.setPluginLoader (std::make_unique<FakePluginLoader>());
    ASSERT_TRUE (engine.loadPlugin (describe ("First")).wasOk());

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audioThread ([&]
    {
        Block block (2, 2, 128);

        while (! stop.load())
        {
            block.run (engine);
            ++blocks;
        }
    });

    // Replace the source over and over while blocks run: at least 200 times and 2000 blocks.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return blocks.load() > 0; }, 5000));
    int loads = 0;

    // Goes on until both minimums are met, since either thread may be the faster. The cap of
    // 100,000 loads stops the loop if blocks no longer advance; the check on `blocks` then fails
    // instead of the test hanging.
    while ((loads < 200 || blocks.load() < 2000) && loads < 100000)
        ASSERT_TRUE (engine.loadPlugin (describe ("Next " + juce::String (loads++))).wasOk());

    stop = true;
    audioThread.join();

    EXPECT_GE (blocks.load(), 2000);
    EXPECT_EQ (CheckingProcessor::misuses.load(), 0);
    // The one left is the source the engine still holds. The count is read after `join`, with no
    // block running.
    EXPECT_EQ (CheckingProcessor::alive.load(), 1) << "every replaced processor was deleted";
}
}
