// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleBrowser/SampleBrowser.h"

#include "mapping/SampleBrowser/SampleFileList.h"
#include "mapping/SampleBrowser/SampleLibrary.h"

#include "shell/Services/ChooserFolders.h"
#include "shell/Services/FileChooserService.h"

#include "GUI/DialogKeyboard.h"
#include "Utils/FolderListing.h"
#include "Utils/RealPath.h"

namespace
{
    // Fixed heights in pixels that resized() cuts from the top and bottom of the component. The
    // folder tree and the file list share what is left.
    constexpr int tabBarHeight = 28, searchBandHeight = 28, pathLabelHeight = 20, buttonBandHeight = 30;
    // minimumTreeHeight is a wish, not a guarantee: resized() gives the tree less when the
    // remaining area is lower than that.
    constexpr int previewBandHeight = 24, minimumTreeHeight = 140, treeItemHeight = 22;

    const juce::String importPatterns = "*.wav;*.mp3;*.flac;*.ogg;*.aiff;*.aif";
    const juce::String invalidNameTitle = "Invalid name";

    // The ids start at 1 because JUCE reports 0 for a menu closed without a choice, and 0 must
    // match neither action.
    enum EntryMenuItem { renameEntryItem = 1, deleteEntryItem = 2 };
}

/** Lets only folders into the folder tree. */
class SampleBrowser::FolderOnlyFilter final : public juce::FileFilter
{
public:
    FolderOnlyFilter() : juce::FileFilter ("Folders") {}

    // Files are rejected here so that the tree shows folders alone; the files of the current
    // folder appear in the list below it.
    bool isFileSuitable (const juce::File&) const override       { return false; }
    // The listing takes a socket for a folder (its type holds the folder bit): it is none.
    bool isDirectorySuitable (const juce::File& folder) const override  { return Velmora::Platform::isFolder (folder); }
};

//==============================================================================
SampleBrowser::SampleBrowser()
    : libraryRoot (SampleLibrary::getLibraryRoot())
{
    // The folders must exist before the tree's first scan and the first file listing further down
    // read them.
    SampleLibrary::createLibraryFolders (libraryRoot);

    currentFolder = libraryRoot;
    styleChildren();

    importButton.onClick = [this] { importSelectedFiles(); };
    newFolderButton.onClick = [this] { createNewFolder(); };
    upButton.onClick = [this] { goUp(); };
    previewToggle.onClick = [this] { previewToggled(); };

    // The directory list scans on this thread, so the tree fills in the background while the
    // constructor goes on.
    treeThread.startThread();
    folderFilter = std::make_unique<FolderOnlyFilter>();
    // The list keeps plain references to the filter and the thread. Both have to outlive it.
    folderList = std::make_unique<juce::DirectoryContentsList> (folderFilter.get(), treeThread);
    // Files are requested as well as folders, but the filter drops them again.
    folderList->setDirectory (libraryRoot, true, true);

    folderTree = std::make_unique<juce::FileTreeComponent> (*folderList);
    folderTree->setRootItemVisible (false);
    folderTree->setItemHeight (treeItemHeight);
    // From here on selection changes reach selectionChanged(), which is why the initial selection
    // below goes through selectInTree().
    folderTree->addListener (this);
    selectInTree (currentFolder);
    // The false leaves ownership with folderTree; otherwise the viewport would delete the tree a
    // second time.
    treeViewport.setViewedComponent (folderTree.get(), false);
    treeViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (treeViewport);

    // The list box works on a reference to the model, so the model is created first.
    listModel = std::make_unique<FileListModel> (*this);
    fileList = std::make_unique<FileListBox> (*listModel);
    fileList->setMultipleSelectionEnabled (true);
    fileList->setRowHeight (FileListModel::rowHeight);
    fileList->setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1a1a1a));
    addAndMakeVisible (*fileList);

    categoryIndex = 0;
    // This needs fileList and currentFolder to be set, hence its place at the end of the
    // constructor.
    refreshFileList();
    updatePathLabel();
}

