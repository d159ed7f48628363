// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/EmbeddedImages.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/XmlNames.h"
#include "Utils/Platform.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace EmbeddedImages
{
namespace
{
    struct ImageProperty
    {
        const juce::Identifier& file;
        const juce::Identifier& name;
    };

    struct ElementImages
    {
        const juce::Identifier& type;
        std::vector<ImageProperty> properties;
        bool scaleStrip;
        bool fitHeight;
    };

    const std::vector<ElementImages>& imageTable()
    {
        static const std::vector<ElementImages> table {
            { IDs::KNOB,        { { IDs::stripImagePath, IDs::stripImageName } }, true, false },
            { IDs::FADER,       { { IDs::faderImagePath, IDs::faderImageName } }, false, false },
            { IDs::BUTTON,      { { IDs::onImagePath, IDs::onImageName }, { IDs::offImagePath, IDs::offImageName } }, false, false },
            { IDs::METER,       { { IDs::onImagePath, IDs::onImageName }, { IDs::offImagePath, IDs::offImageName } }, false, false },
            { IDs::VUMETER,     { { IDs::stripImagePath, IDs::stripImageName } }, true, false },
            { IDs::DRUMPAD,     { { IDs::drumImagePath, IDs::drumImageName } }, false, true },
            { IDs::MIDIMETER,   { { IDs::onImagePath, IDs::onImageName }, { IDs::offImagePath, IDs::offImageName } }, false, false },
            { IDs::STATICIMAGE, { { IDs::staticImagePath, IDs::staticImageName } }, false, false },
        };
        return table;
    }

    void trace (const juce::String& text) { juce::Logger::writeToLog (text); }

    void reportUnreadable (juce::StringArray* unreadable, const juce::String& imageName, const juce::String& path)
    {
        const auto line = "The image \"" + imageName + "\" could not be read from: " + (path.isNotEmpty() ? path : juce::String ("(no file)"));
        trace ("MainComponent: " + line);

        if (unreadable != nullptr)
            unreadable->addIfNotAlreadyThere (line);
    }

    juce::Image decodeBase64 (const juce::String& base64)
    {
        juce::MemoryBlock data;

        if (base64.isEmpty() || ! data.fromBase64Encoding (base64))
            return {};

        return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
    }

    /** The image of `file`, else the fallback's data of the same name. */
    juce::Image loadWithFallback (const juce::File& file, const juce::String& imageName, const juce::ValueTree& fallbackImages,
                                  const char* caller)
    {
        auto image = file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file) : juce::Image();

        if (! image.isValid() && fallbackImages.isValid())
        {
            image = decodeBase64 (fallbackImages.getChildWithName (imageName)[IDs::imageData].toString());

            if (image.isValid())
                trace (juce::String ("MainComponent: ") + caller + " RECOVERED - Using fallback data for: " + imageName);
        }

        return image;
    }
}

juce::File findNamedFile (const juce::String& storedPath)
{
    const auto path = Velmora::Platform::normaliseStoredPath (storedPath);

    if (path.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (path))
    {
        const auto named = Velmora::Platform::resolveStoredPath (path);
        return named.existsAsFile() ? named : juce::File();
    }

    const auto assets = FileUtil::getAssetsFile();

    if (! assets.isDirectory())
        return {};

    const auto inAssets = assets.getChildFile (path);
    return inAssets.isAChildOf (assets) && inAssets.existsAsFile() ? inAssets : juce::File();
}

bool saveBase64BackgroundImage (juce::ValueTree& images, const juce::String& path, const juce::String& imageName,
                                const juce::ValueTree& fallbackImages, juce::StringArray* unreadable)
{
    if (imageName.isEmpty())
        return true;

    if (images.getChildWithName (imageName).isValid())
        return true;

    const auto file = findNamedFile (path);
    const auto image = loadWithFallback (file, imageName, fallbackImages, "saveBase64BackgroundImage");

    if (! image.isValid())
    {
        trace ("MainComponent: saveBase64BackgroundImage FAILED - File not found: " + path);
        reportUnreadable (unreadable, imageName, path);
        return false;
    }

    juce::ValueTree child (imageName);
    child.setProperty (IDs::imageScale, 1.0, nullptr);
    child.setProperty (IDs::imageData, getStringFromImage (image, file), nullptr);
    images.appendChild (child, nullptr);
    return true;
}

