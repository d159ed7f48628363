// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/ZoneMap/KeyColumns.h"

// Derives a note's column from key start positions and the black key width alone, choosing the
// case by the note's place in its octave.
juce::Range<float> KeyColumns::columnOf (const juce::KeyboardComponentBase& keyboard, int midiNote)
{
    const auto startOf = [&keyboard] (int note) { return keyboard.getKeyStartPosition (note); };
    const auto blackWidth = keyboard.getBlackNoteWidth();

    float left = 0.0f, right = 0.0f;

    switch (midiNote % 12)
    {
        case 1: case 3: case 6: case 8: case 10:
            left = startOf (midiNote);
            right = left + blackWidth;
            break;

        case 0: case 5:
            left = startOf (midiNote);
            right = startOf (midiNote + 1);
            break;

        // With note 61 starting at 100 and black keys 10 wide, note 62 starts at 110. Note 127
        // lands here and asks for the start of note 128.
        default:
            left = startOf (midiNote - 1) + blackWidth;
            right = startOf (midiNote + 1);
            break;
    }

    // Crossed edges collapse to an empty range at `right`.
    return { juce::jmin (left, right), right };
}
