// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the five built-in reverb impulse responses (see ImpulseResponses.md beside this file).
//
//   velmora_ir_generator <folder>           writes the files into <folder>
//   velmora_ir_generator --check <folder>   compares the files in <folder> byte for byte with
//                                           what the generator makes now (exit 1 on a mismatch)
//
// Everything is deterministic: a fixed seed per response, our own random generator (no standard
// library distribution, whose output differs between libraries), plain double arithmetic.
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int numChannels = 2;
    constexpr int bitsPerSample = 24;
    constexpr double pi = 3.14159265358979323846;

    enum class Container { aiff, wav };

    /** One band of the late tail: its gain at the start and its 60 dB decay time. */
    struct Band
    {
        double gain, rt60Seconds;
    };

    /** Early reflections are single-sample taps. `spacingMs` > 0 places them evenly (a flutter
        echo between parallel walls); otherwise they are spread at random over the window. */
    struct Reflections
    {
        int count;
        double firstMs, lastMs, spacingMs;
        double firstGain, lastGain;
    };

    struct Design
    {
        const char* fileName;
        Container container;
        int frames;
        std::uint64_t seed;
        double preDelayMs;     ///< silence before the first reflection and the tail
        Reflections reflections;
        double buildUpMs;      ///< time constant of the tail's rise (density build-up)
        double tailGain;       ///< late tail level relative to the first reflection
        Band low, mid, high;   ///< split at `lowCrossoverHz` and `highCrossoverHz`
        double lowCrossoverHz, highCrossoverHz;
    };

    // Lengths are the frame counts the engine's table fixes; decay times leave each tail's mid
    // band 75 to 100 dB down where the file ends.
    const std::array<Design, 5> designs {{
        // Plate: no discrete reflections, instantly dense, bright, thin low end.
        { "Plate.aif", Container::aiff, 135545, 0x506c617465ull, 0.0,
          { 0, 0.0, 0.0, 0.0, 0.0, 0.0 }, 2.0, 1.0,
          { 0.55, 1.8 }, { 1.0, 2.0 }, { 0.95, 1.8 }, 300.0, 4000.0 },
        // Room: dense early reflections in the first 30 ms, short and slightly dark.
        { "Room.aif", Container::aiff, 68954, 0x526f6f6dull, 2.0,
          { 12, 2.0, 30.0, 0.0, 0.8, 0.3 }, 10.0, 0.5,
          { 1.0, 0.9 }, { 1.0, 0.8 }, { 0.7, 0.45 }, 400.0, 3000.0 },
        // Hall: 18 ms pre-delay, reflections up to 90 ms, slow build-up, warm.
        { "Hall.aif", Container::aiff, 133403, 0x48616c6cull, 18.0,
          { 16, 18.0, 90.0, 0.0, 0.6, 0.2 }, 60.0, 0.6,
          { 1.1, 3.0 }, { 1.0, 2.5 }, { 0.6, 1.3 }, 400.0, 3000.0 },
        // Church: long pre-delay, few strong reflections off distant stone, very slow build-up, dark.
        { "Church.aif", Container::aiff, 175356, 0x436875726368ull, 30.0,
          { 10, 30.0, 160.0, 0.0, 0.7, 0.35 }, 120.0, 0.6,
          { 1.2, 3.6 }, { 1.0, 3.0 }, { 0.5, 1.4 }, 400.0, 3000.0 },
        // Gallery: a flutter echo between hard parallel walls every 9 ms, bright tail.
        { "Gallery.wav", Container::wav, 73768, 0x47616c6c657279ull, 6.0,
          { 14, 6.0, 0.0, 9.0, 0.7, 0.15 }, 15.0, 0.45,
          { 1.0, 1.0 }, { 1.0, 1.1 }, { 0.9, 0.9 }, 400.0, 3000.0 },
    }};

    /** splitmix64: small, fast and the same on every platform. */
    class Random
    {
    public:
        explicit Random (std::uint64_t seed) : state (seed) {}

        std::uint64_t next()
        {
            auto z = (state += 0x9e3779b97f4a7c15ull);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            return z ^ (z >> 31);
        }

        /** Uniform in [-1, 1). */
        double bipolar() { return (double) (next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }

        /** Uniform in [0, 1). */
        double unipolar() { return (double) (next() >> 11) / 9007199254740992.0; }

    private:
        std::uint64_t state;
    };

    class OnePoleLowPass
    {
    public:
        explicit OnePoleLowPass (double cutoffHz) : a (std::exp (-2.0 * pi * cutoffHz / sampleRate)) {}

        double process (double x) { return y = (1.0 - a) * x + a * y; }

    private:
        double a, y = 0.0;
    };

    double decay (double seconds, double rt60) { return std::exp (-6.907755278982137 * seconds / rt60); }

    std::vector<double> makeChannel (const Design& d, int channel)
    {
        std::vector<double> out ((size_t) d.frames, 0.0);
        Random random (d.seed * 2654435761ull + (std::uint64_t) channel + 1);
        const auto preDelay = (int) std::lround (d.preDelayMs * 0.001 * sampleRate);

        // Early reflections; the right channel's arrive slightly apart from the left's.
        const auto& r = d.reflections;

        for (int i = 0; i < r.count; ++i)
        {
            const auto position = r.count > 1 ? (double) i / (r.count - 1) : 0.0;
            double ms = r.spacingMs > 0.0 ? r.firstMs + r.spacingMs * i
                                          : r.firstMs + (r.lastMs - r.firstMs) * (i == 0 ? 0.0 : random.unipolar());
            ms += i == 0 ? 0.0 : 0.6 * random.bipolar();

            const auto gain = (r.firstGain + (r.lastGain - r.firstGain) * position) * (random.bipolar() < 0.0 ? -1.0 : 1.0);
            const auto index = (size_t) std::lround (ms * 0.001 * sampleRate);

            if (index < out.size())
                out[index] += gain;
        }

        // Late tail: white noise split into three bands, each with its own decay, rising with
        // the build-up time constant after the pre-delay.
        OnePoleLowPass lowSplit (d.lowCrossoverHz), highSplit (d.highCrossoverHz);
        const auto buildUp = std::max (1.0e-4, d.buildUpMs * 0.001);

        for (int n = preDelay; n < d.frames; ++n)
        {
            const auto t = (n - preDelay) / sampleRate;
            const auto noise = random.bipolar();
            const auto low = lowSplit.process (noise);
            const auto belowHigh = highSplit.process (noise);
            const auto mid = belowHigh - low, high = noise - belowHigh;

            const auto tail = d.low.gain * low * decay (t, d.low.rt60Seconds)
                            + d.mid.gain * mid * decay (t, d.mid.rt60Seconds)
                            + d.high.gain * high * decay (t, d.high.rt60Seconds);

            out[(size_t) n] += d.tailGain * (1.0 - std::exp (-t / buildUp)) * tail;
        }

        // A 50 ms raised-cosine fade, so the cut at the file's end does not click.
        const auto fade = (int) (0.05 * sampleRate);

        for (int i = 0; i < fade; ++i)
            out[(size_t) (d.frames - fade + i)] *= 0.5 * (1.0 + std::cos (pi * (i + 1) / fade));

        return out;
    }

    /** Both channels, normalised together to a peak of -1 dBFS and rounded to 24 bits. */
    std::array<std::vector<std::int32_t>, numChannels> makeResponse (const Design& d)
    {
        std::array<std::vector<double>, numChannels> channels;
        double peak = 0.0;

        for (int c = 0; c < numChannels; ++c)
        {
            channels[(size_t) c] = makeChannel (d, c);

            for (auto x : channels[(size_t) c])
                peak = std::max (peak, std::abs (x));
        }

        const auto scale = 0.8912509381337456 * 8388607.0 / peak;
        std::array<std::vector<std::int32_t>, numChannels> result;

        for (int c = 0; c < numChannels; ++c)
            for (auto x : channels[(size_t) c])
                result[(size_t) c].push_back ((std::int32_t) std::clamp (std::lround (x * scale), -8388608L, 8388607L));

        return result;
    }

    void writeLittleEndian (juce::MemoryOutputStream& out, std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.writeByte ((char) ((value >> (8 * i)) & 0xff));
    }

    /** The framework's WAV writer adds a padding chunk and an extensible format record; the
        canonical 44-byte PCM header is the smallest file the format allows, so it is written here. */
    juce::MemoryBlock encodeWav (const std::array<std::vector<std::int32_t>, numChannels>& response)
    {
        const auto frames = (std::uint32_t) response[0].size();
        const auto blockAlign = (std::uint32_t) (numChannels * bitsPerSample / 8);
        const auto dataBytes = frames * blockAlign;

        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("RIFF", 4);
        writeLittleEndian (out, 36 + dataBytes + (dataBytes & 1), 4);
        out.write ("WAVEfmt ", 8);
        writeLittleEndian (out, 16, 4);
        writeLittleEndian (out, 1, 2);   // PCM
        writeLittleEndian (out, numChannels, 2);
        writeLittleEndian (out, (std::uint32_t) sampleRate, 4);
        writeLittleEndian (out, (std::uint32_t) sampleRate * blockAlign, 4);
        writeLittleEndian (out, blockAlign, 2);
        writeLittleEndian (out, bitsPerSample, 2);
        out.write ("data", 4);
        writeLittleEndian (out, dataBytes, 4);

        for (std::uint32_t n = 0; n < frames; ++n)
            for (int c = 0; c < numChannels; ++c)
                writeLittleEndian (out, (std::uint32_t) response[(size_t) c][n], 3);

        if ((dataBytes & 1) != 0)
            out.writeByte (0);

        out.flush();
        return block;
    }

    /** The framework's AIFF writer already writes the minimal FORM/COMM/SSND layout. */
    juce::MemoryBlock encodeAiff (const std::array<std::vector<std::int32_t>, numChannels>& response)
    {
        juce::MemoryBlock block;
        juce::AiffAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (block, false),
                                                                                 sampleRate, numChannels, bitsPerSample, {}, 0));
        if (writer == nullptr)
            return {};

        // The writer takes 32-bit left-justified integers and keeps their top 24 bits.
        std::array<std::vector<int>, numChannels> justified;
        std::array<const int*, numChannels + 1> pointers {};

        for (int c = 0; c < numChannels; ++c)
        {
            for (auto x : response[(size_t) c])
                justified[(size_t) c].push_back ((int) ((std::uint32_t) x << 8));

            pointers[(size_t) c] = justified[(size_t) c].data();
        }

        if (! writer->write (pointers.data(), (int) response[0].size()))
            return {};

        writer.reset();   // writes the header and flushes into `block`
        return block;
    }

    juce::MemoryBlock encode (const Design& d)
    {
        const auto response = makeResponse (d);
        return d.container == Container::wav ? encodeWav (response) : encodeAiff (response);
    }

    /** Decay time from Schroeder's backward integral: the -5 to -35 dB slope, extended to 60 dB
        (both channels summed). Printed so the documentation can quote it. */
    double measureRt60 (const Design& d)
    {
        const auto response = makeResponse (d);
        std::vector<double> energy (response[0].size(), 0.0);

        for (const auto& channel : response)
            for (size_t n = 0; n < channel.size(); ++n)
                energy[n] += (double) channel[n] * (double) channel[n];

        for (size_t n = energy.size() - 1; n-- > 0;)
            energy[n] += energy[n + 1];

        const auto timeAt = [&] (double dB)
        {
            const auto level = energy[0] * std::pow (10.0, dB / 10.0);
            return (double) std::distance (energy.begin(), std::find_if (energy.begin(), energy.end(),
                                                                        [level] (double e) { return e < level; })) / sampleRate;
        };

        return 2.0 * (timeAt (-35.0) - timeAt (-5.0));
    }
}

