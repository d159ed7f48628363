// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Presets/BorderDragger.h"

// Each handler forwards to the base border, so resizing works with any callback left empty. The
// press callback runs first, so it still sees the bounds from before the resize.
void BorderDragger::mouseDown (const juce::MouseEvent& event)
{
    if (onDragStart)
        onDragStart();

    juce::ResizableBorderComponent::mouseDown (event);
}

void BorderDragger::mouseDrag (const juce::MouseEvent& event)
{
    juce::ResizableBorderComponent::mouseDrag (event);

    if (onDrag)
        onDrag();
}

void BorderDragger::mouseUp (const juce::MouseEvent& event)
{
    juce::ResizableBorderComponent::mouseUp (event);

    if (onDragEnd)
        onDragEnd();
}
