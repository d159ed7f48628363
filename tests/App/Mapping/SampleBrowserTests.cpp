// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleBrowser/SampleBrowser.h"
#include "mapping/SampleBrowser/SampleLibrary.h"

#include "App/AppTestSupport.h"
#include "App/ShellRig.h"
#include "GUI/ControlTestSupport.h"
#include "Support/BoundSocket.h"
#include "Support/ForeignNames.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include "shell/Services/FileChooserService.h"
#include "Utils/Platform.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <unistd.h>

namespace SampleBrowserTests
{
namespace
{
    // Lets test paths be chained, as in root / "Loops" / "Deep". It only builds the path and
    // creates nothing on disk.
    juce::File operator/ (const juce::File& folder, const juce::String& child) { return folder.getChildFile (child); }
}
namespace
{
    using Velmora::Platform::Folder;

    /** A short 16-bit mono sine, so every fixture is a real audio file. */
    void writeWav (const juce::File& file, int numSamples = 441)
    {
        // Creates the missing parents, so a test can name a file in a folder that does not exist
        // yet. The bytes are WAV data whatever the extension says, which is how the tests get
        // their .aif and .flac files.
        file.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> buffer (1, numSamples);

        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / 44100.0f));

        auto stream = file.createOutputStream();
        // A failed ASSERT returns from this helper only, and the calling test carries on without
        // the file.
        ASSERT_NE (stream, nullptr) << file.getFullPathName();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // From here the writer owns the stream and deletes it. Without the release both smart
        // pointers would delete it.
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    }

    /** Answers "Import audio files" with several files at once. */
    struct ManyFilesChooser final : FileChooserService
    {
        // The two single-file requests are dropped and their callbacks never run. Only the request
        // for several files is recorded.
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, Callback) override {}
        void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, Callback) override {}

        void chooseFilesToOpen (const juce::String& t, const juce::File& folder, const juce::String& p, MultipleCallback c) override
        {
            title = t;
            initialFolder = folder;
            patterns = p;
            // The answer is left to the test, which calls the stored callback with the chosen
            // files, or with an empty array for a cancelled chooser. While it is set, a request is
            // waiting.
            pending = std::move (c);
        }

        juce::String title, patterns;
        juce::File initialFolder;
        MultipleCallback pending;
    };

    /** A browser over a library in a folder of its own, with every callback recorded and the
        context menus answered by the test. */
    struct BrowserRig
    {
        BrowserRig()
        {
            // This has to come before the browser is constructed, because the constructor already
            // creates the library folders below the application data folder. In the other order
            // they would land outside the temporary folder.
            Velmora::Platform::setFolderOverride (Folder::userApplicationData, appData.getFile());
            browser = std::make_unique<SampleBrowser>();
            browser->setSize (300, 700);
            browser->setFileChooser (&chooser);
            browser->onSamplesImported = [this] (const juce::Array<juce::File>& files) { handed.push_back (files); };
            browser->onPreviewFile = [this] (const juce::File& file) { previewed.add (file); };
            browser->onStopPreview = [this] { ++stops; };
            // Takes the place of showing a real popup. The item texts and the callback are kept,
            // so chooseMenuItem() can later answer as a user would.
            browser->setMenuLauncher ([this] (const juce::PopupMenu& menu, std::function<void (int)> chosen)
            {
                menuItems = AppTests::menuTexts (menu);
                pendingMenu = std::move (chosen);
            });
        }

        ~BrowserRig()
        {
            // The browser goes first, by hand. The recorders such as handed and stops are declared
            // after it, so they would otherwise be destroyed before it, and a callback fired while
            // it shuts down would write to dead members.
            browser = nullptr;
            // The override is not tied to the rig's lifetime, so it is reset here to keep later
            // tests from using this rig's temporary folder.
            Velmora::Platform::setFolderOverride (Folder::userApplicationData, {});
        }

        juce::File root() const { return browser->getLibraryRoot(); }

        /** Picks the context menu item with that text. */
        void chooseMenuItem (const juce::String& text)
        {
            ASSERT_TRUE (pendingMenu != nullptr) << "no menu is open";
            const auto index = menuItems.indexOf (text);
            ASSERT_GE (index, 0) << text;
            // The menu's result is the item's position plus one, since JUCE reports 0 for a menu
            // closed without a choice. The callback is taken out before it runs, so a menu can be
            // answered only once, and a new menu opened by the callback would not be wiped.
            std::exchange (pendingMenu, nullptr) (index + 1);
        }

        /** Types into the open dialog's text field (when it has one) and clicks a button. */
        void answerDialog (const juce::String& button, const juce::String& typed = {}, const juce::String& field = {})
        {
            auto* alert = browser->getAlertWindow();
            ASSERT_NE (alert, nullptr) << "no dialog is open";

            // Without a field name the text is left alone. With one, an empty typed text really
            // clears the field, which the tests for empty names rely on.
            if (field.isNotEmpty())
            {
                auto* editor = alert->getTextEditor (field);
                ASSERT_NE (editor, nullptr) << field;
                editor->setText (typed);
            }

            alert->triggerButtonClick (button);
            // The click is handled later by the message loop. The old pointer is only compared and
            // never read, as the window may be gone by then. Waiting for a different window, and
            // not for none, also covers an answer that opens a follow-up dialog at once.
            ASSERT_TRUE (AppTests::pumpUntil ([&] { return browser->getAlertWindow() != alert; }));
        }

        // Keeps the order of the list, so comparisons with it check the sorting as well as the
        // content.
        juce::StringArray listedNames() const
        {
            juce::StringArray names;

            for (const auto& file : browser->getListedFiles())
                names.add (file.getFileName());

            return names;
        }

        // Declared first, so it is set up before the folders and the browser and released after
        // them.
        Velmora::Testing::ScopedDisplayLock displayLock;
        Velmora::Testing::TempFolder appData, outside;
        ManyFilesChooser chooser;
        std::unique_ptr<SampleBrowser> browser;

        // One entry for each hand-over, so the size counts the calls and each entry holds the
        // files of one call.
        std::vector<juce::Array<juce::File>> handed;
        juce::Array<juce::File> previewed;
        int stops = 0;
        juce::StringArray menuItems;
        std::function<void (int)> pendingMenu;
    };

    /** Every file and folder below `folder`, as relative paths. */
    juce::StringArray treeOf (const juce::File& folder)
    {
        juce::StringArray paths;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            paths.add (entry.getFile().getRelativePathFrom (folder));

        // A directory iterator gives no fixed order, so the paths are sorted to make two snapshots
        // comparable.
        paths.sort (true);
        return paths;
    }
}

