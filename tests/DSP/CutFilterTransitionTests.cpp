// SPDX-License-Identifier: GPL-3.0-or-later
// The cut filter changed while a note sounds (type, cutoff, slope): what follows the change is
// never louder than the note itself, the filtered note before the change, or what the settings
// it passes through give at steady state, and nothing clips.
#include "DSP/StereoChain.h"
#include "DSP/StereoChainUpdater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace CutFilterTransitionTests
{
namespace
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    constexpr int warmBlocks = 94;     // about 1 s of the setting before the change
    constexpr int afterBlocks = 94;    // about 1 s after it
    constexpr int settleBlocks = 140;  // a setting alone settles for about 1.5 s ...
    constexpr int measureBlocks = 47;  // ... and is measured over the next 0.5 s
    constexpr float notePeak = 0.577f; // the level of the report's note

    struct Setting
    {
        FilterType type;
        float cutoff;
        FilterSlope slope;
    };

    juce::String describe (const Setting& s)
    {
        const char* types[] = { "none", "low-pass", "high-pass" };
        return juce::String (types[(int) s.type]) + " " + juce::String (s.cutoff) + " Hz " + juce::String (12 * (s.slope + 1)) + " dB";
    }

    /** A held note, computed once: a tone with its first harmonics falling 1 / n (a rounded
        saw), or one sine. */
    struct Note
    {
        const char* label;
        std::vector<float> samples;
    };

    Note makeNote (const char* label, double fundamental, int harmonics)
    {
        Note note { label, std::vector<float> ((size_t) (blockSize * (warmBlocks + afterBlocks + settleBlocks + measureBlocks))) };
        double peak = 0.0;

        for (size_t i = 0; i < note.samples.size(); ++i)
        {
            double sum = 0.0;

            for (int n = 1; n <= harmonics; ++n)
                sum += std::sin (juce::MathConstants<double>::twoPi * fundamental * n * (double) i / fs) / n;

            note.samples[i] = (float) sum;
            peak = std::max (peak, std::abs (sum));
        }

        for (auto& x : note.samples)
            x = (float) (x * notePeak / peak);

        return note;
    }

    /** The filter stage as the engines run it (every other stage off, the master gain at
        0 dB), fed the note block by block. One chain serves every run: each starts reset. */
    class FilterRun
    {
    public:
        FilterRun (StereoChain& c, const Note& n) : chain (c), note (n), left (blockSize), right (blockSize)
        {
            chain.reset();
            chain.get<GainPos>().setGainDecibels (0.0f);
            updater.prepare (fs);
        }

        /** Runs `numBlocks` blocks with the setting; the largest output magnitude. */
        float run (const Setting& s, int numBlocks)
        {
            EffectParams p;
            p.limitOnOff = false;
            p.filterOneType = s.type;
            p.filterOneCutoff = s.cutoff;
            p.filterOneSlope = s.slope;
            float peak = 0.0f;

            for (int b = 0; b < numBlocks; ++b)
            {
                updater.update (chain, p, fs, 120.0, std::exchange (first, false));
                updater.advanceCutoffRamp (blockSize - 1);

                for (size_t i = 0; i < (size_t) blockSize; ++i)
                    left[i] = right[i] = note.samples[position + i];

                position += (size_t) blockSize;
                float* channels[] = { left.data(), right.data() };
                juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);
                chain.process (juce::dsp::ProcessContextReplacing<float> (block));

                for (size_t i = 0; i < (size_t) blockSize; ++i)
                    peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
            }

            return peak;
        }

    private:
        StereoChain& chain;
        const Note& note;
        StereoChainUpdater updater;
        std::vector<float> left, right;
        size_t position = 0;
        bool first = true;
    };

    /** Peaks measured once per note and setting. */
    class Measurements
    {
    public:
        Measurements()
        {
            chain.prepare ({ fs, (juce::uint32) blockSize, 2 });
        }

        /** The setting's own peak once it has settled on the note. */
        float steadyPeak (const Note& note, const Setting& s)
        {
            const auto key = std::make_tuple (note.label, (int) s.type, s.cutoff, (int) s.slope);

            if (const auto found = steady.find (key); found != steady.end())
                return found->second;

            FilterRun run (chain, note);
            run.run (s, settleBlocks);
            return steady[key] = run.run (s, measureBlocks);
        }

        /** Peaks before the change and after it, running the note on. */
        std::pair<float, float> change (const Note& note, const Setting& from, const Setting& to)
        {
            FilterRun run (chain, note);
            run.run (from, warmBlocks - measureBlocks);
            const auto before = run.run (from, measureBlocks);
            return { before, run.run (to, afterBlocks) };
        }

    private:
        StereoChain chain;
        std::map<std::tuple<const char*, int, float, int>, float> steady;
    };

    /** Cutoffs a third of an octave apart from 20 Hz up: what a sweep passes through. */
    std::vector<float> cutoffsBetween (float a, float b)
    {
        std::vector<float> passed;

        for (int step = 0; step <= 30; ++step)
        {
            const auto f = (float) (20.0 * std::pow (2.0, step / 3.0));

            if (f > std::min (a, b) && f < std::max (a, b))
                passed.push_back (f);
        }

        return passed;
    }
}

