// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Views/Icons.h"

namespace PlaygroundIcons
{
std::unique_ptr<juce::Drawable> makeIcon (const juce::Path& path, juce::Colour colour)
{
    auto shape = std::make_unique<juce::DrawablePath>();
    shape->setPath (path);
    shape->setFill (colour);

    const juce::Rectangle<float> box (0.0f, 0.0f, 24.0f, 24.0f);
    auto icon = std::make_unique<juce::DrawableComposite>();
    icon->addAndMakeVisible (shape.release());
    icon->setContentArea (box);
    icon->setBoundingBox (box);
    return icon;
}

std::unique_ptr<juce::DrawableButton> makeButton (const juce::String& name, const juce::Path& path, juce::Colour colour)
{
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    const auto icon = makeIcon (path, colour);
    button->setImages (icon.get());
    return button;
}

juce::Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path path;
    path.addTriangle (x1, y1, x2, y2, x3, y3);
    return path;
}
}
