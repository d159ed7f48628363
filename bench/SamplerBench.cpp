// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the sampler engine: 64 overlapping voices of one looped 48 kHz stereo sample (64 keys struck
// 10 ms apart, each held 2 s and struck again, for 100 s of audio), rendered in 512-sample blocks
// through the whole engine, once with every effect stage bypassed and once with the full chain.
// Prints CPU time per second of audio and nanoseconds per voice-frame (one voice for one
// output sample).
//
// Given a WAV and a standard MIDI file instead, it renders that MIDI (every track, with its tempo
// map) through one layer that maps the WAV across all keys, and prints the same figures, so the
// engine can be compared with other samplers on identical input:
//   velmora_bench_sampler --wav piano.wav --midi song.mid [--root 60] [--rate 48000]
//
// `--voices-only` leaves out the full-chain pass; `--render FILE` writes the effects-bypassed
// render (first attempt) to FILE as interleaved stereo 32-bit floats, so that two builds can be
// compared sample by sample; `--compare FILE` reads such a file from another build and prints
// the signal-to-noise ratio of this build's render against it.
#include "BenchSupport.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Sampler/SamplerProcessor.h"
#include "Utils/FolderListing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

using BenchSupport::threadCpuSeconds;

namespace
{
    // Set only while main parses the options, before anything is rendered: the sample, the event
    // positions, the engine and the printed figures all have to use the same rate.
    double sampleRate = 48000.0; // the output rate (--rate)
    bool voicesOnly = false;     // --voices-only
    // A default-constructed File means that the option was not given; main tests for that.
    juce::File renderFile;       // --render
    juce::File compareFile;      // --compare
    constexpr int blockSize = 512;
    constexpr int numVoices = 64;
    constexpr double audioSeconds = 100.0;
    constexpr int noteSpacing = 480;             // 10 ms
    constexpr int noteLength = 96000;            // 2 s
    constexpr int releaseGap = 480;              // each key is let go 10 ms before it is struck again

    // Builds the state tree for the generated-sample benchmark. ValueTree objects are handles to
    // shared data, so changes made through preset and layer show up in the returned instrument. It
    // relies on createInstrumentState giving a first preset that already has a first layer.
    juce::ValueTree makeInstrument (const juce::File& sampleFile, bool effects)
    {
        auto instrument = createInstrumentState();
        auto preset = instrument.getChild (0);
        auto layer = preset.getChild (0);

        // Looped, so that high keys sound as long as low ones, with a 2 % crossfade.
        auto sample = BenchSupport::loopedTwoToneSample (sampleFile, sampleRate);
        sample.setProperty (IDs::loopFade, 2.0, nullptr);
        layer.appendChild (sample, nullptr);

        preset.setProperty (IDs::synthMode, (int) poly, nullptr);
        preset.setProperty (IDs::numVoices, numVoices, nullptr);
        preset.setProperty (IDs::attack, 0.005, nullptr);
        preset.setProperty (IDs::decay, 0.1, nullptr);
        preset.setProperty (IDs::sustain, 0.8, nullptr);
        preset.setProperty (IDs::release, 0.1, nullptr);
        preset.setProperty (IDs::limiterOnOff, effects ? 1 : 0, nullptr);

        // The names become property identifiers as they stand. A misspelt one would raise no
        // error: the tree would simply gain another property, and the intended setting would keep
        // its previous value.
        if (effects)
            for (const auto& [id, value] : std::initializer_list<std::pair<const char*, double>> {
                     { "driveOnOff", 1 }, { "drive", 6 }, { "filterType", 1 }, { "filterCutoff", 5000 }, { "filterSlope", 1 },
                     { "chorusMix", 30 }, { "phaserMix", 30 }, { "delayMix", 20 }, { "reverbMix", 25 }, { "convReverbMix", 20 },
                     { "eqLowGain", 3 }, { "eqHighGain", -2 }, { "distInputGain", 2 }, { "compressorMix", 50 }, { "compressorRatio", 4 },
                     { "flangerMix", 30 }, { "flangerDepth", 50 }, { "tremoloMix", 30 }, { "tremoloDepth", 50 },
                     { "autoPanMix", 30 }, { "autoPanDepth", 50 } })
                preset.setProperty (id, value, nullptr);

        return instrument;
    }

    /** This render against another build's (interleaved stereo floats, as --render writes). */
    struct RenderComparison
    {
        // The buffered stream is told to delete its source, hence the release(). The 64 KiB buffer
        // keeps the four-byte reads in render from each going to the file.
        explicit RenderComparison (const juce::File& referenceFile)
            : file (referenceFile), reference (referenceFile.createInputStream().release(), 1 << 16, true) {}

