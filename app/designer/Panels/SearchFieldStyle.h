// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the search fields at the top of the FX asset panel's lists. */
namespace SearchFieldStyle
{
    inline void apply (juce::TextEditor& editor, const juce::String& hint)
    {
        editor.setTextToShowWhenEmpty (hint, juce::Colour (0xff646469));
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff323237));
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff46464b));
        editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    }

    /** The editor's bounds in a list of `width`: the top 28 px strip (less when shorter)
        reduced by 4 px on every side. */
    inline juce::Rectangle<int> editorBounds (juce::Rectangle<int> listBounds)
    {
        return listBounds.removeFromTop (28).reduced (4);
    }
}

/** Starts a drag of `source` with `description` through the nearest enclosing drag-and-drop
    container, with the framework's snapshot of the source as the drag image, across the
    program's windows. Nothing without a container or while a drag is under way. */
inline void startPanelDrag (juce::Component& source, const juce::var& description)
{
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&source))
        if (! container->isDragAndDropActive())
            container->startDragging (description, &source, juce::ScaledImage(), true);
}
