// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"

#include "Sampler/SamplerTestSupport.h"
#include "Support/AllocationCounter.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

namespace EngineHostTests
{
using namespace Velmora::Testing;

namespace
{
    // Taken from the test device, so that the sample file has the device's own rate and block
    // offsets in the rendered output can be computed.
    constexpr double rate = TestAudioDevice::sampleRate;
    constexpr int block = TestAudioDevice::blockSize;

    /** The start-up project with a 440 Hz sine mapped across every key of its first layer,
        and plain levels (no limiter, instant envelope). */
    juce::ValueTree projectWithSine (const TempFolder& folder)
    {
        auto state = createGreenDefaultAppState();
        auto preset = state.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);
        preset.setProperty (IDs::limiterOnOff, 0, nullptr);
        preset.setProperty (IDs::attack, 0.0, nullptr);
        preset.setProperty (IDs::sustain, 1.0, nullptr);
        preset.setProperty (IDs::release, 0.01, nullptr);

        const auto file = folder / "sine.wav";
        // One second of mono audio at half amplitude. Key 69 is the MIDI note of 440 Hz, matching
        // the pitch of the sine.
        const auto audio = makeSine (440.0, rate, (int) rate, 1, 0.5f);
        writeAudioFile (file, audio, rate);

        auto sample = createSampleState (0, file, 69, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleLength, audio.getNumSamples(), nullptr);
        sample.setProperty (IDs::sampleEnd, (double) audio.getNumSamples(), nullptr);
        sample.setProperty (IDs::loopEnd, (double) audio.getNumSamples(), nullptr);
        // Without fades the level is the same from the first sample, so short measurements are
        // comparable.
        sample.setProperty (IDs::sampleFadein, 0.0, nullptr);
        sample.setProperty (IDs::sampleFadeout, 0.0, nullptr);
        preset.getChildWithName (IDs::LAYER).appendChild (sample, nullptr);
        return state;
    }

    // Starts the whole shell on the sine project. The device pointer comes from the base and may
    // be null, which is why tests that render assert it first. preset() gives the first preset in
    // the tree, whichever one is selected.
    struct EngineRig : ShellRig
    {
        explicit EngineRig (const TempFolder& folder) : ShellRig (projectWithSine (folder)) {}

        AudioModuleManager& engine() { return *hub().getEngineHost(); }
        juce::ValueTree preset() { return hub().getState().getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET); }

        /** Renders `blocks` device blocks and returns them joined (left channel). */
        std::vector<float> render (int blocks)
        {
            std::vector<float> out;

            for (int b = 0; b < blocks; ++b)
            {
                const auto& buffer = device->renderBlock();
                // Copied out right away, since the reference is to the device's buffer and the
                // next block is rendered through the same device.
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
            }

            return out;
        }

        // The level is taken over all blocks while the key is down. The extra four blocks after
        // the release let the 0.01 s tail fade, so that one measurement does not leak into the
        // next.
        float rmsOfNote (int note = 69, int blocks = 8)
        {
            hub().getKeyboardState().noteOn (1, note, 1.0f);
            const auto out = render (blocks);
            hub().getKeyboardState().allNotesOff (1);
            render (4);
            return rms (out.data(), 0, (int) out.size());
        }
    };
}