        // Adds one pair of samples to the running sums. A reference of 0.5 against a value of 0.25
        // adds 0.25 to signal and 0.0625 to noise; alone, that pair would give 10 log10 (4), about
        // 6.0 dB.
        void add (float reference, float value)
        {
            const auto difference = (double) value - reference;
            signal += (double) reference * reference;
            noise += difference * difference;
            largest = std::max (largest, std::abs (difference));
            differing += difference != 0.0 ? 1 : 0;
            ++samples;
        }

        void print() const
        {
            // `complete` turns false when the reference runs out early, and the size test catches
            // one that is too long. Each sample takes four bytes: 100 s at 48 kHz is 4,800,000
            // stereo frames, so 9,600,000 samples and 38,400,000 bytes.
            if (! complete || samples != file.getSize() / 4)
            {
                std::printf ("render comparison: %s does not hold a render of the same length\n",
                             file.getFullPathName().toRawUTF8());
                return;
            }

            // Identical renders are handled first because the ratio below would divide by zero.
            if (noise == 0.0)
                std::printf ("render comparison: bit-exact (%lld samples)\n", (long long) samples);
            else
                std::printf ("render comparison: SNR %.1f dB, %lld of %lld samples differ, largest difference %.3g\n",
                             10.0 * std::log10 (signal / noise), (long long) differing, (long long) samples, largest);
        }

        juce::File file;
        juce::BufferedInputStream reference;
        double signal = 0.0, noise = 0.0, largest = 0.0;
        juce::int64 differing = 0, samples = 0;
        bool complete = true;
    };

    // Totals of one render. They start at zero, so code that looks for the smallest cpuSeconds
    // must take its first result unconditionally.
    struct Result
    {
        double cpuSeconds = 0.0;
        double voiceFrames = 0.0;
        int voices = 0;
    };

    /** Renders `totalSamples` in blocks; `fillBlock (midi, start)` adds each block's events. */
    template <typename FillBlock>
    Result render (SamplerProcessor& engine, juce::int64 totalSamples, FillBlock&& fillBlock,
                   juce::OutputStream* renderOut = nullptr, RenderComparison* comparison = nullptr)
    {
        Result result;
        result.voices = engine.getSynthesiser().getNumVoices();

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        auto& synth = engine.getSynthesiser();

        // Whole blocks are always rendered, so the end is rounded up: 168,000 samples take 329
        // blocks, or 168,448 samples. Render files therefore hold a multiple of blockSize frames.
        for (juce::int64 start = 0; start < totalSamples; start += blockSize)
        {
            midi.clear();
            fillBlock (midi, start);

            // Only processBlock lies between the two clock readings. Filling the MIDI buffer,
            // writing the render, comparing and counting voices stay outside, so --render and
            // --compare add nothing directly to the measured time.
            const auto before = threadCpuSeconds();
            engine.processBlock (buffer, midi);
            result.cpuSeconds += threadCpuSeconds() - before;

            if (renderOut != nullptr)
                for (int i = 0; i < blockSize; ++i)
                    for (int c = 0; c < 2; ++c)
                        renderOut->writeFloat (buffer.getSample (c, i));

            if (comparison != nullptr)
                for (int i = 0; i < blockSize; ++i)
                    for (int c = 0; c < 2; ++c)
                    {
                        // The end of the reference has to be checked before each read, since
                        // readFloat gives 0 past the end and a missing sample would look like
                        // silence.
                        comparison->complete = comparison->complete && ! comparison->reference.isExhausted();
                        comparison->add (comparison->reference.readFloat(), buffer.getSample (c, i));
                    }

            // Voices are counted once, after the block, and each active one is credited with the
            // full 512 frames. A voice that ended inside the block counts for nothing, and one
            // that started late in it counts whole, so the total is an approximation.
            int active = 0;
            for (int v = 0; v < synth.getNumVoices(); ++v)
                active += synth.getVoice (v)->isVoiceActive() ? 1 : 0;

            result.voiceFrames += (double) active * blockSize;
        }

        return result;
    }

    // Turns the totals into rates. With 64 voices active throughout 100 s at 48 kHz there are
    // 307,200,000 voice-frames; 3.072 s of CPU time then prints as 30.72 ms per second of audio,
    // 3.07 % and 10.00 ns per voice-frame. Without active voices the last figure is 0 instead of a
    // division by zero.
    void print (const char* label, const Result& r, double seconds)
    {
        std::printf ("%-24s voices %d  mean active %.1f  CPU %.2f ms per s of audio (%.2f %%)  %.2f ns per voice-frame\n",
                     label, r.voices, r.voiceFrames / (seconds * sampleRate), r.cpuSeconds * 1000.0 / seconds,
                     r.cpuSeconds / seconds * 100.0, r.voiceFrames > 0.0 ? r.cpuSeconds * 1.0e9 / r.voiceFrames : 0.0);
    }

