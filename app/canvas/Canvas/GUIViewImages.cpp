// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's images: the background, replacing an image asset everywhere, and the colour
// filter over the picture of the face.
#include "canvas/Canvas/GUIView.h"
#include "canvas/ElementBase/ProjectImageFile.h"

#include "GUI/HueSaturationFilter.h"
#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

namespace
{
    /** Elements that name an image asset by this property (the full path after a replacement). */
    const juce::Identifier assetName { "assetName" };

    /** The image name and path properties of a kind whose images the replacement follows. */
    struct ReplacedImageProperties
    {
        const juce::Identifier& type;
        const juce::Identifier& name;
        const juce::Identifier& path;
    };

    const ReplacedImageProperties replacedImages[] = {
        { IDs::KNOB,        IDs::stripImageName,  IDs::stripImagePath },
        { IDs::BUTTON,      IDs::onImageName,     IDs::onImagePath },
        { IDs::BUTTON,      IDs::offImageName,    IDs::offImagePath },
        { IDs::STATICIMAGE, IDs::staticImageName, IDs::staticImagePath },
        { IDs::DRUMPAD,     IDs::drumImageName,   IDs::drumImagePath },
    };

    void replaceIn (juce::ValueTree node, const juce::String& oldName, const juce::String& newName,
                    const juce::String& newFilePath, juce::UndoManager* undo)
    {
        for (const auto& images : replacedImages)
        {
            if (node.hasType (images.type) && TreeValues::getString (node, images.name) == oldName)
            {
                node.setProperty (images.name, newName, undo);
                node.setProperty (images.path, newFilePath, undo);
            }
        }

        if (node.hasProperty (assetName) && TreeValues::getString (node, assetName) == oldName)
            node.setProperty (assetName, newFilePath, undo);

        for (auto child : node)
            replaceIn (child, oldName, newName, newFilePath, undo);
    }
}

juce::File GUIView::getBackgroundsFolder()
{
    const auto assets = FileUtil::getAssetsFile();

    if (const auto folder = assets.getChildFile ("Backgrounds"); folder.isDirectory())
        return folder;

    if (const auto folder = assets.getChildFile ("Images/Backgrounds"); folder.isDirectory())
        return folder;

    return assets.getChildFile ("Backgrounds");
}

bool GUIView::loadBackgroundImage()
{
    const auto name = TreeValues::getString (guiTree, IDs::bgImageName);
    juce::Image image;

    if (name == "default_bg")
    {
        // Shipped in the backgrounds folder of an installation, or with the other shipped
        // images in the assets folder itself.
        for (const auto& folder : { getBackgroundsFolder(), FileUtil::getAssetsFile() })
            if (const auto file = folder.getChildFile ("default_bg.png"); ! image.isValid() && Velmora::Platform::isRegularFile (file))
                image = Velmora::Platform::loadCachedImage (file);
    }
    else
    {
        const auto path = TreeValues::getString (guiTree, IDs::bgImagePath);
        image = ProjectImageFile::load (path);

        // A background whose file has moved is looked for by its file name in the backgrounds
        // folder (only directly in it); a find becomes the stored path, without undo.
        if (! image.isValid() && ! Velmora::Platform::isRegularFile (ProjectImageFile::resolve (path, FileUtil::getAssetsFile())))
        {
            if (const auto found = ProjectImageFile::findByName (path, getBackgroundsFolder()); found != juce::File())
            {
                image = Velmora::Platform::loadCachedImage (found);

                if (image.isValid())
                    guiTree.setProperty (IDs::bgImagePath, found.getFullPathName(), nullptr);
            }
        }

        if (! image.isValid() && path.isNotEmpty())
            ProjectImageFile::reportUnreadable (path);
    }

    backgroundImage = std::make_unique<juce::Image> (image);
    return TreeValues::getBool (guiTree, IDs::bgImageOnOff);
}

//==============================================================================
void GUIView::replaceAssetGlobally (const juce::String& oldName, const juce::String& newFilePath)
{
    if (oldName.isEmpty() || newFilePath.isEmpty() || ! guiTree.isValid())
        return;

    VUndoManager::newTransaction ("Global Asset Replacement: " + oldName);

    // The name becomes the node type of the image under IMAGES, so it must be an XML name.
    const auto newName = imageNameForFile (juce::File (newFilePath));
    replaceIn (guiTree, oldName, newName, newFilePath, VUndoManager::get());
    repaint();
}

void GUIView::filterSnapshot (juce::Image& image)
{
    ++snapshotRebuilds;
    applyHueSaturationToImage (image, TreeValues::getFloat (guiTree, IDs::hue), TreeValues::getFloat (guiTree, IDs::saturation),
                               TreeValues::getFloat (guiTree, IDs::lightness));
}
