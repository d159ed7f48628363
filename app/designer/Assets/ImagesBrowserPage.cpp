// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Assets/ImagesBrowserPage.h"
#include "canvas/ElementBase/ImageFileCheck.h"

#include "shell/Services/FileChooserService.h"
#include "GUI/DialogKeyboard.h"
#include "Utils/FolderListing.h"
#include "Utils/FreeNameCopy.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

namespace
{
    // Shows one folder of images at a time, and imports into it, creates sub-folders and drags
    // pictures out. refresh is the centre: it reads currentFolder into entries, and painting,
    // opening and dragging index that vector, so whatever changes the folder or its contents must
    // end in refresh. Moving around means setting currentFolder and refreshing. The import button
    // and the folder dialog answer later through callbacks, which check that the page still
    // exists. describeImage works out from size and folder how a picture is to be dropped.
    const juce::StringArray imageExtensions { ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".webp" };
    const juce::Colour listBackground { 0xff1a1a1a };
    const juce::Colour folderColour { 0xffe08030 };
    const char* const importFailedTitle = "Import failed";

    bool isImageFile (const juce::File& file)
    {
        return imageExtensions.contains (file.getFileExtension().toLowerCase());
    }
}

GuiAssetsBrowser::ImagesBrowserPage::ImagesBrowserPage (const juce::File& root, FileChooserService& chooser)
    : rootFolder (root), currentFolder (root), fileChooser (chooser)
{
    for (auto* button : { &backButton, &importButton, &folderButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2d2d2d));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcccccc));
        addAndMakeVisible (button);
    }

    backButton.setEnabled (false);
    backButton.onClick = [this] { goBack(); };
    importButton.onClick = [this] { importFiles(); };
    folderButton.onClick = [this] { createFolder(); };

    pathLabel.setFont (11.0f);
    pathLabel.setJustificationType (juce::Justification::centredLeft);
    pathLabel.setColour (juce::Label::textColourId, juce::Colour (0xff888888));
    addAndMakeVisible (pathLabel);

    list.setRowHeight (40);
    list.setColour (juce::ListBox::backgroundColourId, listBackground);
    addAndMakeVisible (list);

    refresh();
}

GuiAssetsBrowser::ImagesBrowserPage::~ImagesBrowserPage()
{
    // Keeps the list from calling back into this page while its members are being destroyed.
    list.setModel (nullptr);
}

//==============================================================================
void GuiAssetsBrowser::ImagesBrowserPage::refresh()
{
    // Rebuilds the rows from disk, folders first and then pictures, each group sorted. Row numbers
    // from before this call may no longer mean the same entry.
    entries.clear();
    pathLabel.setText (currentFolder == rootFolder ? rootFolder.getFileName() : currentFolder.getRelativePathFrom (rootFolder),
                       juce::dontSendNotification);
    backButton.setEnabled (currentFolder != rootFolder);

    if (currentFolder.isDirectory())
    {
        auto folders = Velmora::Platform::listFolder (currentFolder, juce::File::findDirectories);
        folders.sort();

        for (const auto& folder : folders)
            entries.push_back ({ folder.getFileName(), folder.getFullPathName(), true, {}, 0, 0 });

        auto files = Velmora::Platform::listFolder (currentFolder, juce::File::findFiles);
        files.sort();

        for (const auto& file : files)
        {
            if (! isImageFile (file) || ! Velmora::Platform::isRegularFile (file))
                continue;

            ImageEntry entry { file.getFileName(), file.getFullPathName(), false, {}, 0, 0 };

            // A file that fails to decode is still listed, with size 0 x 0 and no thumbnail;
            // describeImage then gives it a single frame and painting draws a plain square.
            if (const auto picture = Velmora::Platform::loadImage (file); picture.isValid())
            {
                // The size comes from the full picture, because the thumbnail is squeezed to 30 x
                // 30 whatever the proportions and would hide a film strip.
                entry.width = picture.getWidth();
                entry.height = picture.getHeight();
                entry.thumbnail = picture.rescaled (30, 30, juce::Graphics::lowResamplingQuality);
            }

            entries.push_back (std::move (entry));
        }
    }

    list.updateContent();
    list.repaint();
}

void GuiAssetsBrowser::ImagesBrowserPage::openEntry (int row)
{
    if (row < 0 || row >= (int) entries.size() || ! entries[(size_t) row].isFolder)
        return;

    // File takes the path over before refresh clears the entry that held it.
    currentFolder = juce::File (entries[(size_t) row].path);
    refresh();
}

