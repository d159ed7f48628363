// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The view of the design canvas on the designer page.

    It shows the canvas at the page's zoom scale: centred where the scaled face fits, and with
    scroll bars in either direction where it does not, so every pixel of the face can be reached
    however much room the side panels leave the page. The canvas keeps its unscaled size (the
    face's); a transform scales it inside a holder that the view scrolls. A new scale keeps the
    point of the face in the middle of the view where it was.

    The plain wheel scrolls; with Ctrl held the wheel is left to the page, which zooms.
    Owned by the designer page, which also owns the canvas. Message thread only.
*/
class CanvasScroller final : public juce::Viewport
{
public:
    CanvasScroller();
    ~CanvasScroller() override;

    /** Shows `canvas` (not owned; it must outlive the view or be replaced first). */
    void setCanvas (juce::Component* canvas);

    /** Places the canvas at `scale` within the view's current bounds. */
    void place (float scale);

    /** The scale that shows the whole canvas in the view without scroll bars. */
    float getFitScale() const;

    /** The holder the view scrolls: the scaled canvas, centred in at least the view's size. */
    juce::Component& getHolder() noexcept { return holder; }

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    juce::Component holder;
    juce::Component* canvas = nullptr;
    float placedScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasScroller)
};
