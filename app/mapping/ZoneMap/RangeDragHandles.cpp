// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/ZoneMap/RangeDragHandles.h"

RangeDragHandle::RangeDragHandle (juce::MouseCursor::StandardCursorType cursor, Callback down, Callback drag, Callback up)
    : onDown (std::move (down)), onDrag (std::move (drag)), onUp (std::move (up))
{
    setMouseCursor (cursor);
}

void RangeDragHandle::mouseDown (const juce::MouseEvent& event)
{
    if (onDown != nullptr)
        onDown (*this, event);
}

void RangeDragHandle::mouseDrag (const juce::MouseEvent& event)
{
    if (onDrag != nullptr)
        onDrag (*this, event);
}

void RangeDragHandle::mouseUp (const juce::MouseEvent& event)
{
    if (onUp != nullptr)
        onUp (*this, event);
}

KeyRangeDrag::KeyRangeDrag (Callback down, Callback drag, Callback up)
    : RangeDragHandle (juce::MouseCursor::LeftRightResizeCursor, std::move (down), std::move (drag), std::move (up))
{
}

VelRangeDrag::VelRangeDrag (Callback down, Callback drag, Callback up)
    : RangeDragHandle (juce::MouseCursor::UpDownResizeCursor, std::move (down), std::move (drag), std::move (up))
{
}