TEST (SampleBrowser, FirstConstructionCreatesTheLibraryWithItsSixCategoryFolders)
{
    BrowserRig rig;
    const auto root = rig.appData / "Velmora" / "GuiAssets" / "Samples";

    EXPECT_EQ (rig.root(), root);
    EXPECT_EQ (treeOf (root), juce::StringArray ({ "Drums", "Effects", "Foley", "Instruments", "Loops", "One Shots" }));
    EXPECT_EQ (rig.browser->getCurrentFolder(), root);
    EXPECT_EQ (rig.browser->getCategoryIndex(), 0);
    EXPECT_TRUE (rig.browser->getListedFiles().isEmpty());
    EXPECT_EQ (rig.browser->getPathLabelText(), "Samples");

    // The tree shows the six folders, not the library folder itself.
    auto& tree = rig.browser->getFolderTree();
    // The tree is filled while messages are handled, so the test has to pump until all six rows
    // are there before it checks them.
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return tree.getRootItem() != nullptr && tree.getRootItem()->getNumSubItems() == 6; }));
    EXPECT_FALSE (tree.isRootItemVisible());
    EXPECT_EQ (tree.getNumRowsInTree(), 6);

    // A second construction over an existing library keeps what it holds.
    writeWav (root / "Loops" / "keep.wav");
    // The new browser is built before the old one is destroyed, so for a moment both work on the
    // same library. The new one has none of the rig's callbacks, chooser or menu launcher.
    rig.browser = std::make_unique<SampleBrowser>();
    EXPECT_TRUE ((root / "Loops" / "keep.wav").existsAsFile());
}

TEST (SampleBrowser, ImportCopiesAudioFilesUnderFreeNames)
{
    BrowserRig rig;
    const auto firstKick = rig.outside / "a" / "kick.wav";
    const auto secondKick = rig.outside / "b" / "kick.wav";
    writeWav (firstKick, 100);
    // The two files share a name but differ in length, so the sizes checked below tell which
    // source ended up under which name.
    writeWav (secondKick, 200);
    (rig.outside / "notes.txt").replaceWithText ("not audio");
    const auto originalBytes = firstKick.loadFileAsString();

    rig.browser->selectFolder (rig.root() / "Drums");
    // The list mixes two good files with one of the wrong type and one that does not exist. The
    // bad ones are skipped without stopping the import of the others.
    rig.browser->importFiles ({ firstKick, secondKick, rig.outside / "notes.txt", rig.outside / "missing.wav" });

    const auto drums = rig.root() / "Drums";
    EXPECT_EQ (rig.listedNames(), juce::StringArray ({ "kick.wav", "kick2.wav" }));
    EXPECT_EQ ((drums / "kick.wav").getSize(), firstKick.getSize());
    EXPECT_EQ ((drums / "kick2.wav").getSize(), secondKick.getSize());
    EXPECT_FALSE ((drums / "notes.txt").exists());
    // The source is compared byte for byte, because an import must copy the file and neither move
    // nor change it.
    EXPECT_EQ (firstKick.loadFileAsString(), originalBytes);
    EXPECT_TRUE (secondKick.existsAsFile());

    ASSERT_EQ (rig.handed.size(), 1u);
    EXPECT_EQ (rig.handed[0], juce::Array<juce::File> ({ drums / "kick.wav", drums / "kick2.wav" }));

    // Nothing importable: nothing is handed on.
    rig.browser->importFiles ({ rig.outside / "notes.txt" });
    rig.browser->importFiles ({});
    // The count is still the 1 from the first import: an import that copies nothing must not call
    // the callback with an empty array either.
    EXPECT_EQ (rig.handed.size(), 1u);

    // The Import button asks for several audio files, starting in the listed folder.
    rig.browser->getImportButton().triggerClick();
    // triggerClick() posts a message and returns, so the chooser's request arrives only once the
    // loop has run.
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return rig.chooser.pending != nullptr; }));
    EXPECT_EQ (rig.chooser.title, "Import audio files");
    EXPECT_EQ (rig.chooser.initialFolder, drums);
    EXPECT_EQ (rig.chooser.patterns, "*.wav;*.mp3;*.flac;*.ogg;*.aiff;*.aif");
    std::exchange (rig.chooser.pending, nullptr) ({ firstKick });
    EXPECT_EQ (rig.listedNames(), juce::StringArray ({ "kick.wav", "kick2.wav", "kick3.wav" }));
    EXPECT_EQ (rig.handed.size(), 2u);

    // A cancelled chooser imports nothing.
    rig.browser->importSelectedFiles();
    std::exchange (rig.chooser.pending, nullptr) ({});
    EXPECT_EQ (rig.handed.size(), 2u);
}