SampleBrowser::~SampleBrowser()
{
    // The tree is detached first so that no selection change calls into a browser that is being
    // destroyed.
    folderTree->removeListener (this);
    // Gives a running folder scan up to 800 ms to end.
    treeThread.stopThread (800);
    // Closing an open alert here cannot trigger its action: its callback finds the browser or its
    // alertWindow gone and returns.
    alertWindow = nullptr;
}

void SampleBrowser::styleChildren()
{
    tabBar.addTab ("Samples", juce::Colour (0xff222222), -1);
    tabBar.setCurrentTabIndex (0);
    tabBar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (0xff3a3a3a));
    tabBar.setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colour (0xffff9500));
    tabBar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xffaaaaaa));
    tabBar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xffff9500));
    addAndMakeVisible (tabBar);

    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2a2a2a));
    searchField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    searchField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a3a3a));
    searchField.setTextToShowWhenEmpty ("Search for anything", juce::Colour (0xff666666));
    addAndMakeVisible (searchField);

    pathLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff9500));
    pathLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xff2a2a2a));
    pathLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    pathLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (pathLabel);

    for (auto* button : { &importButton, &newFolderButton, &upButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2a2a));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcccccc));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffcccccc));
        addAndMakeVisible (*button);
    }

    previewToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    addAndMakeVisible (previewToggle);
}

// Valid for the whole life of the browser, since the constructor creates the list box and nothing
// shown here replaces it.
juce::ListBox& SampleBrowser::getFileList() noexcept
{
    return *fileList;
}

//==============================================================================
void SampleBrowser::refreshFileList()
{
    // List rows are indices into listedFiles, so the array is replaced before the list box is
    // told. Every change of currentFolder or of its contents has to be followed by this method, or
    // rows would name files of the earlier listing.
    listedFiles = SampleLibrary::listAudioFiles (currentFolder);
    fileList->updateContent();
    // updateContent() deals with the number of rows; the repaint also covers a new listing of the
    // same length with other names.
    fileList->repaint();
}

void SampleBrowser::updatePathLabel()
{
    pathLabel.setText (SampleLibrary::pathLabelText (libraryRoot, currentFolder), juce::dontSendNotification);
}

void SampleBrowser::selectFolder (const juce::File& folder)
{
    // The category is noted even if the folder turns out not to exist, and importTarget() falls
    // back on it. goUp() and a double click call showCurrentFolder() directly and so leave the
    // category as it was.
    categoryIndex = SampleLibrary::categoryIndexOf (libraryRoot, folder);

    if (folder.isDirectory())
        showCurrentFolder (folder);
}

juce::File SampleBrowser::getCategoryFolder (int index) const
{
    return SampleLibrary::getCategoryFolder (libraryRoot, index);
}

// Moves the view but not the tree selection. Callers that did not start from a click in the tree
// follow it with selectInTree().
void SampleBrowser::showCurrentFolder (const juce::File& folder)
{
    currentFolder = folder;
    refreshFileList();
    updatePathLabel();
}

void SampleBrowser::selectInTree (const juce::File& folder)
{
    // While the flag is set, selectionChanged() ignores the tree, so a selection made by code does
    // not change the folder again or stop a preview. The setter restores the earlier value on
    // every way out.
    const juce::ScopedValueSetter<bool> guard (isMovingTreeSelection, true);
    folderTree->setSelectedFile (folder);
}

void SampleBrowser::refreshFolderTree()
{
    // The directory list is rescanned first because the tree draws its items from it.
    folderList->refresh();
    folderTree->refresh();
}

void SampleBrowser::goUp()
{
    // Does nothing at the library root or when the shown folder has vanished.
    if (! currentFolder.isDirectory() || currentFolder == libraryRoot)
        return;

    const auto parent = currentFolder.getParentDirectory();

    // A view outside the library stays where it is unless its parent lies inside. Inside, going up
    // from Drums/Kicks shows Drums.
    if (! parent.isDirectory() || ! SampleLibrary::isInsideLibrary (libraryRoot, parent))
        return;

    showCurrentFolder (parent);
    selectInTree (parent);

    // The tree may have no item for the parent, in which case nothing is selected and there is
    // nothing to scroll to.
    if (auto* item = folderTree->getSelectedItem (0))
        folderTree->scrollToKeepItemVisible (item);
}

