// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** A framework synthesiser whose voices are all made up front and of which only the first
    `getVoiceLimit()` play. Changing the limit never creates or deletes a voice, so the audio
    thread may change it: voices above the limit are silenced at the start of the next block.

    Message thread: construction, `addVoice`. Audio thread: everything else.
*/
class PolyphonySynthesiser final : public juce::Synthesiser
{
public:
    /** Sets how many of the voices may play (1 to the number of voices). */
    void setVoiceLimit (int limit) noexcept;
    int getVoiceLimit() const noexcept { return voiceLimit.load (std::memory_order_relaxed); }

    /** How many voices are sounding a note now. */
    int getNumPlayingVoices() const noexcept;

    /** Silences voices above the limit; call before rendering a block. */
    void silenceVoicesAboveLimit() noexcept;

protected:
    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber,
                                           bool stealIfNoneAvailable) const override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* sound, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    int usableVoices() const noexcept;

    std::atomic<int> voiceLimit { 16 };
};
