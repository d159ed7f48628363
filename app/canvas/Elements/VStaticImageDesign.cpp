// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VStaticImageDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/ElementBase/Placeholder.h"
#include "canvas/ElementBase/ProjectImageFile.h"

#include "GUI/HueSaturationFilter.h"
#include "GUI/VStaticImage.h"
#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

namespace
{
    // Shows the picture named by the node, with an optional hue and saturation filter. update
    // reads the file only when its key changes or no valid picture is held, keeps the unfiltered
    // result in loadedImage and filters a fresh copy for each rebuild, so filter edits never add
    // up. Name and path changes rebuild at once, while filter changes are gathered by a timer.
    // loadImage may correct the stored path itself, and a flag keeps that write from starting
    // another update. In interactive mode, a release on an image with a panelId flips its
    // toggleState.
    const juce::String staticImageDefaultName { "default_static" };

    DesignElement::Traits staticImageTraits()
    {
        DesignElement::Traits traits { ElementKind::staticImage,
                                       "Image Actions:",
                                       { { DesignElement::actionDuplicate, "Duplicate Image" },
                                         { DesignElement::actionRemove, "Remove Image" },
                                         { DesignElement::actionReplaceAsset, "Replace Image/Asset" } },
                                       "Move static image" };
        traits.rightPressAlsoSelects = true;
        return traits;
    }

    // These properties change only the filtered copy and not the file, so they can wait for the
    // timer and need no new load.
    bool isFilterProperty (const juce::Identifier& property)
    {
        return property == IDs::hueSaturationOn || property == IDs::hue || property == IDs::saturation
            || property == IDs::lightness;
    }
}

VStaticImageDesign::VStaticImageDesign (const juce::ValueTree& imageNode)
    : DesignElement (imageNode, staticImageTraits())
{
}

VStaticImageDesign::~VStaticImageDesign()
{
    // No callback may reach this object once its members start to go.
    stopTimer();
}

std::unique_ptr<DesignElement> VStaticImageDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto image = std::make_unique<VStaticImageDesign> (node);
    image->addListener (&canvas);
    return image;
}

VStaticImage* VStaticImageDesign::getStaticImage() const
{
    return dynamic_cast<VStaticImage*> (getInnerControl());
}

//==============================================================================
juce::Image VStaticImageDesign::loadImage()
{
    ++loads;
    const auto name = TreeValues::getString (node, IDs::staticImageName);

    if (name == staticImageDefaultName)
    {
        // The shipped default lives in the images folder of an installation, or with the other
        // shipped images directly in the assets folder.
        for (const auto& folder : { FileUtil::getImagesFile(), FileUtil::getAssetsFile() })
            if (const auto file = folder.getChildFile (staticImageDefaultName + ".png"); Velmora::Platform::isRegularFile (file))
                return Velmora::Platform::loadCachedImage (file);

        // The default name never falls back to the stored path, and a missing default is not
        // reported.
        return {};
    }

    const auto path = TreeValues::getString (node, IDs::staticImagePath);

    if (auto image = ProjectImageFile::load (path); image.isValid())
        return image;

    // A file that has moved is looked for by its file name directly in the images folder (a
    // find becomes the stored path, without undo), then in the assets folder itself.
    if (! Velmora::Platform::isRegularFile (ProjectImageFile::resolve (path, FileUtil::getAssetsFile())))
    {
        // The assets folder is tried only when the images folder has no file of that name. A file
        // that is found there but cannot be decoded goes on to the report below.
        if (const auto found = ProjectImageFile::findByName (path, FileUtil::getImagesFile()); found != juce::File())
        {
            if (auto image = Velmora::Platform::loadCachedImage (found); image.isValid())
            {
                {
                    // A ValueTree calls its listeners during setProperty, so nodePropertyChanged
                    // runs before this block ends. Without the flag it would mark the key as stale
                    // and enter update again in the middle of this load.
                    const juce::ScopedValueSetter<bool> rewriting (rewritingPath, true);
                    node.setProperty (IDs::staticImagePath, found.getFullPathName(), nullptr);
                }

                // update has already set loadedKey to the old path. Replacing it with the new one
                // lets the next update find a matching key and keep the picture instead of reading
                // the file again.
                loadedKey = found.getFullPathName();
                return image;
            }
        }
        else if (const auto inAssets = ProjectImageFile::findByName (path, FileUtil::getAssetsFile()); inAssets != juce::File())
        {
            if (auto image = Velmora::Platform::loadCachedImage (inAssets); image.isValid())
                return image;
        }
    }

    // An empty path means that no file was named, so there is nothing to report.
    if (path.isNotEmpty())
        ProjectImageFile::reportUnreadable (path);

    return {};
}