TEST (CutFilterTransition, NothingAfterAChangeIsLouderThanTheNoteOrWhatTheSettingsGiveSteadily)
{
    const Note notes[] = { makeNote ("110 Hz tone", 110.0, 24), makeNote ("55 Hz sine", 55.0, 1),
                           makeNote ("440 Hz sine", 440.0, 1) };
    const float cutoffs[] = { 20.0f, 28.0f, 159.0f, 1000.0f, 5000.0f, 20000.0f };
    const FilterSlope slopes[] = { slope_12, slope_24, slope_36, slope_48 };
    const FilterType types[] = { none, lowPass, highPass };

    struct Change { const char* kind; Setting from, to; };
    std::vector<Change> changes;

    for (auto slope : slopes)
    {
        for (auto cutoff : cutoffs)
            for (auto from : types)
                for (auto to : types)
                    if (from != to)
                        changes.push_back ({ "type", { from, cutoff, slope }, { to, cutoff, slope } });

        for (auto type : { lowPass, highPass })
        {
            for (auto [a, b] : { std::pair { 20.0f, 20000.0f }, { 159.0f, 5000.0f }, { 28.0f, 1000.0f } })
            {
                changes.push_back ({ "cutoff", { type, a, slope }, { type, b, slope } });
                changes.push_back ({ "cutoff", { type, b, slope }, { type, a, slope } });
            }

            for (auto other : slopes)
                if (other != slope)
                    for (auto cutoff : { 20.0f, 159.0f, 1000.0f, 5000.0f })
                        changes.push_back ({ "slope", { type, cutoff, slope }, { type, cutoff, other } });
        }
    }

    Measurements measure;
    struct Worst { double ratio = 0.0; juce::String where; };
    std::map<juce::String, Worst> worst;
    float loudest = 0.0f;

    for (const auto& note : notes)
    {
        for (const auto& c : changes)
        {
            const auto [before, after] = measure.change (note, c.from, c.to);

            // A sweep passes the cutoffs between: their steady levels count too.
            auto bound = std::max ({ notePeak, before, measure.steadyPeak (note, c.to) });

            for (auto f : cutoffsBetween (c.from.cutoff, c.to.cutoff))
                bound = std::max (bound, measure.steadyPeak (note, { c.to.type, f, c.to.slope }));

            // A setting may itself take a rich note above full scale (its phases add up anew);
            // a change never does.
            if (bound < 1.0f)
                loudest = std::max (loudest, after);
            auto& w = worst[c.kind];

            if (const auto ratio = after / bound; ratio > w.ratio)
                w = { ratio, juce::String (note.label) + ": " + describe (c.from) + " to " + describe (c.to) };
        }
    }

    // 2 %: a steady level is measured over half a second, not over every phase of the note.
    for (const auto& [kind, w] : worst)
        EXPECT_LE (w.ratio, 1.02) << kind << " change, worst at " << w.where;

    EXPECT_LT (loudest, 1.0f) << "a change clips where neither setting does";
}
}
