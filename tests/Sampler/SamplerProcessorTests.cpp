// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/EngineRig.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/FXPresetFile.h"
#include "Support/AllocationCounter.h"
#include "Synth/SynthTestRig.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

namespace SamplerProcessorTests
{
using namespace Velmora::Testing;

namespace
{
    // A flat signal makes gain visible: with the neutral preset, the output level can be compared
    // directly with the value given here. The default length is one second at 48 kHz.
    juce::AudioBuffer<float> constant (float value, int numSamples = 48000, int channels = 1)
    {
        return makeSignal (channels, numSamples, [value] (int, int) { return value; });
    }

    // Velocity 0 is a note-off. The notes overlap, with three held between 9000 and 20000, and
    // each is released before 48000. Keys 55 and 60 lie below the split at 62/63 used by the
    // container test, 67 and 72 above it.
    std::vector<SamplerEvent> notePattern()
    {
        return { { 0, 60, 1.0f }, { 3000, 67, 0.6f }, { 9000, 72, 0.9f }, { 20000, 60, 0.0f }, { 30000, 67, 0.0f },
                 { 30500, 55, 0.4f }, { 44000, 72, 0.0f }, { 47000, 55, 0.0f } };
    }
}

// One engine plays all the cases, so each note must have died away before the next is measured.
TEST (SamplerProcessor, PlaysMappedSamplesAtThePitchOfTheNote)
{
    struct Case { int note; double expectedHz; };
    // The sample's root is key 60 at 1000 Hz, and each semitone multiplies the pitch by 2^(1/12):
    // key 67 gives about 1498.3 Hz, and key 48, an octave down, 500 Hz.
    const Case cases[] = { { 60, 1000.0 }, { 72, 2000.0 }, { 67, 1000.0 * std::pow (2.0, 7.0 / 12.0) }, { 48, 500.0 } };

    EngineRig rig;
    // Two seconds long, because key 72 reads at double speed and uses 48000 of the 96000 frames
    // before its note-off at 24000.
    rig.addSample ("sine.wav", makeSine (1000.0, 48000.0, 96000), 48000.0, 60);
    rig.start();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        const auto out = rig.render (24576, { { 0, c.note, 1.0f }, { 24000, c.note, 0.0f } });
        // The tolerance of 0.2 percent is about 3.5 cents, far less than the 6 percent of a
        // semitone.
        EXPECT_NEAR (measurePeakFrequency (out.getReadPointer (0), 4096, 48000.0), c.expectedHz, c.expectedHz * 0.002);
        EXPECT_NEAR (measurePeakFrequency (out.getReadPointer (1), 4096, 48000.0), c.expectedHz, c.expectedHz * 0.002);
        rig.render (4800, {}); // let the release end
    }
}