// One rig passes through the modes in order, and each step relies on the state left by the one
// before, such as the synth being switched off again ahead of hybrid mode.
TEST (EngineHost, TheFourRenderModes)
{
    TempFolder folder;
    EngineRig rig (folder);
    ASSERT_NE (rig.device, nullptr);
    rig.render (2);
    pump (300);
    EXPECT_FALSE (rig.hub().getAppParameters().hasUnsavedChanges()) << "loading the samples is no edit";

    // 0 Sampler: silent until a note, then the sample.
    EXPECT_EQ (rig.engine().getRenderMode(), AudioModuleManager::sampler);
    EXPECT_LT (rms (rig.render (2).data(), 0, 2 * block), 1.0e-6f);
    EXPECT_GT (rig.rmsOfNote(), 0.05f);

    // 1 Synth: silent while the preset's synth is off, sounding once it is on.
    rig.engine().setRenderMode (AudioModuleManager::synth);
    EXPECT_LT (rig.rmsOfNote(), 1.0e-6f);
    rig.preset().setProperty (IDs::synthEnabled, true, nullptr);
    // The engine picks up preset changes through the message loop, so it needs a moment before the
    // next note is played.
    pump (50);
    EXPECT_GT (rig.rmsOfNote(), 0.01f);
    rig.preset().setProperty (IDs::synthEnabled, false, nullptr);
    pump (50);

    // 2 Hybrid: the synth plays even when off; each part scales with its level.
    rig.engine().setRenderMode (AudioModuleManager::hybrid);
    // After the enable flag come the synth level and then the sampler level. Setting one to zero
    // isolates the other part.
    rig.engine().setHybridParameters (true, 1.0f, 0.0f);
    const auto synthOnly = rig.rmsOfNote();
    rig.engine().setHybridParameters (true, 0.0f, 1.0f);
    const auto samplerOnly = rig.rmsOfNote();
    rig.engine().setHybridParameters (true, 0.5f, 0.0f);
    const auto halfSynth = rig.rmsOfNote();
    rig.engine().setHybridParameters (true, 0.0f, 0.0f);
    const auto neither = rig.rmsOfNote();

    EXPECT_GT (synthOnly, 0.01f);
    EXPECT_GT (samplerOnly, 0.05f);
    // Allows 5 percent of the full level either way, so half the level has to land between 0.45
    // and 0.55 of the synth-only reading.
    EXPECT_NEAR (halfSynth, 0.5f * synthOnly, 0.05f * synthOnly);
    EXPECT_LT (neither, 1.0e-6f);

    // 3 Effects: the device input comes through the chain; no note sounds.
    rig.engine().setRenderMode (AudioModuleManager::effects);
    const auto input = makeSine (1000.0, rate, block, 2, 0.25f);
    rig.device->input.makeCopyOf (input);
    const auto throughChain = rig.render (8);
    // Only the last of the eight blocks is compared, which gives the chain seven blocks to settle.
    EXPECT_NEAR (rms (throughChain.data(), 7 * block, 8 * block), rms (input.getReadPointer (0), 0, block), 0.05f);
    // The input would otherwise keep passing through and hide whether the note itself makes a
    // sound.
    rig.device->input.clear();
    EXPECT_LT (rig.rmsOfNote(), 1.0e-4f);
}

TEST (EngineHost, TheSamplerModeAppliesThePresetsEffectsOnce)
{
    TempFolder folder;
    EngineRig rig (folder);
    ASSERT_NE (rig.device, nullptr);
    ASSERT_EQ (rig.engine().getRenderMode(), AudioModuleManager::sampler);

    const auto plain = rig.rmsOfNote();
    rig.preset().setProperty (IDs::gain, -12.0, nullptr);
    pump (250); // the sampler takes preset changes on its own timer
    rig.render (20); // and the gain stage glides to its new level
    const auto quieter = rig.rmsOfNote();

    ASSERT_GT (plain, 0.01f);
    // One pass at -12 dB leaves about 0.25 of the level, two passes about 0.06. The tolerance of
    // 0.03 tells them clearly apart.
    EXPECT_NEAR (quieter / plain, juce::Decibels::decibelsToGain (-12.0f), 0.03f);
}