TEST (SampleBrowser, ListAndDragDescriptionHoldOnlyAudioFiles)
{
    BrowserRig rig;
    const auto loops = rig.root() / "Loops";
    writeWav (loops / "b.wav");
    // The upper-case extension checks that audio files are recognised whatever the case of their
    // ending.
    writeWav (loops / "A.WAV");
    writeWav (loops / "c.aif");
    (loops / "notes.txt").replaceWithText ("text");
    (loops / "song.mid").replaceWithText ("MThd");
    (loops / "Sub").createDirectory();

    rig.browser->selectFolder (loops);
    ASSERT_EQ (rig.listedNames(), juce::StringArray ({ "A.WAV", "b.wav", "c.aif" }));
    EXPECT_EQ (rig.browser->getFileList().getModel()->getNumRows(), 3);

    juce::SparseSet<int> rows;
    // The end of a range is exclusive, so this selects rows 0 to 2, which are all the files
    // listed.
    rows.addRange ({ 0, 3 });
    rows.addRange ({ 7, 8 }); // no such row
    (loops / "c.aif").deleteFile(); // gone since it was listed

    const auto description = rig.browser->getFileList().getModel()->getDragSourceDescription (rows);
    // The description is plain text: a marker line, then one full path per line. Row 2 is dropped
    // because its file is gone and row 7 because it does not exist, and neither leaves an empty
    // line behind.
    EXPECT_EQ (description.toString(), "VelmoraSampleFiles\n" + (loops / "A.WAV").getFullPathName() + "\n"
                                           + (loops / "b.wav").getFullPathName());

    juce::SparseSet<int> goneOnly;
    goneOnly.addRange ({ 2, 3 });
    EXPECT_TRUE (rig.browser->getDragDescription (goneOnly).isVoid()); // no drag starts
}

// Folders and files whose names are not valid UTF-8 (Latin-1, overlong forms), as sample
// folders unpacked from other systems hold them: the folder tree (the framework's own listing)
// and the file list leave them out, and deleting their folder removes them. Listing them used
// to write past a string's block.
TEST (SampleBrowser, NamesThatAreNotUtf8AreLeftOutAndGoWithTheirFolder)
{
    BrowserRig rig;
    const auto loops = rig.root() / "Loops";
    writeWav (loops / "kick.wav");

    // Each name is made once as a folder in the library, where the tree would show it, and once as
    // a file and once as a folder in Loops, where the file list and the later delete meet it.
    for (const auto& foreign : Velmora::Testing::namesThatAreNotUtf8())
    {
        SCOPED_TRACE (foreign.label);
        ASSERT_TRUE (Velmora::Testing::makeRawFolder (rig.root(), foreign.bytes));
        ASSERT_TRUE (Velmora::Testing::makeRawFile (loops, foreign.bytes + ".wav"));
        ASSERT_TRUE (Velmora::Testing::makeRawFolder (loops, foreign.bytes));
    }

    auto& tree = rig.browser->getFolderTree();
    const auto& listed = tree.directoryContentsList;
    tree.refresh();
    // All three conditions are needed. The list loads in the background and the tree items follow
    // it, so checking earlier could pass on a listing that is only half done.
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return ! listed.isStillLoading() && tree.getRootItem() != nullptr
                                                  && tree.getRootItem()->getNumSubItems() == listed.getNumFiles(); }));

    juce::StringArray shown;

    for (int i = 0; i < listed.getNumFiles(); ++i)
        shown.add (listed.getFile (i).getFileName());

    shown.sort (true);
    EXPECT_EQ (shown, juce::StringArray ({ "Drums", "Effects", "Foley", "Instruments", "Loops", "One Shots" }));
    EXPECT_EQ (tree.getRootItem()->getNumSubItems(), 6);

    rig.browser->selectFolder (loops);
    EXPECT_EQ (rig.listedNames(), juce::StringArray ({ "kick.wav" }));

    rig.browser->showFolderContextMenu (loops);
    rig.chooseMenuItem ("Delete Folder");
    rig.answerDialog ("Delete");
    // Loops still holds all the entries with foreign names at this point, so it can disappear only
    // if the delete removes names that the listing leaves out.
    EXPECT_FALSE (Velmora::Testing::rawEntryExists (rig.root(), "Loops"));
    // The deleted folder was the listed one, so the browser has to move to its parent, here the
    // library itself.
    EXPECT_EQ (rig.browser->getCurrentFolder(), rig.root());
}

