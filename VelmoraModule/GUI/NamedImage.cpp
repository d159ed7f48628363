// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/NamedImage.h"

// Builds and copies entries so that each owns its pixels. A juce::Image is a handle to shared
// pixel data, so the constructor duplicates data that another handle still holds, and both copy
// operations always duplicate.
NamedImage::NamedImage (const juce::String& name, juce::Image source, float scale)
    : imageName (name), imageScale (scale)
{
    if (source.isValid())
    {
        // Moving the handle adds no second reference, which would force a needless copy in the
        // next line.
        image = std::move (source);
        image->duplicateIfShared();
    }
}

NamedImage::NamedImage (const NamedImage& other)
    : imageName (other.imageName), imageScale (other.imageScale)
{
    if (other.image.has_value())
        image = other.image->createCopy();
}

NamedImage& NamedImage::operator= (const NamedImage& other)
{
    // Without this test, self-assignment would reset the image before copying it.
    if (this != &other)
    {
        imageName = other.imageName;
        imageScale = other.imageScale;
        image.reset();

        if (other.image.has_value())
            image = other.image->createCopy();
    }

    return *this;
}