void VStaticImageDesign::update()
{
    const auto name = TreeValues::getString (node, IDs::staticImageName);
    // The default image is keyed by its name because its stored path is not used; any other image
    // is keyed by its path.
    const auto key = name == staticImageDefaultName ? staticImageDefaultName : TreeValues::getString (node, IDs::staticImagePath);

    // An invalid picture counts as a reason to load, so a missing file is tried again on every
    // update and shows up at the first rebuild after it appears.
    if (! keyIsCurrent || key != loadedKey || ! loadedImage.isValid())
    {
        // Set before the call because loadImage may replace the key with a corrected path; setting
        // it afterwards would undo that.
        loadedKey = key;
        keyIsCurrent = true;
        loadedImage = loadImage();
    }

    ++rebuilds;

    if (loadedImage.isValid())
    {
        // Assigning a juce::Image shares its pixels. The filter changes them in place, so without
        // a real copy it would alter loadedImage, and each rebuild would filter the already
        // filtered result.
        auto picture = loadedImage.createCopy();

        if (TreeValues::getBool (node, IDs::hueSaturationOn))
            applyHueSaturationToImage (picture, TreeValues::getFloat (node, IDs::hue), TreeValues::getFloat (node, IDs::saturation),
                                       TreeValues::getFloat (node, IDs::lightness));

        auto control = std::make_unique<VStaticImage>();
        control->setImage (picture);
        setInnerControl (std::move (control));
    }
    else
    {
        // Removes the old picture, so that paint shows the placeholder in its place.
        setInnerControl (nullptr);
    }

    readBoundsMigratingLegacySize();
    resized();
    repaint();
}

void VStaticImageDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // This is loadImage's own write of the corrected path; the update that called it is still
    // running and will use the picture.
    if (property == IDs::staticImagePath && rewritingPath)
        return;

    if (property == IDs::staticImageName || property == IDs::staticImagePath)
    {
        // A new path is read again, even when it names the same file.
        keyIsCurrent = false;
        update();
        return;
    }

    if (isFilterProperty (property))
    {
        pendingFilterUpdate = true;

        // The timer is not restarted while it runs, so a long drag on a slider still refreshes
        // about every 50 ms. Changes at 0, 20 and 40 ms lead to a single rebuild at about 50 ms.
        if (! isTimerRunning())
            startTimer (50);
    }
}

void VStaticImageDesign::timerCallback()
{
    // Makes the timer a single shot. Stopping it before update means that a filter change arriving
    // during the rebuild can start it again.
    stopTimer();

    // Reads and clears the flag in one step, before the rebuild, so a request made during update
    // stays pending.
    if (pendingFilterUpdate.exchange (false))
        update();
}

//==============================================================================
void VStaticImageDesign::mouseDown (const juce::MouseEvent& event)
{
    // An interactive image does not pass the press to the base class, so the base's press handling
    // applies only while designing.
    if (! isInteractive())
        DesignElement::mouseDown (event);
}

void VStaticImageDesign::mouseUp (const juce::MouseEvent& event)
{
    if (isInteractive())
    {
        // Without a panelId the image has nothing to switch, and the release is ignored.
        if (TreeValues::getString (node, IDs::panelId).isEmpty())
            return;

        const auto compIndex = getCompIndex();
        // The new state is worked out once, before the node is written. Reading it again
        // afterwards would give the opposite value, and the listeners would hear the wrong one.
        const auto state = ! TreeValues::getBool (node, IDs::toggleState);

        // The canvas is preferred for the switch; without one the node is set directly, outside
        // undo.
        if (auto* canvas = findCanvas())
            canvas->switchToggle (node, state);
        else
            node.setProperty (IDs::toggleState, state, nullptr);

        listeners.call ([compIndex, state] (Listener& l) { l.toggleClicked (compIndex, state); });
        return;
    }

    // The release stores the element's present position and size in the node. A popup click is
    // left out, as it opens a menu and moves nothing.
    if (! event.mods.isPopupMenu())
        writeBoundsToNode (getBounds());
}

void VStaticImageDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void VStaticImageDesign::replaceAsset()
{
    chooseReplacementAsset ([this] (const juce::File& chosen) { applyAsset (chosen); });
}

void VStaticImageDesign::applyAsset (const juce::File& file)
{
    // Only the default background's name keeps the new file to this image: every other name,
    // "default_static" included, is replaced wherever it is used.
    if (replaceSharedAsset (TreeValues::getString (node, IDs::staticImageName), "default_bg", file))
        return;

    // The name becomes the node type of the image under IMAGES, so it must be an XML name.
    auto* undo = VUndoManager::get();
    // Each write reaches nodePropertyChanged and rebuilds the image. The new picture is certain
    // only after the second one, because the file is found by its path. Both go through the same
    // undo manager.
    node.setProperty (IDs::staticImageName, imageNameForFile (file), undo);
    node.setProperty (IDs::staticImagePath, file.getFullPathName(), undo);
    announceAssetApplied ("this image");
}

//==============================================================================
bool VStaticImageDesign::isSelectedOnCanvas() const
{
    const auto compIndex = getCompIndex();

    if (auto* canvas = findCanvas(); canvas != nullptr && canvas->isComponentSelected (compIndex))
        return true;

    // Falls back on the selection stored in the GUI tree when there is no canvas or it does not
    // report the image as selected. Indexes of 0 or less are never matched against the tree.
    return compIndex > 0 && TreeValues::getInt (guiTree, IDs::selectedComp) == compIndex;
}

void VStaticImageDesign::paint (juce::Graphics& g)
{
    if (getInnerControl() == nullptr || ! loadedImage.isValid())
        Placeholder::paintMissing (g, getLocalBounds(), "Missing Image");

    if (isSelectedOnCanvas())
    {
        g.setColour (juce::Colour (0xff0000ff));
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 2.0f);
    }
}