TEST (EngineHost, EverySoundPassesThePresetsEffectsOnceInEveryMode)
{
    // The preset's gain stage is part of the effect chain: a sound that passed two chains
    // would drop by twice the decibels.
    struct Case { const char* label; int mode; float synthLevel, samplerLevel; };
    // The sampler case sets both hybrid levels to 0 and still expects sound, so it also shows that
    // those levels have no effect outside hybrid mode.
    const Case cases[] = {
        { "sampler", AudioModuleManager::sampler, 0.0f, 0.0f },
        { "hybrid, the sampler part", AudioModuleManager::hybrid, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new project for each case, because the lowered gain would otherwise carry over and
        // spoil the next plain reading.
        TempFolder folder;
        EngineRig rig (folder);
        ASSERT_NE (rig.device, nullptr);
        rig.engine().setRenderMode (c.mode);
        rig.engine().setHybridParameters (true, c.synthLevel, c.samplerLevel);

        const auto plain = rig.rmsOfNote();
        rig.preset().setProperty (IDs::gain, -12.0, nullptr);
        pump (250);
        rig.render (20);
        const auto quieter = rig.rmsOfNote();

        ASSERT_GT (plain, 0.01f);
        EXPECT_NEAR (quieter / plain, juce::Decibels::decibelsToGain (-12.0f), 0.03f);
    }
}

TEST (EngineHost, HybridLevelsAreLimited)
{
    TempFolder folder;
    EngineRig rig (folder);

    // Values outside 0 to 1 are pulled to the nearest end: -1 becomes 0 and 2 becomes 1.
    rig.engine().setHybridParameters (true, -1.0f, 2.0f);
    EXPECT_EQ (rig.engine().getSynthLevel(), 0.0f);
    EXPECT_EQ (rig.engine().getSamplerLevel(), 1.0f);
}

TEST (EngineHost, SynthVoiceCountFollowsThePreset)
{
    struct Case { int synthMode, numVoices, notes, playing; };
    // In mode 1 the voice setting is held between 1 and 32, so 0 gives one voice and 40 gives 32;
    // with 5 voices, eight keys sound as five. Modes 0 and 2 play a single voice even when eight
    // are set.
    const Case cases[] = { { 1, 0, 3, 1 }, { 1, 40, 40, 32 }, { 1, 5, 8, 5 }, { 0, 8, 3, 1 }, { 2, 8, 3, 1 } };

    TempFolder folder;
    EngineRig rig (folder);
    rig.engine().setRenderMode (AudioModuleManager::synth);
    rig.preset().setProperty (IDs::synthEnabled, true, nullptr);

    for (const auto& c : cases)
    {
        rig.preset().setProperty (IDs::synthMode, c.synthMode, nullptr);
        rig.preset().setProperty (IDs::numVoices, c.numVoices, nullptr);
        pump (50);

        for (int n = 0; n < c.notes; ++n)
            rig.hub().getKeyboardState().noteOn (1, 40 + n, 1.0f);

        // Keys pressed on the keyboard state reach the synth when the next block is rendered, so
        // the voices can be counted only after this.
        rig.render (2);
        EXPECT_EQ (rig.engine().getSynth().getNumPlayingVoices(), c.playing)
            << "mode " << c.synthMode << ", " << c.numVoices << " voices";
        rig.hub().getKeyboardState().allNotesOff (1);
        // Lets the released voices finish, or they would be counted in the next case.
        rig.render (8);
    }

    // A mode outside 0 to 2 gets 16 voices, whatever number is asked for.
    EXPECT_EQ (AudioModuleManager::synthVoicesFor (7, 8), 16);
}

TEST (EngineHost, RenderModeFollowsThePresetsSynthSwitch)
{
    TempFolder folder;
    auto state = projectWithSine (folder);
    auto instrument = state.getChildWithName (IDs::INSTRUMENT);
    auto second = createPresetState ("Synth Preset");
    second.appendChild (createLayerState (0, "Default Layer"), nullptr);
    second.setProperty (IDs::synthEnabled, true, nullptr);
    instrument.appendChild (second, nullptr);

    // Uses the plain rig because the second preset has to be in the state before the shell starts
    // on it.
    ShellRig rig (state);
    auto& engine = *rig.hub().getEngineHost();
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::sampler);

    engine.getInstrumentParameters().selectPreset (1);
    pump (50);
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::synth);

    engine.getInstrumentParameters().selectPreset (0);
    pump (50);
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::sampler);

    // Hybrid stays while the preset's synth is off; turning it off never leaves a silent mode.
    engine.setHybridModeEnabled (true);
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::hybrid);
    EXPECT_EQ (engine.getSynthLevel(), 0.5f);
    // Works the mode out again with the synth still off, which must not push hybrid back to the
    // sampler.
    engine.followCurrentPreset();
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::hybrid);
    engine.setHybridModeEnabled (false);
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::sampler);

    // A loaded project whose current preset has its synth on plays its synth.
    auto loaded = createInstrumentState();
    loaded.getChildWithName (IDs::PRESET).setProperty (IDs::synthEnabled, true, nullptr);
    // Swaps the instrument node for another in the same tree and then asks for a reload, as
    // opening a project would. The engine reference taken earlier is used on both sides of the
    // reload.
    rig.hub().getState().removeChild (rig.hub().getState().getChildWithName (IDs::INSTRUMENT), nullptr);
    rig.hub().getState().addChild (loaded, 0, nullptr);
    rig.hub().requestProjectReload();
    pumpUntil ([&] { return engine.getRenderMode() == AudioModuleManager::synth; });
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::synth);
    // Compares node identity, so the engine has to work on the newly loaded tree itself.
    EXPECT_EQ (engine.getInstrumentParameters().getInstrumentState(), loaded);

    struct Case { int current; bool enabled; int expected; };
    // An enabled synth leads to mode 1 from both 0 and 2. A disabled one leaves hybrid (2) alone
    // and turns synth (1) and effects (3) into sampler (0).
    for (const auto& c : { Case { 0, true, 1 }, Case { 2, true, 1 }, Case { 2, false, 2 }, Case { 1, false, 0 }, Case { 3, false, 0 } })
        EXPECT_EQ (AudioModuleManager::deriveRenderMode (c.current, c.enabled), c.expected) << c.current << " " << c.enabled;
}

