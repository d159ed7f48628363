// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/BundleTemplateLocator.h"

#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace BundleTemplateLocatorTests
{
using namespace Velmora::Testing;

// Builds a made-up build tree in a temporary folder, with Velmora.vst3 bundles of several build
// types and ages, and asks the locator to find one from the program's path in build/bin. Each case
// in the table expects the newest bundle, or an empty File when nothing is built.
TEST (BundleTemplateLocator, AFreshTemplateOfAnyBuildTypeIsFound)
{
    for (const auto& folder : BundleTemplateLocator::getMachineWideFolders())
        if (folder.getChildFile ("Velmora.vst3").isDirectory())
            GTEST_SKIP() << "an installed template wins over the build's: " << folder.getFullPathName();

    TempFolder temp;
    const auto program = temp / "build/bin/Velmora";
    ASSERT_TRUE (program.create().wasOk());

    const auto bundleOf = [&] (const char* buildType)
    {
        return (temp / "build/plugin/VelmoraInstrument_artefacts").getChildFile (buildType).getChildFile ("VST3/Velmora.vst3");
    };

    // One reading of the clock serves all cases, so the ages 30, 20 and 1 minutes differ by
    // exactly those amounts, however long the loop takes.
    const auto now = juce::Time::getCurrentTime();
    struct Case { const char* label; std::vector<std::pair<const char*, int>> builtMinutesAgo; const char* expected; };
    const std::vector<Case> cases {
        { "a Debug build alone", { { "Debug", 5 } }, "Debug" },
        { "a RelWithDebInfo build alone", { { "RelWithDebInfo", 5 } }, "RelWithDebInfo" },
        { "the newest of three", { { "Release", 30 }, { "Debug", 20 }, { "RelWithDebInfo", 1 } }, "RelWithDebInfo" },
        { "nothing built", {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The cases share one folder; a bundle left by the case before could otherwise be the
        // newest and be found instead.
        Velmora::Platform::deleteRecursively (temp / "build/plugin");

        for (const auto& [buildType, minutes] : c.builtMinutesAgo)
        {
            ASSERT_TRUE (bundleOf (buildType).createDirectory().wasOk());
            // Set after the folder is made, since creating it stamps it with the present time.
            ASSERT_TRUE (bundleOf (buildType).setLastModificationTime (now - juce::RelativeTime::minutes (minutes)));
        }

        juce::StringArray log;
        const auto found = BundleTemplateLocator::find (0, program, [&] (const juce::String& line) { log.add (line); });

        const auto expected = juce::String (c.expected).isEmpty() ? juce::File() : bundleOf (c.expected);
        EXPECT_EQ (found, expected) << log.joinIntoString ("\n");
    }
}
}
