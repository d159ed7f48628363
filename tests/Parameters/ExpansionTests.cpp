// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Expansion.h"
#include "Support/ForeignNames.h"
#include "Support/ImageFiles.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ExpansionTests
{
using namespace Velmora;

namespace
{
    // Counts the notifications, so a test can tell one change from a repeated or a missing one.
    struct CountingListener : ExpansionManager::Listener
    {
        void expansionListChanged() override { ++changes; }
        int changes = 0;
    };

    // Writes the text as it stands, so a test can also plant broken metadata. A failed ASSERT in
    // here leaves just this helper; the calling test runs on.
    void writePack (const juce::File& folder, const juce::String& xml)
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile (Expansion::k_metadataFile).replaceWithText (xml));
    }
}

TEST (Expansion, CreatedFolderHoldsItsLayoutAndMetadata)
{
    Testing::TempFolder temp;
    juce::String error;
    // The name holds characters that the folder name does not keep: spaces, the colon and the bar
    // each become an underscore, so ": " turns into two of them.
    const auto folder = Expansion::createExpansionFolder (temp.getFile(), "Dark Pads: Vol|2", "Ann", "2.1",
                                                          "Slow pads", &error);

    ASSERT_EQ (folder, temp / "Dark_Pads__Vol_2") << error;

    for (const auto* sub : { "Presets", "Samples", "GUI", "GUI/Images" })
        EXPECT_TRUE (folder.getChildFile (sub).isDirectory()) << sub;

    Expansion pack;
    ASSERT_TRUE (pack.loadFromFolder (folder));
    EXPECT_TRUE (pack.isLoaded());
    // The name comes back from the metadata with its colon and bar, not from the altered folder
    // name.
    EXPECT_EQ (pack.name, "Dark Pads: Vol|2");
    EXPECT_EQ (pack.author, "Ann");
    EXPECT_EQ (pack.version, "2.1");
    EXPECT_EQ (pack.description, "Slow pads");
    EXPECT_EQ (pack.uuid.length(), 32);
    EXPECT_TRUE (pack.uuid.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (pack.metadata.getType().toString(), "EXPANSION");
    // The GUI folder exists at this point, but without a skin.xml in it, so the folder alone does
    // not count as a skin.
    EXPECT_FALSE (pack.hasGUISkin());
    EXPECT_FALSE (pack.bannerImage.isValid());
}

TEST (Expansion, LoadingAppliesDefaultsAndRejectsBrokenFolders)
{
    Testing::TempFolder temp;

    // An element without attributes is enough to load. The name then falls back to the folder's
    // name and the version to 1.0, while author and uuid stay empty.
    writePack (temp / "Bare", "<EXPANSION/>");
    Expansion bare;
    ASSERT_TRUE (bare.loadFromFolder (temp / "Bare"));
    EXPECT_EQ (bare.name, "Bare");
    EXPECT_EQ (bare.version, "1.0");
    EXPECT_EQ (bare.author, "");
    EXPECT_EQ (bare.uuid, "");

    // folderSet says whether expansionFolder is filled in although loading fails. That happens for
    // a real directory with bad or no metadata, but not for a plain file or a missing path, so
    // isLoaded is the value that tells success.
    struct Case { const char* label; juce::File folder; bool folderSet; };
    writePack (temp / "NotXml", "this is not xml");
    ASSERT_TRUE ((temp / "Empty").createDirectory());
    ASSERT_TRUE ((temp / "AFile").create());

    for (const auto& c : { Case { "not xml", temp / "NotXml", true }, Case { "no metadata", temp / "Empty", true },
                           Case { "plain file", temp / "AFile", false }, Case { "missing", temp / "Nope", false } })
    {
        SCOPED_TRACE (c.label);
        Expansion pack;
        EXPECT_FALSE (pack.loadFromFolder (c.folder));
        EXPECT_FALSE (pack.isLoaded());
        EXPECT_EQ (pack.expansionFolder, c.folderSet ? c.folder : juce::File());
    }
}

TEST (Expansion, PresetsBannerAndSkinAreFound)
{
    Testing::TempFolder temp;
    const auto folder = Expansion::createExpansionFolder (temp.getFile(), "Keys", "", "1.0", "");
    ASSERT_NE (folder, juce::File());

    const auto presets = folder.getChildFile ("Presets");
    // The files are written as b, then A, while the list below has to start with A.XML. The
    // upper-case extension has to be accepted too.
    ASSERT_TRUE (presets.getChildFile ("b.xml").replaceWithText ("<PRESET presetName=\"B\"/>"));
    ASSERT_TRUE (presets.getChildFile ("A.XML").replaceWithText ("<PRESET presetName=\"A\"/>"));
    ASSERT_TRUE (presets.getChildFile ("broken.xml").replaceWithText ("plain text, not a document"));
    // The content would pass as a preset, so it is the extension alone that keeps this file out.
    // Sub/c.xml likewise stays out because the search does not go into subfolders.
    ASSERT_TRUE (presets.getChildFile ("notes.txt").replaceWithText ("<PRESET/>"));
    ASSERT_TRUE (presets.getChildFile ("Sub").createDirectory());
    ASSERT_TRUE (presets.getChildFile ("Sub/c.xml").replaceWithText ("<PRESET/>"));
    ASSERT_TRUE (folder.getChildFile ("GUI/skin.xml").replaceWithText ("<GUI/>"));

    const juce::Image banner (juce::Image::RGB, 4, 2, true);
    ASSERT_TRUE (Testing::writeImageFile (banner, folder.getChildFile ("banner.png")));

    Expansion pack;
    ASSERT_TRUE (pack.loadFromFolder (folder));
    EXPECT_EQ (pack.bannerImage.getWidth(), 4);
    EXPECT_TRUE (pack.hasGUISkin());

    const auto files = pack.getPresetFiles();
    // A.XML, b.xml and broken.xml: the list goes by file name and does not look at the content.
    ASSERT_EQ (files.size(), 3);
    EXPECT_EQ (files[0].getFileName(), "A.XML");

    const auto trees = pack.loadAllPresets();
    // broken.xml does not parse and is dropped here, so the trees can be fewer than the files and
    // an index into one list need not fit the other.
    ASSERT_EQ (trees.size(), 2u);
    EXPECT_EQ (trees[0]["presetName"].toString(), "A");
    EXPECT_EQ (trees[1]["presetName"].toString(), "B");
}

TEST (Expansion, NamesBecomeSafeFolderNamesAndOnlyNamelessOrExistingOnesAreRefused)
{
    Testing::TempFolder temp;
    // The packs go one level below the temporary folder, so a pack that climbed out of `parent`
    // would show up as a second entry beside it.
    const auto parent = temp / "Expansions";
    ASSERT_TRUE (parent.createDirectory());

    // Separators become underscores and the pack stays inside `parent`; only what names no
    // folder of its own after that is refused.
    struct Case { const char* name; const char* folder; };
    // A null folder marks a name that must be refused. In "../Escape" the slash is replaced and
    // the two dots stay, since ".._Escape" is an ordinary name, whereas ".." alone would mean the
    // parent folder.
    const Case cases[] = {
        { "AC/DC Kit", "AC_DC_Kit" }, { "../Escape", ".._Escape" }, { "a\\b", "a_b" },
        { ".hidden", ".hidden" }, { "Back..Up", "Back..Up" },
        { "..", nullptr }, { ".", nullptr }, { "", nullptr }, { "~", nullptr }, { "~root", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        const auto folder = Expansion::createExpansionFolder (parent, c.name, "", "1.0", "", &error);

        if (c.folder == nullptr)
        {
            EXPECT_EQ (folder, juce::File());
            // The refusal must give its reason through the error text as well as returning an
            // empty File.
            EXPECT_TRUE (error.startsWith ("Cannot create the expansion")) << error;
            continue;
        }

        EXPECT_EQ (folder, parent.getChildFile (c.folder));
        Expansion pack;
        ASSERT_TRUE (pack.loadFromFolder (folder));
        // Only the folder name is altered; "AC/DC Kit" is still the pack's name after loading from
        // AC_DC_Kit.
        EXPECT_EQ (pack.name, c.name);
    }

    EXPECT_EQ (temp.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // Five of the ten names are accepted, and the refused ones leave no folder behind.
    EXPECT_EQ (parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 5);
    // This is where the metadata would land if ".." were taken as a folder of `parent`.
    EXPECT_FALSE ((temp / "expansion.xml").exists());

    // A second pack with the same folder name must not overwrite the first one's metadata.
    const auto first = Expansion::createExpansionFolder (parent, "Keys", "Ann", "1.0", "");
    // The second attempt uses another author and version, so an overwrite would change this text
    // and show in the comparison at the end.
    const auto before = first.getChildFile ("expansion.xml").loadFileAsString();
    juce::String error;
    EXPECT_EQ (Expansion::createExpansionFolder (parent, "Keys", "Bob", "2.0", "", &error), juce::File());
    EXPECT_TRUE (error.contains ("already exists")) << error;
    EXPECT_EQ (first.getChildFile ("expansion.xml").loadFileAsString(), before);
}

TEST (Expansion, TextsItsMetadataCannotHoldAreRefusedBeforeAnythingIsMade)
{
    Testing::TempFolder temp;
    // field is the index into the texts below: 0 name, 1 author, 2 version, 3 description. named
    // is the middle part of the expected message, which says which attribute is at fault and shows
    // its text.
    struct Case { std::string label; int field; juce::String text, named; };
    // The message shows the control character in escaped form and not raw, so the error text
    // itself stays readable.
    std::vector<Case> cases { { "a control character in the description", 3, "Warm\x01",
                                "the attribute expansionDescription of EXPANSION holds \"Warm\\x01\", whose character U+0001 XML does not allow" } };

    // Each malformed form is tried once as the name and once as the author, which adds two cases
    // per form.
    for (const auto& form : Testing::textsNotUtf8())
        for (const auto& [field, name] : { std::pair { 0, "expansionName" }, std::pair { 1, "expansionAuthor" } })
            cases.push_back ({ std::string (form.label) + " in " + name, field, Testing::stringHolding (form.bytes),
                               "the attribute " + juce::String (name) + " of EXPANSION holds \"" + juce::String (form.shown)
                                   + "\", which is not valid UTF-8 text" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // All four texts start out valid and one is replaced, so the refusal can come from that
        // one alone.
        juce::StringArray texts { "Keys", "Ann", "1.0", "Soft" };
        texts.set (c.field, c.text);

        juce::String error;
        EXPECT_EQ (Expansion::createExpansionFolder (temp.getFile(), texts[0], texts[1], texts[2], texts[3], &error), juce::File());
        EXPECT_EQ (error, "Cannot create the expansion: " + c.named + ". Nothing was written.");
        // The texts have to be checked before the folder is created, otherwise an empty or
        // half-made pack would remain here.
        EXPECT_EQ (temp.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST (ExpansionManager, ListsValidPacksByFolderPathIgnoringCase)
{
    Testing::TempFolder temp;
    // The pack names run against the folder names, so sorting by the wrong one shows. By folder
    // the order is Alpha, beta, Charlie, hence Yak, Zed, Ant; by pack name Ant would come first,
    // and a case-sensitive sort would put beta last.
    writePack (temp / "beta", "<EXPANSION expansionName=\"Zed\"/>");
    writePack (temp / "Alpha", "<EXPANSION expansionName=\"Yak\"/>");
    writePack (temp / "Charlie", "<EXPANSION expansionName=\"Ant\"/>");
    // Three entries that must not be listed: a folder whose metadata does not parse, a folder
    // without metadata, and an XML file lying loose in the root.
    writePack (temp / "Broken", "not xml at all");
    ASSERT_TRUE ((temp / "NoMetadata").createDirectory());
    ASSERT_TRUE ((temp / "loose.xml").replaceWithText ("<EXPANSION/>"));

    ExpansionManager manager;
    CountingListener listener;
    // Added before the folder is set, so the notification of the first scan is counted.
    manager.addListener (&listener);
    manager.setExpansionsFolder (temp.getFile());

    ASSERT_EQ (manager.getNumExpansions(), 3);
    EXPECT_EQ (manager.getExpansion (0)->name, "Yak");
    EXPECT_EQ (manager.getExpansion (1)->name, "Zed");
    EXPECT_EQ (manager.getExpansion (2)->name, "Ant");
    // An index just past either end gives a null pointer, so callers can test the result instead
    // of checking the range first.
    EXPECT_EQ (manager.getExpansion (3), nullptr);
    EXPECT_EQ (manager.getExpansion (-1), nullptr);
    EXPECT_EQ (listener.changes, 1);

    // A missing root empties the list without a notification.
    manager.setExpansionsFolder (temp / "missing");
    EXPECT_EQ (manager.getNumExpansions(), 0);
    EXPECT_EQ (listener.changes, 1);
    // The listener is declared after the manager and so is destroyed before it. Removing it here
    // keeps the manager from holding a pointer to a dead object.
    manager.removeListener (&listener);
}

TEST (ExpansionManager, CreatesListsAndDeletesPacks)
{
    Testing::TempFolder temp;
    // Neither the root nor the folders above it exist yet; creating the first pack has to make the
    // whole chain.
    const auto root = temp / "Documents/Velmora/Expansions";

    ExpansionManager manager;
    CountingListener listener;
    manager.addListener (&listener);
    manager.setExpansionsFolder (root);

    auto* pack = manager.createExpansion ("Strings", "Ann", "1.0", "Bowed");
    ASSERT_NE (pack, nullptr);
    EXPECT_TRUE (root.isDirectory());
    EXPECT_EQ (pack->expansionFolder, root.getChildFile ("Strings"));
    ASSERT_NE (manager.createExpansion ("Brass", "Ann", "1.0", ""), nullptr);
    EXPECT_EQ (manager.getNumExpansions(), 2);
    // One notification per created pack. Setting the root before that added none, because the
    // folder was missing.
    EXPECT_EQ (listener.changes, 2);

    juce::String error;
    // A refused name must leave everything as it was: no list entry, no notification and nothing
    // on disk.
    EXPECT_EQ (manager.createExpansion ("..", "", "", "", &error), nullptr);
    EXPECT_TRUE (error.contains ("..")) << error;
    EXPECT_EQ (manager.getNumExpansions(), 2);
    // The parent holds the root and nothing else. This is the folder that ".." would have reached.
    EXPECT_EQ (root.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A fresh manager sees the same packs, sorted by folder.
    ExpansionManager other;
    other.setExpansionsFolder (root);
    ASSERT_EQ (other.getNumExpansions(), 2);
    // The scan puts Brass first, while the first manager still has its packs in the order they
    // were created, Strings at 0 and Brass at 1. An index is therefore valid for one manager's
    // list and must not be carried over to another.
    EXPECT_EQ (other.getExpansion (0)->name, "Brass");

    // With two packs, 2 is the first index past the end. Both refused calls must delete nothing
    // and notify nobody.
    EXPECT_FALSE (manager.deleteExpansion (2));
    EXPECT_FALSE (manager.deleteExpansion (-1));

    // The last pack is selected and then deleted, so the selection has to move: to 0 while a pack
    // remains, and to -1 once the list is empty.
    manager.setSelectedIndex (1);
    EXPECT_TRUE (manager.deleteExpansion (1));
    EXPECT_FALSE (root.getChildFile ("Brass").exists());
    EXPECT_EQ (manager.getSelectedIndex(), 0);

    EXPECT_TRUE (manager.deleteExpansion (0));
    EXPECT_FALSE (root.getChildFile ("Strings").exists());
    EXPECT_EQ (manager.getSelectedIndex(), -1);
    EXPECT_EQ (manager.getNumExpansions(), 0);
    // Two creations and two deletions; the refused creation and the two refused deletions add
    // nothing.
    EXPECT_EQ (listener.changes, 4);
    EXPECT_TRUE (root.isDirectory());
    manager.removeListener (&listener);
}

TEST (ExpansionManager, DeletingALinkedPackRemovesOnlyTheLink)
{
    Testing::TempFolder temp;
    const auto elsewhere = temp / "Elsewhere";
    writePack (elsewhere, "<EXPANSION expansionName=\"Linked\"/>");
    // This file stands for the user's data behind the link. Creating it also makes the Samples
    // folder.
    ASSERT_TRUE (elsewhere.getChildFile ("Samples/keep.wav").create());

    const auto root = temp / "Root";
    ASSERT_TRUE (root.createDirectory());
    // The call goes to the target and takes the link's place as its argument, so Root/Linked
    // points to Elsewhere.
    ASSERT_TRUE (elsewhere.createSymbolicLink (root.getChildFile ("Linked"), true));

    ExpansionManager manager;
    manager.setExpansionsFolder (root);
    // A linked folder is listed like any other pack, so it can reach deleteExpansion. A recursive
    // delete that followed the link would empty Elsewhere.
    ASSERT_EQ (manager.getNumExpansions(), 1);

    EXPECT_TRUE (manager.deleteExpansion (0));
    // The target is still there, so a link left behind would still resolve and count as existing.
    EXPECT_FALSE (root.getChildFile ("Linked").exists());
    EXPECT_TRUE (elsewhere.getChildFile ("Samples/keep.wav").existsAsFile());
}

// Names that are not valid UTF-8 (Latin-1, overlong forms) in the expansions folder and in a
// pack's presets: left out of the lists, and deleting the pack still removes them. The
// framework's listing used to overflow a string's block on each such name.
TEST (ExpansionManager, NamesThatAreNotUtf8AreLeftOutAndRemovedWithTheirPack)
{
    Testing::TempFolder temp;
    const auto root = temp / "Expansions";
    writePack (root.getChildFile ("Strings"), "<EXPANSION expansionName=\"Strings\"/>");
    const auto presets = root.getChildFile ("Strings/Presets");
    ASSERT_TRUE (presets.createDirectory().wasOk());
    ASSERT_TRUE (presets.getChildFile ("Lead.xml").replaceWithText ("<PRESET presetName=\"Lead\"/>"));

    for (const auto& foreign : Testing::namesThatAreNotUtf8())
    {
        SCOPED_TRACE (foreign.label);
        // The names are passed as raw bytes, since a path held as a string could not carry them
        // unchanged. This pack gets valid metadata on the next line, so its name is the only
        // reason to leave it out.
        ASSERT_TRUE (Testing::makeRawFolder (root, "Pack" + foreign.bytes));
        ASSERT_TRUE (Testing::makeRawFile (root, "Pack" + foreign.bytes + "/" + Expansion::k_metadataFile.toStdString(), "<EXPANSION/>"));
        ASSERT_TRUE (Testing::makeRawFile (presets, foreign.bytes + ".xml", "<PRESET/>"));
        // A folder with such a name and a file of the same kind inside it, so the deletion has to
        // remove these names at more than one level.
        ASSERT_TRUE (Testing::makeRawFolder (presets, foreign.bytes));
        ASSERT_TRUE (Testing::makeRawFile (presets, foreign.bytes + "/" + foreign.bytes + ".wav"));
    }

    ExpansionManager manager;
    manager.setExpansionsFolder (root);
    ASSERT_EQ (manager.getNumExpansions(), 1);
    EXPECT_EQ (manager.getExpansion (0)->name, "Strings");
    // The foreign .xml file in Presets is missing from the list, although its extension would
    // qualify it.
    EXPECT_EQ (Testing::sortedNames (manager.getExpansion (0)->getPresetFiles()), "Lead.xml");
    EXPECT_EQ (manager.getExpansion (0)->loadAllPresets().size(), 1u);

    EXPECT_TRUE (manager.deleteExpansion (0));
    // A folder can be removed only once it is empty, so this also shows that the unlisted entries
    // inside were deleted.
    EXPECT_FALSE (Testing::rawEntryExists (root, "Strings"));
    // The neighbouring pack was not listed either, but it lies outside the deleted folder and must
    // stay.
    EXPECT_TRUE (Testing::rawEntryExists (root, "Pack" + Testing::namesThatAreNotUtf8()[0].bytes));
}
}
