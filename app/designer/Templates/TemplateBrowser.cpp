// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Templates/TemplateBrowser.h"

#include "Parameters/FileUtil.h"
#include "Utils/FolderListing.h"
#include "Utils/RegularFileMedia.h"

// One callback is shared by all browsers. It starts out empty, and calling an empty std::function
// throws, so test it before use.
std::function<void()> TemplateBrowser::onTemplatesChanged;

// The list starts a drag of the pressed row itself (the model gives the description), with
// the default drag image and dragging into other windows allowed.
TemplateBrowser::TemplateBrowser()
{
    title.setFont (juce::Font (16.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (title);

    // Capturing `this` is enough because the button is a member and cannot outlive the browser.
    refreshButton.onClick = [this] { refreshTemplateList(); };
    addAndMakeVisible (refreshButton);

    list.setRowHeight (80);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    // Fills the list at once, so templates show without a press of the refresh button.
    refreshTemplateList();
}

TemplateBrowser::~TemplateBrowser()
{
    // The list is destroyed only after this body has run. Detaching the model first keeps it from
    // calling back into a browser that is already being torn down.
    list.setModel (nullptr);
}

// templateFiles and thumbnails are parallel arrays indexed by row, so they are cleared and
// refilled together.
void TemplateBrowser::refreshTemplateList()
{
    templateFiles.clear();
    thumbnails.clear();

    const auto folder = FileUtil::getTemplatesDirectory();

    if (! folder.isDirectory())
        folder.createDirectory();

    auto files = Velmora::Platform::listFolder (folder, juce::File::findFiles, "*.vlmraTemplate");
    // Sorting fixes the row order, which then does not depend on how the file system lists the
    // folder.
    files.sort();

    for (const auto& file : files)
    {
        templateFiles.add (file);
        const auto picture = file.withFileExtension ("png");
        // An entry is added even when there is no usable picture; skipping it would shift the
        // thumbnails of all later rows. "Pad.vlmraTemplate" is paired with "Pad.png" in the same
        // folder.
        thumbnails.add (Velmora::Platform::loadImage (picture));
    }

    // updateContent makes the list ask for the row count again. The repaint is needed as well,
    // since the same number of rows may now stand for other files.
    list.updateContent();
    list.repaint();
}

juce::var TemplateBrowser::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // Only the first selected row is dragged. The empty result tells the list box not to start a
    // drag.
    if (rows.isEmpty() || ! juce::isPositiveAndBelow (rows[0], templateFiles.size()))
        return {};

    auto* description = new juce::DynamicObject();
    description->setProperty ("source", "TemplateBrowser");
    description->setProperty ("templateFile", templateFiles[rows[0]].getFullPathName());
    // DynamicObject is reference counted and the var takes hold of it, so it must not be deleted
    // by hand.
    return juce::var (description);
}

void TemplateBrowser::confirmDeleteTemplate (int row)
{
    if (! juce::isPositiveAndBelow (row, templateFiles.size()))
        return;

    // The dialog works on a copy of the file and not on the row, so a refresh while it is open
    // cannot turn the deletion onto another template.
    const auto file = templateFiles[row];
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Delete Template")
                             .withMessage ("Are you sure you want to delete '" + file.getFileNameWithoutExtension() + "'?")
                             .withButton ("Delete")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);

    juce::AlertWindow::showAsync (options, [safe = juce::Component::SafePointer<TemplateBrowser> (this), file] (int result)
                                  {
                                      // The dialog returns at once and may outlive the browser, so
                                      // the pointer is checked first. Any result but 1, the Delete
                                      // button, leaves the files alone.
                                      if (safe != nullptr && result == 1)
                                          safe->deleteTemplate (file);
                                  });
}

// The preview goes with its template, or a stray picture would stay in the folder. The refresh
// reads the folder again, so a template that could not be deleted remains listed.
void TemplateBrowser::deleteTemplate (const juce::File& file)
{
    Velmora::Platform::deleteItem (file);
    Velmora::Platform::deleteItem (file.withFileExtension ("png"));
    refreshTemplateList();
}

//==============================================================================
int TemplateBrowser::getNumRows()
{
    return templateFiles.size();
}

void TemplateBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, templateFiles.size()))
        return;

    if (selected)
        g.fillAll (juce::Colours::white.withAlpha (0.1f));

    // In a row 300 wide and 80 high the side is 72, which makes the picture a 68 x 68 square at
    // (6, 6).
    const auto side = juce::jmin (width - 8, height - 8);
    const juce::Rectangle<int> picture (6, 6, side - 4, height - 12);

    if (const auto& thumbnail = thumbnails.getReference (row); thumbnail.isValid())
    {
        // Small pictures keep their size and are centred; larger ones shrink to fit with their
        // proportions kept.
        g.drawImageWithin (thumbnail, picture.getX(), picture.getY(), picture.getWidth(), picture.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
    else
    {
        g.setColour (juce::Colour (0xff3a3a3a).withAlpha (0.6f));
        g.fillRect (picture);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawText ("No Preview", picture, juce::Justification::centred);
    }

    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    // With the same 300 x 80 row the name starts at x = 84 and is 212 wide, which leaves 4 pixels
    // free on the right.
    g.drawText (templateFiles[row].getFileNameWithoutExtension(), side + 12, 4, width - 8 - side - 8, height - 8,
                juce::Justification::centredLeft, true);
}

void TemplateBrowser::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // Other clicks are left to the list box, which handles selection and dragging.
    if (! juce::isPositiveAndBelow (row, templateFiles.size()) || ! event.mods.isRightButtonDown())
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Delete Template");
    // The menu closes later, when the browser may be gone or the list changed.
    // confirmDeleteTemplate therefore checks the row again and shows the file's name before
    // anything is deleted.
    menu.showMenuAsync (juce::PopupMenu::Options(), [safe = juce::Component::SafePointer<TemplateBrowser> (this), row] (int id)
                        {
                            if (safe != nullptr && id == 1)
                                safe->confirmDeleteTemplate (row);
                        });
}

//==============================================================================
void TemplateBrowser::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).darker (0.1f));
}

// Each cut shrinks what remains, so the order matters. At 300 x 400 the header is 292 x 28, the
// button takes 70 of it on the right, the title gets the other 222 and the list is left with 292 x
// 360.
void TemplateBrowser::resized()
{
    auto area = getLocalBounds().reduced (4);
    auto header = area.removeFromTop (28);
    refreshButton.setBounds (header.removeFromRight (70).reduced (2));
    title.setBounds (header);
    area.removeFromTop (4);
    list.setBounds (area);
}
