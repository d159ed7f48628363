// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/EmbeddedImages.h"
#include "shell/ImageReferences.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace EmbeddedImages
{
namespace
{
    void trace (const juce::String& text) { juce::Logger::writeToLog (text); }

    // The log gets a line on every call, while the optional list keeps one line per name and path,
    // however many elements share the picture.
    void reportUnreadable (juce::StringArray* unreadable, const juce::String& imageName, const juce::String& path)
    {
        const auto line = "The image \"" + imageName + "\" could not be read from: " + (path.isNotEmpty() ? path : juce::String ("(no file)"));
        trace ("MainComponent: " + line);

        if (unreadable != nullptr)
            unreadable->addIfNotAlreadyThere (line);
    }

    // Empty, undecodable or unrecognised data all give a null image, whose width and height are 0;
    // callers rely on that instead of a separate error.
    juce::Image decodeBase64 (const juce::String& base64)
    {
        juce::MemoryBlock data;

        if (base64.isEmpty() || ! data.fromBase64Encoding (base64))
            return {};

        return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
    }

    /** The image read from `file`, or else the fallback's data of the same name; `source`
        becomes what the data was read from (the file, or the fallback's record). */
    juce::Image loadWithFallback (const juce::File& file, const juce::String& imageName, const juce::ValueTree& fallbackImages,
                                  const char* caller, juce::String& source)
    {
        auto image = Velmora::Platform::loadImage (file);

        if (image.isValid())
        {
            source = file.getFullPathName();
            return image;
        }

        if (fallbackImages.isValid())
        {
            // A name without a child gives an invalid tree, whose data reads as an empty string
            // and so decodes to a null image.
            const auto fallback = fallbackImages.getChildWithName (imageName);
            image = decodeBase64 (fallback[IDs::imageData].toString());

            if (image.isValid())
            {
                // The record travels with the data: naming the file that failed to load would
                // credit it with a picture it did not supply. It stays empty when the fallback has
                // no record.
                source = recordedSource (fallback);
                trace (juce::String ("MainComponent: ") + caller + " RECOVERED - Using fallback data for: " + imageName);
            }
        }

        return image;
    }

    /** Writes the data and where it came from into the child (a source not known is left out). */
    void store (juce::ValueTree child, double scale, const juce::String& data, const juce::String& source)
    {
        // The tree is a handle to a shared node, so writing through this by-value parameter
        // changes the caller's child.
        child.setProperty (IDs::imageScale, scale, nullptr);
        child.setProperty (IDs::imageData, data, nullptr);

        // A reused child may still hold the record of its former data, so an unknown source has to
        // clear it, not merely skip the write.
        if (source.isNotEmpty())
            child.setProperty (IDs::imageSource, source, nullptr);
        else
            child.removeProperty (IDs::imageSource, nullptr);
    }

    /** The scale at which an element keeps `image`, and the image at that scale. */
    std::pair<double, juce::Image> scaledForElement (const juce::Image& image, const juce::ValueTree& element, bool scaleStrip,
                                                     bool fitHeight)
    {
        const auto w = TreeValues::getDouble (element, IDs::w);
        const auto h = TreeValues::getDouble (element, IDs::h);
        const auto frameHeight = TreeValues::getDouble (element, IDs::frameHeight);
        double scale;

        if (scaleStrip)
        {
            // A strip is fitted by width alone, because its height covers all the frames and not
            // one element.
            scale = w / image.getWidth();

            // Adjusts the scale so that one frame is a whole number of pixels high, and at least
            // one. With an image 100 wide, w = 50 and frameHeight = 65, the scale 0.5 would give
            // frames of 32.5; rounding to 33 makes it 33 / 65, about 0.508.
            if (frameHeight > 0)
                scale = juce::jmax (1.0, std::round (frameHeight * scale)) / frameHeight;
        }
        else
        {
            // One side decides and the proportions are kept. A 200 x 100 image in a 50 x 40
            // element becomes 50 x 25 when fitted by width, or 80 x 40 with `fitHeight`.
            scale = fitHeight ? h / image.getHeight() : w / image.getWidth();
        }

        const auto width = (int) (image.getWidth() * scale);
        const auto height = (int) (image.getHeight() * scale);

        // An element without a size would scale the image to nothing: keep it as it is.
        if (width < 1 || height < 1 || ! std::isfinite (scale))
            scale = 1.0;

        // At scale 1.0 the image is returned without resampling, and the width and height computed
        // above are not used.
        return { scale, scale == 1.0 ? image : image.rescaled (width, height, juce::Graphics::mediumResamplingQuality) };
    }
}

// Returns a file only when a regular one is there, otherwise an empty File. Absolute paths are
// resolved as stored paths; relative ones are looked up in the assets folder alone.
juce::File findNamedFile (const juce::String& storedPath)
{
    const auto path = Velmora::Platform::normaliseStoredPath (storedPath);

    if (path.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (path))
    {
        const auto named = Velmora::Platform::resolveStoredPath (path);
        return Velmora::Platform::isRegularFile (named) ? named : juce::File();
    }

    const auto assets = FileUtil::getAssetsFile();

    if (! assets.isDirectory())
        return {};

    // getChildFile follows "..", so a relative path such as "../x.png" can lead out of the assets
    // folder; the child test turns it away.
    const auto inAssets = assets.getChildFile (path);
    return inAssets.isAChildOf (assets) && Velmora::Platform::isRegularFile (inAssets) ? inAssets : juce::File();
}

// Unlike findNamedFile, this also gives a path for a file that is gone, so a missing picture can
// still be told from others and matched with its record. Only an empty path gives an empty result.
juce::String sourceOf (const juce::String& storedPath)
{
    if (const auto named = findNamedFile (storedPath); Velmora::Platform::isRegularFile (named))
        return named.getFullPathName();

    const auto path = Velmora::Platform::normaliseStoredPath (storedPath);

    if (path.isEmpty())
        return {};

    // juce::File expects an absolute path, so a relative one is first placed under the assets
    // folder, where findNamedFile would have looked.
    return juce::File::isAbsolutePath (path) ? juce::File (path).getFullPathName()
                                             : FileUtil::getAssetsFile().getChildFile (path).getFullPathName();
}

juce::String recordedSource (const juce::ValueTree& imageNode)
{
    // Empty both for a missing child and for data stored without a known origin.
    return imageNode[IDs::imageSource].toString();
}

// Two empty strings do not match: pictures of unknown origin must not be taken for the same one.
bool isSameSource (const juce::String& a, const juce::String& b)
{
    // A path stored on another system may name the file in another case.
    return a.isNotEmpty() && a.equalsIgnoreCase (b);
}

// Gives the string that embedding this file for this element would store. The naming pass compares
// it with the embedded data for equality, so scaling and encoding must stay the same as in
// saveBase64Image and, for backgrounds, embedAll.
juce::String encodeForElement (const juce::Image& image, const juce::File& file, const juce::ValueTree& element, bool scaleStrip,
                               bool fitHeight, bool isBackground)
{
    if (! image.isValid())
        return {};

    return getStringFromImage (isBackground ? image : scaledForElement (image, element, scaleStrip, fitHeight).second, file);
}

bool saveBase64BackgroundImage (juce::ValueTree& images, const juce::String& path, const juce::String& imageName,
                                const juce::ValueTree& fallbackImages, juce::StringArray* unreadable)
{
    if (imageName.isEmpty())
        return true;

    // Data already under the name is kept unread and unchecked; renewing a background from its
    // file is done in embedAll.
    if (images.getChildWithName (imageName).isValid())
        return true;

    const auto file = findNamedFile (path);
    juce::String source;
    const auto image = loadWithFallback (file, imageName, fallbackImages, "saveBase64BackgroundImage", source);

    if (! image.isValid())
    {
        trace ("MainComponent: saveBase64BackgroundImage FAILED - File not found: " + path);
        reportUnreadable (unreadable, imageName, path);
        return false;
    }

    // The child's type is the image name, which is how getChildWithName finds it later.
    juce::ValueTree child (imageName);
    store (child, 1.0, getStringFromImage (image, file), source);
    images.appendChild (child, nullptr);
    return true;
}

// Scales the image for the element and stores it, logging a failure but leaving the report to the
// caller. With `replaceExisting` false it appends without looking for a child of that name, so the
// caller must know there is none. On failure `images` is unchanged.
bool saveBase64Image (juce::ValueTree& images, const juce::File& file, const juce::String& imageName,
                      const juce::ValueTree& element, bool replaceExisting, bool scaleStrip, bool fitHeight,
                      const juce::ValueTree& fallbackImages)
{
    if (imageName.isEmpty())
        return true;

    juce::String source;
    const auto image = loadWithFallback (file, imageName, fallbackImages, "saveBase64Image", source);

    if (! image.isValid())
    {
        trace ("MainComponent: saveBase64Image FAILED - File not found or invalid, and no fallback: " + file.getFullPathName());
        return false;
    }

    trace ("MainComponent: saveBase64Image SUCCESS - Loading: " + file.getFileName());
    const auto [scale, stored] = scaledForElement (image, element, scaleStrip, fitHeight);

    // An image replaced keeps its place among the others.
    auto child = replaceExisting ? images.getChildWithName (imageName) : juce::ValueTree();

    // Reached when nothing is to be replaced or the name has no child yet.
    if (! child.isValid())
    {
        child = juce::ValueTree (imageName);
        images.appendChild (child, nullptr);
    }

    store (child, scale, getStringFromImage (stored, file), source);
    return true;
}

bool ensureBase64Image (juce::ValueTree& images, const juce::String& path, const juce::String& imageName,
                        const juce::ValueTree& element, bool scaleStrip, bool fitHeight,
                        const juce::ValueTree& fallbackImages, juce::StringArray* unreadable)
{
    if (imageName.isEmpty())
        return true;

    const auto file = findNamedFile (path);
    const auto existing = images.getChildWithName (imageName);

    if (! existing.isValid())
    {
        if (saveBase64Image (images, file, imageName, element, false, scaleStrip, fitHeight, fallbackImages))
            return true;

        reportUnreadable (unreadable, imageName, path);
        return false;
    }

    // Data that cannot be decoded measures 0 x 0 and so counts as too small for an element with a
    // size. A stored 100 x 50 image is also embedded again for a 120 x 50 element, since 100 <
    // 120.
    const auto embedded = decodeBase64 (existing[IDs::imageData].toString());

    // Too small (or damaged): embed it again; when that fails, what is embedded stays.
    if (embedded.getWidth() < TreeValues::getInt (element, IDs::w) || embedded.getHeight() < TreeValues::getInt (element, IDs::h))
        if (! saveBase64Image (images, file, imageName, element, true, scaleStrip, fitHeight, fallbackImages) && ! embedded.isValid())
        {
            // Reported only when embedding failed and the old data cannot be decoded either; a
            // picture that is merely too small is not reported.
            reportUnreadable (unreadable, imageName, path);
            return false;
        }

    return true;
}

namespace
{
    /** Embeds the references in order; the first of each name whose file reads is embedded
        anew from it, the others follow the rule for an image already there. */
    void embedAll (const std::vector<ImageReferences::Reference>& references, juce::ValueTree& images, juce::StringArray* unreadable)
    {
        // Names embedded from their file in this run. Without it, each later reference would scale
        // the picture anew to its own size. When a large square picture is used at 40 x 40 and
        // then 80 x 80, the second use finds 40 < 80 and enlarges it; in the reverse order the 80
        // x 80 data stays.
        juce::StringArray renewed;

        for (const auto& reference : references)
        {
            const auto name = reference.imageName();

            if (name.isEmpty())
                continue;

            if (! renewed.contains (name))
            {
                const auto file = findNamedFile (reference.storedPath());

                if (reference.isBackground)
                {
                    // The decoded image is tested, not just the file's presence, so a damaged file
                    // falls through to the code below and leaves the embedded data alone.
                    if (const auto image = Velmora::Platform::loadImage (file); image.isValid())
                    {
                        // Reusing the child keeps its place in IMAGES and avoids a second child of
                        // the same name.
                        auto child = images.getChildWithName (name);

                        if (! child.isValid())
                        {
                            child = juce::ValueTree (name);
                            images.appendChild (child, nullptr);
                        }

                        store (child, 1.0, getStringFromImage (image, file), file.getFullPathName());
                        renewed.add (name);
                        continue;
                    }
                }
                // No fallback here: data already embedded is only ever kept, never scaled again.
                else if (Velmora::Platform::isRegularFile (file)
                         && saveBase64Image (images, file, name, reference.node, true, reference.scaleStrip, reference.fitHeight, {}))
                {
                    renewed.add (name);
                    continue;
                }
            }

            // Reached when the name was already renewed or this reference's file gave no image. A
            // background then accepts whatever its name holds, while an element still checks that
            // the data is large enough.
            if (reference.isBackground)
                saveBase64BackgroundImage (images, reference.storedPath(), name, images, unreadable);
            else
                ensureBase64Image (images, reference.storedPath(), name, reference.node, reference.scaleStrip,
                                   reference.fitHeight, images, unreadable);
        }
    }
}

void embedReferencedImages (const juce::ValueTree& node, juce::ValueTree& images, juce::StringArray* unreadable)
{
    embedAll (ImageReferences::of (node, false), images, unreadable);
}

// Runs the same pass as embedReferencedImages, differing only in the flag given to
// ImageReferences::of. The order of the references matters, since the first readable one sets the
// size each name starts with.
void embedDesignImages (const juce::ValueTree& design, juce::ValueTree& images, juce::StringArray* unreadable)
{
    embedAll (ImageReferences::of (design, true), images, unreadable);
}

// Gives the picture at its stored size, without undoing `imageScale`; a missing child or unusable
// data gives a null image.
juce::Image decode (const juce::ValueTree& imageNode)
{
    return decodeBase64 (imageNode[IDs::imageData].toString());
}
}
