// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Sampler/VelmoraVoice.h"

#include <array>
#include <atomic>

/** The framework synthesiser of the sampler engine: chooses the sampled sound a note plays
    (velocity zones, round-robin groups), routes notes to a single voice in the mono modes, and
    also starts the synth voices when the engine holds any.

    Threads: the note handlers run on the audio thread inside the framework's block rendering,
    under the synthesiser's lock; sounds and voices are added and removed on the message thread
    under the same lock. Nothing on the note path allocates, locks anything else or touches a
    file: the trace line of each triggered note goes into a fixed-size queue that the owner
    writes out from the message thread (`writeQueuedTraceLines`).
*/
class VelmoraSynthesiser : public juce::Synthesiser
{
public:
    VelmoraSynthesiser();
    ~VelmoraSynthesiser() override;

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;

    /** Plays one chosen sound: in the mono modes on the first sounding voice, else on the
        voice the framework's search gives (stealing when `stealNotes`). */
    void triggerSound (VelmoraSound* sound, int midiChannel, int midiNoteNumber, float velocity);

    /** Puts another sound at a position of the sound list, under the lock (message thread).
        Voices playing the old one keep it until they finish. */
    void replaceSound (int index, const juce::SynthesiserSound::Ptr& newSound);

    /** Stops every voice at once (quick fade), under the lock. */
    void killAllVoices();

    /** Removes every voice. Only the hand-over happens under the lock the audio thread waits
        on; the voices are freed after it is released. Message thread. (Hides the framework's
        version, which frees them under the lock.) */
    void clearVoices();

    /** The lock held while a block renders and while sounds or voices change. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Calls `fn (VelmoraSound&)` for every sampled sound in list order, under the lock. */
    template <typename Fn>
    void forEachSamplerSound (Fn&& fn)
    {
        const juce::ScopedLock sl (lock);

        for (auto* s : sounds)
            if (auto* sound = dynamic_cast<VelmoraSound*> (s))
                fn (*sound);
    }

    /** Calls `fn (juce::SynthesiserVoice&)` for every voice in list order, under the lock. */
    template <typename Fn>
    void forEachVoice (Fn&& fn)
    {
        const juce::ScopedLock sl (lock);

        for (auto* voice : voices)
            fn (*voice);
    }

    /** Message thread: appends the queued note traces to the sampler's trace file. */
    void writeQueuedTraceLines();

    /** Queued trace lines that found the queue full since construction. */
    int getNumDroppedTraceLines() const noexcept { return droppedTraceLines.load(); }

    static constexpr const char* traceFileName = "PluginCrashTrace.txt";

    bool stealNotes = true;

protected:
    /** The framework's stealing order (oldest voice on the same key, then the oldest released,
        then the oldest without a key down, sparing the lowest and highest held notes), chosen
        without the list the framework allocates for it on every steal. */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    struct NoteTrace
    {
        juce::int64 timeMs;
        int note;
    };

    void queueTrace (int note) noexcept;
    void startSynthVoices (int midiChannel, int midiNoteNumber, float velocity);
    void stopVoicesPlaying (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff, bool synthVoicesOnly);

    /** The round-robin group last played per note (0: none yet). */
    std::array<int, 128> lastPlayedGroup {};

    /** Picks the sound within a round-robin group. Our own: the framework's shared generator is
        also drawn from by other threads (its audio-file writers, temporary names). */
    juce::Random groupPicker;

    static constexpr int traceCapacity = 512;
    std::array<NoteTrace, traceCapacity> traces {};
    juce::AbstractFifo traceFifo { traceCapacity };
    std::atomic<int> droppedTraceLines { 0 };
    int droppedTraceLinesWritten = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraSynthesiser)
};