//==============================================================================
void SampleBrowser::selectionChanged()
{
    if (isMovingTreeSelection)
        return;

    // With nothing selected this is an empty File, which is no directory and so fails the test
    // below.
    const auto selected = folderTree->getSelectedFile (0);

    // Selecting the folder already shown is ignored, so it neither stops a preview nor reads the
    // files again.
    if (selected.isDirectory() && selected != currentFolder)
    {
        // The preview stops before the list changes, as its file belongs to the folder being left.
        if (onStopPreview)
            onStopPreview();

        selectFolder (selected);
    }
}

void SampleBrowser::fileClicked (const juce::File& file, const juce::MouseEvent& event)
{
    // Only the popup click is handled here; an ordinary click on a folder arrives through
    // selectionChanged().
    if (file.isDirectory() && event.mods.isPopupMenu())
        showFolderContextMenu (file);
}

void SampleBrowser::fileDoubleClicked (const juce::File& file)
{
    if (file.isDirectory())
    {
        showCurrentFolder (file);

        // The tree is rooted at the library, so a folder elsewhere is shown in the list without
        // touching the tree selection.
        if (SampleLibrary::isInsideLibrary (libraryRoot, file))
            selectInTree (file);
    }
    else if (SampleLibrary::isAudioFile (file) && onSamplesImported)
    {
        // The file is handed over at its present path. Unlike importFiles(), a double click copies
        // nothing into the library.
        onSamplesImported ({ file });
    }
}

//==============================================================================
void SampleBrowser::previewFile (const juce::File& file)
{
    // With the toggle off, or for a file that is not audio, the call stops a running preview
    // instead, so moving from a sound to another kind of entry silences it.
    if (previewToggle.getToggleState() && SampleLibrary::isAudioFile (file))
    {
        if (onPreviewFile)
            onPreviewFile (file);
    }
    else if (onStopPreview)
    {
        onStopPreview();
    }
}

void SampleBrowser::previewToggled()
{
    // The button has already changed state when onClick runs, so this reads the new state: off
    // stops the sound, on plays the first selected row at once.
    if (! previewToggle.getToggleState())
    {
        if (onStopPreview)
            onStopPreview();

        return;
    }

    // This is -1 without a selection, which the range check below rejects.
    const auto row = fileList->getSelectedRow (0);

    if (juce::isPositiveAndBelow (row, listedFiles.size()))
        previewFile (listedFiles[row]);
}

// Builds the text a drop target receives: the tag on the first line, then one full path per line.
// Two selected files give three lines. Folders and files that are not audio are left out.
juce::var SampleBrowser::getDragDescription (const juce::SparseSet<int>& rows) const
{
    juce::StringArray paths;

    for (int i = 0; i < rows.size(); ++i)
    {
        const auto row = rows[i];

        // A selected row may lie beyond a listing that has since become shorter.
        if (! juce::isPositiveAndBelow (row, listedFiles.size()))
            continue;

        const auto& file = listedFiles.getReference (row);

        // The disk is asked again at drag time, because a file may have been removed since it was
        // listed.
        if (Velmora::Platform::isRegularFile (file) && SampleLibrary::isAudioFile (file))
            paths.add (file.getFullPathName());
    }

    // A void result tells a JUCE list box to start no drag.
    if (paths.isEmpty())
        return {};

    return juce::String (dragDescriptionTag) + "\n" + paths.joinIntoString ("\n");
}

//==============================================================================
juce::File SampleBrowser::importTarget() const
{
    // Imports always land inside the library, even when the view shows a folder elsewhere.
    if (currentFolder.isDirectory() && SampleLibrary::isInsideLibrary (libraryRoot, currentFolder))
        return currentFolder;

    // The folder of the last noted category takes the import when the current folder is missing or
    // outside the library.
    return getCategoryFolder (categoryIndex);
}

