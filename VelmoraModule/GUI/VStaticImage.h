// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An image stretched over the control without keeping its aspect ratio. Opacity does not
    apply; a recoloured image is prepared by the caller. Message thread only. */
class VStaticImage : public juce::Component
{
public:
    VStaticImage() = default;

    /** Shares the image's pixels; call duplicateIfShared on it first if it will be changed. */
    void setImage (const juce::Image& newImage);
    const juce::Image& getImage() const noexcept { return image; }

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VStaticImage)
};
