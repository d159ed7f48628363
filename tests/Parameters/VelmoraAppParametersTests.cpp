// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/FileUtil.h"
#include "Parameters/VelmoraAppParameters.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/SafeXml.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace VelmoraAppParametersTests
{
using namespace Velmora;

namespace
{
    /** Own settings folder and a folder of project files per test. */
    class VelmoraAppParametersTest : public ::testing::Test
    {
    protected:
        // The members are already constructed when this body runs, so appData exists. From here
        // on, settings created by a test are read from and written to that folder.
        VelmoraAppParametersTest()  { Platform::setFolderOverride (Platform::Folder::userApplicationData, appData.getFile()); }
        // An empty file takes the override off. This happens before the members are destroyed, so
        // the override does not outlive the folder it points to.
        ~VelmoraAppParametersTest() override { Platform::setFolderOverride (Platform::Folder::userApplicationData, {}); }

        // Makes an empty project file on disk, which matters because the settings do not list a
        // project whose file is missing. Calling it again with the same name returns the same
        // file.
        juce::File project (const juce::String& name) const
        {
            const auto file = projects / (name + ".vlmra");
            file.create();
            return file;
        }

        // Keeps the order of getRecentlyOpened(), which is newest first and not the stored order.
        static juce::StringArray listedNames (const VelmoraAppParameters& settings)
        {
            juce::StringArray names;
            for (auto* entry : settings.getRecentlyOpened())
                names.add (entry->getProjectName());
            return names;
        }

        static juce::File settingsFile() { return FileUtil::getVelmoraAppDataFileWindows(); }

        /** Gives the entries the times base + offset (in seconds), in the stored order. */
        static void stampInStoredOrder (VelmoraAppParameters& settings, std::initializer_list<int> secondsOffsets)
        {
            // Projects loaded in quick succession can carry nearly equal times, so the tests set
            // them explicitly. The list arrives sorted by time and is put back into the order of
            // the state tree, so that the first offset goes to the entry stored first.
            auto listed = settings.getRecentlyOpened();
            std::sort (listed.begin(), listed.end(), [] (auto* a, auto* b)
                       { return a->getState().getParent().indexOf (a->getState()) < b->getState().getParent().indexOf (b->getState()); });

            // Months count from 0, so this is 1 January. The date lies in the past, which makes
            // any project loaded afterwards the newest.
            const juce::Time base (2024, 0, 1, 12, 0);
            int i = 0;
            // Needs no more offsets than there are entries, as the index is not checked.
            for (auto offset : secondsOffsets)
                listed[i++]->setLastOpenedAt (base + juce::RelativeTime::seconds (offset));
        }

        // Two separate folders, so project files do not count when a test looks at what lies
        // beside the settings file.
        Testing::TempFolder appData, projects;
        // The settings write the window title into this component's name, where the tests read it.
        juce::Component window;
    };
}

TEST_F (VelmoraAppParametersTest, FirstStartHasDefaultsAndTheFirstSaveCreatesTheFile)
{
    {
        // The block matters: the file is still missing at its last line and is there once the
        // settings object has been destroyed.
        VelmoraAppParameters settings (&window);
        EXPECT_FALSE (settings.hasProjectToAutoLoad());
        EXPECT_FALSE (settings.isProjectLoaded());
        EXPECT_FALSE (settings.hasUnsavedChanges());
        EXPECT_TRUE (settings.getRecentlyOpened().isEmpty());
        // With no project yet, the name is the word "null", which is also what is written to the
        // file below.
        EXPECT_EQ (settings.getLastEditedFile().getFileName(), "null");
        EXPECT_FALSE (settingsFile().exists());
    }

    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VELMORA_APP_STATE");
    EXPECT_EQ (xml->getStringAttribute ("lastEditedFileName"), "null");
    EXPECT_EQ (xml->getStringAttribute ("currentLoadedFileName"), "null");
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (VelmoraAppParametersTest, SettingsAndRecentProjectsPersistAcrossARestart)
{
    const auto song = project ("Song"), ballad = project ("Ballad");

    {
        VelmoraAppParameters settings (&window);
        // Loading and saving both put a project on the recent list, and the later of the two calls
        // decides the last edited file.
        settings.loadProjectFile (song);
        settings.projectSaved (ballad);

        // The two calls may fall into the same instant. Moving Ballad five seconds ahead makes its
        // place at the top certain.
        for (auto* entry : settings.getRecentlyOpened())
            if (entry->getProjectName() == "Ballad.vlmra")
                entry->setLastOpenedAt (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    }

    {
        // A new object on the same folder plays the restart; the first one has been destroyed and
        // has saved its state.
        VelmoraAppParameters restarted (&window);
        EXPECT_TRUE (restarted.hasProjectToAutoLoad());
        EXPECT_EQ (restarted.getLastEditedFile(), ballad);
        EXPECT_EQ (restarted.getCurrentProjectFile(), ballad);
        EXPECT_TRUE (restarted.isProjectLoaded());
        EXPECT_FALSE (restarted.hasUnsavedChanges());
        EXPECT_EQ (listedNames (restarted), juce::StringArray ({ "Ballad.vlmra", "Song.vlmra" }));

        const auto* newest = restarted.getRecentlyOpened()[0];
        EXPECT_EQ (newest->getFilePath(), ballad.getFullPathName());
        // A time still ahead of now can only be the stored one, so the automatic load has not
        // stamped the entry anew.
        EXPECT_GT (newest->getLastOpenedAt().toMilliseconds(), juce::Time::getCurrentTime().toMilliseconds());
    }

    // A project file that disappeared is dropped at the next start, and from the file.
    ASSERT_TRUE (song.deleteFile());
    {
        // The entry is dropped while the settings are read, without any call from the test.
        VelmoraAppParameters restarted (&window);
        EXPECT_EQ (listedNames (restarted), juce::StringArray ({ "Ballad.vlmra" }));
    }
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("Song.vlmra"));
}

TEST_F (VelmoraAppParametersTest, ReopeningAListedProjectOnlyChangesItsTime)
{
    VelmoraAppParameters settings (&window);
    for (const auto* name : { "A", "B", "C" })
        settings.loadProjectFile (project (name));

    // A gets 0, B 10 and C 20 seconds, so the list reads C, B, A while the tree keeps A, B, C.
    stampInStoredOrder (settings, { 0, 10, 20 });
    EXPECT_EQ (listedNames (settings), juce::StringArray ({ "C.vlmra", "B.vlmra", "A.vlmra" }));

    // Loading stamps the entry with the current time, far later than the 2024 times, so A moves to
    // the front of the list.
    settings.loadProjectFile (projects / "A.vlmra");
    EXPECT_EQ (listedNames (settings), juce::StringArray ({ "A.vlmra", "C.vlmra", "B.vlmra" }));

    // The stored order is untouched.
    const auto stored = settings.getRecentlyOpened()[0]->getState().getParent();
    // Three and not four: the existing entry was found and updated instead of a second one being
    // added.
    ASSERT_EQ (stored.getNumChildren(), 3);
    EXPECT_EQ (stored.getChild (0)["projectName"].toString(), "A.vlmra");
}

TEST_F (VelmoraAppParametersTest, AMissingProjectIsNotAdded)
{
    VelmoraAppParameters settings (&window);
    // This file was never created. It stays off the recent list but still becomes the loaded
    // project.
    settings.loadProjectFile (projects / "Nowhere.vlmra");
    EXPECT_TRUE (settings.getRecentlyOpened().isEmpty());
    EXPECT_TRUE (settings.isProjectLoaded());
}

TEST_F (VelmoraAppParametersTest, TheNinthProjectDropsTheOldest)
{
    VelmoraAppParameters settings (&window);
    // Eight entries fill the list, so the next new project has to push one out.
    for (int i = 1; i <= 8; ++i)
        settings.loadProjectFile (project ("P" + juce::String (i)));

    // P3 is the oldest; P1 and P2 are newer than it.
    stampInStoredOrder (settings, { 50, 60, 5, 70, 80, 90, 100, 110 });
    // P3, with an offset of 5, goes. Dropping by position would remove P1 instead, whose offset is
    // 50.
    settings.loadProjectFile (project ("P9"));

    const auto names = listedNames (settings);
    EXPECT_EQ (names.size(), 8);
    EXPECT_FALSE (names.contains ("P3.vlmra"));
    EXPECT_EQ (names[0], "P9.vlmra");
    // The stored tree itself is cut to eight, not just the list made from it.
    EXPECT_EQ (settings.getRecentlyOpened()[0]->getState().getParent().getNumChildren(), 8);
}

TEST_F (VelmoraAppParametersTest, EqualTimesKeepTheStoredOrder)
{
    VelmoraAppParameters settings (&window);
    for (int i = 1; i <= 8; ++i)
        settings.loadProjectFile (project ("P" + juce::String (i)));

    // With equal times the sort must leave entries where they were; one that is not stable could
    // return any order.
    stampInStoredOrder (settings, { 0, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ (listedNames (settings).joinIntoString (","),
               "P1.vlmra,P2.vlmra,P3.vlmra,P4.vlmra,P5.vlmra,P6.vlmra,P7.vlmra,P8.vlmra");

    // Of equal oldest times, the one earliest in the list goes.
    settings.loadProjectFile (project ("P9"));
    EXPECT_FALSE (listedNames (settings).contains ("P1.vlmra"));
    EXPECT_TRUE (listedNames (settings).contains ("P2.vlmra"));
}

TEST_F (VelmoraAppParametersTest, WindowTitleFollowsTheProjectAndItsUnsavedState)
{
    VelmoraAppParameters settings (&window);

    // The title changes within the call, and the asterisk is there from the start because a new
    // project has not been saved.
    settings.newProject ("Grand Piano");
    EXPECT_EQ (window.getName(), "Velmora - Grand Piano*");
    EXPECT_TRUE (settings.hasUnsavedChanges());
    EXPECT_FALSE (settings.isProjectLoaded());
    // A new project without a file is called "none", unlike the "null" of a first start.
    EXPECT_EQ (settings.getCurrentProjectFile().getFileName(), "none");

    const auto song = project ("Song");
    settings.loadProjectFile (song);
    EXPECT_FALSE (settings.hasUnsavedChanges());
    // Called directly so that the test need not wait for the message loop. Once it has run, both
    // the title and the settings file carry the loaded project.
    settings.handleAsyncUpdate();
    EXPECT_EQ (window.getName(), "Velmora - Song");
    EXPECT_TRUE (settingsFile().loadFileAsString().contains (song.getFullPathName()));

    // Here the asterisk appears at once, without the asynchronous update.
    settings.projectDataChanged();
    EXPECT_EQ (window.getName(), "Velmora - Song*");

    // Saving under another name makes that file the current project and clears the asterisk.
    settings.projectSaved (project ("Song Copy"));
    settings.handleAsyncUpdate();
    EXPECT_EQ (window.getName(), "Velmora - Song Copy");
    EXPECT_TRUE (settings.isProjectLoaded());
}

TEST_F (VelmoraAppParametersTest, AnUnreadableSettingsFileIsKeptAsideNeverReplaced)
{
    // Three ways to be unreadable: no XML at all, well-formed XML with a foreign root tag, and a
    // file without content.
    struct Case { const char* label; const char* content; };
    for (const auto& c : { Case { "not xml", "\x01\x02 garbage" }, Case { "other document", "<SOMETHING_ELSE a=\"1\"/>" },
                           Case { "empty", "" } })
    {
        SCOPED_TRACE (c.label);
        const auto file = settingsFile();
        // From the second round on, this replaces the readable file that the round before has
        // left.
        ASSERT_TRUE (file.replaceWithText (c.content));
        const auto song = project ("Song");

        {
            VelmoraAppParameters settings (&window);
            EXPECT_FALSE (settings.hasProjectToAutoLoad());
            // Gives the settings something to save, so the end of the block writes a new file
            // where the unreadable one was.
            settings.loadProjectFile (song);
        }

        const auto aside = file.getSiblingFile ("VelmoraAppData.unreadable.xml");
        ASSERT_TRUE (aside.existsAsFile());
        // The old content must survive unchanged, even though a new settings file has been written
        // since.
        EXPECT_EQ (aside.loadFileAsString(), c.content);

        VelmoraAppParameters restarted (&window);
        EXPECT_EQ (restarted.getLastEditedFile(), song);
        // Removed so that the next round cannot pass on the copy left by this one.
        ASSERT_TRUE (aside.deleteFile());
    }
}

TEST_F (VelmoraAppParametersTest, SavingReplacesTheWholeFileAndLeavesNoTemporaryFiles)
{
    const auto file = settingsFile();
    // Valid settings made long by 500 comments of 16 characters, 8000 in all. If the shorter new
    // text were written over the beginning alone, the old tail would remain and the parse below
    // would fail.
    const auto longer = "<VELMORA_APP_STATE lastEditedFileName=\"null\" currentLoadedFileName=\"null\" existingProjectIsLoaded=\"0\">"
                      + juce::String::repeatedString ("<!-- padding -->", 500) + "</VELMORA_APP_STATE>";
    ASSERT_TRUE (file.replaceWithText (longer));

    {
        VelmoraAppParameters settings (&window);
        settings.loadProjectFile (project ("Song"));
        settings.handleAsyncUpdate();
    }

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (file.loadFileAsString().contains ("padding"));
    // The single child is the entry for Song.
    EXPECT_EQ (xml->getNumChildElements(), 1);
    // Counts the settings file alone, so a temporary file left by the save would make it two.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (VelmoraAppParametersTest, ChooserFoldersAreRememberedAcrossARestart)
{
    Testing::TempFolder samples, exports;

    {
        VelmoraAppParameters settings (&window);
        // A key that was never set gives an empty juce::File, the same answer as for refused keys
        // and vanished folders below.
        EXPECT_EQ (settings.getChooserFolder ("samples"), juce::File());

        settings.setChooserFolder ("samples", samples.getFile());
        settings.setChooserFolder ("pluginExports", exports.getFile());
        settings.setChooserFolder ("not a name", samples.getFile());    // refused: no attribute name
        settings.setChooserFolder ("fonts", samples / "missing");        // refused: no folder
        EXPECT_EQ (settings.getChooserFolder ("samples"), samples.getFile());
    }

    {
        VelmoraAppParameters settings (&window);
        EXPECT_EQ (settings.getChooserFolder ("samples"), samples.getFile());
        EXPECT_EQ (settings.getChooserFolder ("pluginExports"), exports.getFile());
        EXPECT_EQ (settings.getChooserFolder ("fonts"), juce::File());
        EXPECT_EQ (settings.getChooserFolder ("not a name"), juce::File());
        // The chooser folders are stored in the same document as the recent projects, so reading
        // the list has to tell the two kinds of element apart.
        EXPECT_TRUE (settings.getRecentlyOpened().isEmpty()) << "the folders are no recent projects";
    }

    // A folder that is gone is not offered again.
    ASSERT_TRUE (Velmora::Platform::deleteRecursively (exports.getFile()));
    VelmoraAppParameters settings (&window);
    EXPECT_EQ (settings.getChooserFolder ("pluginExports"), juce::File());
    // Losing one folder must not cost the others their entries.
    EXPECT_EQ (settings.getChooserFolder ("samples"), samples.getFile());
}

TEST_F (VelmoraAppParametersTest, APathTheSettingsCannotHoldIsNotRememberedAndTheSettingsStillRead)
{
    // A folder named in such bytes, holding a project file, made by the system's calls (the
    // framework's own path functions misread such names): what a chooser hands over.
    const auto folderNamed = [this] (const std::string& name)
    {
        // The path is put together as plain bytes, so the name reaches the system calls
        // unconverted.
        const auto path = projects.getFile().getFullPathName().toStdString() + "/" + name;
        EXPECT_EQ (::mkdir (path.c_str(), 0700), 0) << name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the folder is handed back.
        std::ofstream (path + "/Other.vlmra") << "<VELMORA_STATE/>";
        return juce::File (Testing::stringHolding (path));
    };

    std::vector<Testing::SystemTextForm> forms (Testing::textsNotUtf8());
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, "\x01A" would become a single character.
    forms.push_back ({ "a control character", "Kick\x01" "Audio", "Kick\\x01Audio" });

    Testing::TempFolder samples;
    const auto song = project ("Song");
    int round = 0;

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.label);
        // Shared by all the settings objects of this round, so the count at the end also covers
        // the restart.
        juce::StringArray reports;
        const auto collect = [&reports] (const juce::String& line) { reports.add (line); };

        {
            // Stores a good project and a good folder first; these are the values that must still
            // be there after the refused ones.
            VelmoraAppParameters settings (&window, collect);
            settings.loadProjectFile (song);
            settings.setChooserFolder ("samples", samples.getFile());
        }

        // The running number keeps the folder names distinct, as mkdir fails when the name exists.
        const auto folder = folderNamed (form.bytes + juce::String (round++).toStdString());
        const juce::File other (folder.getFullPathName() + "/Other.vlmra");
        // A missing file or folder would be refused for that reason alone, so both have to exist
        // for the test to mean anything.
        ASSERT_TRUE (other.existsAsFile() && folder.isDirectory());

        {
            VelmoraAppParameters settings (&window, collect);
            settings.loadProjectFile (other);
            // Refusing to remember the path does not refuse the project: it is current for this
            // session but not stored.
            EXPECT_EQ (settings.getCurrentProjectFile(), other) << "the program goes on with the file";
            settings.setChooserFolder ("samples", folder);
            // Forces a save while the path that cannot be stored is the current project.
            settings.handleAsyncUpdate();
        }

        // The file the settings wrote reads back whole: nothing is set aside at the next start,
        // and the last project, the recent projects and the chooser folder are those of before.
        EXPECT_FALSE (SafeXml::parseFile (settingsFile()).failed());
        EXPECT_FALSE (settingsFile().getSiblingFile ("VelmoraAppData.unreadable.xml").exists());

        VelmoraAppParameters restarted (&window, collect);
        EXPECT_EQ (restarted.getLastEditedFile(), song);
        EXPECT_EQ (listedNames (restarted), juce::StringArray ({ "Song.vlmra" }));
        EXPECT_EQ (restarted.getChooserFolder ("samples"), samples.getFile());

        // Each path once: the project's and the folder's.
        ASSERT_EQ (reports.size(), 2) << reports.joinIntoString ("\n");

        for (const auto& report : reports)
        {
            EXPECT_TRUE (report.startsWith ("The settings do not remember a path that holds \"")) << report;
            // The report shows the escaped form, for example "\x01" spelled out as four characters
            // in place of the control character.
            EXPECT_TRUE (report.contains (form.shown)) << report;
        }
    }
}

TEST_F (VelmoraAppParametersTest, ASettingsFileOfEarlierBuildsReadsAndOneThatCannotIsSaidOnce)
{
    Testing::TempFolder samples;
    const auto song = project (juce::String::fromUTF8 ("M\xc3\xbcller Song"));

    // As earlier builds wrote it: every character beyond ASCII as a reference.
    juce::String earlier;
    // 252 is the code point of the letter whose UTF-8 bytes are C3 BC, so the parser has to turn
    // each reference back into that letter for the path to match the file on disk.
    earlier << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
            << "<VELMORA_APP_STATE lastEditedFileName=\"" << song.getFullPathName().replace (juce::String::fromUTF8 ("\xc3\xbc"), "&#252;")
            << "\" currentLoadedFileName=\"" << song.getFullPathName().replace (juce::String::fromUTF8 ("\xc3\xbc"), "&#252;")
            << "\"\n                   existingProjectIsLoaded=\"1\">\n"
            << "  <RECENTLY_OPENED projectName=\"M&#252;ller Song.vlmra\" projectFilePath=\""
            << song.getFullPathName().replace (juce::String::fromUTF8 ("\xc3\xbc"), "&#252;")
            << "\"\n                   lastOpenedAt=\"2024-01-01T12:00:00.000+01:00\"/>\n"
            << "  <CHOOSER_FOLDERS samples=\"" << samples.getFile().getFullPathName() << "\"/>\n"
            << "</VELMORA_APP_STATE>\n";
    ASSERT_TRUE (settingsFile().replaceWithText (earlier));

    juce::StringArray reports;

    {
        VelmoraAppParameters settings (&window, [&reports] (const juce::String& line) { reports.add (line); });
        EXPECT_TRUE (settings.hasProjectToAutoLoad());
        EXPECT_EQ (settings.getLastEditedFile(), song);
        EXPECT_EQ (listedNames (settings), juce::StringArray ({ juce::String::fromUTF8 ("M\xc3\xbcller Song.vlmra") }));
        EXPECT_EQ (settings.getChooserFolder ("samples"), samples.getFile());
        // Saves once within the block, so the empty report list below covers writing as well as
        // reading.
        settings.handleAsyncUpdate();
    }

    EXPECT_TRUE (reports.isEmpty()) << reports.joinIntoString ("\n");

    // One that an earlier build wrote with a surrogate in a path is set aside, and said so.
    ASSERT_TRUE (settingsFile().replaceWithText ("<VELMORA_APP_STATE lastEditedFileName=\"/a/&#55296;.vlmra\"/>"));

    // 55296 is D800 in hex, a surrogate, which XML does not allow even as a reference. The first
    // start sets the file aside and reports it; the second no longer finds it in place and has
    // nothing to say.
    for (int start = 0; start < 2; ++start)
    {
        VelmoraAppParameters settings (&window, [&reports] (const juce::String& line) { reports.add (line); });
        EXPECT_FALSE (settings.hasProjectToAutoLoad());
    }

    // Both starts add to the same list, so one entry means the second was silent. The test stops
    // on any other number because the first entry is read next.
    ASSERT_EQ (reports.size(), 1) << reports.joinIntoString ("\n");
    EXPECT_TRUE (reports[0].startsWith ("The settings file " + settingsFile().getFullPathName() + " could not be read (")) << reports[0];
    EXPECT_TRUE (reports[0].contains ("It is kept as " + settingsFile().getSiblingFile ("VelmoraAppData.unreadable.xml").getFullPathName()))
        << reports[0];
}
}
