// SPDX-License-Identifier: GPL-3.0-or-later
// Folder searches that climb from the program's folder: they stop at the user's and the install
// folders, so nothing planted above them is ever loaded.
#include "Parameters/FileUtil.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"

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

TEST (UpwardSearch, SamplesAndExpansionsAreFoundBelowTheStopOnlyAndWithinTheirCounts)
{
    // One program just inside the user's folder, one seven folders below it: from there its
    // folder and six parents are the seven folders the program's own expansions search looks
    // at, and the user's folder is the eighth.
    TempFolder root;
    const auto home = makeFolder (root / "home");
    const auto nearProgram = makeFolder (home.getChildFile ("bin"));
    const auto deepProgram = makeFolder (home.getChildFile ("1/2/3/4/5/6/bin"));
    const auto documents = home.getChildFile ("Documents");
    const juce::Array<juce::File> stops { home };

    enum class Search { samples, pluginExpansions, programExpansions };

    const auto run = [&] (Search search, const juce::File& program)
    {
        switch (search)
        {
            case Search::samples:           return FileUtil::findSamplesFolder (program, stops, documents);
            case Search::pluginExpansions:  return FileUtil::findExpansionsFolder (program, stops, "Acme", "Pads");
            case Search::programExpansions: return FileUtil::findProgramExpansionsFolder (program, stops);
        }

        return juce::File();
    };

    // Where each search ends when it finds nothing.
    const auto fallback = [&] (Search search)
    {
        switch (search)
        {
            case Search::samples:           return documents.getChildFile ("Velmora/Samples");
            case Search::pluginExpansions:  return FileUtil::getUserExpansionsFolder ("Acme", "Pads");
            case Search::programExpansions: return FileUtil::getUserExpansionsFolder ("Velmora", {});
        }

        return juce::File();
    };

    struct Case { const char* planted; Search search; bool deep; bool found; };
    const Case cases[] = {
        // Planted just above the user's folder: never found.
        { "Samples",                         Search::samples,           false, false },
        { "Expansions",                      Search::pluginExpansions,  false, false },
        { "Assets/Expansions",               Search::programExpansions, false, false },
        // In the user's folder, the eighth from the deep program: the samples and plug-in
        // searches reach it, the program's own expansions search does not.
        { "home/Assets/Samples",             Search::samples,           true,  true },
        { "home/Expansions",                 Search::pluginExpansions,  true,  true },
        { "home/Expansions",                 Search::programExpansions, true,  false },
        { "home/Expansions",                 Search::programExpansions, false, true },
        // The seventh.
        { "home/1/Assets/Expansions",        Search::programExpansions, true,  true },
        { "home/1/Resources/Assets/Samples", Search::samples,           true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.planted) + (c.deep ? ", deep" : ", near"));
        const auto planted = makeFolder (root / c.planted);
        const auto found = run (c.search, c.deep ? deepProgram : nearProgram);
        EXPECT_EQ (found, c.found ? planted : fallback (c.search)) << found.getFullPathName();
        Velmora::Platform::deleteRecursively (planted);
    }
}

TEST (UpwardSearch, TheProgramsSearchesStopAtTheUsersFolder)
{
    const auto stops = FileUtil::getUpwardSearchStops();
    EXPECT_TRUE (stops.contains (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    // The test program lies outside the sandboxed user folder: only its own folder is searched,
    // so the samples and expansions folders fall back to the user's own folders.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_TRUE (FileUtil::getSamplesFile().isAChildOf (home));
    EXPECT_TRUE (FileUtil::getExpansionsFolder ("Velmora", {}).isAChildOf (home));
    EXPECT_TRUE (FileUtil::getProgramExpansionsFolder().isAChildOf (home));
}
}
