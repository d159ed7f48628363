// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/EmbeddedImages.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/XmlNames.h"
#include "Utils/Platform.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <map>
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

    // An image replaced keeps its place among the others.
    auto child = replaceExisting ? images.getChildWithName (imageName) : juce::ValueTree();

    if (! child.isValid())
    {
        child = juce::ValueTree (imageName);
        images.appendChild (child, nullptr);
    }

    child.setProperty (IDs::imageScale, scale, nullptr);
    child.setProperty (IDs::imageData, getStringFromImage (stored, file), nullptr);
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

namespace
{
    /** One image a design names: the node holding the two properties, with the embedding rule
        of its element kind (the background is kept at its own size). */
    struct ImageReference
    {
        juce::ValueTree node;
        const juce::Identifier& file;
        const juce::Identifier& name;
        bool isBackground, scaleStrip, fitHeight;

        juce::String imageName() const { return node[name].toString(); }
        juce::String storedPath() const { return node[file].toString(); }
    };

    void collectElementReferences (const juce::ValueTree& node, std::vector<ImageReference>& references)
    {
        for (const auto& row : imageTable())
            if (node.hasType (row.type))
                for (const auto& property : row.properties)
                    references.push_back ({ node, property.file, property.name, false, row.scaleStrip, row.fitHeight });

        for (const auto& child : node)
            if (! child.hasType (IDs::IMAGES) && ! child.hasType (IDs::LAYERS))
                collectElementReferences (child, references);
    }

    std::vector<ImageReference> referencesOf (const juce::ValueTree& design, bool withBackground)
    {
        std::vector<ImageReference> references;

        if (withBackground)
            references.push_back ({ design, IDs::bgImagePath, IDs::bgImageName, true, false, false });

        collectElementReferences (design, references);
        return references;
    }

    /** Embeds the references in order; the first of each name whose file reads is embedded
        anew from it, the others follow the rule for an image already there. */
    void embedAll (const std::vector<ImageReference>& references, juce::ValueTree& images, juce::StringArray* unreadable)
    {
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
                    if (const auto image = file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file) : juce::Image(); image.isValid())
                    {
                        auto child = images.getChildWithName (name);

                        if (! child.isValid())
                        {
                            child = juce::ValueTree (name);
                            images.appendChild (child, nullptr);
                        }

                        child.setProperty (IDs::imageScale, 1.0, nullptr);
                        child.setProperty (IDs::imageData, getStringFromImage (image, file), nullptr);
                        renewed.add (name);
                        continue;
                    }
                }
                // No fallback here: data already embedded is only ever kept, never scaled again.
                else if (file.existsAsFile()
                         && saveBase64Image (images, file, name, reference.node, true, reference.scaleStrip, reference.fitHeight, {}))
                {
                    renewed.add (name);
                    continue;
                }
            }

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
    embedAll (referencesOf (node, false), images, unreadable);
}

void embedDesignImages (const juce::ValueTree& design, juce::ValueTree& images, juce::StringArray* unreadable)
{
    embedAll (referencesOf (design, true), images, unreadable);
}

void makeImageNamesDistinct (juce::ValueTree& design)
{
    const auto references = referencesOf (design, true);

    // What a reference shows: its file, or (none readable) the data under its name.
    const auto sourceOf = [] (const ImageReference& reference)
    {
        const auto file = findNamedFile (reference.storedPath());
        return file.existsAsFile() ? file.getFullPathName() : juce::String();
    };

    juce::StringArray taken;

    for (const auto& reference : references)
        taken.addIfNotAlreadyThere (reference.imageName());

    for (const auto& image : design.getChildWithName (IDs::IMAGES))
        taken.addIfNotAlreadyThere (image.getType().toString());

    juce::StringArray names;

    for (const auto& reference : references)
        if (reference.imageName().isNotEmpty())
            names.addIfNotAlreadyThere (reference.imageName());

    for (const auto& name : names)
    {
        std::vector<const ImageReference*> sharing;
        juce::StringArray sources;

        for (const auto& reference : references)
        {
            if (reference.imageName() == name)
            {
                sharing.push_back (&reference);
                sources.addIfNotAlreadyThere (sourceOf (reference));
            }
        }

        if (sources.size() < 2)
            continue;

        // The picture that keeps the name: one with no file left, else the first.
        const auto keeper = sources.contains ({}) ? juce::String() : sources[0];
        std::map<juce::String, juce::String> renamed;

        for (const auto* reference : sharing)
        {
            const auto source = sourceOf (*reference);

            if (source == keeper)
                continue;

            auto& newName = renamed[source];

            if (newName.isEmpty())
            {
                for (int number = 2; newName.isEmpty() || taken.contains (newName); ++number)
                    newName = name + "_" + juce::String (number);

                taken.add (newName);
            }

            auto node = reference->node;
            node.setProperty (reference->name, newName, nullptr);
        }
    }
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