// A socket's type holds the folder bit, which the framework's own test took for a folder: the
// tree listed a socket in the library as one, and selecting it made it the current folder.
TEST (SampleBrowser, ASocketInTheLibraryIsNoFolder)
{
    BrowserRig rig;
    // The socket object stays in scope for the whole test, so the entry is there for both the
    // listing and the selection below.
    const Velmora::Testing::BoundSocket socket (rig.root().getChildFile ("Sockets"));
    ASSERT_TRUE (socket.isReady());

    auto& tree = rig.browser->getFolderTree();
    const auto& listed = tree.directoryContentsList;
    tree.refresh();
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return ! listed.isStillLoading() && tree.getRootItem() != nullptr
                                                  && tree.getRootItem()->getNumSubItems() == listed.getNumFiles(); }));

    juce::StringArray shown;

    for (int i = 0; i < listed.getNumFiles(); ++i)
        shown.add (listed.getFile (i).getFileName());

    shown.sort (true);
    EXPECT_EQ (shown, juce::StringArray ({ "Drums", "Effects", "Foley", "Instruments", "Loops", "One Shots" }));

    rig.browser->selectFolder (socket.getFile());
    // Selecting and double-clicking are two separate ways into a folder, and both have to refuse
    // the socket.
    rig.browser->fileDoubleClicked (socket.getFile());
    EXPECT_EQ (rig.browser->getCurrentFolder(), rig.root());
}

TEST (SampleBrowser, UpNeverLeavesTheLibrary)
{
    BrowserRig rig;
    const auto deep = rig.root() / "Loops" / "Deep";
    deep.createDirectory();

    // The first step up is tried through the button at the library folder itself. The later ones
    // call goUp() directly from two levels down.
    rig.browser->getUpButton().triggerClick();
    AppTests::pumpMessages();
    EXPECT_EQ (rig.browser->getCurrentFolder(), rig.root());
    EXPECT_EQ (rig.browser->getPathLabelText(), "Samples");

    rig.browser->fileDoubleClicked (deep);
    EXPECT_EQ (rig.browser->getPathLabelText(), "Samples / Loops/Deep");

    // Three steps from a folder two levels deep: the third starts at the library folder and has to
    // stay there.
    const juce::File expected[] = { rig.root() / "Loops", rig.root(), rig.root() };
    const char* labels[] = { "Samples / Loops", "Samples", "Samples" };

    for (int i = 0; i < 3; ++i)
    {
        rig.browser->goUp();
        EXPECT_EQ (rig.browser->getCurrentFolder(), expected[i]) << i;
        EXPECT_EQ (rig.browser->getPathLabelText(), labels[i]) << i;
    }
}

TEST (SampleBrowser, FoldersSetTheImportCategoryAndStopThePreview)
{
    BrowserRig rig;
    struct Case { const char* folder; int category; };
    // The order matters: Drums comes after Effects, so its 0 shows that a folder without a
    // category of its own resets the index and does not keep the 6.
    const Case cases[] = { { "One Shots", 4 }, { "Loops", 3 }, { "Foley", 5 }, { "Effects", 6 }, { "Drums", 0 }, { "Instruments", 0 } };

    for (const auto& c : cases)
    {
        rig.browser->selectFolder (rig.root() / c.folder);
        EXPECT_EQ (rig.browser->getCategoryIndex(), c.category) << c.folder;
        EXPECT_EQ (rig.browser->getCurrentFolder(), rig.root() / c.folder) << c.folder;
    }

    // Choosing a folder in the tree stops the preview and lists that folder.
    auto& tree = rig.browser->getFolderTree();
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return tree.getRootItem() != nullptr && tree.getRootItem()->getNumSubItems() == 6; }));
    // The selections above may already have stopped the preview, so only the difference from here
    // on counts.
    const auto stopsBefore = rig.stops;
    const auto loops = (rig.root() / "Loops").getFullPathName();

    for (int i = 0; i < tree.getRootItem()->getNumSubItems(); ++i)
        if (auto* item = tree.getRootItem()->getSubItem (i); item->getUniqueName() == loops)
            item->setSelected (true, true);

    EXPECT_EQ (rig.browser->getCurrentFolder(), rig.root() / "Loops");
    EXPECT_EQ (rig.browser->getCategoryIndex(), 3);
    EXPECT_EQ (rig.stops, stopsBefore + 1);
}