void GuiAssetsBrowser::ImagesBrowserPage::goBack()
{
    // Stops at the root. Since openEntry only descends from there, climbing parent by parent leads
    // back to it: root/Knobs/Big, root/Knobs, root.
    if (currentFolder == rootFolder)
        return;

    currentFolder = currentFolder.getParentDirectory();
    refresh();
}

//==============================================================================
juce::var GuiAssetsBrowser::ImagesBrowserPage::describeImage (const ImageEntry& entry, const juce::File& folder)
{
    if (entry.isFolder)
        return {};

    juce::String kind = "StaticImage";
    auto numFrames = 1;
    auto frameHeight = entry.height;
    const auto w = entry.width, h = entry.height;

    // Film strips are taken to have square frames, the shorter side giving the frame size. 64 x
    // 1984 has 1984 % 64 = 0, so 31 frames of height 64; 640 x 64 gives 10 frames side by side;
    // 100 x 250 leaves 50 over and stays static, as does a square picture. The zero test also
    // guards the divisions.
    if (w > 0 && h > 0)
    {
        if (w < h && h % w == 0)
        {
            kind = "FilmstripImage";
            numFrames = h / w;
            frameHeight = w;
        }
        else if (w > h && w % h == 0)
        {
            kind = "FilmstripImage";
            numFrames = w / h;
            frameHeight = h;
        }
    }

    // The whole path is searched, so sub-folders such as Backgrounds/Dark count too. Only the kind
    // is replaced; frameHeight and numFrames keep the values found above.
    if (folder.getFileName().equalsIgnoreCase ("Backgrounds") || folder.getFullPathName().containsIgnoreCase ("Backgrounds"))
        kind = "BackgroundImage";

    auto* description = new juce::DynamicObject();
    description->setProperty ("source", "AssetBrowser");
    description->setProperty ("assetKind", kind);
    description->setProperty ("file", entry.path);
    description->setProperty ("category", folder.getFileName());
    description->setProperty ("imageWidth", w);
    description->setProperty ("imageHeight", h);
    description->setProperty ("frameHeight", frameHeight);
    description->setProperty ("numFrames", numFrames);
    return juce::var (description);
}

juce::var GuiAssetsBrowser::ImagesBrowserPage::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (rows.isEmpty() || ! juce::isPositiveAndBelow (rows[0], (int) entries.size()))
        return {};

    return describeImage (entries[(size_t) rows[0]], currentFolder);
}

//==============================================================================
juce::File GuiAssetsBrowser::ImagesBrowserPage::freeTargetFor (const juce::File& folder, const juce::File& chosen)
{
    return Velmora::Platform::freeChildFile (folder, chosen.getFileNameWithoutExtension(), chosen.getFileExtension());
}

void GuiAssetsBrowser::ImagesBrowserPage::importFiles()
{
    // The pattern lists the same types as imageExtensions; keep both in step, or a type could be
    // imported and then not appear in the list. The answer may come after the page is gone, hence
    // the safe pointer, and the copies go to the folder shown at that moment.
    fileChooser.chooseFilesToOpen ("Import Images", currentFolder, "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp",
                                   [safe = juce::Component::SafePointer<ImagesBrowserPage> (this)] (const juce::Array<juce::File>& chosen)
                                   {
                                       if (safe != nullptr)
                                           safe->importChosenFiles (chosen);
                                   });
}

void GuiAssetsBrowser::ImagesBrowserPage::importChosenFiles (const juce::Array<juce::File>& chosen)
{
    // Only pictures join the library; anything else is named to the user and left where it is.
    juce::Array<juce::File> refused;
    juce::StringArray notCopied;

    for (const auto& file : chosen)
    {
        if (! Velmora::Platform::isRegularFile (file))
            continue;

        // The test is whether the file decodes, not what its name says, so it is stricter than
        // isImageFile.
        if (! ImageFileCheck::decode (file).isValid())
        {
            refused.add (file);
            continue;
        }

        // A new file at a name nothing else has, never written through a link another
        // account may have put in the folder.
        if (const auto copy = Velmora::Platform::copyToFreeName (file, currentFolder); copy.result.failed())
            notCopied.add (copy.result.getErrorMessage());
    }

    // Runs before the messages, so the list already shows what was copied even when some files
    // failed.
    refresh();
    ImageFileCheck::showRefusal (refused);

    if (! notCopied.isEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, importFailedTitle, notCopied.joinIntoString ("\n"));
}