// Renders the same notes twice, first from WAV files and then from a container, and requires
// identical samples.
TEST (SamplerProcessor, FilesAndTheContainerRenderTheSameAudio)
{
    EngineRig rig;
    rig.useNeutralPreset();
    // The two samples differ in rate, channel count and root, so the comparison covers stereo and
    // mono sources as well as rate conversion.
    rig.addSample ("low.wav", makeSine (220.0, 44100.0, 44100, 2), 44100.0, 57, { 0, 62 });
    rig.addSample ("high.wav", makeSignal (1, 48000, [] (int, int i) { return 0.3f * std::sin (0.05f * i) * std::sin (0.0007f * i); }),
                   48000.0, 69, { 63, 127 });

    rig.start();
    const auto expected = rig.render (48000, notePattern());
    // Destroyed explicitly, because start() would otherwise build the second engine while the
    // first still exists.
    rig.engine.reset();

    // The export: the instrument and its samples re-encoded as 24-bit FLAC in a container.
    const auto container = rig.folder / "PluginData.rom";
    {
        // The inner block ends the writer's life before the reader opens the same file.
        juce::ValueTree root (IDs::VELMORA_STATE);
        // A copy goes under the root, so rig.instrument gets no parent and the export works on a
        // separate tree.
        root.appendChild (rig.instrument.createCopy(), nullptr);
        Dadaduzo::Writer writer;
        juce::String error;
        ASSERT_TRUE (writer.open (container, 0x1234u, false));
        ASSERT_TRUE (writer.addInstrumentSamples (root, error)) << error;
    }

    // Only the container can give the audio now.
    (rig.folder / "low.wav").deleteFile();
    (rig.folder / "high.wav").deleteFile();

    Dadaduzo::Reader reader (container);
    // A deep copy has the same properties but shares no nodes or listeners with the tree the first
    // engine used.
    rig.instrument = rig.instrument.createCopy();
    rig.start (&reader);
    ASSERT_EQ (rig.engine->getNumSamplerSounds(), 3); // two samples and the synth sound
    const auto actual = rig.render (48000, notePattern());

    // Two silent renders would also be equal, so this first makes sure that there is sound.
    EXPECT_GT (rms (expected.getReadPointer (0), 0, 48000), 0.05f);

    // Exact equality is possible because addSample writes 24-bit files by default and 24-bit FLAC
    // is lossless. ASSERT stops at the first difference instead of reporting thousands.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48000; ++i)
            ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

// Counts heap use inside processBlock alone, over 200 blocks with repeated bursts of notes, once
// with a bare chain and once with the listed effects, the arpeggiator and the synth on.
TEST (SamplerProcessor, SteadyBlocksAndNoteBurstsAllocateNothing)
{
    struct Case { const char* label; bool effects; bool arpeggiator; bool synth; };
    const Case cases[] = {
        { "bare chain", false, false, false },
        { "every effect, arpeggiator and synth", true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EngineRig rig;
        // The split at 70/71 spreads the notes over a stereo file at the engine's rate and a mono
        // one that needs rate conversion.
        rig.addSample ("a.wav", makeSine (440.0, 48000.0, 48000, 2), 48000.0, 60, { 0, 70 });
        rig.addSample ("b.wav", makeSine (660.0, 44100.0, 44100), 44100.0, 72, { 71, 127 });
        auto preset = rig.getPreset();

        if (c.effects)
            for (const auto& [id, value] : std::initializer_list<std::pair<juce::Identifier, double>> {
                     { "driveOnOff", 1 }, { "drive", 6 }, { "filterType", 1 }, { "filterCutoff", 3000 }, { "chorusMix", 50 },
                     { "phaserMix", 30 }, { "delayMix", 30 }, { "reverbMix", 30 }, { "convReverbMix", 30 }, { "eqLowGain", 3 },
                     { "distInputGain", 3 }, { "compressorMix", 50 }, { "flangerMix", 40 }, { "tremoloMix", 40 }, { "autoPanMix", 40 } })
                preset.setProperty (id, value, nullptr);

        preset.setProperty (IDs::arpEnabled, c.arpeggiator, nullptr);
        preset.setProperty (IDs::synthEnabled, c.synth, nullptr);

        // Started only after the properties are set, so the engine is built with this
        // configuration.
        rig.start();
        rig.render (48000, { { 0, 60, 1.0f }, { 100, 64, 1.0f } }); // warm up: every stage has run

        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        std::size_t allocations = 0, frees = 0;

        for (int b = 0; b < 200; ++b)
        {
            midi.clear();

            // Every tenth block starts 20 notes, 25 samples apart, the last at 475 and so still
            // inside the 512. The keys run from 40 to 99. Steps of 7 modulo 60 do not repeat
            // within a burst, so 20 different keys go down.
            if (b % 10 == 0)
                for (int n = 0; n < 20; ++n)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (b / 10 + n * 7) % 60, 0.8f), n * 25);

            // Five blocks later all 128 keys are released at once, including the two still held
            // from the warm-up.
            if (b % 10 == 5)
                for (int n = 0; n < 128; ++n)
                    midi.addEvent (juce::MidiMessage::noteOff (1, n), 0);

            // Created after the events are added, so only processBlock falls within its count.
            ScopedAllocationCounter counter;
            rig.engine->processBlock (block, midi);
            allocations += counter.getCount();
            frees += counter.getFreeCount();
        }

        EXPECT_EQ (allocations, 0u);
        // Frees are checked separately, because a block could release memory allocated earlier
        // without allocating any itself.
        EXPECT_EQ (frees, 0u);
    }
}

