// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VButton.h"
#include "GUI/VLabel.h"
#include "GUI/VStaticImage.h"

#include "GUI/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace VButtonTests
{
namespace
{
    struct ImageButton
    {
        ImageButton (bool toggle)
        {
            button.setImages (ControlTest::makeSolid (8, 8, juce::Colours::green),
                              ControlTest::makeSolid (8, 8, juce::Colours::red));
            button.setToggleMode (toggle);
            button.setSize (20, 20);
            button.setVisible (true);
        }

        juce::Colour shown() { return ControlTest::render (button).getPixelAt (10, 10); }
        void pressAt() { asComponent().mouseDown (ControlTest::press (button, { 10.0f, 10.0f })); }
        void releaseAt() { asComponent().mouseUp (ControlTest::release (button, { 10.0f, 10.0f })); }

        juce::Component& asComponent() { return button; }

        VButton button;
    };
}

TEST (VButton, PushButtonShowsItsOnImageOnlyWhileHeld)
{
    ImageButton b (false);
    int clicks = 0;
    b.button.onClick = [&clicks] { ++clicks; };

    EXPECT_EQ (b.shown(), juce::Colours::red);
    b.pressAt();
    EXPECT_EQ (b.shown(), juce::Colours::green);
    b.releaseAt();
    EXPECT_EQ (b.shown(), juce::Colours::red);
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (b.button.getToggleState());
}

TEST (VButton, ToggleButtonFlipsOnEachClickAndKeepsItsImage)
{
    ImageButton b (true);
    EXPECT_TRUE (b.button.isToggleable());

    b.pressAt();
    b.releaseAt();
    EXPECT_TRUE (b.button.getToggleState());
    EXPECT_EQ (b.shown(), juce::Colours::green);

    b.pressAt();
    b.releaseAt();
    EXPECT_FALSE (b.button.getToggleState());
    EXPECT_EQ (b.shown(), juce::Colours::red);
}

TEST (VLabel, IsTransparentCentredAndLetsClicksThrough)
{
    VLabel label;
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (label.isEditable());

    bool self = true, children = true;
    label.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (VStaticImage, StretchesWithoutKeepingTheAspectRatio)
{
    juce::Image image (juce::Image::ARGB, 2, 1, true);
    image.setPixelAt (0, 0, juce::Colours::red);
    image.setPixelAt (1, 0, juce::Colours::blue);

    VStaticImage staticImage;
    staticImage.setImage (image);
    staticImage.setSize (40, 40);
    const auto shown = ControlTest::render (staticImage);

    EXPECT_EQ (shown.getPixelAt (2, 38), juce::Colours::red);      // fills top to bottom
    EXPECT_EQ (shown.getPixelAt (37, 2), juce::Colours::blue);
}
}
