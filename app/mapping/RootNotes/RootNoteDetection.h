// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** Proposes the root note (the MIDI note at which a sample plays at its recorded pitch) of an
    imported audio file: from a note name in a text such as a file or folder name, or from a
    pitch estimate of the audio. Notes are numbered with C3 = 60 (C-2 = 0, G8 = 127).

    Pure functions for the message thread; none throws, every failure gives -1.
*/
namespace RootNoteDetection
{
    /** The note named by the first note name in `text` ("Piano_C3_soft" gives 60), or -1.

        A note name is a letter A to G in either case, an optional accidental ('#', 'b' or
        'B' for flat), an optional minus sign and one or two digits. Its letter counts only
        where it is a capital or does not follow another letter, so the digits after "Snare"
        or "Pad" are no octave, while "PianoC3" and "Strings_db5" keep their notes. When the
        first name found does not convert (an octave out of range), the result is -1 even if
        a valid name follows. */
    int parseRootNote (const juce::String& text);

    /** Converts one note name ("D#3", "Eb3", "A-1") to its MIDI note, or -1. */
    int noteNameToMidiNote (const std::string& noteName);

    /** Estimates the fundamental of the first half second of an audio file from its zero
        crossings and returns the nearest MIDI note, or -1 for a missing, unreadable or too
        short file, too few clear crossings, or a pitch outside 50 to 2000 Hz. Several
        channels are judged on their average. */
    int detectRootNoteFromAudio (const juce::File& file);
}