bool saveBase64Image (juce::ValueTree& images, const juce::File& file, const juce::String& imageName,
                      const juce::ValueTree& element, bool replaceExisting, bool scaleStrip, bool fitHeight,
                      const juce::ValueTree& fallbackImages)
{
    if (imageName.isEmpty())
        return true;

    const auto image = loadWithFallback (file, imageName, fallbackImages, "saveBase64Image");

    if (! image.isValid())
    {
        trace ("MainComponent: saveBase64Image FAILED - File not found or invalid, and no fallback: " + file.getFullPathName());
        return false;
    }

    trace ("MainComponent: saveBase64Image SUCCESS - Loading: " + file.getFileName());

    const auto w = TreeValues::getDouble (element, IDs::w);
    const auto h = TreeValues::getDouble (element, IDs::h);
    const auto frameHeight = TreeValues::getDouble (element, IDs::frameHeight);
    double scale;

    if (scaleStrip)
    {
        scale = w / image.getWidth();

        if (frameHeight > 0)
            scale = juce::jmax (1.0, std::round (frameHeight * scale)) / frameHeight;
    }
    else
    {
        scale = fitHeight ? h / image.getHeight() : w / image.getWidth();
    }

    const auto width = (int) (image.getWidth() * scale);
    const auto height = (int) (image.getHeight() * scale);

    // An element without a size would scale the image to nothing: keep it as it is.
    if (width < 1 || height < 1 || ! std::isfinite (scale))
        scale = 1.0;

    const auto stored = scale == 1.0 ? image : image.rescaled (width, height, juce::Graphics::mediumResamplingQuality);

    juce::ValueTree child (imageName);
    child.setProperty (IDs::imageScale, scale, nullptr);
    child.setProperty (IDs::imageData, getStringFromImage (stored, file), nullptr);

    if (replaceExisting)
        images.removeChild (images.getChildWithName (imageName), nullptr);

    images.appendChild (child, nullptr);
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

    const auto embedded = decodeBase64 (existing[IDs::imageData].toString());

    // Too small (or damaged): embed it again; when that fails, what is embedded stays.
    if (embedded.getWidth() < TreeValues::getInt (element, IDs::w) || embedded.getHeight() < TreeValues::getInt (element, IDs::h))
        if (! saveBase64Image (images, file, imageName, element, true, scaleStrip, fitHeight, fallbackImages) && ! embedded.isValid())
        {
            reportUnreadable (unreadable, imageName, path);
            return false;
        }

    return true;
}

void embedReferencedImages (const juce::ValueTree& node, juce::ValueTree& images, juce::StringArray* unreadable)
{
    for (const auto& row : imageTable())
    {
        if (! node.hasType (row.type))
            continue;

        for (const auto& property : row.properties)
            ensureBase64Image (images, node[property.file].toString(), node[property.name].toString(), node,
                               row.scaleStrip, row.fitHeight, images, unreadable);
    }

    for (const auto& child : node)
        if (! child.hasType (IDs::IMAGES) && ! child.hasType (IDs::LAYERS))
            embedReferencedImages (child, images, unreadable);
}
}

namespace EmbeddedImages
{
namespace
{
    void makeValid (juce::ValueTree& node, const juce::Identifier& property)
    {
        const auto name = node[property].toString();

        if (name.isNotEmpty() && ! XmlNames::isValidXmlName (name))
            node.setProperty (property, XmlNames::makeValidXmlName (name), nullptr);
    }

    void makeElementNamesValid (juce::ValueTree node)
    {
        for (const auto& row : imageTable())
            if (node.hasType (row.type))
                for (const auto& property : row.properties)
                    makeValid (node, property.name);

        for (auto child : node)
            if (! child.hasType (IDs::IMAGES) && ! child.hasType (IDs::LAYERS))
                makeElementNamesValid (child);
    }
}

void makeImageNamesValid (juce::ValueTree& design)
{
    makeValid (design, IDs::bgImageName);
    makeElementNamesValid (design);

    auto images = design.getChildWithName (IDs::IMAGES);

    for (int i = images.getNumChildren(); --i >= 0;)
    {
        const auto image = images.getChild (i);
        const auto name = image.getType().toString();

        if (XmlNames::isValidXmlName (name))
            continue;

        const auto validName = XmlNames::makeValidXmlName (name);
        images.removeChild (i, nullptr);

        if (images.getChildWithName (validName).isValid())
            continue;

        juce::ValueTree renamed (validName);
        renamed.copyPropertiesAndChildrenFrom (image, nullptr);
        images.addChild (renamed, i, nullptr);
    }
}
}

juce::Image EmbeddedImages::decode (const juce::ValueTree& imageNode)
{
    return decodeBase64 (imageNode[IDs::imageData].toString());
}