    // Builds a new engine for each call, so no voices or effect tails carry over from an earlier
    // attempt, and plays the generated key pattern through it.
    Result run (const juce::File& sampleFile, bool effects, juce::OutputStream* renderOut = nullptr,
                RenderComparison* comparison = nullptr)
    {
        SamplerProcessor engine (makeInstrument (sampleFile, effects));
        engine.prepareSampler (sampleRate, blockSize, 0, 2);

        const auto totalSamples = (juce::int64) (audioSeconds * sampleRate);

        return render (engine, totalSamples, [] (juce::MidiBuffer& midi, juce::int64 start)
        {
            for (int k = 0; k < 64; ++k)
            {
                // Key k sounds from k x 10 ms on, struck every 2 s.
                for (int i = 0; i < blockSize; ++i)
                {
                    // Time since key k was first struck. Key 1 has t = 0 at sample 480, is let go
                    // at 96,000 and struck again at 96,480; key 63 comes in last, at sample
                    // 30,240. Negative values mean that the key has not started yet.
                    const auto t = start + i - (juce::int64) k * noteSpacing;

                    if (t < 0)
                        continue;

                    const auto position = (int) (t % noteLength);

                    // Events are added key by key and not in time order, which works because
                    // MidiBuffer inserts each one at its sample position. The keys used are 36 to
                    // 99.
                    if (position == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + k, 0.8f), i);
                    else if (position == noteLength - releaseGap)
                        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + k), i);
                }
            }
        }, renderOut, comparison);
    }

    //==============================================================================
    /** The file's channel events (every track merged) at output sample positions, in order. */
    std::vector<std::pair<juce::int64, juce::MidiMessage>> readMidiEvents (const juce::File& file, juce::String& error)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midiFile;

        if (! in.openedOk() || ! midiFile.readFrom (in))
        {
            error = "cannot read the MIDI file " + file.getFullPathName();
            return {};
        }

        // Applies the file's tempo changes, after which the timestamps are in seconds. The
        // multiplication by sampleRate below depends on this having run first: 1.5 s becomes
        // sample 72,000 at 48 kHz.
        midiFile.convertTimestampTicksToSeconds();
        std::vector<std::pair<juce::int64, juce::MidiMessage>> events;

        for (int t = 0; t < midiFile.getNumTracks(); ++t)
            for (const auto* holder : *midiFile.getTrack (t))
                if (holder->message.isNoteOnOrOff() || holder->message.isController() || holder->message.isPitchWheel())
                    events.emplace_back ((juce::int64) std::llround (holder->message.getTimeStamp() * sampleRate), holder->message);

        // The tracks were appended one after another, so they must be merged by time for the
        // forward-only walk in runFiles. A stable sort keeps events on the same sample in their
        // file order, so a controller written before a note still precedes it.
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        return events;
    }

    /** One preset, one layer, the WAV across every key at its root; the whole file plays. */
    juce::ValueTree makeInstrumentFromWav (const juce::File& wav, int rootNote, juce::String& error)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The file is opened here only to check that it can be read and to learn its length.
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));

        if (reader == nullptr || reader->lengthInSamples <= 0)
        {
            error = "cannot read the audio file " + wav.getFullPathName();
            return {};
        }

        auto instrument = createInstrumentState();
        auto preset = instrument.getChild (0);
        auto sample = createSampleState (0, wav, rootNote, 0, 127, 0, 127);
        // The length is in the file's own sample frames, independent of the output rate: 3 s at
        // 44.1 kHz gives 132,300. It is capped at the largest int so that the cast cannot
        // overflow.
        const auto length = (int) std::min<juce::int64> (reader->lengthInSamples, std::numeric_limits<int>::max());
        sample.setProperty (IDs::sampleLength, length, nullptr);
        sample.setProperty (IDs::sampleEnd, (double) length, nullptr);
        preset.getChild (0).appendChild (sample, nullptr);
        preset.setProperty (IDs::synthMode, (int) poly, nullptr);
        preset.setProperty (IDs::numVoices, numVoices, nullptr);
        preset.setProperty (IDs::limiterOnOff, 0, nullptr);
        return instrument;
    }

    // Renders the MIDI file through the WAV three times and prints the fastest attempt. Returns
    // the exit status for main: 0, or 1 when either file cannot be read.
    int runFiles (const juce::File& wav, const juce::File& midiFile, int rootNote)
    {
        juce::String error;
        const auto events = readMidiEvents (midiFile, error);
        // The WAV is looked at only if the MIDI file was read, so error keeps the first failure.
        const auto instrument = error.isEmpty() ? makeInstrumentFromWav (wav, rootNote, error) : juce::ValueTree();

        if (error.isNotEmpty())
        {
            std::fprintf (stderr, "velmora_bench_sampler: %s\n", error.toRawUTF8());
            return 1;
        }

        // The last event, then two seconds for the releases.
        const auto totalSamples = (events.empty() ? 0 : events.back().first) + (juce::int64) (2.0 * sampleRate);
        const auto seconds = (double) totalSamples / sampleRate;

        std::printf ("Sampler engine, %s mapped across all keys (root %d), %s: %zu events, %d-sample blocks, %.1f s at %.0f Hz\n",
                     wav.getFileName().toRawUTF8(), rootNote, midiFile.getFileName().toRawUTF8(), events.size(),
                     blockSize, seconds, sampleRate);

        Result best;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // Each attempt gets a deep copy, because a plain ValueTree copy shares its data and
            // changes made by one engine would reach the next.
            SamplerProcessor engine (instrument.createCopy());
            engine.prepareSampler (sampleRate, blockSize, 0, 2);
            size_t next = 0;

            const auto r = render (engine, totalSamples, [&] (juce::MidiBuffer& midi, juce::int64 start)
            {
                // `next` carries on from block to block, so each event is sent once, and it starts
                // again at 0 for each attempt. Positions become offsets within the block: an event
                // at sample 600 lands at 88 in the block that starts at 512.
                for (; next < events.size() && events[next].first < start + blockSize; ++next)
                    midi.addEvent (events[next].second, (int) (events[next].first - start));
            });

            // The first attempt has to be taken as it is, since best starts at 0 seconds and
            // nothing would be smaller.
            if (attempt == 0 || r.cpuSeconds < best.cpuSeconds)
                best = r;
        }

        print ("MIDI file:", best, seconds);
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::File wav, midiFile;
    int rootNote = 60;

    // Options are read in pairs of name and value, hence the step of two.
    for (int i = 1; i < argc; i += 2)
    {
        const juce::String option (argv[i]), value (i + 1 < argc ? argv[i + 1] : "");

        if (option == "--voices-only")
        {
            voicesOnly = true;
            // This option has no value, so one step is taken back and the next argument is read as
            // an option name.
            --i;
            continue;
        }

        if (option == "--wav")       wav = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--midi") midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--root") rootNote = juce::jlimit (0, 127, value.getIntValue());
        else if (option == "--render") renderFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--compare") compareFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--rate") sampleRate = juce::jlimit (8000.0, 384000.0, value.getDoubleValue());
        else
        {
            std::fprintf (stderr, "usage: %s [--wav FILE --midi FILE [--root NOTE] [--rate HZ]] [--voices-only] [--render FILE] [--compare FILE]\n", argv[0]);
            // Status 64 marks a wrong command line, as opposed to the 1 that runFiles returns for
            // unreadable input.
            return 64;
        }
    }

    // One of the two paths is enough to choose this mode; if the other was left out, runFiles
    // reports it as unreadable. --voices-only, --render and --compare have no effect here.
    if (wav != juce::File() || midiFile != juce::File())
        return runFiles (wav, midiFile, rootNote);

    // The two files must differ because the render file is deleted and rewritten before the
    // comparison opens its reference.
    if (compareFile != juce::File() && (! compareFile.existsAsFile() || compareFile == renderFile))
    {
        std::fprintf (stderr, "velmora_bench_sampler: --compare needs an existing render other than the --render file\n");
        return 64;
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora_sampler_bench");
    folder.createDirectory();
    // Written at the output rate, the same rate that makeInstrument passes on when it describes
    // the sample.
    const auto sampleFile = BenchSupport::writeTwoToneSample (folder, sampleRate);

    std::printf ("Sampler engine, %d voices of one 48 kHz stereo sample, %d-sample blocks, %.0f s of audio\n", numVoices,
                 blockSize, audioSeconds);

    for (const bool effects : { false, true })
    {
        if (effects && voicesOnly)
            continue;

        Result best;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            std::unique_ptr<juce::FileOutputStream> renderOut;
            std::unique_ptr<RenderComparison> comparison;

            // Only the first attempt with effects bypassed is written or compared, so a render
            // file holds exactly one render.
            if (! effects && attempt == 0 && renderFile != juce::File())
            {
                // createOutputStream appends to an existing file, so an older render has to go
                // first or the new one would follow it.
                renderFile.deleteFile();
                renderOut = renderFile.createOutputStream();
            }

            if (! effects && attempt == 0 && compareFile != juce::File())
                comparison = std::make_unique<RenderComparison> (compareFile);

            // The raw pointers are only borrowed and are null when nothing is to be written or
            // compared. Both objects last until the end of this attempt, when the output stream is
            // flushed and closed.
            const auto r = run (sampleFile, effects, renderOut.get(), comparison.get());

            if (comparison != nullptr)
                comparison->print();
            if (attempt == 0 || r.cpuSeconds < best.cpuSeconds)
                best = r;
        }

        print (effects ? "full effect chain:" : "effects bypassed:", best, audioSeconds);
    }

    Velmora::Platform::deleteRecursively (folder);
    return 0;
}