void SampleBrowser::importSelectedFiles()
{
    // Used here only to choose where the dialog opens. importFiles() works out its target again,
    // since the view may have moved while the dialog was open.
    const auto target = importTarget();

    // A chooser that is already set is used as it is. Otherwise a native one is created on the
    // first import, owned by nativeFileChooser and reused afterwards.
    if (fileChooser == nullptr)
    {
        if (nativeFileChooser == nullptr)
            nativeFileChooser = FileChooserService::createNative();

        fileChooser = nativeFileChooser.get();
    }

    // chooserFolders is optional; without it the dialog opens in the import target.
    const auto start = chooserFolders != nullptr ? chooserFolders->startFolder (ChooserFolders::samples, target) : target;

    fileChooser->chooseFilesToOpen ("Import audio files", start, importPatterns,
                                    [safeThis = juce::Component::SafePointer<SampleBrowser> (this)] (const juce::Array<juce::File>& chosen)
                                    {
                                        // The answer may come after the browser is gone, which the
                                        // SafePointer reveals. An empty choice changes nothing,
                                        // not even the remembered folder.
                                        if (safeThis == nullptr || chosen.isEmpty())
                                            return;

                                        if (safeThis->chooserFolders != nullptr)
                                            safeThis->chooserFolders->remember (ChooserFolders::samples, chosen.getFirst());

                                        safeThis->importFiles (chosen);
                                    });
}

void SampleBrowser::importFiles (const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return;

    const auto target = importTarget();
    juce::StringArray notImported;
    // One failed file does not discard the rest: the failures are collected in notImported and the
    // successes returned, and both are reported below.
    const auto imported = SampleLibrary::importFiles (files, target, &notImported);

    refreshFileList();

    if (! notImported.isEmpty())
        showWarning ("Import failed", notImported.joinIntoString ("\n"));

    // The warning does not block, so the imported samples are passed on while it may still be
    // open.
    if (! imported.isEmpty() && onSamplesImported)
        onSamplesImported (imported);
}

//==============================================================================
void SampleBrowser::createNewFolder()
{
    // Capturing this is enough here because showAlert() runs the answer only while the browser
    // still exists.
    askForName ("Create New Folder", "Enter folder name:", "folderName", "Folder name:", {}, "Create",
                [this] (const juce::String& name) { addFolder (name); });
}

void SampleBrowser::addFolder (const juce::String& typedName)
{
    // The name is checked before any path is built from it. It arrives trimmed by askForName() but
    // may be empty.
    if (const auto check = SampleLibrary::checkEntryName (typedName); check.failed())
    {
        showWarning (invalidNameTitle, check.getErrorMessage());
        return;
    }

    // New folders are made in the folder shown, and only inside the library; for a view elsewhere
    // nothing happens.
    if (! SampleLibrary::isInsideLibrary (libraryRoot, currentFolder))
        return;

    const auto folder = SampleLibrary::childFile (currentFolder, typedName);

    // exists() is true for a file of that name as well as for a folder.
    if (folder.exists())
    {
        showWarning ("Error", "A folder with that name already exists.");
        return;
    }

    // createDirectory() returns a juce::Result, for which ! means failure.
    if (! folder.createDirectory())
    {
        showWarning ("Error", "Could not create folder.");
        return;
    }

    refreshFileList();
    refreshFolderTree();
}

void SampleBrowser::showEntryContextMenu (const juce::File& file)
{
    // The library folder itself is never renamed or deleted from here.
    if (! file.isAChildOf (libraryRoot))
        return;

    juce::PopupMenu menu;
    menu.addItem (renameEntryItem, "Rename");
    menu.addItem (deleteEntryItem, "Delete");

    // The menu answers later, so the file is captured by value and the browser through a
    // SafePointer.
    showMenu (menu, [safeThis = juce::Component::SafePointer<SampleBrowser> (this), file] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        // The samples using the file are looked up when the entry is chosen, so the dialog names
        // the users of that moment. The plain browser pointer in the answer relies on the check in
        // showAlert().
        if (chosen == renameEntryItem)
            safeThis->askForName ("Rename", safeThis->withUsersOf (file, "Enter new name:", "after the rename"),
                                  "name", "Name:", file.getFileName(), "Rename",
                                  [browser = safeThis.getComponent(), file] (const juce::String& name) { browser->renameEntry (file, name); });
        else if (chosen == deleteEntryItem)
            safeThis->askToConfirm ("Delete", safeThis->withUsersOf (file, "Delete selected item?", "once it is deleted"),
                                    [browser = safeThis.getComponent(), file] { browser->deleteEntry (file); });
    });
}