int main (int argc, char** argv)
{
    const bool check = argc == 3 && juce::String (argv[1]) == "--check";

    if (argc != 2 && ! check)
    {
        std::fprintf (stderr, "usage: %s [--check] <folder>\n", argv[0]);
        return 64;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[check ? 2 : 1]);
    int failed = 0;

    if (! check && ! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& d : designs)
    {
        const auto data = encode (d);
        const auto file = folder.getChildFile (d.fileName);

        if (data.isEmpty())
        {
            std::fprintf (stderr, "%s: encoding failed\n", d.fileName);
            ++failed;
            continue;
        }

        if (check)
        {
            juce::MemoryBlock existing;

            if (! file.loadFileAsData (existing) || existing != data)
            {
                std::printf ("%s: differs from the generator's output\n", d.fileName);
                ++failed;
            }

            continue;
        }

        // Through a temporary file, so an interrupted run never leaves a truncated response.
        juce::TemporaryFile temporary (file);

        if (! temporary.getFile().replaceWithData (data.getData(), data.getSize())
            || ! temporary.overwriteTargetFileWithTemporary())
        {
            std::fprintf (stderr, "%s: cannot write\n", file.getFullPathName().toRawUTF8());
            ++failed;
            continue;
        }

        std::printf ("%-12s %7d frames  %8zu bytes  RT60 %.2f s\n", d.fileName, d.frames, data.getSize(), measureRt60 (d));
    }

    if (check)
        std::printf ("%d passed, %d failed\n", (int) designs.size() - failed, failed);

    return failed == 0 ? 0 : 1;
}
