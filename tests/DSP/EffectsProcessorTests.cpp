// SPDX-License-Identifier: GPL-3.0-or-later
#include "EffectsProcessor.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/WrapperTestSupport.h"
#include "Sampler/SamplerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace EffectsProcessorTests
{
using namespace WrapperTests;

namespace
{
    using Velmora::Testing::bitIdentical;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    /** An INSTRUMENT with presets "P0", "P1", ..., each with one layer and every effect off
        (the limiter, on by default, is switched off too). */
    juce::ValueTree makeInstrument (int numPresets)
    {
        // The state's own children are removed so that the tree holds exactly `numPresets`
        // presets. Zero gives an instrument without a current preset, which some tests need.
        auto instrument = createInstrumentState();
        instrument.removeAllChildren (nullptr);

        for (int i = 0; i < numPresets; ++i)
        {
            auto preset = createPresetState ("P" + juce::String (i));
            preset.setProperty (IDs::limiterOnOff, false, nullptr);
            preset.appendChild (createLayerState (0, "Default Layer"), nullptr);
            instrument.appendChild (preset, nullptr);
        }

        return instrument;
    }

    // The returned tree is a handle to the shared node, so setting a property on it edits the
    // instrument itself.
    juce::ValueTree presetTree (juce::ValueTree& instrument, int index) { return instrument.getChild (index); }

    // Samples lie between -0.5 and 0.5. The same seed gives the same samples, so two calls with
    // equal arguments can stand for the same input.
    juce::AudioBuffer<float> noise (int channels, int samples, juce::int64 seed = 11)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        return buffer;
    }

    // With a constant input of 1 each output sample is the gain applied to it.
    juce::AudioBuffer<float> constant (int channels, int samples, float value)
    {
        juce::AudioBuffer<float> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);

        return buffer;
    }

    void process (EffectsProcessor& fx, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        fx.processBlock (buffer, midi);
    }

    /** Runs `blocks` blocks of noise and says whether each came out as it went in. */
    bool passesUnchanged (EffectsProcessor& fx, int channels, int blocks = 8)
    {
        for (int block = 0; block < blocks; ++block)
        {
            // Each block gets its own seed, so a stage that mixed in audio from an earlier block
            // could not match its input by repetition.
            auto buffer = noise (channels, blockSize, block + 1);
            const auto input = buffer;
            process (fx, buffer);

            if (! bitIdentical (buffer, input))
                return false;
        }

        return true;
    }

    // Creates the folder if needed, replaces an existing file and returns the file so that a call
    // can initialise a variable.
    juce::File writeFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }
}

//==============================================================================
TEST (EffectsProcessor, WithoutAPresetBlocksPassUnchanged)
{
    auto instrument = makeInstrument (0);
    EffectsProcessor fx (instrument);
    EXPECT_EQ (fx.getPresetParameters(), nullptr);

    // Two reasons to pass audio through hold here, no preset and no preparation. The runs after
    // prepareEffects leave only the first.
    EXPECT_TRUE (passesUnchanged (fx, 2)) << "before prepare";
    fx.prepareEffects (sampleRate, blockSize, 2, 2);
    EXPECT_TRUE (passesUnchanged (fx, 2));
    EXPECT_TRUE (passesUnchanged (fx, 1));

    // With no preset to read, the snapshot holds fallback values. The limiter is off in them,
    // although a newly created preset has it on.
    const auto snapshot = fx.getEffectParams();
    EXPECT_EQ (snapshot.eqLowFc, 125.0f);
    EXPECT_EQ (snapshot.delayDivision, 4);
    EXPECT_FALSE (snapshot.limitOnOff);
}

