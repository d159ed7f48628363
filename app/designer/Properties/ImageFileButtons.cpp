// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ImageFileButtons.h"

#include "designer/Properties/PropertyText.h"

#include "canvas/ElementBase/ImageFileCheck.h"

#include "shell/Services/FileChooserService.h"

namespace
{
    // Lets the user pick an image file and writes the result into the bound values. In both rows a
    // click opens the chooser in the documents folder, and its answer arrives later in fileChosen,
    // which decodes the file before writing. The background row stores just name and path, while
    // the element row also derives sizes and frame data from the picture. Either row uses the
    // chooser it was given or creates its own on first need.
    juce::File documentsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }
}

//==============================================================================
LoadBGButton::LoadBGButton (const juce::String& label, const juce::Value& name, const juce::Value& path,
                            FileChooserService* chooserToUse)
    : juce::ButtonPropertyComponent (label, true),
      imageName (name),
      imagePath (path),
      chooser (chooserToUse)
{
    // Puts the caption on the button. It has to run in this constructor, because getButtonText
    // cannot be reached virtually while the base class is being built.
    refresh();
}

// Defined here because the header just forward-declares FileChooserService, and the unique_ptr
// needs the full type to delete it.
LoadBGButton::~LoadBGButton() = default;

juce::String LoadBGButton::getButtonText() const
{
    return "Choose file...";
}

FileChooserService& LoadBGButton::getChooser()
{
    if (chooser != nullptr)
        return *chooser;

    // Created on the first click without a given chooser, then kept, so the returned reference
    // stays valid as long as the row.
    if (ownChooser == nullptr)
        ownChooser = FileChooserService::createNative();

    return *ownChooser;
}

void LoadBGButton::buttonClicked()
{
    getChooser().chooseFileToOpen ("Select background image", documentsFolder(), imageFilePatterns,
                                   [row = juce::Component::SafePointer<LoadBGButton> (this)] (const juce::File& file)
                                   {
                                       // The captured SafePointer turns null when the row is
                                       // deleted, which a plain this pointer would not do.
                                       if (row != nullptr)
                                           row->fileChosen (file);
                                   });
}

void LoadBGButton::fileChosen (const juce::File& file)
{
    if (file == juce::File() || file.getFullPathName().isEmpty())
        return;

    // A file that is no picture would leave the face without a background.
    if (! ImageFileCheck::decodeOrRefuse (file).isValid())
        return;

    imageName = imageNameForChosenFile (file);
    imagePath = file.getFullPathName();
}

//==============================================================================
LoadImageButton::LoadImageButton (const juce::String& label, const juce::String& title, const Values& valuesToUse,
                                  bool isFilmStrip, FileChooserService* chooserToUse)
    : juce::ButtonPropertyComponent (label, true),
      filmStrip (isFilmStrip),
      dialogTitle (title),
      values (valuesToUse),
      chooser (chooserToUse)
{
    // The listener sits on the row's own Value, which shares its source with the caller's, so a
    // name changed elsewhere, by undo for example, also updates the caption.
    values.imageName.addListener (this);
    refresh();
}

LoadImageButton::~LoadImageButton()
{
    values.imageName.removeListener (this);
}

juce::String LoadImageButton::getButtonText() const
{
    return values.imageName.toString();
}

FileChooserService& LoadImageButton::getChooser()
{
    if (chooser != nullptr)
        return *chooser;

    if (ownChooser == nullptr)
        ownChooser = FileChooserService::createNative();

    return *ownChooser;
}

void LoadImageButton::buttonClicked()
{
    getChooser().chooseFileToOpen (dialogTitle, documentsFolder(), imageFilePatterns,
                                   [row = juce::Component::SafePointer<LoadImageButton> (this)] (const juce::File& file)
                                   {
                                       if (row != nullptr)
                                           row->fileChosen (file);
                                   });
}

void LoadImageButton::fileChosen (const juce::File& file)
{
    if (file == juce::File() || file.getFullPathName().isEmpty())
        return;

    const auto image = ImageFileCheck::decodeOrRefuse (file);

    if (! image.isValid())
        return;

    const auto load = computeImageLoad (image.getWidth(), image.getHeight(), filmStrip);

    // One size goes to both properties, so frames are square: a frameSize of 64 writes 64 as
    // height and as width. Without the flag the old frame values stay.
    if (load.setsFrames)
    {
        values.frameHeight = load.frameSize;
        values.frameWidth = load.frameSize;
    }

    // Has its own flag, so the frame size can be written while the stored count is left alone.
    if (load.setsFrameCount)
        values.frameCount = load.frameCount;

    values.width = load.elementWidth;
    values.height = load.elementHeight;
    values.imagePath = file.getFullPathName();
    // Written last, so that whatever reacts to the name finds the path and sizes already in place.
    values.imageName = imageNameForChosenFile (file);
    // Value listeners are normally called later through the message queue; this shows the new name
    // at once.
    refresh();
}
