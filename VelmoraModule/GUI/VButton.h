// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** A button drawn from two images, stretched over the control.

    A push button shows its on image only while held down; a toggle button (setToggleMode)
    flips its toggle state on each click and shows the on image while the state is on.
    Hovering changes nothing. Message thread only.
*/
class VButton : public juce::Button
{
public:
    VButton();
    ~VButton() override;

    /** Both images shared, each copied only when `opacity` changes its pixels (ControlImages). */
    void setImages (const juce::Image& on, const juce::Image& off, std::optional<float> opacity = std::nullopt);

    /** Makes the button toggleable and toggling on click exactly when `shouldToggle`. */
    void setToggleMode (bool shouldToggle);
    bool isToggleMode() const noexcept { return toggleOn; }

    const juce::Image& getOnImage() const noexcept { return onImage; }
    const juce::Image& getOffImage() const noexcept { return offImage; }

    /** The image paintButton would draw in this state. */
    const juce::Image& getImageToShow (bool isButtonDown) const noexcept;

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Image onImage;
    juce::Image offImage;
    bool toggleOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VButton)
};