// The steps run in order on one engine, so each starts from the state the previous one left.
// Reordering them changes what they test.
TEST (SamplerProcessor, VoiceSetFollowsModeVoiceCountAndSynthSwitch)
{
    EngineRig rig;
    rig.addSample ("a.wav", constant (0.2f), 48000.0);
    rig.getPreset().setProperty (IDs::numVoices, 4, nullptr);
    rig.start();

    // The last two fields are the expected numbers of sampler and synth voices. Poly gives as many
    // sampler voices as the preset asks for, mono gives one and legato two, while the synth adds
    // eight when it is on.
    struct Step { const char* label; std::function<void (PresetParameters&)> change; int sampler; int synth; };
    const Step steps[] = {
        { "poly with four voices", [] (PresetParameters&) {}, 4, 0 },
        { "synth on", [] (PresetParameters& p) { auto s = p.getSynthParameters(); s.enabled = true; p.setSynthParameters (s); }, 4, 8 },
        { "mono", [] (PresetParameters& p) { p.setSynthMode (mono); }, 1, 8 },
        { "legato", [] (PresetParameters& p) { p.setSynthMode (mono_legato); }, 2, 8 },
        { "synth off", [] (PresetParameters& p) { auto s = p.getSynthParameters(); s.enabled = false; p.setSynthParameters (s); }, 2, 0 },
        { "poly with one voice", [] (PresetParameters& p) { p.setSynthMode (poly); p.setNumVoices (1); }, 1, 0 },
        { "mono keeps the one voice", [] (PresetParameters& p) { p.setSynthMode (mono); }, 1, 0 },
        { "poly with nine voices", [] (PresetParameters& p) { p.setSynthMode (poly); p.setNumVoices (9); }, 9, 0 },
        // Nine voices again, of other kinds: the set is rebuilt, or the synth would get none.
        { "mono with the synth", [] (PresetParameters& p)
          {
              // The total does not change here: nine sampler voices become one plus eight synth
              // voices, so a comparison of totals alone would miss it.
              p.setSynthMode (mono);
              auto s = p.getSynthParameters();
              s.enabled = true;
              p.setSynthParameters (s);
          }, 1, 8 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        step.change (rig.preset());
        // The voice set follows the parameters on the message thread, so the counts are read only
        // after the loop has run.
        rig.pump();
        EXPECT_EQ (rig.countVoices (false), step.sampler);
        EXPECT_EQ (rig.countVoices (true), step.synth);
    }
}

TEST (SamplerProcessor, SynthVoicesSoundWhenTheSynthIsOn)
{
    EngineRig rig;
    rig.useNeutralPreset();
    rig.addSample ("a.wav", constant (0.2f), 48000.0, 60, { 60, 60 }); // nothing on key 69
    rig.start();

    // The settings are fetched, edited and handed back: the change takes effect through
    // setSynthParameters, not through this variable.
    auto synth = rig.preset().getSynthParameters();
    synth.enabled = true;
    rig.preset().setSynthParameters (synth);
    // Gives the engine time to create the synth voices before a note needs one.
    rig.pump();
    rig.render (512, {}); // the new voices take their parameters

    // Key 69 is A4, 440 Hz in standard tuning. The sample is mapped to key 60 only, so whatever
    // sounds here comes from the synth. Measuring starts at 4096 to leave out the onset.
    const auto out = rig.render (24576, { { 0, 69, 1.0f } });
    EXPECT_GT (rms (out.getReadPointer (0), 4096, 20480), 0.01f);
    EXPECT_NEAR (measureFrequency (out.getReadPointer (0), 4096, 20480, 48000.0), 440.0, 1.0);

    const auto after = rig.render (48000, { { 0, 69, 0.0f } });
    // The second half must be exactly zero: half a second after the note-off the voice has
    // stopped, not merely faded.
    EXPECT_EQ (after.getMagnitude (0, 24000, 24000), 0.0f);
}

// Parameters are addressed by index, sounds by layer and sample ID. Once a sample is removed the
// two differ, and the test checks that changes still reach the right sound.
TEST (SamplerProcessor, SampleChangesReachTheSoundTheyNameByIDs)
{
    EngineRig rig;
    rig.useNeutralPreset();
    rig.addSample ("a.wav", makeSignal (1, 4800, [] (int, int i) { return (float) i / 4800.0f; }), 48000.0);
    rig.addSample ("b.wav", constant (0.1f, 4800), 48000.0);
    rig.addSample ("c.wav", constant (0.2f, 4800), 48000.0);
    rig.start();

    // Removing the first sample leaves IDs 1 and 2 at indexes 0 and 1.
    auto* layer = rig.preset().getLayerParameters (0);
    // Takes an index. The remaining samples move up but keep their IDs.
    layer->removeSample (0);
    rig.pump();
    // The ID of the removed sample finds nothing, while IDs 1 and 2 still find their own sounds.
    ASSERT_EQ (rig.engine->getSamplerSound ({ 0, 0 }), nullptr);
    auto* soundB = rig.engine->getSamplerSound ({ 0, 1 });
    auto* soundC = rig.engine->getSamplerSound ({ 0, 2 });
    ASSERT_NE (soundB, nullptr);
    ASSERT_NE (soundC, nullptr);

    layer->getSampleParameters (1)->setSampleGain (-6.0f); // the sample with ID 2
    // The new gain is read back after one rendered block. -6 dB is a factor of about 0.501, and
    // the neighbour must stay at 1.
    rig.render (512, {});
    EXPECT_NEAR (soundC->getSampleParameters().gain, juce::Decibels::decibelsToGain (-6.0f), 1.0e-5f);
    EXPECT_FLOAT_EQ (soundB->getSampleParameters().gain, 1.0f);

    // Reversing makes a new sound for that sample; a voice reading the old one is undisturbed.
    const VelmoraSound::Ptr oldC = soundC;
    // oldC is a counted reference, so the old sound stays alive after the engine replaces it. The
    // raw pointer soundC gives no such guarantee.
    const auto firstBefore = oldC->getAudioData()->getSample (0, 0);
    // No pump() follows, so the new sound must be in place by the time setReversed returns.
    layer->getSampleParameters (1)->setReversed (true);

    auto* newC = rig.engine->getSamplerSound ({ 0, 2 });
    ASSERT_NE (newC, oldC.get());
    EXPECT_TRUE (newC->isReversed());
    EXPECT_FALSE (rig.engine->getSamplerSound ({ 0, 1 })->isReversed());
    EXPECT_EQ (oldC->getAudioData()->getSample (0, 0), firstBefore);
    // The new sound's index has to lead back to that same sound in the synthesiser's own list.
    EXPECT_EQ (rig.engine->getSynthesiser().getSound (newC->soundIndex).get(), newC);
}

// Sets values on the sample, its layer and the preset before starting, then checks how they
// combine in the sound.
TEST (SamplerProcessor, SoundSettingsComeFromSampleLayerAndPreset)
{
    EngineRig rig;
    auto sample = rig.addSample ("a.wav", constant (0.1f, 4800), 48000.0, 60);
    sample.setProperty (IDs::keyStart, 64, nullptr);
    sample.setProperty (IDs::keyEnd, 60, nullptr);
    sample.setProperty (IDs::sampleGain, -6.0, nullptr);
    sample.setProperty (IDs::samplePan, 80.0, nullptr);
    sample.setProperty (IDs::decayPct, 50.0, nullptr);
    auto layer = rig.getLayer();
    // At -100 dB and below, JUCE's decibel conversion gives exactly 0, which is why the gain can
    // be compared for equality.
    layer.setProperty (IDs::layerGain, -100.0, nullptr);
    layer.setProperty ("layerPan", 50.0, nullptr);
    layer.setProperty (IDs::attackPct, 50.0, nullptr);
    layer.setProperty ("decayPct", 50.0, nullptr);
    rig.getPreset().setProperty (IDs::attack, 0.2, nullptr);
    rig.getPreset().setProperty (IDs::decay, 1.0, nullptr);
    rig.start();
    // One block is rendered before the settings are read from the sound.
    rig.render (512, {});

    auto* sound = rig.engine->getSamplerSound ({ 0, 0 });
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->getSampleParameters().gain, 0.0f);        // -100 dB on the layer
    EXPECT_FLOAT_EQ (sound->getSampleParameters().pan, 1.0f);   // 80 + 50, limited to 100
    // The layer's 50 percent of the preset's 0.2 gives 0.1.
    EXPECT_NEAR (sound->getEnvelopeParameters().attack, 0.1f, 1.0e-6f);
    // Layer and sample percentages multiply: 1.0 * 0.5 * 0.5 = 0.25.
    EXPECT_NEAR (sound->getEnvelopeParameters().decay, 0.25f, 1.0e-6f);
    EXPECT_TRUE (sound->appliesToNote (60));                     // key start 64 above the end 60
    // With the start above the end, only the end key plays: neither 61, between the two, nor the
    // start key 64 does.
    EXPECT_FALSE (sound->appliesToNote (61));
    EXPECT_FALSE (sound->appliesToNote (64));
}

