// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Engine/PolyphonySynthesiser.h"

// Limits playing to the first voices of a fixed set and picks the voice for each new note. Both
// the search for a free voice and the choice of one to steal stay within usableVoices. Lowering
// the limit does not itself stop voices already sounding, so silenceVoicesAboveLimit has to run
// before the next render.
void PolyphonySynthesiser::setVoiceLimit (int limit) noexcept
{
    voiceLimit.store (juce::jmax (1, limit), std::memory_order_relaxed);
}

int PolyphonySynthesiser::usableVoices() const noexcept
{
    // A limit of 32 with 16 voices gives 16, so the loops never index past the last voice.
    return juce::jmin (getVoiceLimit(), getNumVoices());
}

int PolyphonySynthesiser::getNumPlayingVoices() const noexcept
{
    int playing = 0;

    for (int i = 0; i < getNumVoices(); ++i)
        if (getVoice (i)->isVoiceActive())
            ++playing;

    return playing;
}

void PolyphonySynthesiser::silenceVoicesAboveLimit() noexcept
{
    // Stops without a tail-off, since a voice left to fade would still be rendered above the
    // limit.
    for (int i = usableVoices(); i < getNumVoices(); ++i)
        if (auto* voice = getVoice (i); voice->isVoiceActive())
            voice->stopNote (0.0f, false);
}

juce::SynthesiserVoice* PolyphonySynthesiser::findFreeVoice (juce::SynthesiserSound* sound, int midiChannel,
                                                            int midiNoteNumber, bool stealIfNoneAvailable) const
{
    for (int i = 0; i < usableVoices(); ++i)
    {
        auto* voice = getVoice (i);

        if (! voice->isVoiceActive() && voice->canPlaySound (sound))
            return voice;
    }

    return stealIfNoneAvailable ? findVoiceToSteal (sound, midiChannel, midiNoteNumber) : nullptr;
}

juce::SynthesiserVoice* PolyphonySynthesiser::findVoiceToSteal (juce::SynthesiserSound* sound, int,
                                                               int midiNoteNumber) const
{
    // The oldest voice whose key is up, else the oldest one; a voice already on this note first.
    juce::SynthesiserVoice* oldestReleased = nullptr;
    juce::SynthesiserVoice* oldest = nullptr;

    for (int i = 0; i < usableVoices(); ++i)
    {
        auto* voice = getVoice (i);

        if (! voice->canPlaySound (sound))
            continue;

        if (voice->getCurrentlyPlayingNote() == midiNoteNumber)
            return voice;

        if (oldest == nullptr || voice->wasStartedBefore (*oldest))
            oldest = voice;

        if (! voice->isKeyDown() && (oldestReleased == nullptr || voice->wasStartedBefore (*oldestReleased)))
            oldestReleased = voice;
    }

    // Null when no usable voice can play the sound; the note then starts no voice.
    return oldestReleased != nullptr ? oldestReleased : oldest;
}