void SampleBrowser::renameEntry (const juce::File& file, const juce::String& typedName)
{
    if (const auto check = SampleLibrary::checkEntryName (typedName); check.failed())
    {
        showWarning (invalidNameTitle, check.getErrorMessage());
        return;
    }

    const auto renamed = SampleLibrary::childFile (file.getParentDirectory(), typedName);

    // An existing target is never overwritten. This also ends the rename quietly when the
    // suggested name is confirmed unchanged.
    if (renamed.exists())
        return;

    if (! file.moveFileTo (renamed))
        showWarning ("Rename failed", "Could not rename item.");

    // Both views are read again even after a failed move, so they show what is on disk.
    refreshFileList();
    refreshFolderTree();
}

void SampleBrowser::deleteEntry (const juce::File& file)
{
    // The item itself goes, a link included whatever its target names; never what a link leads to.
    if (! Velmora::Platform::deleteRecursively (file))
        showWarning ("Delete failed", "Could not delete item. It may be in use.");

    // The view has to leave the item before the refresh, because refreshFileList() lists whatever
    // currentFolder names.
    moveViewOutOf (file);
    refreshFileList();
    refreshFolderTree();
}

void SampleBrowser::showFolderContextMenu (const juce::File& folder)
{
    // isAChildOf() is false for the folder itself, so the library root gets no menu and can be
    // neither renamed nor deleted here.
    if (! folder.isAChildOf (libraryRoot))
        return;

    juce::PopupMenu menu;
    menu.addItem (renameEntryItem, "Rename Folder");
    menu.addItem (deleteEntryItem, "Delete Folder");

    showMenu (menu, [safeThis = juce::Component::SafePointer<SampleBrowser> (this), folder] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        if (chosen == renameEntryItem)
            safeThis->askForName ("Rename Folder", safeThis->withUsersOf (folder, "Enter new name:", "after the rename"),
                                  "name", "Name:", folder.getFileName(), "Rename",
                                  [browser = safeThis.getComponent(), folder] (const juce::String& name) { browser->renameFolder (folder, name); });
        else if (chosen == deleteEntryItem)
            safeThis->askToConfirm ("Delete Folder",
                                    safeThis->withUsersOf (folder, "Delete folder and all contents?", "once it is deleted"),
                                    [browser = safeThis.getComponent(), folder] { browser->deleteFolder (folder); });
    });
}

void SampleBrowser::renameFolder (const juce::File& folder, const juce::String& typedName)
{
    if (const auto check = SampleLibrary::checkEntryName (typedName); check.failed())
    {
        showWarning (invalidNameTitle, check.getErrorMessage());
        return;
    }

    const auto renamed = SampleLibrary::childFile (folder.getParentDirectory(), typedName);

    // An existing target or a failed move ends the rename without a message, leaving view and tree
    // unchanged.
    if (renamed.exists() || ! folder.moveFileTo (renamed))
        return;

    // After the move the old path no longer exists, so a view at or below it must follow. It goes
    // to the renamed folder itself: with Drums/Kicks shown, renaming Drums to Perc shows Perc.
    if ((currentFolder == folder || currentFolder.isAChildOf (folder)) && renamed.isDirectory())
    {
        currentFolder = renamed;
        refreshFileList();
        updatePathLabel();
    }

    // Needed even when the view was elsewhere, since the tree still lists the old name.
    refreshFolderTree();
}

void SampleBrowser::deleteFolder (const juce::File& folder)
{
    // On failure the view, the list and the tree all stay as they were.
    if (! Velmora::Platform::deleteRecursively (folder))
        return;

    moveViewOutOf (folder);
    refreshFileList();
    refreshFolderTree();
}

