// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/VelmoraSynthesiser.h"

#include "Synth/VelmoraSynthVoice.h"
#include "Utils/TraceFile.h"

namespace
{
    /** Distinct round-robin groups told apart on one note; more are played as the last one. */
    constexpr int maxGroupsPerNote = 128;

    // A sound with group 0 or below counts as group 1, so it shares its turn with sounds set to 1.
    // It also keeps 0 free as the "none yet" mark in lastPlayedGroup.
    int effectiveGroup (const VelmoraSound& sound) noexcept
    {
        return sound.getRRGroup() <= 0 ? 1 : sound.getRRGroup();
    }

    // Both mono modes send notes to one sounding voice; what separates them, restarting or
    // carrying on, is decided in the voice.
    bool isMonoMode (SynthMode mode) noexcept
    {
        return mode == mono || mode == mono_legato;
    }
}

VelmoraSynthesiser::VelmoraSynthesiser() = default;
VelmoraSynthesiser::~VelmoraSynthesiser() = default;

//==============================================================================
void VelmoraSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // Held through all the passes below, so the sound list cannot change between counting and
    // picking. The lock is re-entrant: triggerSound takes it again.
    const juce::ScopedLock sl (lock);

    // Fixed-size lists on the stack: the note path never allocates.
    std::array<int, maxGroupsPerNote> groups;
    // The array is not initialised; only its first numGroups entries may be read, which is why the
    // searches below end there and not at groups.end().
    int numGroups = 0;
    VelmoraSound* firstMatch = nullptr;

    // The one test for whether a sound answers this note. Every pass uses it, so the count and the
    // pick below are made over the same set of sounds.
    const auto matches = [&] (juce::SynthesiserSound* s) -> VelmoraSound*
    {
        auto* sound = dynamic_cast<VelmoraSound*> (s);
        return sound != nullptr && sound->appliesToNoteTrigger (midiNoteNumber, velocity) && sound->appliesToChannel (midiChannel)
                   ? sound : nullptr;
    };

    for (auto* s : sounds)
    {
        if (auto* sound = matches (s))
        {
            if (firstMatch == nullptr)
                firstMatch = sound;

            const auto group = effectiveGroup (*sound);

            // Groups are kept in the order they are first met in the sound list, not sorted by
            // number; the rotation below follows that order.
            if (std::find (groups.begin(), groups.begin() + numGroups, group) == groups.begin() + numGroups
                && numGroups < maxGroupsPerNote)
                groups[(size_t) numGroups++] = group;
        }
    }

    // With a single group the first match in list order plays: there is no random choice and the
    // note's rotation memory is left alone.
    if (firstMatch != nullptr && numGroups == 1)
    {
        triggerSound (firstMatch, midiChannel, midiNoteNumber, velocity);
    }
    else if (firstMatch != nullptr && midiNoteNumber >= 0 && midiNoteNumber < 128)
    {
        // Steps to the group after the one last played on this note, wrapping at the end. With
        // groups 1, 2, 3: last 2 gives 3, last 3 gives 1. A last value that is not in the list,
        // such as the initial 0 or a group from another velocity zone, also starts at the first
        // entry.
        auto& last = lastPlayedGroup[(size_t) midiNoteNumber];
        const auto end = groups.begin() + numGroups;
        const auto found = std::find (groups.begin(), end, last);
        const auto next = found == end || found + 1 == end ? groups[0] : *(found + 1);
        last = next;

        // The members of the chosen group are counted first, so that one random number can pick
        // among them evenly without building a list.
        int inGroup = 0;

        for (auto* s : sounds)
            if (auto* sound = matches (s); sound != nullptr && effectiveGroup (*sound) == next)
                ++inGroup;

        // nextInt needs a bound above zero, hence the jmax. The result lies between 0 and inGroup
        // - 1.
        auto pick = groupPicker.nextInt (juce::jmax (1, inGroup));

        for (auto* s : sounds)
        {
            // The countdown comes last in the condition, so it moves only on sounds of the chosen
            // group. With pick 1, the first member turns it to 0 and the second one plays.
            if (auto* sound = matches (s); sound != nullptr && effectiveGroup (*sound) == next && pick-- == 0)
            {
                triggerSound (sound, midiChannel, midiNoteNumber, velocity);
                break;
            }
        }
    }

    // Runs whether or not a sampled sound matched, so a key outside all sample ranges can still
    // sound the synth.
    startSynthVoices (midiChannel, midiNoteNumber, velocity);
}