TEST (EffectsProcessor, WithEveryStageOffTheOutputIsTheInputBitForBit)
{
    auto instrument = makeInstrument (1);

    // Amounts that mean nothing while their mix or switch is off.
    auto preset = presetTree (instrument, 0);
    preset.setProperty (IDs::tremoloDepth, 100.0, nullptr);
    preset.setProperty (IDs::autoPanDepth, 100.0, nullptr);
    preset.setProperty (IDs::flangerDepth, 100.0, nullptr);
    preset.setProperty (IDs::drive, 12.0, nullptr);
    preset.setProperty (IDs::filterCutoff, 500.0, nullptr);

    EffectsProcessor fx (instrument);
    fx.prepareEffects (sampleRate, blockSize, 2, 2);

    // Twenty blocks are 5120 samples, about 107 ms. The mono run follows on the same processor,
    // still prepared for stereo.
    EXPECT_TRUE (passesUnchanged (fx, 2, 20));
    EXPECT_TRUE (passesUnchanged (fx, 1, 5));
}

TEST (EffectsProcessor, BlocksBeforePrepareAndEmptyBuffersAreLeftAlone)
{
    auto instrument = makeInstrument (1);
    presetTree (instrument, 0).setProperty (IDs::gain, -12.0, nullptr);
    EffectsProcessor fx (instrument);
    // The preset is already there before prepareEffects, so the unchanged audio below comes from
    // the missing preparation and not from a missing preset.
    ASSERT_NE (fx.getPresetParameters(), nullptr);

    // Unprepared stages cannot run; the audio passes as it came.
    EXPECT_TRUE (passesUnchanged (fx, 2, 2));

    fx.prepareEffects (sampleRate, blockSize, 2, 2);
    // One buffer has channels but no samples, the other samples but no channels. Neither may use
    // up the forced update that loads the settings after a prepare.
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    process (fx, noSamples);
    process (fx, noChannels);

    // The force flag is still waiting for the first real block.
    auto buffer = constant (2, blockSize, 1.0f);
    process (fx, buffer);
    // -12 dB is a factor of about 0.251. It is fully reached by sample 10, so the forced update
    // sets the gain at once; a ramp from 1 would still be above it.
    EXPECT_NEAR (buffer.getSample (0, 10), std::pow (10.0, -12.0 / 20.0), 1.0e-6);
}

TEST (EffectsProcessor, ThePostChainModulationRunsFromThePresetsPercentages)
{
    auto instrument = makeInstrument (1);
    auto preset = presetTree (instrument, 0);
    preset.setProperty (IDs::tremoloMix, 100.0, nullptr);
    preset.setProperty (IDs::tremoloDepth, 100.0, nullptr);
    // Waveform 2 is the falling ramp that `tremoloAt` describes below.
    preset.setProperty (IDs::tremoloWaveform, 2, nullptr);
    preset.setProperty (IDs::tremoloRate, 20.0, nullptr);
    preset.setProperty (IDs::autoPanMix, 100.0, nullptr);
    preset.setProperty (IDs::autoPanDepth, 100.0, nullptr);
    preset.setProperty (IDs::autoPanRate, 20.0, nullptr);

    // At 20 Hz one cycle is 2400 samples: the ramp is halfway and the pan at its positive
    // peak at sample 600 (a quarter) and 1200 (a half) respectively.
    EffectsProcessor fx (instrument);
    // Prepared for more than the 2400 samples used, so that the whole cycle goes through in one
    // piece.
    fx.prepareEffects (sampleRate, 4096, 2, 2);
    auto buffer = constant (2, 2400, 1.0f);
    process (fx, buffer);

    // At full depth and mix the ramp falls from 1 to 0 over the cycle: 0.75 at sample 600 and 0.5
    // at sample 1200.
    const auto tremoloAt = [] (int n) { return 1.0 - n / 2400.0; };
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0, 1.0e-5);
    EXPECT_NEAR (buffer.getSample (1, 600), tremoloAt (600), 1.0e-5);
    // At its positive peak the pan leaves the right channel alone and halves the left: 0.75 * 0.5
    // = 0.375. At sample 1200 the pan is back at the centre, where the left has its full level
    // again.
    EXPECT_NEAR (buffer.getSample (0, 600), tremoloAt (600) * 0.5, 1.0e-5);
    EXPECT_NEAR (buffer.getSample (0, 1200), tremoloAt (1200), 1.0e-5);

    // A mono buffer: tremolo only.
    EffectsProcessor monoFx (instrument);
    monoFx.prepareEffects (sampleRate, 4096, 1, 1);
    auto mono = constant (1, 2400, 1.0f);
    process (monoFx, mono);
    EXPECT_NEAR (mono.getSample (0, 600), tremoloAt (600), 1.0e-5);
    // The phase is compared exactly: it has not moved from zero, so the pan was skipped for mono
    // and not merely inaudible.
    EXPECT_EQ (monoFx.getPostChainModulation().getAutoPanPhase(), 0.0);
}