TEST (SampleBrowser, PreviewFollowsTheToggleAndTheSelection)
{
    BrowserRig rig;
    const auto oneShots = rig.root() / "One Shots";
    writeWav (oneShots / "hit.wav");
    writeWav (oneShots / "tap.wav");
    rig.browser->selectFolder (oneShots);
    auto& list = rig.browser->getFileList();
    auto& toggle = rig.browser->getPreviewToggle();

    // The notification is synchronous, so the callbacks have run by the next line and no pumping
    // is needed.
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (rig.previewed.isEmpty()); // nothing selected yet

    // The list is sorted, so row 1 is tap.wav and row 0 is hit.wav. Each change of selection plays
    // its file at once.
    list.selectRow (1);
    list.selectRow (0);
    EXPECT_EQ (rig.previewed, juce::Array<juce::File> ({ oneShots / "tap.wav", oneShots / "hit.wav" }));

    const auto stopsBefore = rig.stops;
    toggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (rig.stops, stopsBefore + 1);

    list.selectRow (1); // toggle off: a selection only stops
    EXPECT_EQ (rig.previewed.size(), 2);
    EXPECT_EQ (rig.stops, stopsBefore + 2);

    // Row 1 is still selected from the step before, so switching the toggle on has a file to play.
    toggle.setToggleState (true, juce::sendNotificationSync); // with a selection it plays at once
    EXPECT_EQ (rig.previewed.getLast(), oneShots / "tap.wav");

    // A double-clicked file is handed to the hub.
    list.getModel()->listBoxItemDoubleClicked (0, ControlTest::press (list, {}));
    ASSERT_EQ (rig.handed.size(), 1u);
    EXPECT_EQ (rig.handed[0], juce::Array<juce::File> ({ oneShots / "hit.wav" }));
}