void VelmoraSynthesiser::triggerSound (VelmoraSound* sound, int midiChannel, int midiNoteNumber, float velocity)
{
    // Taken again when noteOn is the caller, which is harmless; a direct caller needs it for the
    // voice list and for the trace queue, which allows one writer at a time.
    const juce::ScopedLock sl (lock);
    // Queued before a voice is looked for, so the line tells that a sound was chosen, not that a
    // voice was found for it.
    queueTrace (midiNoteNumber);

    // The first sampler voice in the list answers for the whole engine when the play mode is asked
    // for.
    VelmoraVoice* first = nullptr;

    for (auto* v : voices)
        if ((first = dynamic_cast<VelmoraVoice*> (v)) != nullptr)
            break;

    if (first != nullptr && isMonoMode (first->getVoiceParameters().synthMode))
    {
        // The sounding voice takes the note itself, so the framework neither stops it nor
        // changes its record of the note the voice was started with.
        for (auto* v : voices)
        {
            // A voice in its quick fade is passed over: it is on its way out and should not take
            // the new note as a sounding one.
            if (auto* voice = dynamic_cast<VelmoraVoice*> (v); voice != nullptr && voice->isVoiceActive() && ! voice->getIsFading())
            {
                // MIDI channels count from 1 and the wheel table from 0; the clamp keeps an odd
                // channel number inside its 16 entries.
                voice->startNote (midiNoteNumber, velocity, sound, lastPitchWheelValues[juce::jlimit (0, 15, midiChannel - 1)]);
                return;
            }
        }

        // Nothing is sounding, so this note starts through the framework, which then records its
        // key and sound on the voice.
        if (auto* voice = findFreeVoice (sound, midiChannel, midiNoteNumber, stealNotes))
            startVoice (voice, sound, midiChannel, midiNoteNumber, velocity);

        return;
    }

    // The search gives null when every voice is busy and stealing is off; startVoice ignores a
    // null voice, so the note is dropped.
    startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, stealNotes), sound, midiChannel, midiNoteNumber, velocity);
}

void VelmoraSynthesiser::startSynthVoices (int midiChannel, int midiNoteNumber, float velocity)
{
    juce::SynthesiserSound* synthSound = nullptr;

    for (int i = sounds.size(); --i >= 0;) // the synth sound sits at the end of the list
    {
        if (dynamic_cast<VelmoraSynthSound*> (sounds.getObjectPointerUnchecked (i)) != nullptr)
        {
            synthSound = sounds.getObjectPointerUnchecked (i);
            break;
        }
    }

    // Without a synth sound in the list the engine is sampler only and the note is already
    // complete.
    if (synthSound == nullptr)
        return;

    // Tells whether a synth voice exists at all, sounding or idle. With none, the free-voice
    // search below is skipped.
    bool hasSynthVoice = false;

    for (auto* voice : voices)
    {
        if (dynamic_cast<VelmoraSynthVoice*> (voice) == nullptr)
            continue;

        hasSynthVoice = true;

        // A key struck again while its note still rings (pedal) restarts it, as the framework does.
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
            voice->stopNote (1.0f, true);
    }

    if (hasSynthVoice)
        startVoice (findFreeVoice (synthSound, midiChannel, midiNoteNumber, stealNotes), synthSound, midiChannel,
                    midiNoteNumber, velocity);
}

