// SPDX-License-Identifier: GPL-3.0-or-later
// "New Expansion": the form, the pack it makes on disk, the banner, and the names refused.
#include "Export/Expansions/ExpansionTestSupport.h"
#include "export/Expansions/ExpansionContentWriter.h"

#include <gtest/gtest.h>

namespace CreateExpansionDialogTests
{
using namespace Velmora::Testing;

namespace
{
    // False for a file that cannot be loaded. The size test comes before memcmp, so the eight
    // bytes compared are always there to read.
    bool startsWithPngSignature (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        return file.loadFileAsData (bytes) && bytes.getSize() > 8
            && std::memcmp (bytes.getData(), "\x89PNG\r\n\x1a\n", 8) == 0;
    }

    // Walks the folder at any depth and gives paths relative to it, so an unexpected file in a
    // subfolder also breaks the comparison in the test.
    juce::StringArray childNames (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            names.add (child.getRelativePathFrom (folder));

        // The order in which a folder is listed is not fixed, so the names are sorted. The sort is
        // case-sensitive, which puts "expansion.xml" after the capitalised folders.
        names.sort (false);
        return names;
    }
}

TEST (CreateExpansionDialog, ANameAloneMakesThePackFoldersAndMetadata)
{
    BrowserRig rig;
    rig.click ("New Expansion");
    auto* window = rig.browser->getDialogWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Create New Expansion");
    EXPECT_FALSE (window->isResizable());
    // form() gives null both when no window is open and when its content is another type, so this
    // also proves which form was opened.
    auto* dialog = rig.form<CreateExpansionDialog>();
    ASSERT_NE (dialog, nullptr);
    // A second form, built outside any window, shows the size the form gives itself.
    EXPECT_EQ (CreateExpansionDialog (rig.chooser).getLocalBounds(), juce::Rectangle<int> (400, 300));
    EXPECT_EQ (findChild<juce::TextEditor> (*dialog, "Version")->getText(), "1.0");
    saveScreenshot (*window, "expansions-create-dialog.png");

    // Only the name is typed, so the version checked below must come from the form's preset text
    // and the empty author and description from untouched fields.
    rig.fillCreateForm ({ { "Name", "My Pack" } });
    rig.clickInForm ("Create Expansion");
    // The window may go away only after further messages have run, so dialogClosed() pumps the
    // message loop until it has gone.
    EXPECT_TRUE (rig.dialogClosed());
    EXPECT_EQ (rig.browser->getAlertWindow(), nullptr) << rig.browser->getAlertMessage();

    // The folder name has an underscore for the space, while the metadata below keeps the name as
    // typed.
    const auto folder = rig.root.getChildFile ("My_Pack");
    EXPECT_EQ (childNames (folder), juce::StringArray ({ "GUI", "GUI/Images", "Presets", "Samples", "expansion.xml" }));
    const auto xml = juce::parseXML (folder.getChildFile ("expansion.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("expansionName"), "My Pack");
    EXPECT_EQ (xml->getStringAttribute ("expansionVersion"), "1.0");
    EXPECT_EQ (xml->getStringAttribute ("expansionAuthor"), "");
    EXPECT_EQ (xml->getStringAttribute ("expansionDescription"), "");
    const auto uuid = xml->getStringAttribute ("expansionUuid");
    // Text with no hex digits parses to the null id, so a missing attribute fails here as well.
    EXPECT_FALSE (juce::Uuid (uuid).isNull()) << uuid;

    ASSERT_EQ (rig.browser->getCards().size(), 1);
    EXPECT_FALSE (rig.manager.getExpansion (0)->bannerImage.isValid()) << "the card shows \"No Image\"";

    // A second pack gets an id of its own; Cancel makes nothing.
    rig.click ("New Expansion");
    rig.fillCreateForm ({ { "Name", "Other" }, { "Author", "Ann" }, { "Version", "2.1" }, { "Description", "Pads" } });
    rig.clickInForm ("Create Expansion");
    ASSERT_TRUE (rig.dialogClosed());
    ASSERT_EQ (rig.manager.getNumExpansions(), 2);
    const auto* other = rig.manager.getExpansion (1);
    // Joining the three fields lets one comparison cover them all, and a failure prints them
    // together.
    EXPECT_EQ (other->author + "|" + other->version + "|" + other->description, "Ann|2.1|Pads");
    EXPECT_NE (other->uuid, uuid);

    rig.click ("New Expansion");
    rig.fillCreateForm ({ { "Name", "Never" } });
    rig.clickInForm ("Cancel");
    EXPECT_TRUE (rig.dialogClosed());
    // The name was typed before Cancel, so a form that created its pack on closing would leave
    // this folder behind.
    EXPECT_FALSE (rig.root.getChildFile ("Never").exists());
}

TEST (CreateExpansionDialog, TheBannerIsStoredAsPngWhateverItsFormatAndOneThatIsNoImageIsLeftOut)
{
    BrowserRig rig;
    juce::JPEGImageFormat jpeg;
    const auto jpegBanner = rig.project.image ("art/banner.jpg", juce::Colours::orange, jpeg);
    // The name fits the chooser's patterns, so only the contents can show that this is no image.
    const auto notAnImage = rig.project.files / "art/broken.png";
    notAnImage.replaceWithText ("this is no picture");

    struct Case { const char* name; juce::File banner; bool stored; };
    const Case cases[] = { { "Jpeg Pack", jpegBanner, true }, { "Broken Pack", notAnImage, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.click ("New Expansion");
        rig.fillCreateForm ({ { "Name", c.name } });
        rig.clickInForm ("Choose Image...");
        // The fake chooser holds the request open until answer() hands it a file, so the form must
        // have asked before the answer is given.
        ASSERT_TRUE (rig.chooser.isPending());
        EXPECT_EQ (rig.chooser.title, "Select banner image");
        EXPECT_EQ (rig.chooser.patterns, "*.png;*.jpg;*.jpeg");
        rig.chooser.answer (c.banner);

        auto* dialog = rig.form<CreateExpansionDialog>();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getBannerFile(), c.banner);
        // findChild matches buttons by their text, so this finds the button only once the file
        // name has become its label.
        EXPECT_NE (findChild<juce::TextButton> (*dialog, c.banner.getFileName()), nullptr) << "the button names the file";

        rig.clickInForm ("Create Expansion");
        ASSERT_TRUE (rig.dialogClosed());

        const auto folder = rig.root.getChildFile (juce::String (c.name).replace (" ", "_"));
        ASSERT_TRUE (folder.getChildFile ("expansion.xml").existsAsFile());
        const auto png = folder.getChildFile ("banner.png");
        EXPECT_EQ (png.existsAsFile(), c.stored);

        // A file that is no image is left out without a word: the card shows "No Image".
        EXPECT_EQ (rig.browser->getAlertWindow(), nullptr) << rig.browser->getAlertMessage();
        // The pack just made is expected last in the list. In the second round that is "Broken
        // Pack" at index 1, although it would sort before "Jpeg Pack".
        const auto& bannerImage = rig.manager.getExpansion (rig.manager.getNumExpansions() - 1)->bannerImage;
        EXPECT_EQ (bannerImage.isValid(), c.stored);

        if (c.stored)
        {
            // A JPEG merely copied to banner.png would pass the existence check above but fail
            // this one.
            EXPECT_TRUE (startsWithPngSignature (png));
            const auto image = juce::ImageFileFormat::loadFrom (png);
            // ExpansionProject::image() draws 24 by 16 pixels, so a width of 24 shows the banner
            // was not scaled.
            EXPECT_EQ (image.getWidth(), 24);
            EXPECT_EQ (bannerImage.getWidth(), 24);
        }
    }

    // A cancelled chooser keeps the form without a banner.
    rig.click ("New Expansion");
    rig.clickInForm ("Choose Image...");
    // An empty file is the answer that stands for a cancelled chooser.
    rig.chooser.answer ({});
    EXPECT_EQ (rig.form<CreateExpansionDialog>()->getBannerFile(), juce::File());
    rig.clickInForm ("Cancel");
    EXPECT_TRUE (rig.dialogClosed());
}

TEST (CreateExpansionDialog, ABannerThatCannotBeWrittenFailsNamingTheFileAndLeavesThePackWithoutOne)
{
    BrowserRig rig;
    juce::PNGImageFormat png;
    const auto banner = rig.project.image ("art/banner.png", juce::Colours::green, png);
    auto* pack = rig.addPack ("Blocked", "", "");
    ASSERT_NE (pack, nullptr);

    // A folder where banner.png belongs: the image cannot take its place.
    const auto target = pack->expansionFolder.getChildFile ("banner.png");
    // create() also makes the missing parent, so banner.png becomes a folder, and the file inside
    // keeps it from being empty.
    ASSERT_TRUE (target.getChildFile ("in the way.txt").create().wasOk());

    // Called directly rather than through the form, so the result and its message can be checked
    // themselves.
    const auto written = ExpansionContentWriter::writeBanner (*pack, banner);
    EXPECT_TRUE (written.failed());
    EXPECT_TRUE (written.getErrorMessage().contains (target.getFullPathName())) << written.getErrorMessage();
    EXPECT_FALSE (pack->bannerImage.isValid());
    EXPECT_TRUE (target.isDirectory());
}

TEST (CreateExpansionDialog, NamesThatWouldNotNameAFolderOfItsOwnAreRefused)
{
    BrowserRig rig;

    struct Case { const char* name; const char* folder; };
    // A null folder marks a name to be refused. In "Lead: Vol 1" the colon and the space after it
    // each become an underscore, giving "Lead__Vol_1".
    const Case cases[] = {
        { "", nullptr }, { "   ", nullptr }, { ".", nullptr }, { "..", nullptr }, { "...", nullptr },
        { "a/b", nullptr }, { "a\\b", nullptr }, { "../Escape", nullptr }, { "Back..Up", nullptr },
        { ".hidden", nullptr }, { "ends.", nullptr }, { "~", nullptr }, { "~root", nullptr },
        { "ok name", "ok_name" }, { "Lead: Vol 1", "Lead__Vol_1" },
    };

    for (const auto& c : cases)
    {
        // The quotes make the empty and the blank name visible in a failure message.
        SCOPED_TRACE (juce::String ("name \"") + c.name + "\"");
        const auto packsBefore = rig.manager.getNumExpansions();
        rig.click ("New Expansion");
        rig.fillCreateForm ({ { "Name", c.name } });
        rig.clickInForm ("Create Expansion");

        if (c.folder == nullptr)
        {
            // Refused with a message; the form stays open for a better name.
            ASSERT_NE (rig.browser->getAlertWindow(), nullptr);
            EXPECT_EQ (rig.browser->getAlertWindow()->getName(), "Create Expansion");
            EXPECT_TRUE (rig.browser->getAlertMessage().isNotEmpty());
            rig.answerAlert ("OK");
            EXPECT_NE (rig.form<CreateExpansionDialog>(), nullptr);
            EXPECT_EQ (rig.manager.getNumExpansions(), packsBefore);
            // A refusal leaves the form open, so it is closed here for the shared check below and
            // for the next round's "New Expansion".
            rig.clickInForm ("Cancel");
        }
        else
        {
            EXPECT_EQ (rig.browser->getAlertWindow(), nullptr) << rig.browser->getAlertMessage();
            ASSERT_EQ (rig.manager.getNumExpansions(), packsBefore + 1);
            // The count taken before the click is the index of the new pack: 0 for "ok name", 1
            // for "Lead: Vol 1".
            EXPECT_EQ (rig.manager.getExpansion (packsBefore)->expansionFolder, rig.root.getChildFile (c.folder));
        }

        ASSERT_TRUE (rig.dialogClosed());
    }

    // Nothing was written beside the root, and the root holds only the two packs.
    EXPECT_EQ (rig.rootParent.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (rig.root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    // Outside Windows, JUCE reads a path starting with "~" as absolute, so a pack named "~" could
    // otherwise land in the home folder.
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("expansion.xml").exists());

    // A name whose folder exists already is refused too, and the first pack is kept.
    const auto before = rig.root.getChildFile ("ok_name/expansion.xml").loadFileAsString();
    rig.click ("New Expansion");
    // The different author means that writing over the first pack's metadata would change the text
    // compared at the end.
    rig.fillCreateForm ({ { "Name", "ok name" }, { "Author", "Someone else" } });
    rig.clickInForm ("Create Expansion");
    ASSERT_NE (rig.browser->getAlertWindow(), nullptr);
    EXPECT_TRUE (rig.browser->getAlertMessage().contains ("already exists")) << rig.browser->getAlertMessage();
    rig.answerAlert ("OK");
    rig.clickInForm ("Cancel");
    EXPECT_EQ (rig.root.getChildFile ("ok_name/expansion.xml").loadFileAsString(), before);
}
}