TEST (EngineHost, NoAllocationInAnyMode)
{
    TempFolder folder;
    EngineRig rig (folder);
    // The synth and the arpeggiator are switched on so that their code also runs inside the
    // counted callbacks.
    rig.preset().setProperty (IDs::synthEnabled, true, nullptr);
    rig.preset().setProperty (IDs::arpEnabled, true, nullptr);
    pump (50);
    rig.render (4);

    for (int mode = 0; mode < 4; ++mode)
    {
        rig.engine().setRenderMode (mode);
        // Two uncounted blocks after each mode change, so work done once on entering the mode is
        // not charged to steady playing.
        rig.render (2);
        std::size_t allocations = 0, frees = 0;

        for (int round = 0; round < 10; ++round)
        {
            // The key presses are the message thread's; only the callbacks are counted.
            rig.hub().getKeyboardState().noteOn (1, 60 + round, 0.8f);

            {
                // The counter's scope holds nothing but the callbacks, and its totals are read
                // before it closes. Ten rounds of 30 blocks make 300 callbacks for each mode.
                const ScopedAllocationCounter counter;

                for (int b = 0; b < 30; ++b)
                    rig.device->renderBlock();

                allocations += counter.getCount();
                frees += counter.getFreeCount();
            }

            rig.hub().getKeyboardState().noteOff (1, 60 + round, 0.0f);
        }

        EXPECT_EQ (allocations, 0u) << "mode " << mode;
        EXPECT_EQ (frees, 0u) << "mode " << mode;
    }
}

// Sends one note in the way a MIDI device would and checks both ends: a single sounding voice in
// the engine and the description shown to the user.
TEST (EngineHost, EachIncomingMidiMessageReachesTheEngineOnce)
{
    TempFolder folder;
    EngineRig rig (folder);
    rig.engine().setRenderMode (AudioModuleManager::synth);
    rig.preset().setProperty (IDs::synthEnabled, true, nullptr);
    // Mode 1 with eight voices leaves room for a second voice. In a single-voice mode a note
    // delivered twice could still count as one.
    rig.preset().setProperty (IDs::synthMode, 1, nullptr);
    rig.preset().setProperty (IDs::numVoices, 8, nullptr);
    pump (50);

    juce::String shown;
    rig.hub().onMidiMessageDescription = [&] (const juce::String& text) { shown = text; };

    auto message = juce::MidiMessage::noteOn (1, 64, 1.0f);
    // JUCE stamps incoming MIDI in seconds of its high-resolution counter, hence the conversion
    // from milliseconds.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    // Called through the JUCE callback interface, with no source device.
    static_cast<juce::MidiInputCallback&> (rig.hub()).handleIncomingMidiMessage (nullptr, message);
    rig.render (2);

    EXPECT_EQ (rig.engine().getSynth().getNumPlayingVoices(), 1);
    // The text arrives later through the message loop, unlike the voice, which needs just a
    // rendered block. If it does not come in time, the comparison below fails.
    pumpUntil ([&] { return shown.isNotEmpty(); });
    EXPECT_EQ (shown, message.getDescription());
}
}
