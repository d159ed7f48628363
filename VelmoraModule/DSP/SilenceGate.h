// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class StereoChain;

/** Lets an engine skip its effect work while there is nothing to do: while the block coming in
    is silent and everything the effects held has long come out.

    The gate watches the engine's effect section (chain, modulation, EQ) from outside: what goes
    in and what comes out of each block. The section may sleep once its input and its output
    have both been silent (no sample above `silenceThreshold`, about -120 dBFS) for longer than
    the longest time it can stay quiet at its output while still holding sound, such as a delay
    line between two echoes: that gap, plus `marginSeconds`. Until then every block runs, so a
    tail is never cut. A sleeping section is skipped; the silent block passes through as it
    came. The first block with sound wakes it, and it runs from the state it went to sleep in,
    which held nothing audible.

    A section that was just prepared or reset holds nothing: the gate starts asleep.

    Threads: `prepare` and `reset` where the section is prepared; the rest on the audio thread
    (no allocation, no lock).
*/
class SilenceGate
{
public:
    /** Nothing above this counts as sound (about -120 dBFS). */
    static constexpr float silenceThreshold = 1.0e-6f;

    /** How much longer than its longest quiet gap the section must stay silent to sleep. */
    static constexpr double marginSeconds = 0.5;

    void prepare (double sampleRate) noexcept;

    /** The section was reset: it holds nothing, so it may sleep at once. */
    void reset() noexcept;

    /** Before the section: true when it must run over `buffer` (channels 0 .. numChannels - 1),
        false when it may be skipped. `quietGapSeconds` is the longest time its output can stay
        silent while it still holds sound. */
    bool shouldProcess (const juce::AudioBuffer<float>& buffer, int numChannels, double quietGapSeconds) noexcept;

    /** After the section ran over the block `shouldProcess` let through. */
    void processed (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** True while the section sleeps (it skipped the last block). Any thread. */
    bool isAsleep() const noexcept { return asleep.load (std::memory_order_relaxed); }

    /** The longest time the effect chain can stay silent while it holds sound: the delay's
        time (its longer line) while that stage runs. */
    static double quietGapOf (const StereoChain& chain) noexcept;

    /** True when no sample of channels 0 .. numChannels - 1 is above the threshold. */
    static bool isSilent (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

private:
    double sampleRate = 44100.0;
    juce::int64 quietSamples = 0;     // in and out silent this long, in a row
    bool inputWasSilent = false;
    std::atomic<bool> asleep { true };
};