TEST (SampleBrowser, DeletingTheListedFolderShowsItsParent)
{
    BrowserRig rig;
    const auto deep = rig.root() / "Loops" / "Deep";
    writeWav (deep / "x.wav");
    rig.browser->fileDoubleClicked (deep);

    // A right-click on a tree folder offers the folder menu; a left click does not.
    auto& tree = rig.browser->getFolderTree();
    // Events are passed straight to the listener method, so no real mouse position or visible row
    // is needed.
    rig.browser->fileClicked (deep, ControlTest::press (tree, {}));
    EXPECT_EQ (rig.pendingMenu, nullptr);
    rig.browser->fileClicked (deep, ControlTest::mouseEvent (tree, {}, {}, false, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (rig.menuItems, juce::StringArray ({ "Rename Folder", "Delete Folder" }));
    rig.chooseMenuItem ("Delete Folder");
    EXPECT_EQ (rig.browser->getAlertWindow()->getName(), "Delete Folder");
    EXPECT_EQ (rig.browser->getAlertMessage(), "Delete folder and all contents?");

    rig.answerDialog ("Cancel");
    EXPECT_TRUE (deep.isDirectory());

    // The menu has to be opened again, because choosing an item used up the stored callback and
    // the first dialog was cancelled.
    rig.browser->showFolderContextMenu (deep);
    rig.chooseMenuItem ("Delete Folder");
    rig.answerDialog ("Delete");
    EXPECT_FALSE (deep.exists());
    EXPECT_EQ (rig.browser->getCurrentFolder(), rig.root() / "Loops");
    EXPECT_EQ (rig.browser->getPathLabelText(), "Samples / Loops");

    // A listed file deleted from its row menu.
    writeWav (rig.root() / "Loops" / "gone.wav");
    // The file was written without the browser's knowledge, so the list has to be read again
    // before row 0 exists.
    rig.browser->refreshFileList();
    auto& list = rig.browser->getFileList();
    list.getModel()->listBoxItemClicked (0, ControlTest::mouseEvent (list, {}, {}, false,
                                                                             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (rig.menuItems, juce::StringArray ({ "Rename", "Delete" }));
    rig.chooseMenuItem ("Delete");
    EXPECT_EQ (rig.browser->getAlertMessage(), "Delete selected item?");
    rig.answerDialog ("Delete");
    EXPECT_FALSE ((rig.root() / "Loops" / "gone.wav").exists());
    EXPECT_TRUE (rig.browser->getListedFiles().isEmpty());

    // No menu for the library folder or anything outside it.
    rig.pendingMenu = nullptr;

    // The three refused places are the library folder, an unrelated folder and the library's
    // parent. Both menu methods are tried on each, so neither can offer to rename or delete
    // something outside the library.
    for (const auto& f : { rig.root(), rig.outside.getFile(), rig.root().getParentDirectory() })
    {
        rig.browser->showFolderContextMenu (f);
        rig.browser->showEntryContextMenu (f);
        EXPECT_EQ (rig.pendingMenu, nullptr) << f.getFullPathName();
    }
}

// Links into a folder named in bytes that are not UTF-8 (samples on a drive from another
// system), which the framework takes for no links: its delete of such a link whose sample had
// gone since the list was shown answered true and left it, without a word. Delete removes the
// link itself and never what it leads to, for a listed file and for a folder holding a link
// to such a folder.
TEST (SampleBrowser, DeleteRemovesALinkItselfWhateverItsTargetNames)
{
    BrowserRig rig;
    const auto loops = rig.root() / "Loops";
    ASSERT_TRUE (loops.createDirectory().wasOk());

    struct Case { const char* label; bool sampleGoesAfterListing; bool inAFolder; };
    const Case cases[] = {
        { "a listed link", false, false },
        { "a listed link whose sample has gone since", true, false },
        { "a folder holding such a link", false, true },
    };

    const auto& forms = Velmora::Testing::systemTextForms();
    int row = 0;

    for (const auto& c : cases)
    {
        // Each case takes the next text form and starts over when the forms run out. The row
        // number also names the drive folder below, which keeps the cases apart.
        const auto& form = forms[(size_t) row % forms.size()];
        SCOPED_TRACE (juce::String (c.label) + ", " + form.label);

        // The sample, outside the library in a folder of that name, and a link to it.
        const auto drive = rig.outside / ("drive" + juce::String (row++));
        ASSERT_TRUE (drive.createDirectory().wasOk());
        ASSERT_TRUE (Velmora::Testing::makeRawFolder (drive, form.bytes));
        ASSERT_TRUE (Velmora::Testing::makeRawFile (drive, form.bytes + "/far.wav", "the sample"));
        // In a folder: a link to the sample's folder, which the framework's own recursive
        // delete would enter and empty.
        const auto folder = c.inAFolder ? loops / "Linked" : loops;
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto link = folder / "far.wav";
        // The target is built from raw bytes and passed to the system call directly, since a JUCE
        // string cannot carry bytes that are not UTF-8. It ends at the folder for the folder case
        // and at the sample otherwise.
        const auto target = Velmora::Testing::rawPathIn (drive, form.bytes) + (c.inAFolder ? "" : "/far.wav");
        ASSERT_EQ (::symlink (target.c_str(), link.getFullPathName().toRawUTF8()), 0);

        // Selected only after the link exists, so that the list contains it. The sample is removed
        // later, which leaves a row whose link leads nowhere.
        rig.browser->selectFolder (loops);

        if (c.inAFolder)
        {
            rig.browser->showFolderContextMenu (folder);
            rig.chooseMenuItem ("Delete Folder");
        }
        else
        {
            const auto index = rig.browser->getListedFiles().indexOf (link);
            ASSERT_GE (index, 0) << "the link is listed";

            if (c.sampleGoesAfterListing)
            {
                ASSERT_TRUE (Velmora::Testing::removeRawEntry (drive, form.bytes + "/far.wav"));
            }

            auto& list = rig.browser->getFileList();
            list.getModel()->listBoxItemClicked (index, ControlTest::mouseEvent (list, {}, {}, false,
                                                                                  juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
            rig.chooseMenuItem ("Delete");
        }

        rig.answerDialog ("Delete");
        EXPECT_EQ (rig.browser->getAlertWindow(), nullptr) << "no failure to tell of";
        // Checked on the raw directory entry. File::exists() follows a link, so it would call one
        // with a missing target gone even if it were still there.
        EXPECT_FALSE (Velmora::Testing::rawEntryExists (folder, "far.wav")) << "the link is gone";
        EXPECT_FALSE (c.inAFolder && Velmora::Testing::rawEntryExists (loops, "Linked"));
        EXPECT_FALSE (rig.browser->getListedFiles().contains (link));

        // In the other case the test removed the sample itself, so there is nothing left to
        // compare.
        if (! c.sampleGoesAfterListing)
        {
            EXPECT_EQ (Velmora::Testing::rawContent (drive, form.bytes + "/far.wav"), "the sample") << "what it led to stays";
        }
    }
}

TEST (SampleBrowser, NamesThatCouldLeaveTheLibraryAreRefusedWithAMessage)
{
    BrowserRig rig;
    const auto drums = rig.root() / "Drums";
    writeWav (drums / "kick.wav");
    rig.browser->selectFolder (drums);
    // Two snapshots are taken: the application data folder and its parent, where a name with "../"
    // could put something beside it. Both are compared at the end, after all the refused names.
    const auto before = treeOf (rig.appData.getFile());
    const auto outsideBefore = treeOf (rig.appData.getFile().getParentDirectory());

    // An empty menu text stands for the New Folder dialog, which is opened directly and has no
    // target. The other steps go through the context menu of their target.
    struct Step { const char* menu; const juce::File target; const char* field; const char* typed; };
    const Step steps[] = {
        { "Rename", drums / "kick.wav", "name", "../x" },
        { "Rename", drums / "kick.wav", "name", "../../kick.wav" },
        { "Rename", drums / "kick.wav", "name", "   " },
        { "Rename Folder", drums, "name", "../x" },
        { "Rename Folder", drums, "name", "a/b" },
        { "Rename Folder", drums, "name", "" },
        { "", {}, "folderName", "../escape" },
        { "", {}, "folderName", "a\\b" },
        { "", {}, "folderName", "" },
    };

    for (const auto& step : steps)
    {
        const juce::String menu (step.menu);

        if (menu.isEmpty())
        {
            rig.browser->createNewFolder();
            EXPECT_EQ (rig.browser->getAlertWindow()->getName(), "Create New Folder");
            rig.answerDialog ("Create", step.typed, step.field);
        }
        else
        {
            if (menu == "Rename")
                rig.browser->showEntryContextMenu (step.target);
            else
                rig.browser->showFolderContextMenu (step.target);

            rig.chooseMenuItem (menu);
            EXPECT_EQ (rig.browser->getAlertWindow()->getName(), menu);
            rig.answerDialog ("Rename", step.typed, step.field);
        }

        // answerDialog() returns as soon as the old dialog has been replaced, so the message is
        // already open here.
        ASSERT_NE (rig.browser->getAlertWindow(), nullptr) << step.typed;
        EXPECT_EQ (rig.browser->getAlertWindow()->getName(), "Invalid name") << step.typed;
        EXPECT_EQ (rig.browser->getAlertMessage(), SampleLibrary::invalidNameMessage) << step.typed;
        // The message is closed before the next step, which expects its own dialog to be the one
        // that is open.
        rig.answerDialog ("OK");
    }

    EXPECT_EQ (treeOf (rig.appData.getFile()), before);
    EXPECT_EQ (treeOf (rig.appData.getFile().getParentDirectory()), outsideBefore);
    EXPECT_EQ (rig.browser->getCurrentFolder(), drums);
}

TEST (SampleBrowser, RenamesAndNewFoldersInsideTheLibrary)
{
    BrowserRig rig;
    const auto drums = rig.root() / "Drums";
    writeWav (drums / "kick.wav");
    writeWav (drums / "snare.wav");
    rig.browser->selectFolder (drums);

    // A file renamed; a name that is taken changes nothing and says nothing.
    rig.browser->showEntryContextMenu (drums / "kick.wav");
    rig.chooseMenuItem ("Rename");
    EXPECT_EQ (rig.browser->getAlertWindow()->getTextEditorContents ("name"), "kick.wav");
    // The blanks around the name are cut off and the one inside it is kept. The file then sorts
    // before snare.wav.
    rig.answerDialog ("Rename", "  Big Kick.wav ", "name");
    EXPECT_EQ (rig.listedNames(), juce::StringArray ({ "Big Kick.wav", "snare.wav" }));

    rig.browser->showEntryContextMenu (drums / "snare.wav");
    rig.chooseMenuItem ("Rename");
    rig.answerDialog ("Rename", "Big Kick.wav", "name");
    // A taken name for a file ends without a dialog, unlike a folder created twice, which shows an
    // error further down.
    EXPECT_EQ (rig.browser->getAlertWindow(), nullptr);
    EXPECT_EQ (rig.listedNames(), juce::StringArray ({ "Big Kick.wav", "snare.wav" }));

    // A new folder, then the same name again.
    rig.browser->createNewFolder();
    rig.answerDialog ("Create", " Acoustic ", "folderName");
    EXPECT_TRUE ((drums / "Acoustic").isDirectory());
    EXPECT_EQ (rig.browser->getAlertWindow(), nullptr);

    rig.browser->createNewFolder();
    rig.answerDialog ("Create", "Acoustic", "folderName");
    ASSERT_NE (rig.browser->getAlertWindow(), nullptr);
    EXPECT_EQ (rig.browser->getAlertWindow()->getName(), "Error");
    EXPECT_EQ (rig.browser->getAlertMessage(), "A folder with that name already exists.");
    rig.answerDialog ("OK");

    // Renaming the listed folder keeps it listed under its new name.
    rig.browser->showFolderContextMenu (drums);
    rig.chooseMenuItem ("Rename Folder");
    rig.answerDialog ("Rename", "Percussion", "name");
    EXPECT_FALSE (drums.exists());
    EXPECT_EQ (rig.browser->getCurrentFolder(), rig.root() / "Percussion");
    EXPECT_EQ (rig.browser->getPathLabelText(), "Samples / Percussion");
    // The files came along with the folder, and the list has to read them from the new path, as
    // the old one no longer exists.
    EXPECT_EQ (rig.listedNames(), juce::StringArray ({ "Big Kick.wav", "snare.wav" }));

    // A folder name that starts with "~" is a folder in the library, not a home folder.
    rig.browser->createNewFolder();
    rig.answerDialog ("Create", "~", "folderName");
    EXPECT_TRUE ((rig.root() / "Percussion" / "~").isDirectory());
}

TEST (SampleBrowser, Screenshot)
{
    BrowserRig rig;
    const auto oneShots = rig.root() / "One Shots";

    // The names are already in sorted order, so row 1 selected below is Kick Deep.wav.
    for (const auto* name : { "Clap.wav", "Kick Deep.wav", "Rim.aif", "Snare Tight.flac", "Tom Low.wav" })
        writeWav (oneShots / name);

    (oneShots / "readme.txt").replaceWithText ("left out of the list");
    rig.browser->selectFolder (oneShots);
    rig.browser->getFileList().selectRow (1);

    auto& tree = rig.browser->getFolderTree();
    // The screenshot must not be taken before the tree has its rows, or the picture would depend
    // on timing.
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return tree.getRootItem() != nullptr && tree.getRootItem()->getNumSubItems() == 6; }));
    rig.browser->resized();

    const auto image = Velmora::Testing::saveScreenshot (*rig.browser, "sample-browser.png");
    // The pixel lies 36 below the top of the list, where the selected row 1 is expected. A change
    // to the row height means that this offset has to change too.
    const auto rowPixel = image.getPixelAt (250, rig.browser->getFileList().getY() + 24 + 12);
    EXPECT_EQ (rowPixel, juce::Colour (0xff3a3a5a)) << "the selected row is highlighted";
}

TEST (SampleBrowser, TheHubPreviewsThroughItsPreviewPlayer)
{
    // This rig has the complete hub, so the test covers the hub's own connections to the browser
    // and not the recording callbacks used above.
    Velmora::Testing::ShellRig rig;
    auto* browser = rig.hub().getSampleBrowser();
    ASSERT_NE (browser, nullptr);

    const auto hit = browser->getLibraryRoot() / "One Shots" / "hit.wav";
    // One full second of audio. The default of 441 samples lasts only 10 ms and could be over
    // before isPlaying() is asked.
    writeWav (hit, 44100);
    browser->selectFolder (hit.getParentDirectory());
    browser->getPreviewToggle().setToggleState (true, juce::sendNotificationSync);
    browser->getFileList().selectRow (0);
    EXPECT_TRUE (rig.hub().getPreviewManager().isPlaying());

    browser->getPreviewToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (rig.hub().getPreviewManager().isPlaying());

    // The hub's chooser is the one behind "Import".
    browser->getImportButton().triggerClick();
    EXPECT_TRUE (AppTests::pumpUntil ([&] { return rig.fileChooser->isPending(); }));
    EXPECT_EQ (rig.fileChooser->title, "Import audio files");
    rig.fileChooser->answer ({});
}

TEST (SampleBrowser, RenameAndDeleteNameTheProjectSamplesThatPlayTheEntry)
{
    Velmora::Testing::ShellRig rig;
    auto* browser = rig.hub().getSampleBrowser();
    ASSERT_NE (browser, nullptr);

    const auto drums = browser->getLibraryRoot() / "Drums";
    const auto used = drums / "Kick.wav", unused = drums / "Snare.wav";
    writeWav (used);
    writeWav (unused);

    // A missing child gives an invalid tree, and looking further in that one gives an invalid tree
    // again, so the single check below covers all three levels.
    auto layer = rig.hub().getState().getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER);
    ASSERT_TRUE (layer.isValid());
    auto sample = createSampleState (0, used, 36, 0, 127, 0, 127);
    // The name differs from the file name Kick.wav, so finding it in the message proves that the
    // text comes from the project's sample and not from the path.
    sample.setProperty (IDs::sampleName, "Big Kick", nullptr);
    layer.appendChild (sample, nullptr);

    std::function<void (int)> pendingMenu;
    juce::StringArray menuItems;
    // Replaces the browser's menu launcher, so that the callback is kept in the locals above and
    // no popup opens.
    browser->setMenuLauncher ([&] (const juce::PopupMenu& menu, std::function<void (int)> chosen)
    {
        menuItems = AppTests::menuTexts (menu);
        pendingMenu = std::move (chosen);
    });

    struct Case { const char* label; juce::File entry; bool folder; const char* item; bool namesSample; };
    // Each kind of entry appears with and without a sample that plays it. Drums counts as played
    // because Kick.wav lies inside it, while Loops holds nothing that the project uses.
    const Case cases[] = {
        { "rename a played file", used, false, "Rename", true },
        { "delete a played file", used, false, "Delete", true },
        { "delete a file no sample plays", unused, false, "Delete", false },
        { "rename the folder of a played file", drums, true, "Rename Folder", true },
        { "delete the folder of a played file", drums, true, "Delete Folder", true },
        { "delete another folder", browser->getLibraryRoot() / "Loops", true, "Delete Folder", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.folder)
            browser->showFolderContextMenu (c.entry);
        else
            browser->showEntryContextMenu (c.entry);

        ASSERT_TRUE (pendingMenu != nullptr);
        std::exchange (pendingMenu, nullptr) (menuItems.indexOf (c.item) + 1);

        auto* dialog = browser->getAlertWindow();
        ASSERT_NE (dialog, nullptr);
        const auto message = browser->getAlertMessage();
        // Compared with the expected flag in both directions, so a warning on an unused entry
        // fails just as a missing one on a used entry does.
        EXPECT_EQ (message.contains ("Big Kick"), c.namesSample) << message;
        EXPECT_EQ (message.contains ("missing"), c.namesSample) << message;

        // Cancelled: nothing was renamed or deleted.
        dialog->triggerButtonClick ("Cancel");
        ASSERT_TRUE (AppTests::pumpUntil ([&] { return browser->getAlertWindow() != dialog; }));
        EXPECT_TRUE (c.entry.exists());
    }
}
}
