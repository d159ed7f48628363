// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** A vertical fader whose cap image slides over the control.

    The cap is drawn one fifth of the control's height tall and the control's full width; its
    centre travels from half a cap above the bottom (minimum) to half a cap below the top
    (maximum). Without a cap image it draws a plain track and thumb. Interaction is the
    framework slider's: linear vertical, no text box, no snapping to the mouse (a drag moves the
    value relative to where it was), value popup while dragging and hovering. Message thread.
*/
class VFader : public juce::Slider
{
public:
    VFader();
    ~VFader() override;

    /** Uses `cap` (shared, copied only when `opacity` changes pixels; see ControlImages). */
    void setCapImage (const juce::Image& cap, std::optional<float> opacity = std::nullopt);

    const juce::Image& getCapImage() const noexcept { return image; }
    int getCapImageWidth() const noexcept { return faderW; }
    int getCapImageHeight() const noexcept { return faderH; }

    /** Where the cap image is drawn for the current value, in the control's coordinates. */
    juce::Rectangle<int> getCapArea();

    /** The value's proportion of the range, 0 to 1 (0 for a range without width). */
    double getValueProportion();

    void paint (juce::Graphics& g) override;

private:
    void paintFallback (juce::Graphics& g);

    juce::Image image;
    int faderW = 0;
    int faderH = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VFader)
};
