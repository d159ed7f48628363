// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Adding and removing a child through the undo history by the child itself, not by its place.

    The framework's own child steps remember an index. Under LAYERS and IMAGES the program also
    changes children without the history (the layer panel reorders layers, saving embeds and
    replaces images), so an index remembered there may name another child by the time the step
    is undone or redone. These steps find their child wherever it is then: undoing an append
    takes that very child out, undoing a removal puts it back (at its old place when that still
    exists, else last), and a step whose child is already where it should be does nothing.

    Without a history (`undo` null) they write at once. Message thread only. */
namespace IdentityChildActions
{
    void append (juce::ValueTree parent, juce::ValueTree child, juce::UndoManager* undo);
    void remove (juce::ValueTree parent, juce::ValueTree child, juce::UndoManager* undo);
}
