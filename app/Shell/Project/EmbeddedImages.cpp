// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shell/Project/EmbeddedImages.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"

#include <cmath>

namespace EmbeddedImages
{
namespace
{
    // Reads image files and stores them as Base64 text in children of an images tree. Both save
    // functions load through loadWithFallback, which turns to an already embedded picture of the
    // same name when the file gives none. ensureBase64Image decodes what is embedded to decide
    // whether saveBase64Image has to run at all. decode thus serves both the fallback and that
    // size check. The tree writes here pass no undo manager.
    juce::Image loadWithFallback (const juce::File& file, const juce::String& imageName,
                                  const juce::ValueTree& fallbackImages, const juce::String& recoveredMessage)
    {
        auto image = file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file) : juce::Image();

        if (image.isValid() || imageName.isEmpty())
            return image;

        image = decode (fallbackImages.getChildWithName (imageName));

        if (image.isValid())
            juce::Logger::writeToLog (recoveredMessage + imageName);

        return image;
    }
}

juce::Image decode (const juce::ValueTree& imageNode)
{
    // A lookup that found no child arrives here as an invalid tree; its property reads as empty
    // text, so the result is an invalid image and callers need no check of their own.
    const auto text = imageNode.getProperty (IDs::imageData).toString();

    if (text.isEmpty())
        return {};

    // The framework's own Base64 form, as getStringFromImage writes it.
    juce::MemoryBlock bytes;

    if (! bytes.fromBase64Encoding (text))
        return {};

    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

void saveBase64BackgroundImage (juce::ValueTree images, const juce::String& path, const juce::String& imageName,
                                const juce::ValueTree& fallbackImages)
{
    if (imageName.isEmpty() || ! images.isValid())
        return;

    const auto file = FileUtil::resolveAssetFile (path);
    const auto image = loadWithFallback (file, imageName, fallbackImages,
                                         "MainComponent: saveBase64BackgroundImage RECOVERED - Using fallback data for: ");

    if (! image.isValid())
    {
        juce::Logger::writeToLog ("MainComponent: saveBase64BackgroundImage FAILED - File not found: " + path);
        return;
    }

    // The first picture embedded under a name stays, even when the file has changed since.
    if (images.getChildWithName (imageName).isValid())
        return;

    juce::ValueTree node (imageName);
    node.setProperty (IDs::imageScale, 1.0, nullptr);
    node.setProperty (IDs::imageData, getStringFromImage (image, file), nullptr);
    images.appendChild (node, nullptr);
}

// The tree is passed by value, but it is a handle to shared data, so the child appended here
// appears in the caller's tree.
void saveBase64Image (juce::ValueTree images, const juce::File& file, const juce::String& imageName,
                      const juce::ValueTree& element, bool replaceExisting, bool scaleStrip, bool fitHeight,
                      const juce::ValueTree& fallbackImages)
{
    if (imageName.isEmpty() || ! images.isValid())
        return;

    const auto image = loadWithFallback (file, imageName, fallbackImages,
                                         "MainComponent: saveBase64Image RECOVERED - Using fallback data for: ");

    if (! image.isValid())
    {
        juce::Logger::writeToLog ("MainComponent: saveBase64Image FAILED - File not found or invalid, and no fallback: "
                                  + file.getFullPathName());
        return;
    }

    juce::Logger::writeToLog ("MainComponent: saveBase64Image SUCCESS - Loading: " + file.getFileName());

    // An element without a width falls back to the image's own, which makes the scale exactly 1.
    const auto width = (double) element.getProperty (IDs::w, image.getWidth());
    const auto height = (double) element.getProperty (IDs::h, image.getHeight());
    double scale = width / image.getWidth();

    if (scaleStrip)
    {
        // Rounds the height of one scaled frame to whole pixels, at least 1, so that frame borders
        // stay on pixel rows. A 128 x 6400 strip of 64 px frames for a width of 51 has scale
        // 0.3984, or 25.5 px per frame; rounding to 26 gives 26 / 64 = 0.40625 and a strip of 52 x
        // 2600.
        if (const auto frameHeight = (double) element.getProperty (IDs::frameHeight, 0.0); frameHeight > 0.0)
            scale = std::max (1.0, std::round (frameHeight * scale)) / frameHeight;
    }
    else if (fitHeight)
    {
        scale = height / image.getHeight();
    }

    // The cast drops fractions, so a thin image could reach 0: 40 x 5 at scale 0.1 becomes 4 x
    // 0.5, stored as 4 x 1.
    const auto newWidth = std::max (1, (int) (image.getWidth() * scale));
    const auto newHeight = std::max (1, (int) (image.getHeight() * scale));
    const auto scaled = image.rescaled (newWidth, newHeight, juce::Graphics::mediumResamplingQuality);

    juce::ValueTree node (imageName);
    node.setProperty (IDs::imageScale, scale, nullptr);
    node.setProperty (IDs::imageData, getStringFromImage (scaled, file), nullptr);

    // Lookups by name return the first match, so an old child left in place would hide the new
    // one. The picture is already loaded by now, which lets the fallback tree be this same tree.
    if (replaceExisting)
        images.removeChild (images.getChildWithName (imageName), nullptr);

    images.appendChild (node, nullptr);
}

void ensureBase64Image (juce::ValueTree images, const juce::String& path, const juce::String& imageName,
                        const juce::ValueTree& element, bool scaleStrip, bool fitHeight,
                        const juce::ValueTree& fallbackImages)
{
    if (imageName.isEmpty() || ! images.isValid())
        return;

    const auto file = FileUtil::resolveAssetFile (path);

    if (const auto existing = images.getChildWithName (imageName); existing.isValid())
    {
        const auto embedded = decode (existing);

        // One side that is too small is enough: a 50 x 50 copy for a 60 x 40 element is made
        // again. Data that does not decode counts as 0 x 0, so it is replaced for an element with
        // a positive size. If no source can be loaded, the save returns before its removal step
        // and the old copy stays.
        if (embedded.getWidth() < (int) element.getProperty (IDs::w, 0)
            || embedded.getHeight() < (int) element.getProperty (IDs::h, 0))
            saveBase64Image (images, file, imageName, element, true, scaleStrip, fitHeight, fallbackImages);

        return;
    }

    saveBase64Image (images, file, imageName, element, false, scaleStrip, fitHeight, fallbackImages);
}
}