// Takes the view to the parent of a removed item if it showed that item or something below it.
// With Drums/Kicks shown, removing Drums leads to the folder that held Drums, while a view of Bass
// stays. Callers refresh the file list afterwards, as this updates only currentFolder and the path
// label.
void SampleBrowser::moveViewOutOf (const juce::File& removed)
{
    if (currentFolder != removed && ! currentFolder.isAChildOf (removed))
        return;

    if (const auto parent = removed.getParentDirectory(); parent.isDirectory())
    {
        currentFolder = parent;
        updatePathLabel();
    }
}

juce::String SampleBrowser::withUsersOf (const juce::File& entry, const juce::String& message,
                                         const juce::String& consequence) const
{
    // findSamplesUsing is optional; without it the question appears with no list of users.
    const auto users = findSamplesUsing ? findSamplesUsing (entry) : juce::StringArray();

    if (users.isEmpty())
        return message;

    // Keeps the dialog at a bounded height. With 11 users, eight are named and the last line reads
    // "and 3 more"; with exactly eight there is no such line.
    constexpr int maxListed = 8;
    juce::StringArray listed;

    for (int i = 0; i < juce::jmin (maxListed, users.size()); ++i)
        listed.add ("  " + users[i]);

    if (users.size() > maxListed)
        listed.add ("  and " + juce::String (users.size() - maxListed) + " more");

    // The warning comes first and the actual question last, after a blank line. The consequence
    // completes the sentence, as in "which will be missing after the rename:".
    return "The open project plays " + juce::String (entry.isDirectory() ? "files in this folder" : "this file")
         + " in these samples, which will be missing " + consequence + ":\n" + listed.joinIntoString ("\n")
         + "\n\n" + message;
}

//==============================================================================
void SampleBrowser::showMenu (const juce::PopupMenu& menu, std::function<void (int)> chosen)
{
    // A launcher that has been set takes the place of the popup and must answer with the same item
    // ids. Otherwise a copy of the menu is shown, as showMenuAsync() cannot be called on the const
    // reference.
    if (menuLauncher)
        menuLauncher (menu, std::move (chosen));
    else
        juce::PopupMenu (menu).showMenuAsync (juce::PopupMenu::Options(), std::move (chosen));
}

void SampleBrowser::showWarning (const juce::String& title, const juce::String& message)
{
    auto alert = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon, this);
    // Return and Escape both press OK; the result is not used, since no action is passed on.
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    showAlert (std::move (alert), message, nullptr);
}

void SampleBrowser::askForName (const juce::String& title, const juce::String& message, const juce::String& fieldName,
                                const juce::String& fieldLabel, const juce::String& initialText,
                                const juce::String& confirmText, std::function<void (juce::String)> confirmed)
{
    auto alert = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, this);
    alert->addTextEditor (fieldName, initialText, fieldLabel);
    alert->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    // Escape gives 0, the same result as an alert that is replaced, so both count as cancelled.
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The field name is captured because the text is read from the window by that name after it
    // has been dismissed.
    showAlert (std::move (alert), message, [fieldName, confirmed = std::move (confirmed)] (int result, juce::AlertWindow& dismissed)
    {
        // The text is trimmed but not checked; judging it is left to the action, such as
        // addFolder() or renameEntry().
        if (result == 1)
            confirmed (dismissed.getTextEditorContents (fieldName).trim());
    });
}

void SampleBrowser::askToConfirm (const juce::String& title, const juce::String& message, std::function<void()> confirmed)
{
    auto alert = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon, this);
    // Return confirms the deletion, and result 1 is the only one that runs the action.
    alert->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    showAlert (std::move (alert), message, [confirmed = std::move (confirmed)] (int result, juce::AlertWindow&)
    {
        if (result == 1)
            confirmed();
    });
}