juce::Result GuiAssetsBrowser::ImagesBrowserPage::checkNewFolderName (const juce::String& name)
{
    // Trimmed just as in createFolderNamed, so the name tested is the name used: " Knobs " is
    // checked and made as "Knobs".
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return juce::Result::fail ("The name is empty.");

    if (trimmed == "." || trimmed == "..")
        return juce::Result::fail ("\"" + trimmed + "\" names no folder of its own.");

    // getChildFile reads separators as a path, so "a/b" would lead into a folder a instead of
    // naming one folder.
    if (trimmed.containsAnyOf ("/\\:"))
        return juce::Result::fail ("A folder name cannot contain / \\ or :.");

    return juce::Result::ok();
}

void GuiAssetsBrowser::ImagesBrowserPage::createFolder()
{
    folderDialog = std::make_unique<juce::AlertWindow> ("New Folder", "Enter folder name:", juce::MessageBoxIconType::NoIcon);
    folderDialog->addTextEditor ("n", "New Folder", "Name:");
    folderDialog->addButton ("Create", 1);
    folderDialog->addButton ("Cancel", 0);

    auto* window = folderDialog.get();
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = juce::Component::SafePointer<ImagesBrowserPage> (this), window] (int result)
        {
            // Ignores the answer once the page is gone or a newer dialog has taken this one's
            // place.
            if (safe == nullptr || safe->folderDialog.get() != window)
                return;

            // Takes the window out of the member first, so getFolderDialog returns null while the
            // folder is made; the window lives until this function ends, so its text can still be
            // read.
            const std::unique_ptr<juce::AlertWindow> answered (safe->folderDialog.release());

            if (result == 1)
                safe->createFolderNamed (answered->getTextEditorContents ("n"));
        }));

    Velmora::DialogKeyboard::giveToFirstTextBox (*window);
}

void GuiAssetsBrowser::ImagesBrowserPage::createFolderNamed (const juce::String& name)
{
    // A refused name ends here without a message or a refresh.
    if (checkNewFolderName (name).failed())
        return;

    // createDirectory succeeds on a folder that already exists, so a repeated name leaves that
    // folder as it is.
    currentFolder.getChildFile (name.trim()).createDirectory();
    refresh();
}

//==============================================================================
int GuiAssetsBrowser::ImagesBrowserPage::getNumRows()
{
    return (int) entries.size();
}

void GuiAssetsBrowser::ImagesBrowserPage::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, (int) entries.size()))
        return;

    const auto& entry = entries[(size_t) row];
    // With the 40-pixel rows set in the constructor d is 30, the side of the thumbnails, so they
    // are drawn at their own size.
    const auto d = (float) (height - 10);

    g.fillAll (selected ? folderColour.withAlpha (0.22f) : juce::Colour (0xff1e1e1e));

    if (entry.isFolder)
    {
        g.setColour (folderColour.withAlpha (0.75f));
        g.fillRoundedRectangle (6.0f, 5.0f, d, d, 2.0f);
        g.setColour (juce::Colour (0xfffff0c0).withAlpha (0.4f));
        g.fillRoundedRectangle (8.0f, 7.0f, 0.55f * d, 0.38f * d, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (13.0f);
    }
    else
    {
        if (entry.thumbnail.isValid())
            g.drawImageWithin (entry.thumbnail, 6, 5, (int) d, (int) d,
                               juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        else
        {
            g.setColour (juce::Colour (0xff2a2a2a));
            g.fillRect (6.0f, 5.0f, d, d);
        }

        g.setColour (juce::Colour (0xffd0d0d0));
        g.setFont (12.0f);
    }

    g.drawText (entry.name, height + 4, 0, width - height - 8, height, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (0, height - 1, width, 1);
}

void GuiAssetsBrowser::ImagesBrowserPage::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    openEntry (row);
}

void GuiAssetsBrowser::ImagesBrowserPage::paint (juce::Graphics& g)
{
    g.fillAll (listBackground);
}

void GuiAssetsBrowser::ImagesBrowserPage::resized()
{
    auto area = getLocalBounds().reduced (6);
    auto top = area.removeFromTop (22);
    backButton.setBounds (top.removeFromLeft (58).reduced (1));
    top.removeFromLeft (4);
    pathLabel.setBounds (top);

    area.removeFromTop (4);
    auto buttons = area.removeFromTop (26);
    // The half is taken from the full width before the cut, and the second button gets the rest:
    // 189 gives 94 and 95.
    importButton.setBounds (buttons.removeFromLeft (buttons.getWidth() / 2).reduced (2, 1));
    folderButton.setBounds (buttons.reduced (2, 1));

    area.removeFromTop (6);
    list.setBounds (area);
}
