// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Assets/GuiAssetsBrowser.h"

/** The "Images" page: a folder browser over the image assets below a root folder. Folders open
    by double click and "< Back" goes up (never above the root); "Import" copies chosen pictures
    into the current folder under a free name; "+ Folder" makes a sub-folder. A picture is
    dragged as a static image, a film strip (one side a whole multiple of the other) or, inside a
    folder named Backgrounds, as the background. Message thread only.
*/
class GuiAssetsBrowser::ImagesBrowserPage final : public juce::Component,
                                                  public juce::DragAndDropContainer,
                                                  private juce::ListBoxModel
{
public:
    struct ImageEntry
    {
        juce::String name;
        juce::String path;
        bool isFolder = false;
        juce::Image thumbnail;
        int width = 0;
        int height = 0;
    };

    ImagesBrowserPage (const juce::File& root, FileChooserService& chooser);
    ~ImagesBrowserPage() override;

    void refresh();

    /** Opens a sub-folder (entries that are files are ignored), or goes up one folder. */
    void openEntry (int row);
    void goBack();

    const juce::File& getRootFolder() const noexcept { return rootFolder; }
    const juce::File& getCurrentFolder() const noexcept { return currentFolder; }
    const std::vector<ImageEntry>& getEntries() const noexcept { return entries; }
    juce::String getPathText() const { return pathLabel.getText(); }
    juce::TextButton& getBackButton() noexcept { return backButton; }
    juce::TextButton& getImportButton() noexcept { return importButton; }
    juce::ListBox& getList() noexcept { return list; }

    /** What a drag of `entry`, shown in `folder`, carries; void for a folder. */
    static juce::var describeImage (const ImageEntry& entry, const juce::File& folder);

    /** The first free name for `chosen` in `folder` (nothing stands there, not even a link
        leading nowhere): its own, else with 2, 3 ... appended to the base name ("_2" after a
        digit, "(3)" continuing a bracketed number). */
    static juce::File freeTargetFor (const juce::File& folder, const juce::File& chosen);

    /** Ok for a name that makes one new folder of its own: not empty, not "." or "..", and
        without path separators. */
    static juce::Result checkNewFolderName (const juce::String& name);

    /** Copies the pictures among the files into the current folder as new files at free names
        (missing ones are skipped), then refreshes; files that are no pictures are named in a
        warning and left out, and so is a copy that could not be made, with the reason. */
    void importChosenFiles (const juce::Array<juce::File>& chosen);

    /** Makes the sub-folder `name` (a refused name makes nothing), then refreshes. */
    void createFolderNamed (const juce::String& name);

    juce::AlertWindow* getFolderDialog() const noexcept { return folderDialog.get(); }

    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    void importFiles();
    void createFolder();

    juce::File rootFolder, currentFolder;
    std::vector<ImageEntry> entries;
    FileChooserService& fileChooser;

    juce::ListBox list { "Images", this };
    juce::TextButton backButton { "< Back" }, importButton { "Import" }, folderButton { "+ Folder" };
    juce::Label pathLabel;
    std::unique_ptr<juce::AlertWindow> folderDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImagesBrowserPage)
};
