// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ChooserFolders;
class FileChooserService;

/** The left-hand panel beside the sample mapping page: the private sample library as a folder
    tree and a list of the current folder's audio files, with import, new folder, up, rename,
    delete, preview, and drags of files onto the mapping page.

    The library lives in the per-user application data (SampleLibrary); the panel creates it
    with its category folders on construction. Nothing is created, moved or deleted outside it:
    the context menus are only offered for entries inside the library, and typed names that hold
    a path separator or ".." are refused.

    The hub owns the panel and assigns the callbacks; each may be left empty. Every dialog, menu
    and file chooser is asynchronous, and the panel keeps at most one alert window of its own.
    Message thread only, except the folder tree's directory scan on "SampleBrowserTree".
*/
class SampleBrowser final : public juce::Component,
                            public juce::DragAndDropContainer,
                            public juce::FileBrowserListener
{
public:
    class FolderOnlyFilter;
    class FileListModel;
    class FileListBox;

    /** Shows a popup menu and reports the chosen item id (0 when dismissed). */
    using MenuLauncher = std::function<void (const juce::PopupMenu&, std::function<void (int)>)>;

    /** The tag line that starts the description of a drag of files. */
    static constexpr const char* dragDescriptionTag = "VelmoraSampleFiles";

    SampleBrowser();
    ~SampleBrowser() override;

    /** Files the user hands to the hub (imported, or double-clicked in the list). */
    std::function<void (const juce::Array<juce::File>&)> onSamplesImported;
    std::function<void (const juce::File&)> onPreviewFile;
    std::function<void()> onStopPreview;

    /** The open project's samples that play a file (or files inside a folder), one line each;
        Rename and Delete name them before the user confirms. Empty: nothing is warned of. */
    std::function<juce::StringArray (const juce::File&)> findSamplesUsing;

    /** The chooser behind "Import"; without one the framework's own dialog is used. */
    void setFileChooser (FileChooserService* chooser) noexcept { fileChooser = chooser; }

    /** Where "Import" starts: the folder the last sample import took its files from (the
        import's target folder until there is one). */
    void setChooserFolders (ChooserFolders* folders) noexcept { chooserFolders = folders; }

    /** Replaces how context menus are shown (the default shows them at the mouse). */
    void setMenuLauncher (MenuLauncher launcher) { menuLauncher = std::move (launcher); }

    void createNewFolder();
    void importSelectedFiles();
    void importFiles (const juce::Array<juce::File>& files);
    void showEntryContextMenu (const juce::File& file);
    void showFolderContextMenu (const juce::File& folder);
    void refreshFileList();
    void updatePathLabel();
    void selectFolder (const juce::File& folder);
    void previewFile (const juce::File& file);
    juce::File getCategoryFolder (int index) const;

    /** The "Up" button: to the parent folder, never above the library root. */
    void goUp();

    /** "VelmoraSampleFiles" and the full paths of the rows' audio files, one per line; void
        when no row holds one (no drag starts then). */
    juce::var getDragDescription (const juce::SparseSet<int>& rows) const;

    const juce::File& getLibraryRoot() const noexcept          { return libraryRoot; }
    const juce::File& getCurrentFolder() const noexcept        { return currentFolder; }
    int getCategoryIndex() const noexcept                      { return categoryIndex; }
    const juce::Array<juce::File>& getListedFiles() const noexcept { return listedFiles; }
    juce::String getPathLabelText() const                      { return pathLabel.getText(); }

    juce::ListBox& getFileList() noexcept;
    juce::FileTreeComponent& getFolderTree() noexcept          { return *folderTree; }
    juce::TextButton& getImportButton() noexcept               { return importButton; }
    juce::TextButton& getUpButton() noexcept                   { return upButton; }
    juce::ToggleButton& getPreviewToggle() noexcept            { return previewToggle; }

    /** The panel's open dialog or message box, if any, and the message it shows. */
    juce::AlertWindow* getAlertWindow() const noexcept         { return alertWindow.get(); }
    const juce::String& getAlertMessage() const noexcept       { return alertMessage; }

    void paint (juce::Graphics&) override;
    void resized() override;

    void selectionChanged() override;
    void fileClicked (const juce::File& file, const juce::MouseEvent& event) override;
    void fileDoubleClicked (const juce::File& file) override;
    void browserRootChanged (const juce::File&) override {}

private:
    void styleChildren();
    void previewToggled();
    void showCurrentFolder (const juce::File& folder);
    void selectInTree (const juce::File& folder);
    void refreshFolderTree();
    void moveViewOutOf (const juce::File& removed);
    juce::File importTarget() const;

    void renameEntry (const juce::File& file, const juce::String& typedName);
    void deleteEntry (const juce::File& file);
    void renameFolder (const juce::File& folder, const juce::String& typedName);
    void deleteFolder (const juce::File& folder);
    void addFolder (const juce::String& typedName);

    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> chosen);
    /** The message of a Rename or Delete dialog, with the samples of the project that use the
        entry and will go missing. */
    juce::String withUsersOf (const juce::File& entry, const juce::String& message, const juce::String& consequence) const;
    void showWarning (const juce::String& title, const juce::String& message);
    void askForName (const juce::String& title, const juce::String& message, const juce::String& fieldName,
                     const juce::String& fieldLabel, const juce::String& initialText,
                     const juce::String& confirmText, std::function<void (juce::String)> confirmed);
    void askToConfirm (const juce::String& title, const juce::String& message, std::function<void()> confirmed);
    void showAlert (std::unique_ptr<juce::AlertWindow> alert, const juce::String& message,
                    std::function<void (int, juce::AlertWindow&)> dismissed);

    const juce::File libraryRoot;
    juce::File currentFolder;
    int categoryIndex = 0;
    juce::Array<juce::File> listedFiles;
    bool isMovingTreeSelection = false;

    FileChooserService* fileChooser = nullptr;
    ChooserFolders* chooserFolders = nullptr;
    std::unique_ptr<FileChooserService> nativeFileChooser;
    MenuLauncher menuLauncher;
    std::unique_ptr<juce::AlertWindow> alertWindow;
    juce::String alertMessage;
    int alertSerial = 0;

    juce::TabbedButtonBar tabBar { juce::TabbedButtonBar::TabsAtTop };
    juce::TextEditor searchField;
    juce::Label pathLabel;
    juce::TextButton importButton { "Import" }, newFolderButton { "New Folder" }, upButton { "Up" };
    juce::ToggleButton previewToggle { "Preview" };

    juce::TimeSliceThread treeThread { "SampleBrowserTree" };
    std::unique_ptr<FolderOnlyFilter> folderFilter;
    std::unique_ptr<juce::DirectoryContentsList> folderList;
    std::unique_ptr<juce::FileTreeComponent> folderTree;
    juce::Viewport treeViewport;

    std::unique_ptr<FileListModel> listModel;
    std::unique_ptr<FileListBox> fileList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowser)
};