TEST (SamplerProcessor, RemovedLayersAndSamplesLeaveAtTheNextTick)
{
    EngineRig rig;
    rig.useNeutralPreset();
    rig.addSample ("a.wav", constant (0.2f), 48000.0);
    rig.getPreset().appendChild (createLayerState (1, "Second"), nullptr);
    rig.addSample ("b.wav", constant (0.3f), 48000.0, 60, { 0, 127 }, { 0, 127 }, 1);
    rig.start();
    // Two samples and the synth sound.
    ASSERT_EQ (rig.engine->getNumSamplerSounds(), 3);

    // Key 60 is mapped in both layers, so voices are playing when the second layer is removed.
    rig.render (2048, { { 0, 60, 1.0f } });
    rig.preset().removeLayer (1);
    // Rendering between the removal and the tick checks that the engine can still play while the
    // tree no longer has the layer.
    rig.render (512, {});
    EXPECT_EQ (rig.engine->getNumSamplerSounds(), 3); // still sounding until the timer runs

    rig.pump();
    EXPECT_EQ (rig.engine->getNumSamplerSounds(), 2);
    EXPECT_EQ (rig.engine->getSamplerSound ({ 1, 0 }), nullptr);
    const auto out = rig.render (2048, {});
    // Key 60 was never released, yet the remaining layer is silent too. The first 512 samples are
    // left out of the check.
    EXPECT_EQ (out.getMagnitude (0, 512, 1536), 0.0f); // every voice was cut
}