// Shows the alert without blocking and runs the action once it is dismissed. The browser holds one
// alert at a time, so a new one replaces an open one, whose action then does not run.
void SampleBrowser::showAlert (std::unique_ptr<juce::AlertWindow> alert, const juce::String& message,
                               std::function<void (int, juce::AlertWindow&)> dismissed)
{
    alert->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    alert->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));

    // Replacing the open alert deletes it, which dismisses it with result 0.
    alertWindow = std::move (alert);
    // Held for as long as the alert is open and cleared when it is dismissed.
    alertMessage = message;
    // Tells a late callback that its alert has been replaced. If alert 4 gives way to alert 5, the
    // callback of 4 finds alertSerial at 5 and returns; without the number it would close alert 5
    // and act in its place.
    const auto serial = ++alertSerial;

    // The true gives the window keyboard focus. JUCE is not asked to delete it on dismissal, since
    // alertWindow owns it.
    alertWindow->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<SampleBrowser> (this), serial, dismissed = std::move (dismissed)] (int result)
        {
            // The browser pointer is tested first, as the other two tests read its members.
            if (safeThis == nullptr || safeThis->alertSerial != serial || safeThis->alertWindow == nullptr)
                return;

            // Keep the window alive for the answer, then let it go before acting, since the
            // action may open the next alert.
            std::unique_ptr<juce::AlertWindow> finished = std::move (safeThis->alertWindow);
            safeThis->alertMessage = {};

            // finished stays in scope until the action returns, so the action can still read the
            // text field. The action is absent for plain warnings.
            if (dismissed)
                dismissed (result, *finished);
        }));

    // Comes after enterModalState(), which would otherwise move the focus from the text box to the
    // window.
    Velmora::DialogKeyboard::giveToFirstTextBox (*alertWindow);
}

//==============================================================================
void SampleBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
}

void SampleBrowser::resized()
{
    // Each band is cut from what the previous ones left, so the order of these calls is the order
    // on screen.
    auto area = getLocalBounds();

    tabBar.setBounds (area.removeFromTop (tabBarHeight));
    searchField.setBounds (area.removeFromTop (searchBandHeight).reduced (4));

    auto pathBand = area.removeFromTop (pathLabelHeight);
    // The label is inset by 6 pixels on each side; jmax keeps the width from going negative in a
    // very narrow panel.
    pathLabel.setBounds (pathBand.getX() + 6, pathBand.getY(), juce::jmax (0, pathBand.getWidth() - 12), pathBand.getHeight());

    // Of the 30 pixels, 2 stay free above the buttons and 2 below.
    auto buttons = area.removeFromTop (buttonBandHeight).withTrimmedTop (2).withHeight (26);
    buttons.removeFromLeft (4);
    // Each button shrinks to the room that is left. At a width of 100, Import gets 70, the next
    // button 22 and the last one 0.
    importButton.setBounds (buttons.removeFromLeft (juce::jmin (70, buttons.getWidth())));
    buttons.removeFromLeft (4);
    newFolderButton.setBounds (buttons.removeFromLeft (juce::jmin (80, buttons.getWidth())));
    buttons.removeFromLeft (4);
    upButton.setBounds (buttons.removeFromLeft (juce::jmin (50, buttons.getWidth())));

    // Taken from the bottom before the tree and the list divide the rest, so the toggle keeps its
    // place at any height.
    auto previewBand = area.removeFromBottom (previewBandHeight);
    previewToggle.setBounds (previewBand.getX() + 4, previewBand.getY() + 2, juce::jmax (0, previewBand.getWidth() - 8), 20);

    // The tree gets a third of the rest, at least 140, but never more than there is. A rest of 600
    // gives 200 to the tree and 400 to the list, 300 gives 140 and 160, and 100 goes entirely to
    // the tree.
    const auto treeHeight = juce::jmin (area.getHeight(), juce::jmax (minimumTreeHeight, area.getHeight() / 3));
    treeViewport.setBounds (area.removeFromTop (treeHeight));
    // The viewport does not size its content, so the tree is sized here, after the viewport; the
    // 12 pixels leave room for the scroll bar.
    folderTree->setSize (juce::jmax (0, treeViewport.getWidth() - 12), treeViewport.getHeight());

    fileList->setBounds (area);
}