TEST (EffectsProcessor, TheVisualEQSwitchComesFromThePresetAndItsSettingsChild)
{
    // An empty `childEnabled` means that the settings child exists without the property, which is
    // not the same as false. It is read only when `hasChild` is set.
    struct Case
    {
        const char* label;
        bool presetSwitch;
        bool hasChild;
        std::optional<juce::var> childEnabled;
        bool expected;
    };

    // The preset's switch must be on, and the child can only veto it: a missing child or property
    // counts as on. The text "0" is covered because properties read from XML arrive as strings.
    const Case cases[] = {
        { "off in the preset", false, false, std::nullopt, false },
        { "on, no settings", true, false, std::nullopt, true },
        { "on, settings without a switch", true, true, std::nullopt, true },
        { "on, settings switched off", true, true, juce::var (false), false },
        { "on, settings switched off as text", true, true, juce::var ("0"), false },
        { "on, settings switched on", true, true, juce::var (true), true },
        { "off in the preset, settings on", false, true, juce::var (true), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto instrument = makeInstrument (1);
        auto preset = presetTree (instrument, 0);
        preset.setProperty (IDs::visualEQEnabled, c.presetSwitch, nullptr);

        if (c.hasChild)
        {
            juce::ValueTree settings (IDs::visualEQState);

            if (c.childEnabled)
                settings.setProperty (IDs::enabled, *c.childEnabled, nullptr);

            preset.appendChild (settings, nullptr);
        }

        EffectsProcessor fx (instrument);
        fx.prepareEffects (sampleRate, blockSize, 2, 2);
        // Starts from the opposite of the expected state, so the check passes only if the block
        // itself sets the switch and not because of a default.
        fx.getVisualEQProcessor().setEnabled (! c.expected);
        auto buffer = noise (2, blockSize);
        process (fx, buffer);
        EXPECT_EQ (fx.getVisualEQProcessor().isEnabled(), c.expected);
    }
}

TEST (EffectsProcessor, TheVisualEQSwitchFollowsEditsAndTheSelectedPreset)
{
    auto instrument = makeInstrument (2);
    presetTree (instrument, 0).setProperty (IDs::visualEQEnabled, true, nullptr);
    // Both presets have their own switch on, so from here on only the settings children decide the
    // result.
    presetTree (instrument, 1).setProperty (IDs::visualEQEnabled, true, nullptr);

    juce::ValueTree secondSettings (IDs::visualEQState);
    secondSettings.setProperty (IDs::enabled, false, nullptr);
    presetTree (instrument, 1).appendChild (secondSettings, nullptr);

    EffectsProcessor fx (instrument);
    fx.prepareEffects (sampleRate, blockSize, 2, 2);
    auto buffer = noise (2, blockSize);
    // The switch reaches the processor during a block, so each check has to run one first. The
    // buffer is used again and again because its content does not matter here.
    const auto switchAfterABlock = [&]
    {
        process (fx, buffer);
        return fx.getVisualEQProcessor().isEnabled();
    };

    // Preset 0 has no settings child yet, and that counts as on.
    EXPECT_TRUE (switchAfterABlock());

    // Settings added, switched and removed on the message thread reach the next block.
    juce::ValueTree settings (IDs::visualEQState);
    settings.setProperty (IDs::enabled, false, nullptr);
    // The tree now shares the node with `settings`, so the later changes made through that
    // variable are edits of the preset.
    presetTree (instrument, 0).appendChild (settings, nullptr);
    EXPECT_FALSE (switchAfterABlock());
    settings.setProperty (IDs::enabled, true, nullptr);
    EXPECT_TRUE (switchAfterABlock());
    settings.setProperty (IDs::enabled, "0", nullptr);
    EXPECT_FALSE (switchAfterABlock());
    presetTree (instrument, 0).removeChild (settings, nullptr);
    EXPECT_TRUE (switchAfterABlock());

    // Another preset brings its own settings; the old preset's no longer count.
    fx.getInstrumentParameters().selectPreset (1);
    // Preset 1 carries a child that is switched off, so the selection alone turns the switch off.
    EXPECT_FALSE (switchAfterABlock());
    // `settings` still holds "0" and goes back under preset 0, which is no longer selected. If the
    // old preset still counted, the switch would stay off when the second child is turned on. The
    // node can be appended again because it was removed from its parent above.
    presetTree (instrument, 0).appendChild (settings, nullptr);
    secondSettings.setProperty (IDs::enabled, true, nullptr);
    EXPECT_TRUE (switchAfterABlock());
}

TEST (EffectsProcessor, ASelectedPresetTakesEffectAtTheNextBlock)
{
    auto instrument = makeInstrument (2);
    // Only the second preset has a gain, so the first two blocks pass unchanged and the later
    // level can come only from the selection.
    presetTree (instrument, 1).setProperty (IDs::gain, -6.0, nullptr);

    EffectsProcessor fx (instrument);
    fx.prepareEffects (sampleRate, blockSize, 2, 2);
    EXPECT_TRUE (passesUnchanged (fx, 2, 2));

    fx.getInstrumentParameters().selectPreset (1);
    // The preset pointer follows the selection at once; the audio follows with the next block.
    EXPECT_EQ (fx.getPresetParameters(), fx.getInstrumentParameters().getCurrentPreset());

    auto buffer = constant (2, blockSize, 1.0f);
    process (fx, buffer);
    // -6 dB is a factor of about 0.501, expected from sample 0, so a newly selected preset starts
    // without a ramp.
    EXPECT_NEAR (buffer.getSample (1, 0), std::pow (10.0, -6.0 / 20.0), 1.0e-6);

    // A device restart puts the gain stage back to 0 dB; the forced update loads the preset's
    // gain again although it did not change.
    fx.prepareEffects (sampleRate, blockSize, 2, 2);
    // Read between prepareEffects and the next block, the one moment at which the reset gain can
    // be seen.
    EXPECT_EQ (fx.getChain().get<GainPos>().getGainDecibels(), 0.0f);
    process (fx, buffer);
    EXPECT_FLOAT_EQ (fx.getChain().get<GainPos>().getGainDecibels(), -6.0f);
}

TEST (EffectsProcessor, TheEngineFollowsPresetsAddedRemovedAndANewTree)
{
    auto instrument = makeInstrument (2);
    EffectsProcessor fx (instrument);
    fx.prepareEffects (sampleRate, blockSize, 2, 2);
    fx.getInstrumentParameters().selectPreset (1);
    // This pointer is used only before the tree changes. After each change the current preset is
    // asked for again.
    auto* second = fx.getPresetParameters();
    ASSERT_EQ (second->getPresetName(), "P1");

    // A preset inserted before the selected one: the selected index now names another
    // preset, which the engine follows.
    auto inserted = createPresetState ("New");
    inserted.appendChild (createLayerState (0, "Default Layer"), nullptr);
    // The order becomes New, P0, P1. The selected index stays 1 and so moves from P1 to P0.
    instrument.addChild (inserted, 0, nullptr);
    EXPECT_EQ (fx.getPresetParameters(), fx.getInstrumentParameters().getCurrentPreset());
    EXPECT_EQ (fx.getPresetParameters()->getPresetName(), "P0");

    // The current preset removed: the one now at its place is followed.
    instrument.removeChild (fx.getPresetParameters()->presetState, nullptr);
    // New and P1 are left, so index 1 still names a preset and the pointer must not be null.
    ASSERT_NE (fx.getPresetParameters(), nullptr);
    EXPECT_EQ (fx.getPresetParameters(), fx.getInstrumentParameters().getCurrentPreset());

    // A whole new tree: the engine follows once the wrapper announces it.
    auto other = makeInstrument (1);
    presetTree (other, 0).setProperty (IDs::presetName, "Other", nullptr);
    fx.getInstrumentParameters().instrumentState = other;
    // The change of tree is announced through the message queue, so the engine's preset is read
    // only after the messages have been delivered.
    pumpMessages();
    ASSERT_NE (fx.getPresetParameters(), nullptr);
    EXPECT_EQ (fx.getPresetParameters()->getPresetName(), "Other");
    EXPECT_TRUE (passesUnchanged (fx, 2, 2));
}

TEST (EffectsProcessor, TempoDrivesSynchronisedDelayTimes)
{
    auto instrument = makeInstrument (1);
    auto preset = presetTree (instrument, 0);
    preset.setProperty (IDs::delayMix, 50.0, nullptr);
    preset.setProperty (IDs::delaySync, true, nullptr);
    // Division 4 lasts one beat, or 60000 / bpm milliseconds, as the cases below show.
    preset.setProperty (IDs::delayDivision, 4, nullptr);

    EffectsProcessor fx (instrument);
    fx.prepareEffects (sampleRate, blockSize, 2, 2);

    struct Case { double bpm; double storedBpm; float delayMs; };
    // 60 bpm gives 1000 ms and 150 bpm gives 400 ms. Zero and negative tempos are stored as 120,
    // which gives 500 ms. The zero case follows 60 bpm, which shows that the replacement is 120
    // and not the previous tempo.
    const Case cases[] = { { 60.0, 60.0, 1000.0f }, { 0.0, 120.0, 500.0f }, { -30.0, 120.0, 500.0f }, { 150.0, 150.0, 400.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        fx.setTempoBpm (c.bpm);
        EXPECT_EQ (fx.getTempoBpm(), c.storedBpm);
        auto buffer = noise (2, blockSize);
        // The delay time in the chain is set while a block runs, so one is needed before it is
        // read.
        process (fx, buffer);
        EXPECT_FLOAT_EQ (fx.getChain().get<DelayPos>().getDelayTime(), c.delayMs);
    }
}

TEST (EffectsProcessor, BlocksLongerThanPreparedRunInPreparedSizePieces)
{
    auto instrument = makeInstrument (1);
    auto preset = presetTree (instrument, 0);
    // The stages switched on here carry state from sample to sample, so a piece that was skipped,
    // repeated or started afresh would change everything after it.
    preset.setProperty (IDs::phaserMix, 60.0, nullptr);
    preset.setProperty (IDs::chorusMix, 50.0, nullptr);
    preset.setProperty (IDs::delayMix, 30.0, nullptr);
    preset.setProperty (IDs::reverbMix, 30.0, nullptr);
    preset.setProperty (IDs::flangerMix, 50.0, nullptr);
    preset.setProperty (IDs::flangerDepth, 50.0, nullptr);
    preset.setProperty (IDs::eqMidGain, 4.0, nullptr);
    preset.setProperty (IDs::limiterOnOff, true, nullptr);

    const auto input = noise (2, 8 * 64);

    // Two processors with the same settings, because each one's delay lines and modulation phases
    // advance with the audio it has seen.
    EffectsProcessor whole (instrument), pieces (instrument);
    whole.prepareEffects (sampleRate, 64, 2, 2);
    pieces.prepareEffects (sampleRate, 64, 2, 2);

    auto oneBlock = input;
    // 512 samples go in at once although only 64 were announced, so the processor has to split
    // them itself.
    process (whole, oneBlock);

    auto inPieces = input;
    for (int start = 0; start < input.getNumSamples(); start += 64)
    {
        // The buffer refers to the samples in `inPieces` from `start` on and owns none, so
        // processing `part` writes straight into the result.
        juce::AudioBuffer<float> part (inPieces.getArrayOfWritePointers(), 2, start, 64);
        process (pieces, part);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (oneBlock.getSample (c, i), inPieces.getSample (c, i), 1.0e-6) << c << " " << i;

    // Channels beyond the prepared ones are left alone.
    auto wide = noise (4, 64);
    // A full copy taken before the in-place run. The processor was prepared for two channels, so
    // channels 2 and 3 must keep every bit.
    const auto wideInput = wide;
    process (whole, wide);
    for (int c = 2; c < 4; ++c)
        EXPECT_EQ (std::memcmp (wide.getReadPointer (c), wideInput.getReadPointer (c), sizeof (float) * 64), 0);
}

//==============================================================================
TEST (EffectsProcessor, LoadingAnFXPresetIsOneUndoStep)
{
    // Turns undo recording on for this test; with false, loading a preset leaves no step, as a
    // later test checks.
    const ScopedHistory history (true);
    Velmora::Testing::TempFolder folder;

    auto source = createPresetState ("Source");
    source.setProperty (IDs::reverbMix, 35.0, nullptr);
    source.setProperty (IDs::chorusMix, 20.0, nullptr);
    source.setProperty (IDs::gain, -3.5, nullptr);
    source.setProperty (IDs::filterType, 2, nullptr);
    source.setProperty (IDs::visualEQEnabled, true, nullptr);
    const auto file = folder / "Shimmer.fxpreset";
    // The file is written by the class under use, so the test covers writing and loading together.
    ASSERT_TRUE (FXPresetFile::write (source, file).wasOk());

    auto instrument = makeInstrument (1);
    EffectsProcessor fx (instrument);
    fx.prepareEffects (sampleRate, blockSize, 2, 2);
    // A deep copy is needed, since a plain handle would change together with the preset and the
    // comparison after the undo would prove nothing.
    const auto before = presetTree (instrument, 0).createCopy();

    // Steps from the setup are dropped so that the list below holds only what the load adds.
    VUndoManager::getInstance()->clearUndoHistory();
    fx.loadFXPreset (file);
    // The load changes several properties, yet they must form a single step with this name.
    EXPECT_EQ (ScopedHistory::steps(), juce::StringArray ("Load FX Preset"));

    // The wrapper's copies follow, and so does the next block's snapshot.
    auto* preset = fx.getPresetParameters();
    EXPECT_FLOAT_EQ (preset->getReverbParameters().mix, 35.0f);
    EXPECT_FLOAT_EQ (preset->getGain(), -3.5f);
    // The number 2 in the file is the high-pass type in the wrapper.
    EXPECT_EQ (preset->getFilterParameters().type, highPass);
    // The tree and the wrapper keep mixes in percent, the snapshot as fractions: 35 becomes 0.35.
    EXPECT_FLOAT_EQ (fx.getEffectParams().reverbMix, 0.35f);
    EXPECT_FLOAT_EQ (fx.getEffectParams().chorusMix, 0.2f);
    // Values from the file are stored as text, so code that reads the tree directly must convert
    // them.
    EXPECT_TRUE (presetTree (instrument, 0)[IDs::reverbMix].isString());

    VUndoManager::undoLast();
    EXPECT_TRUE (presetTree (instrument, 0).isEquivalentTo (before));
    // The same wrapper object is still valid after the undo, and its copy has gone back to the
    // original mix.
    EXPECT_FLOAT_EQ (preset->getReverbParameters().mix, 0.0f);
}

TEST (EffectsProcessor, AnFXPresetChangesOnlyWhatItHolds)
{
    const ScopedHistory history (true);
    Velmora::Testing::TempFolder folder;

    // A null `content` means that no file is written at all, while an empty string gives a file
    // without text.
    struct Case { const char* label; const char* content; bool changes; };
    const Case cases[] = {
        { "reverb mix only", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FX_PRESET reverbMix=\"40\"/>", true },
        { "another root", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PRESET reverbMix=\"40\"/>", false },
        { "not XML", "reverbMix=40", false },
        { "empty", "", false },
        { "missing", nullptr, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Every case gets a new instrument, so a load that went through cannot hide one that
        // should have been refused.
        auto instrument = makeInstrument (1);
        EffectsProcessor fx (instrument);
        const auto before = presetTree (instrument, 0).createCopy();
        const auto file = folder / (juce::String (c.label).replaceCharacter (' ', '_') + ".fxpreset");

        if (c.content != nullptr)
            writeFile (file, c.content);

        VUndoManager::getInstance()->clearUndoHistory();
        fx.loadFXPreset (file);

        auto after = presetTree (instrument, 0).createCopy();
        // A refused file must not leave an empty step behind, which the user would have to undo
        // without any effect.
        EXPECT_EQ (ScopedHistory::steps().size(), c.changes ? 1 : 0);

        if (c.changes)
        {
            EXPECT_EQ (after[IDs::reverbMix].toString(), "40");
            // With the one loaded value put back, the comparison below shows that no other
            // property or child was touched.
            after.setProperty (IDs::reverbMix, before[IDs::reverbMix], nullptr);
        }

        EXPECT_TRUE (after.isEquivalentTo (before));
    }
}

TEST (EffectsProcessor, AnFXPresetNeedsACurrentPresetAndLeavesNoStepInAPlugIn)
{
    Velmora::Testing::TempFolder folder;
    const auto file = writeFile (folder / "Plain.fxpreset", "<FX_PRESET gain=\"-2\" delayMix=\"15\"/>");

    {
        const ScopedHistory history (true);
        // There is no preset to load into, so the call must neither record a step nor create a
        // preset.
        auto empty = makeInstrument (0);
        EffectsProcessor fx (empty);
        fx.loadFXPreset (file);
        EXPECT_TRUE (ScopedHistory::steps().isEmpty());
        EXPECT_EQ (empty.getNumChildren(), 0);
    }

    {
        // Without recording the values must still arrive, so the gain and the delay mix are
        // checked besides the missing step. The first history object has already gone out of
        // scope.
        const ScopedHistory history (false);
        auto instrument = makeInstrument (1);
        EffectsProcessor fx (instrument);
        fx.loadFXPreset (file);
        EXPECT_TRUE (ScopedHistory::steps().isEmpty());
        EXPECT_FLOAT_EQ (fx.getPresetParameters()->getGain(), -2.0f);
        EXPECT_FLOAT_EQ (fx.getPresetParameters()->getDelayParameters().mix, 15.0f);
    }
}

//==============================================================================
TEST (EffectsProcessor, BlocksNeitherAllocateNorFreeWhileEverythingMoves)
{
    Velmora::Testing::TempFolder folder;
    const auto fxFile = writeFile (folder / "Move.fxpreset",
                                   "<FX_PRESET reverbMix=\"25\" convReverbIR=\"3\" convReverbMix=\"40\" filterType=\"1\" "
                                   "filterCutoff=\"800\" filterSlope=\"3\" gain=\"-4\"/>");

    auto instrument = makeInstrument (3);
    juce::ValueTree settings (IDs::visualEQState);
    // Only preset 2 has a settings child, so the switching of `settings` in the loop matters only
    // while that preset is selected.
    presetTree (instrument, 2).appendChild (settings, nullptr);

    EffectsProcessor fx (instrument);
    fx.prepareEffects (sampleRate, blockSize, 2, 2);

    auto buffer = noise (2, blockSize);
    // Half the prepared length and one channel, so that the processor also meets a change of both
    // size and layout between blocks.
    auto mono = noise (1, blockSize / 2);
    juce::MidiBuffer midi;
    std::size_t allocations = 0, frees = 0;

    for (int block = 0; block < 600; ++block)
    {
        // The message thread's share, between blocks.
        auto& instrumentWrapper = fx.getInstrumentParameters();

        // The selection moves at blocks 50, 150 and so on up to 550, so it goes through all three
        // presets twice.
        if (block % 100 == 50)
            instrumentWrapper.selectPreset ((instrumentWrapper.getSelectedPresetIndex() + 1) % 3);

        if (block == 300)
            fx.loadFXPreset (fxFile);

        // Fetched anew in each round, because the selection may just have moved.
        auto* preset = instrumentWrapper.getCurrentPreset();
        // Runs from 0 to 19 and starts again. Mixes that are multiples of it reach zero every
        // twentieth block, so those effects keep going off and coming back.
        const auto step = (float) (block % 20);
        // Dividing first holds each value for several blocks, and the periods of 7 and 11 let type
        // and slope drift against each other. Block 100 gives type 14 % 3 = 2 and slope 9 % 4 = 1.
        preset->setFilterParameters ({ (FilterType) (block / 7 % 3), 200.0f + 400.0f * step, (FilterSlope) (block / 11 % 4) });
        preset->setDriveOnOff (block % 40 < 20);
        preset->setDrive (step);
        preset->setChorusParameters ({ 5.0f * step, 0.5f + step / 10.0f, 50.0f });
        preset->setPhaserParameters ({ 5.0f * step, 1.0f, 40.0f, 30.0f - step, 600.0f });
        preset->setDelayParameters ({ 3.0f * step, 100.0f + step, 30.0f, block % 60 < 30, block / 13 % 15 });
        preset->setReverbParameters ({ 2.0f * step, 40.0f, 30.0f });
        // The impulse response changes at blocks 97, 194, 291 and so on, while the mix is up for
        // the first hundred of every 200. Some changes therefore fall while the reverb is heard
        // (97, 291) and some while it is off (194).
        preset->setConvReverbParameters ({ (ImpulseResponse) (block / 97 % 5), block % 200 < 100 ? 30.0f : 0.0f });
        // The low band's gain runs from -10 to +9 dB and so passes through cut, zero and boost.
        preset->setEqualizerParameters ({ 125.0f, step - 10.0f, 0.7f, 1000.0f, 0.0f, 0.7f, 8000.0f, 2.0f, 0.7f });
        preset->setDistortionParameters ({ block % 50 < 25 ? 6.0f : 0.0f, -3.0f, 5000.0f, 0.0f });
        preset->setGain (-step / 2.0f);
        preset->setLimiterOnOff (block % 30 < 15);
        preset->setCompressorParameters ({ -20.0f, 4.0f, 0.6f, 10.0f, 80.0f, 2.0f, block % 80 < 40 ? 100.0f : 0.0f });
        preset->setFlangerParameters ({ 5.0f * step, 0.3f, 60.0f, 40.0f - 4.0f * step, 0.1f });
        preset->setTremoloParameters ({ 5.0f * step, 4.0f, 80.0f, block % 3 });
        preset->setAutoPanParameters ({ 5.0f * step, 2.0f, 70.0f });
        preset->setVisualEQEnabled (block % 16 < 8);
        // The child switches every 5 blocks and the preset's own switch every 8, so all four
        // combinations occur.
        settings.setProperty (IDs::enabled, block % 10 < 5, nullptr);
        fx.setTempoBpm (90.0 + step);

        // The audio thread's share.
        Velmora::Testing::ScopedAllocationCounter counter;
        // The counter is created after the setters, so what they allocate is not counted. It
        // covers only the calls to processBlock.
        fx.processBlock (buffer, midi);

        // Runs at blocks 0, 25 and so on up to 575, within the same count.
        if (block % 25 == 0)
            fx.processBlock (mono, midi);

        // Both counts are read before the assertions below, so nothing the test framework does can
        // add to them.
        allocations += counter.getCount();
        // Frees are summed separately, because audio code that only releases memory would not show
        // in the first count.
        frees += counter.getFreeCount();

        // The buffer is never refilled, so each round processes the output of the last and a bad
        // value could spread. The assertion stops at the first one and names its block.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << block;
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
}
}