// Adds the file through the layer's parameters and not through the rig, which would write the
// lengths itself, so the values checked here must come from the file.
TEST (SamplerProcessor, AddedFilesRecordTheirLengthAndLoopPoints)
{
    struct Case { const char* label; bool loopMetadata; juce::Range<int> expectedLoop; };
    // Without loop points the loop is expected to span the whole file, 0 to 8000.
    const Case cases[] = { { "with loop points", true, { 1000, 5000 } }, { "without", false, { 0, 8000 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EngineRig rig;
        // Started with an empty layer, so the sample arrives while the engine already exists.
        rig.start();

        juce::StringPairArray metadata;
        if (c.loopMetadata)
        {
            // These are the keys under which JUCE's WAV format writes and reads sampler loops.
            metadata.set ("NumSampleLoops", "1");
            metadata.set ("Loop0Start", "1000");
            metadata.set ("Loop0End", "5000");
            metadata.set ("Loop0Type", "0");
        }

        const auto file = rig.folder / "added.wav";
        ASSERT_TRUE (writeAudioFile (file, makeSine (500.0, 48000.0, 8000), 48000.0, 24, metadata));
        rig.preset().getLayerParameters (0)->addSample (file, 60, 0, 127);

        auto* sample = rig.preset().getLayerParameters (0)->getSampleParameters (0);
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (sample->getSampleLength(), 8000);
        EXPECT_EQ (sample->getPlaybackRange(), juce::Range<int> (0, 8000));
        EXPECT_EQ (sample->getLoopRange(), c.expectedLoop);
        // The sound must exist as soon as addSample returns, since no messages are pumped in
        // between.
        EXPECT_NE (rig.engine->getSamplerSound ({ 0, sample->getSampleID() }), nullptr);

        const auto out = rig.render (4096, { { 0, 60, 1.0f } });
        EXPECT_GT (rms (out.getReadPointer (0), 1024, 4096), 0.05f);
    }
}

TEST (SamplerProcessor, SwitchingTheArpeggiatorOffLeavesNothingSounding)
{
    EngineRig rig;
    rig.useNeutralPreset();
    // Ten seconds long, while the test renders only 2.5, so silence at the end cannot come from
    // the sample running out.
    rig.addSample ("a.wav", constant (0.2f, 480000), 48000.0);
    rig.getPreset().setProperty (IDs::arpEnabled, 1, nullptr);
    rig.getPreset().setProperty ("arpSpeed", 2.0, nullptr);
    rig.start();

    // The key is held and its steps sound; the key's own note-off never comes.
    const auto before = rig.render (96000, { { 0, 60, 1.0f } });
    // Makes sure that the arpeggiator sounded at all, or the silence below would prove nothing.
    ASSERT_GT (before.getMagnitude (0, 0, 96000), 0.1f);

    rig.preset().setArpEnabled (false);
    const auto after = rig.render (24000, {});
    // A tenth of a second, 4800 samples, is allowed for the last step to fade. After that the
    // output must be exactly zero.
    EXPECT_EQ (after.getMagnitude (0, 4800, 19200), 0.0f);
}

TEST (SamplerProcessor, BuffersWithOtherChannelCountsThanPrepared)
{
    struct Case { int channels; };
    const Case cases[] = { { 1 }, { 2 }, { 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        EngineRig rig;
        rig.useNeutralPreset();
        rig.addSample ("a.wav", constant (0.2f, 48000, 2), 48000.0);
        // Prepared for two outputs each time, whereas the buffers below have one, two or four
        // channels.
        rig.start (nullptr, 512, 2);

        const auto out = rig.render (2048, { { 0, 60, 1.0f } }, c.channels);
        // Both channels of the file hold 0.2, so averaging them for a mono buffer gives the same
        // level. Sample 1500 lies well past the onset.
        EXPECT_NEAR (out.getSample (0, 1500), 0.2f, 1.0e-3f);
    }
}

TEST (SamplerProcessor, PresetsAndTreesItIsGiven)
{
    {
        SCOPED_TRACE ("an instrument without presets gets one");
        juce::ValueTree bare (IDs::INSTRUMENT);
        SamplerProcessor engine (bare);
        ASSERT_NE (engine.getPresetParameters(), nullptr);
        EXPECT_EQ (engine.getPresetParameters()->getPresetName(), "Default");
        // Only the synth sound, as there are no samples.
        EXPECT_EQ (engine.getNumSamplerSounds(), 1);
    }

    {
        SCOPED_TRACE ("a PRESET is wrapped in a new instrument");
        EngineRig rig;
        rig.addSample ("a.wav", constant (0.2f), 48000.0);
        rig.start();
        // A copy, so the preset handed over has no parent and is not the tree the engine is
        // playing.
        auto preset = rig.getPreset().createCopy();
        preset.setProperty (IDs::presetName, "Loaded", nullptr);
        rig.engine->loadPreset (preset);
        EXPECT_EQ (rig.engine->getInstrumentParameters().getNumPresets(), 1);
        ASSERT_NE (rig.engine->getPresetParameters(), nullptr);
        EXPECT_EQ (rig.engine->getPresetParameters()->getPresetName(), "Loaded");
        // The samples are loaded explicitly before counting: one sample and the synth sound.
        rig.engine->reloadSamples();
        EXPECT_EQ (rig.engine->getNumSamplerSounds(), 2);
    }

    {
        SCOPED_TRACE ("removing the current preset publishes the next one");
        EngineRig rig;
        rig.start();
        auto& instrument = rig.engine->getInstrumentParameters();
        instrument.addPreset ("Second");
        instrument.selectPreset (1);
        // Lets the selection reach the engine first, so the preset removed next is the one it is
        // using.
        rig.pump (50);
        instrument.removeCurrentPreset();
        rig.pump (50);
        EXPECT_EQ (rig.engine->getPresetParameters(), instrument.getCurrentPreset());
        // Playing a note makes the engine use its current preset, which would go wrong if it still
        // pointed to the removed one.
        rig.render (1024, { { 0, 60, 1.0f } });
    }
}

TEST (SamplerProcessor, FxPresetGoesIntoTheSelectedPreset)
{
    EngineRig rig;
    rig.start();
    const auto file = rig.folder / "warm.fxpreset";
    // One known attribute and one unknown. The unknown one must not keep the file from loading.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FX_PRESET reverbMix=\"40\" unknown=\"1\"/>\n"));
    // The file does not mention this value, so loading must leave it as it was.
    const auto chorusBefore = rig.getPreset()[IDs::chorusMix];

    rig.engine->loadFXPreset (file);
    EXPECT_EQ ((double) rig.getPreset()[IDs::reverbMix], 40.0);
    EXPECT_EQ (rig.getPreset()[IDs::chorusMix], chorusBefore);
    // The tree stores percent and the engine a fraction, so 40 becomes 0.4. It must arrive without
    // a block being rendered.
    EXPECT_NEAR (rig.engine->getEffectParams().reverbMix, 0.4f, 1.0e-6f);

    // A root element of another name must be rejected whole: the mix stays at 40 and does not
    // become 90.
    ASSERT_TRUE (file.replaceWithText ("<OTHER reverbMix=\"90\"/>"));
    rig.engine->loadFXPreset (file);
    EXPECT_EQ ((double) rig.getPreset()[IDs::reverbMix], 40.0);
}

TEST (SamplerProcessor, LoadingTracesEverySample)
{
    const auto traceFile = Velmora::TraceFile::locate (VelmoraSynthesiser::traceFileName);
    // The trace's location does not depend on the rig, so text from earlier tests could satisfy
    // the checks below if it stayed.
    traceFile.deleteFile();

    EngineRig rig;
    rig.addSample ("present.wav", constant (0.2f, 100), 48000.0);
    auto missing = rig.addSample ("missing.wav", constant (0.2f, 100), 48000.0);
    (rig.folder / "missing.wav").deleteFile();
    // The second file is already gone, though the tree still names it.
    rig.start();

    const auto text = traceFile.loadFileAsString();
    EXPECT_TRUE (text.contains (" - [SAMPLER] Sample Loading: present.wav ID: 0 - SUCCESS\r\n")) << text;
    EXPECT_TRUE (text.contains (" - [SAMPLER] Sample Loading: missing.wav ID: 0 - FAILED\r\n")) << text;
    // The sample that loaded and the synth sound. The missing file yields no sound but does not
    // stop the rest from loading.
    EXPECT_EQ (rig.engine->getNumSamplerSounds(), 2);
}

TEST (SamplerProcessor, AFloodOfMidiWithTheArpeggiatorOnIsCutAndCountedWithoutAllocating)
{
    EngineRig rig;
    rig.addSample ("a.wav", constant (0.2f), 48000.0);
    rig.getPreset().setProperty (IDs::arpEnabled, true, nullptr);
    rig.start();
    // Rendered before counting, so memory taken on the first blocks is not charged to the flood.
    rig.render (4800, { { 0, 60, 1.0f } });

    // Far more events than a block ever needs: a controller sweep of 5000 messages.
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // Twelve bytes an event is ample: JUCE stores a controller message in nine, four for the time,
    // two for the size and three for the message.
    midi.ensureSize (5000 * 12);

    // Ten messages share each sample position, from 0 to 499, so all 5000 fall inside the block of
    // 512.
    for (int n = 0; n < 5000; ++n)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, n % 128), n / 10);

    // Starting from zero ties the later count to this one block.
    ASSERT_EQ (rig.engine->getNumDroppedMidiEvents(), 0);

    Velmora::Testing::ScopedAllocationCounter counter;
    rig.engine->processBlock (block, midi);
    // Read before the checks below, whose own allocations would otherwise be counted as well.
    const auto allocations = counter.getCount();

    EXPECT_EQ (allocations, 0u);
    // Together the two limits say that most of the flood is dropped but not all: between 1 and
    // 1999 of the 5000 messages get through.
    EXPECT_GT (rig.engine->getNumDroppedMidiEvents(), 3000);
    EXPECT_LT (rig.engine->getNumDroppedMidiEvents(), 5000);
}
}
