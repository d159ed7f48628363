// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** One decoded face image with the name the GUI tree knows it by and the scale it was stored at.

    The plug-in keeps one per image of its face, decoded once; controls take the image handle
    from here and so share its pixels until they change them. An entry whose image failed to
    decode holds no image and answers an empty one.

    Message thread, like the face that reads it.
*/
class NamedImage
{
public:
    /** Keeps the image as its own: an image that the caller (or the image cache) still holds
        is copied, so a later change through another handle cannot reach the stored pixels; a
        freshly decoded image handed over by value is kept without a copy. An invalid image
        is stored as absent. */
    NamedImage (const juce::String& name, juce::Image image, float scale = 1.0f);

    /** Deep copies: the new entry never shares pixels with this one. */
    NamedImage (const NamedImage& other);
    NamedImage& operator= (const NamedImage& other);

    NamedImage (NamedImage&&) noexcept = default;
    NamedImage& operator= (NamedImage&&) noexcept = default;

    const juce::String& getName() const noexcept { return imageName; }

    /** The image, or an empty (invalid) image when the entry has none. */
    const juce::Image& getImage() const noexcept { return image.has_value() ? *image : dummyImage; }

    bool hasImage() const noexcept { return image.has_value(); }

    float getScale() const noexcept { return imageScale; }

private:
    juce::String imageName;
    std::optional<juce::Image> image;
    float imageScale = 1.0f;
    juce::Image dummyImage;

    JUCE_LEAK_DETECTOR (NamedImage)
};
