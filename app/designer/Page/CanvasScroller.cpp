// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Page/CanvasScroller.h"

CanvasScroller::CanvasScroller()
{
    setViewedComponent (&holder, false);
    setScrollBarsShown (true, true);
    setWantsKeyboardFocus (false);
    holder.setWantsKeyboardFocus (false);
}

CanvasScroller::~CanvasScroller()
{
    setViewedComponent (nullptr, false);
}

void CanvasScroller::setCanvas (juce::Component* newCanvas)
{
    if (canvas != nullptr && canvas->getParentComponent() == &holder)
        holder.removeChildComponent (canvas);

    canvas = newCanvas;
    placedScale = 0.0f;

    if (canvas != nullptr)
        holder.addAndMakeVisible (canvas);
}

float CanvasScroller::getFitScale() const
{
    if (canvas == nullptr || canvas->getWidth() <= 0 || canvas->getHeight() <= 0)
        return 1.0f;

    return juce::jmin ((float) juce::jmax (1, getWidth()) / (float) canvas->getWidth(),
                       (float) juce::jmax (1, getHeight()) / (float) canvas->getHeight());
}

void CanvasScroller::place (float scale)
{
    if (canvas == nullptr)
        return;

    const auto scaledW = juce::roundToInt ((float) canvas->getWidth() * scale);
    const auto scaledH = juce::roundToInt ((float) canvas->getHeight() * scale);

    // Which scroll bars the scaled face needs: one bar takes room the other direction may then
    // miss.
    const auto bar = getScrollBarThickness();
    auto needsH = scaledW > getWidth(), needsV = scaledH > getHeight();
    needsV = needsV || (needsH && scaledH > getHeight() - bar);
    needsH = needsH || (needsV && scaledW > getWidth() - bar);

    const auto viewW = juce::jmax (0, getWidth() - (needsV ? bar : 0));
    const auto viewH = juce::jmax (0, getHeight() - (needsH ? bar : 0));

    // The point of the face in the middle of the view stays there when the scale changes.
    const auto oldSize = juce::Point<float> ((float) holder.getWidth(), (float) holder.getHeight());
    const auto centre = getViewArea().getCentre().toFloat();
    const auto relative = oldSize.x > 0.0f && oldSize.y > 0.0f ? juce::Point<float> (centre.x / oldSize.x, centre.y / oldSize.y)
                                                               : juce::Point<float> (0.5f, 0.5f);

    // From the origin, so that the viewport judges its bars by the new size alone (a holder
    // left scrolled would keep them).
    const auto oldPosition = getViewPosition();
    setViewPosition (0, 0);
    holder.setSize (juce::jmax (scaledW, viewW), juce::jmax (scaledH, viewH));
    canvas->setTopLeftPosition (0, 0);
    canvas->setTransform (juce::AffineTransform::scale (scale).translated ((float) ((holder.getWidth() - scaledW) / 2),
                                                                           (float) ((holder.getHeight() - scaledH) / 2)));

    if (placedScale != 0.0f && std::abs (placedScale - scale) > 1.0e-6f)
        setViewPosition (juce::roundToInt (relative.x * (float) holder.getWidth()) - getViewWidth() / 2,
                         juce::roundToInt (relative.y * (float) holder.getHeight()) - getViewHeight() / 2);
    else
        setViewPosition (oldPosition);

    placedScale = scale;
}

void CanvasScroller::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Ctrl + wheel zooms (the page's listener); it must not scroll as well.
    if (event.mods.isCtrlDown())
        return;

    juce::Viewport::mouseWheelMove (event, wheel);
}
