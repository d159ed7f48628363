// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"
#include "mapping/SampleList/SampleList.h"

namespace
{
    // A lasso counts only when its end lies more than this many pixels from its start: an end 5
    // pixels to the right of the press is still a click, 6 pixels is a lasso.
    constexpr int lassoThreshold = 5;
}

//==============================================================================
void SampleList::SampleContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
        list.beginLasso (event.getEventRelativeTo (&list).getMouseDownPosition());
}

void SampleList::SampleContainer::mouseDrag (const juce::MouseEvent& event)
{
    // Rows hand their drags here; a drag that began on a row starts its lasso now.
    if (! list.selecting)
    {
        // Checked again here because a press that began on a row never went through this class's
        // mouseDown.
        if (event.mods.isPopupMenu())
            return;

        // Starts from the point of the press, not the current one, so the stretch dragged before
        // this call belongs to the lasso too. List coordinates are used because the container
        // itself moves when the view scrolls.
        list.beginLasso (event.getEventRelativeTo (&list).getMouseDownPosition());
    }

    list.dragLasso (event.getEventRelativeTo (&list).getPosition());
}

void SampleList::SampleContainer::mouseUp (const juce::MouseEvent&)
{
    list.endLasso();
}

//==============================================================================
SampleList::SampleList()
{
    // The container is a member of the list, so `false` keeps the viewport from deleting it.
    viewport.setViewedComponent (&container, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (7);
    addAndMakeVisible (viewport);
}

SampleList::~SampleList()
{
    container.removeAllChildren();
}

void SampleList::setSamples (const juce::StringArray& names)
{
    // Rows are detached from the container before `rows` deletes them. Pointers taken from
    // getRows() are invalid afterwards, and the new rows start unselected.
    container.removeAllChildren();
    rows.clear();

    for (int i = 0; i < names.size(); ++i)
    {
        auto* row = rows.add (new SampleInfo (names[i], i));
        row->addListener (this);
        container.addAndMakeVisible (row);
    }

    // Called directly because the number of rows can change while the list's own size does not,
    // and then no resize would lay out the new ones.
    resized();
}

void SampleList::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The container is never shorter than the list, so the empty space below a few rows still
    // takes mouse presses for a lasso. In a list 300 high, 4 rows give 300 and 20 rows give 600.
    container.setBounds (0, 0, w, juce::jmax (h, rowHeight * rows.size()));

    for (int i = 0; i < rows.size(); ++i)
        rows.getUnchecked (i)->setBounds (0, rowHeight * i, w, rowHeight);

    viewport.setBounds (0, headerHeight, w, juce::jmax (0, h - headerHeight));
}

//==============================================================================
void SampleList::rowClicked (int index)    { listeners.call ([index] (Listener& l) { l.sampleClicked (index); }); }
// Previewing has no callback of its own: it reaches the page as the same sampleClicked as a plain
// click.
void SampleList::previewChosen (int index) { listeners.call ([index] (Listener& l) { l.sampleClicked (index); }); }
void SampleList::rowShiftClicked (int index) { listeners.call ([index] (Listener& l) { l.sampleClicked (index); }); }
void SampleList::rowCtrlClicked (int index) { listeners.call ([index] (Listener& l) { l.toggleSampleRequested (index); }); }
void SampleList::copySettingsChosen (int index)  { listeners.call ([index] (Listener& l) { l.copySampleSettingsRequested (index); }); }
void SampleList::pasteSettingsChosen (int index) { listeners.call ([index] (Listener& l) { l.pasteSampleSettingsRequested (index); }); }

void SampleList::removeChosen (int index)
{
    listeners.call ([index] (Listener& l) { l.removeSampleRequested (index); });
    // Runs after the listeners have returned, so it lays out whatever rows exist by then.
    resized();
}

void SampleList::moveNoteRangeUpChosen (int index)
{
    listeners.call ([index] (Listener& l) { l.moveSampleUpRequested (index); });
    resized();
}

void SampleList::moveNoteRangeDownChosen (int index)
{
    listeners.call ([index] (Listener& l) { l.moveSampleDownRequested (index); });
    resized();
}

//==============================================================================
void SampleList::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
        beginLasso (event.getPosition());
}

void SampleList::mouseDrag (const juce::MouseEvent& event)
{
    // Without this, a drag after a right-button press would stretch a lasso that never began.
    if (selecting)
        dragLasso (event.getPosition());
}

void SampleList::mouseUp (const juce::MouseEvent&)
{
    endLasso();
}

void SampleList::beginLasso (juce::Point<int> listPosition)
{
    selecting = true;
    // Both ends start equal, so a press released without a drag has length 0 and toggles nothing.
    lassoStart = lassoEnd = listPosition;
}

void SampleList::dragLasso (juce::Point<int> listPosition)
{
    lassoEnd = listPosition;
    repaint();
}

void SampleList::endLasso()
{
    if (selecting && lassoStart.getDistanceFrom (lassoEnd) > lassoThreshold)
    {
        // The rectangle is built from two corners, so the drag may run in any direction. The
        // conversion takes in header and scroll: scrolled down by 60, list y 45 is container y 45
        // - 30 + 60 = 75, inside the row with index 2 (60 to 90).
        const auto inContainer = container.getLocalArea (this, juce::Rectangle<int> (lassoStart, lassoEnd));

        for (auto* row : rows)
        {
            const auto overlap = row->getBounds().getIntersection (inContainer);

            // A lasso that merely touches a row's edge, or is a flat line with no height, crosses
            // no row.
            if (overlap.getWidth() > 0 && overlap.getHeight() > 0)
            {
                const auto index = row->getIndex();
                // Listeners must leave the rows in place during this call, since the loop is still
                // walking them.
                listeners.call ([index] (Listener& l) { l.toggleSampleRequested (index); });
            }
        }
    }

    lassoStart = lassoEnd = {};
    selecting = false;
    repaint();
}

//==============================================================================
void SampleList::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillRect (0, 0, getWidth(), headerHeight);
    g.drawVerticalLine (40, 0.0f, (float) headerHeight);
    g.drawVerticalLine (400, 0.0f, (float) headerHeight);

    g.setColour (juce::Colour (0xffcccccc));
    g.drawText ("#", juce::Rectangle<int> (0, 0, 40, headerHeight), juce::Justification::centred, true);
    g.drawText ("File Name", juce::Rectangle<int> (30, 0, 360, headerHeight), juce::Justification::centred, true);
}

void SampleList::paintOverChildren (juce::Graphics& g)
{
    // A start at the origin stands for "no lasso", the state endLasso leaves behind.
    if (! selecting || lassoStart == juce::Point<int>())
        return;

    const auto lasso = juce::Rectangle<int> (lassoStart, lassoEnd).toFloat();
    g.setColour (juce::Colours::orange.withAlpha (0.3f));
    g.fillRect (lasso);
    g.setColour (juce::Colours::orange);
    g.drawRect (lasso, 2.0f);
}
