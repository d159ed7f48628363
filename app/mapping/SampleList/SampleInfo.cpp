// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"
#include "mapping/SampleList/SampleInfo.h"

namespace
{
    // Draws one row of the sample list and reports clicks and menu choices to its listeners, each
    // with the row's index. The row acts on none of them itself: mouseDown sorts a press into
    // menu, ctrl, shift or plain click, and menuItemChosen turns a menu id into one listener call.
    // Drags, and the releases that end them, go to the parent, so a lasso can begin on a row.
    const juce::Colour selectedFill { 0xff00807d };
    const juce::Colour rowOutline { 0xff3a3a3a };
    const juce::Colour plainText { 0xffcccccc };
}

// Builds the menu once for the life of the row. Each id added here needs its case in
// menuItemChosen, or choosing it does nothing.
SampleInfo::SampleInfo (const juce::String& name, int sampleIndex) : sampleName (name), index (sampleIndex)
{
    contextMenu.addItem (moveNoteRangeUp, "Move note range up");
    contextMenu.addItem (moveNoteRangeDown, "Move note range down");
    contextMenu.addSeparator();
    contextMenu.addItem (moveVelRangeUp, "Move velocity range up");
    contextMenu.addItem (moveVelRangeDown, "Move velocity range down");
    contextMenu.addSeparator();
    contextMenu.addItem (previewSample, "Preview Sample");
    contextMenu.addSeparator();
    contextMenu.addItem (removeSample, "Remove Sample");
    contextMenu.addSeparator();
    contextMenu.addItem (copySettings, "Copy Sample settings");
    contextMenu.addItem (pasteSettings, "Paste Sample settings");
}

void SampleInfo::menuItemChosen (int item)
{
    // The calls carry a copy, so every listener gets the same number even if one of them changes
    // this row's index.
    const auto i = index;

    switch (item)
    {
        case moveNoteRangeUp:   listeners.call ([i] (Listener& l) { l.moveNoteRangeUpChosen (i); }); break;
        case moveNoteRangeDown: listeners.call ([i] (Listener& l) { l.moveNoteRangeDownChosen (i); }); break;
        case moveVelRangeUp:    listeners.call ([i] (Listener& l) { l.moveVelRangeUpChosen (i); }); break;
        case moveVelRangeDown:  listeners.call ([i] (Listener& l) { l.moveVelRangeDownChosen (i); }); break;
        case previewSample:     listeners.call ([i] (Listener& l) { l.previewChosen (i); }); break;
        case removeSample:      listeners.call ([i] (Listener& l) { l.removeChosen (i); }); break;
        case copySettings:      listeners.call ([i] (Listener& l) { l.copySettingsChosen (i); }); break;
        case pasteSettings:     listeners.call ([i] (Listener& l) { l.pasteSettingsChosen (i); }); break;
        // A menu closed without a choice reports 0 and ends here.
        default: break;
    }
}

void SampleInfo::mouseDown (const juce::MouseEvent& event)
{
    const auto i = index;

    // Tested first because on macOS a ctrl-click counts as a menu click; there it opens the menu
    // and does not reach the ctrl branch.
    if (event.mods.isPopupMenu())
    {
        // The menu returns at once and answers later, when the row may already be deleted; the
        // pointer is null by then.
        juce::Component::SafePointer<SampleInfo> safeThis (this);
        contextMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                   [safeThis] (int item)
                                   {
                                       if (safeThis != nullptr)
                                           safeThis->menuItemChosen (item);
                                   });
    }
    else if (event.mods.isCtrlDown())
    {
        listeners.call ([i] (Listener& l) { l.rowCtrlClicked (i); });
    }
    else if (event.mods.isShiftDown())
    {
        listeners.call ([i] (Listener& l) { l.rowShiftClicked (i); });
    }
    else
    {
        listeners.call ([i] (Listener& l) { l.rowClicked (i); });
    }
}

void SampleInfo::mouseDrag (const juce::MouseEvent& event)
{
    // JUCE keeps sending a drag to the component where it began, so the parent hears of it only
    // through this call, with the position converted to its own coordinates.
    if (auto* parent = getParentComponent())
        parent->mouseDrag (event.getEventRelativeTo (parent));
}

// The release of a plain click is not passed on, as mouseDown has already reported that click.
void SampleInfo::mouseUp (const juce::MouseEvent& event)
{
    // A lasso that began on this row ends where it is drawn: in the container.
    if (event.mouseWasDraggedSinceMouseDown())
        if (auto* parent = getParentComponent())
            parent->mouseUp (event.getEventRelativeTo (parent));
}

void SampleInfo::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    const auto bounds = getLocalBounds();

    if (selected)
        g.fillAll (selectedFill);

    g.setColour (rowOutline);
    g.drawRect (bounds, 1);
    // The lines at 40 and 400 frame the number and name columns, so they must move together with
    // the text rectangles below.
    g.drawVerticalLine (40, 0.0f, 30.0f);
    g.drawVerticalLine (400, 0.0f, 30.0f);

    g.setColour (selected ? juce::Colours::white : plainText);
    // The index counts from 0 but the row shows it from 1.
    g.drawText (juce::String (index + 1), juce::Rectangle<int> (0, 0, 40, 30), juce::Justification::centred, true);
    g.drawText (sampleName, juce::Rectangle<int> (40, 0, 360, 30), juce::Justification::centred, true);
}