//==============================================================================
void VelmoraSynthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    // Keeps the note stack, the choice of voice and the stop in one step against the other holders
    // of the lock.
    const juce::ScopedLock sl (lock);

    auto* first = voices.isEmpty() ? nullptr : dynamic_cast<VelmoraVoice*> (voices.getUnchecked (0));

    if (first != nullptr && isMonoMode (first->getVoiceParameters().synthMode))
    {
        for (auto* v : voices)
        {
            if (auto* voice = dynamic_cast<VelmoraVoice*> (v); voice != nullptr && voice->isVoiceActive() && ! voice->getIsFading())
            {
                // Removing the sounding key may move the voice back to the latest key still held,
                // so this comes before the test for an empty stack.
                voice->removeFromNoteStack (midiNoteNumber);

                // Only the last key to go ends the note. With 60 held and 64 struck after it,
                // releasing 64 returns to 60, and releasing 60 then stops the voice.
                if (voice->getNumHeldNotes() == 0)
                    voice->stopNote (velocity, allowTailOff);

                // Sampler voices are left out here. The framework still records the key the voice
                // was started with, so after 60 then 64, releasing 60 would match that record and
                // cut the 64 that is still held.
                stopVoicesPlaying (midiChannel, midiNoteNumber, velocity, allowTailOff, true);
                return;
            }
        }
    }

    // Reached in the other modes, and in a mono mode when no sampler voice is sounding outside a
    // fade.
    stopVoicesPlaying (midiChannel, midiNoteNumber, velocity, allowTailOff, false);
}

void VelmoraSynthesiser::stopVoicesPlaying (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff,
                                            bool synthVoicesOnly)
{
    // As the framework's note-off, except that the sound need not still cover the key: a key
    // range edited while the key was held must not leave the note hanging.
    for (auto* voice : voices)
    {
        if (synthVoicesOnly && dynamic_cast<VelmoraSynthVoice*> (voice) == nullptr)
            continue;

        if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel)
            && voice->getCurrentlyPlayingSound() != nullptr)
        {
            // The key is marked as up even when a pedal keeps the note ringing; the framework's
            // pedal handling later stops the voices whose key is no longer down.
            voice->setKeyDown (false);

            if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
                voice->stopNote (velocity, allowTailOff);
        }
    }
}

