// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** A rotary knob drawn from a vertical filmstrip of square frames.

    A strip W pixels wide holds frames of W x W stacked from the top; an N-frame strip is N x W
    high and rows below the last whole frame are never shown. The frame drawn is the integer
    part of p x (frames - 1), p being the value's proportion of the range (skew honoured),
    stretched over the whole control. Without a usable strip (none, empty, or shorter than one
    frame) the knob draws a plain vector knob instead, so it stays visible and usable.

    Interaction is the framework slider's, configured once at construction: vertical drag, no
    text box, no snapping to the mouse, value popup while dragging and hovering (2 s). The face
    and the desktop designer both use this class. Message thread only.
*/
class VKnob : public juce::Slider
{
public:
    VKnob();
    ~VKnob() override;

    /** Uses `strip` (shared, copied only when `opacity` changes pixels; see ControlImages).
        Frames are strip-width high (1 for a strip narrower than 1 px). */
    void setFilmStrip (const juce::Image& strip, std::optional<float> opacity = std::nullopt);

    const juce::Image& getFilmStrip() const noexcept { return filmStrip; }
    int getNumFrames() const noexcept { return frames; }
    int getFrameWidth() const noexcept { return frameW; }
    int getFrameHeight() const noexcept { return frameH; }

    /** The frame drawn for the current value, or -1 when the strip has no whole frame. */
    int getCurrentFrameIndex();

    /** The value's proportion of the range, 0 to 1 (0 for a range without width). */
    double getValueProportion();

    void paint (juce::Graphics& g) override;

private:
    void paintFallback (juce::Graphics& g);

    juce::Image filmStrip;
    int frames = 0;
    int frameW = 0;
    int frameH = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKnob)
};
