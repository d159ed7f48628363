// SPDX-License-Identifier: GPL-3.0-or-later
// Folder searches that climb from the program's folder: they stop at the user's and the install
// folders, so nothing planted above them is ever loaded.
#include "Parameters/FileUtil.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace UpwardSearchTests
{
using Velmora::Testing::TempFolder;

namespace
{
    juce::File makeFolder (const juce::File& folder)
    {
        EXPECT_TRUE (folder.createDirectory());
        return folder;
    }
}

TEST (UpwardSearch, StopsAtTheStopFoldersAndNeverClimbsFromOutsideThem)
{
    TempFolder root;
    const auto home = makeFolder (root / "home/user");
    const auto program = makeFolder (home.getChildFile ("apps/Velmora/bin"));
    const auto outside = makeFolder (root / "opt/velmora/bin");
    const juce::StringArray candidates { "Presets", "Assets/Presets" };
    const juce::Array<juce::File> stops { home };

    // Planted above the user's folder, or above a program outside every stop: never found.
    makeFolder (root / "home/Presets");
    makeFolder (root / "opt/velmora/Presets");
    EXPECT_EQ (FileUtil::findFolderUpwards (program, 7, candidates, stops), juce::File());
    EXPECT_EQ (FileUtil::findFolderUpwards (outside, 7, candidates, stops), juce::File());

    // In the program's own folder, or between it and the stop (the stop included): found, the
    // nearest first, with every candidate path.
    const auto inHome = makeFolder (home.getChildFile ("Assets/Presets"));
    EXPECT_EQ (FileUtil::findFolderUpwards (program, 7, candidates, stops), inHome);
    const auto nearer = makeFolder (home.getChildFile ("apps/Velmora/Presets"));
    EXPECT_EQ (FileUtil::findFolderUpwards (program, 7, candidates, stops), nearer);
    const auto own = makeFolder (outside.getChildFile ("Presets"));
    EXPECT_EQ (FileUtil::findFolderUpwards (outside, 7, candidates, stops), own);

    // The number of folders searched is bounded too.
    EXPECT_EQ (FileUtil::findFolderUpwards (program, 1, candidates, stops), juce::File());
}

TEST (UpwardSearch, UserPresetsFallBackToTheDocumentsFolder)
{
    TempFolder root;
    const auto home = makeFolder (root / "home");
    const auto program = makeFolder (home.getChildFile ("Velmora/bin"));
    const auto documents = home.getChildFile ("Documents");
    makeFolder (root / "Presets");   // planted above the user's folder

    struct Case { const char* company; const char* plugin; const char* expected; };
    const Case cases[] = { { "Velmora", "", "Documents/Velmora/Presets" },
                           { "Acme", "Pads", "Documents/Velmora/Presets" } };   // falls back to the shared folder made above

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.company) + "/" + c.plugin);
        const auto found = FileUtil::findUserPresetsFolder (program, { home }, documents, c.company, c.plugin);
        EXPECT_EQ (found, home.getChildFile (c.expected));
        EXPECT_TRUE (found.isDirectory());
    }

    const auto own = makeFolder (documents.getChildFile ("Acme/Pads/Presets"));
    EXPECT_EQ (FileUtil::findUserPresetsFolder (program, { home }, documents, "Acme", "Pads"), own);

    const auto shipped = makeFolder (home.getChildFile ("Velmora/Presets"));
    EXPECT_EQ (FileUtil::findUserPresetsFolder (program, { home }, documents, "Acme", "Pads"), shipped);
}

TEST (UpwardSearch, TheProgramsSearchesStopAtTheUsersFolder)
{
    const auto stops = FileUtil::getUpwardSearchStops();
    EXPECT_TRUE (stops.contains (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    // The test program lies outside the sandboxed user folder: only its own folder is searched,
    // so the expansions folder falls back to the documents folder.
    const auto found = FileUtil::getExpansionsFolder ("Velmora", {});
    EXPECT_TRUE (found.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}
}