// Finds the lowest and highest held notes, then tries ever wider groups of candidates, taking the
// oldest of the first group that is not empty. With 48, 60 and 72 held and 65 struck, 48 and 72
// are spared and the voice on 60 is taken.
juce::SynthesiserVoice* VelmoraSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int,
                                                              int midiNoteNumber) const
{
    // The lowest and highest notes still held are protected (released notes are not).
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        // Voices that cannot play this sound are no candidates, so they must not use up the
        // protection either.
        if (! voice->canPlaySound (soundToPlay) || voice->isPlayingButReleased())
            continue;

        const auto note = voice->getCurrentlyPlayingNote();

        if (low == nullptr || note < low->getCurrentlyPlayingNote())
            low = voice;

        if (top == nullptr || note > top->getCurrentlyPlayingNote())
            top = voice;
    }

    // A single held voice is both lowest and highest; it stays protected once, as low.
    if (top == low)
        top = nullptr;

    // Gives null when no voice passes the test, which sends the search on to the next step.
    const auto oldestWhere = [&] (auto&& predicate) -> juce::SynthesiserVoice*
    {
        juce::SynthesiserVoice* oldest = nullptr;

        for (auto* voice : voices)
            if (voice->canPlaySound (soundToPlay) && predicate (voice)
                && (oldest == nullptr || voice->wasStartedBefore (*oldest)))
                oldest = voice;

        return oldest;
    };

    const auto unprotected = [&] (juce::SynthesiserVoice* v) { return v != low && v != top; };

    // The same key comes first and ignores the protection: the new note replaces the old one on
    // that key.
    if (auto* v = oldestWhere ([&] (juce::SynthesiserVoice* v) { return v->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;

    if (auto* v = oldestWhere ([&] (juce::SynthesiserVoice* v) { return unprotected (v) && v->isPlayingButReleased(); }))
        return v;

    // Released voices were handled above, so what is left with its key up is ringing on a pedal.
    if (auto* v = oldestWhere ([&] (juce::SynthesiserVoice* v) { return unprotected (v) && ! v->isKeyDown(); }))
        return v;

    if (auto* v = oldestWhere (unprotected))
        return v;

    // Only protected voices remain. The highest goes before the lowest, so the bass note lasts
    // longest; the result is null when no voice can play the sound.
    return top != nullptr ? top : low;
}

void VelmoraSynthesiser::clearVoices()
{
    // Declared outside the locked block so that it is destroyed, and the voices with it, after the
    // lock is let go.
    juce::OwnedArray<juce::SynthesiserVoice> removed;

    {
        const juce::ScopedLock sl (lock);
        removed.swapWith (voices);
    }
}

void VelmoraSynthesiser::killAllVoices()
{
    const juce::ScopedLock sl (lock);

    // Stopping without tail-off also empties a sampler voice's stack of held keys, so no held key
    // can bring the note back.
    for (auto* voice : voices)
        voice->stopNote (0.0f, false);
}

void VelmoraSynthesiser::replaceSound (int index, const juce::SynthesiserSound::Ptr& newSound)
{
    const juce::ScopedLock sl (lock);

    // The range test matters because set would append at an index past the end. A bad index or a
    // null sound leaves the list as it is.
    if (juce::isPositiveAndBelow (index, sounds.size()) && newSound != nullptr)
        sounds.set (index, newSound);
}

//==============================================================================
void VelmoraSynthesiser::queueTrace (int note) noexcept
{
    // The slot is published when scope is destroyed, after the entry has been filled, so the
    // reader cannot meet a half-written trace. When the queue is full the block size is 0 and the
    // line is only counted.
    const auto scope = traceFifo.write (1);

    if (scope.blockSize1 > 0)
        traces[(size_t) scope.startIndex1] = { juce::Time::currentTimeMillis(), note };
    else
        droppedTraceLines.fetch_add (1, std::memory_order_relaxed);
}

void VelmoraSynthesiser::writeQueuedTraceLines()
{
    juce::String text;

    {
        // The read scope ends with this block, which frees the slots before any file work and lets
        // notes be queued again.
        const auto ready = traceFifo.getNumReady();
        const auto scope = traceFifo.read (ready);

        // The ready entries can wrap round the end of the array and then come as two ranges: four
        // entries from slot 510 are 510 and 511, then 0 and 1.
        const auto add = [&] (int start, int count)
        {
            for (int i = start; i < start + count; ++i)
            {
                const auto& trace = traces[(size_t) i];
                text << Velmora::TraceFile::formatLine (juce::Time (trace.timeMs), "[SYNTH] Found Sound for Note " + juce::String (trace.note))
                     << "\r\n";
            }
        };

        add (scope.startIndex1, scope.blockSize1);
        add (scope.startIndex2, scope.blockSize2);
    }

    // The counter only grows, so the difference from the last written value is what is new: 7
    // dropped with 5 already written gives a line for 2.
    const auto dropped = droppedTraceLines.load();

    if (dropped != droppedTraceLinesWritten)
    {
        text << Velmora::TraceFile::formatLine (juce::Time::getCurrentTime(),
                                                "[SYNTH] " + juce::String (dropped - droppedTraceLinesWritten)
                                                    + " note traces dropped (queue full)")
             << "\r\n";
        droppedTraceLinesWritten = dropped;
    }

    // Nothing queued and nothing dropped: the file is not touched.
    if (text.isEmpty())
        return;

    Velmora::TraceFile::appendText (Velmora::TraceFile::locate (traceFileName), text);
}
