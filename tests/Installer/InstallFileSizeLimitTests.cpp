// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/FileSizeLimit.h"

#include <cerrno>
#include <cstring>

namespace InstallFileSizeLimitTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    constexpr rlim_t largestFile = 64 * 1024;

    /** The hidden files in `folder`: where a temporary file a write was cut short in stays. */
    juce::StringArray hiddenFilesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& item : folder.findChildFiles (juce::File::findFiles, false, ".*", juce::File::FollowSymlinks::no))
            names.add (item.getFileName());

        return names;
    }
}

// An install whose program file would pass the file-size limit (with SIGXFSZ ignored, as the
// installer's start ignores it) fails naming the file and the system's reason; the program
// file of an earlier installation is as it was, and no temporary file is left beside it.
TEST (InstallWorker, AnInstallPastTheFileSizeLimitFailsWithTheReasonAndKeepsTheEarlierProgram)
{
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_TRUE (f.reporter.failures.isEmpty()) << f.reporter.failures.joinIntoString ("\n");
    const auto program = f.installFolder().getChildFile (Installer::InstallNames::programFile);
    const auto earlier = program.loadFileAsString();
    ASSERT_TRUE (earlier.isNotEmpty());

    auto larger = makeTestPayload();
    juce::MemoryBlock largeProgram (largestFile * 2, true);
    larger->set (Installer::programPayload, largeProgram);
    RecordingReporter reporter;
    Installer::InstallWorker worker (*larger, f.roots, reporter, [] { return false; });

    {
        const ScopedFileSizeLimit limit (largestFile);
        ASSERT_TRUE (limit.isSet());
        worker.performInstall (f.installFolder());
    }

    ASSERT_EQ (reporter.failures.size(), 1) << reporter.failures.joinIntoString ("\n");
    const auto failure = reporter.failures[0];
    EXPECT_TRUE (failure.startsWith ("Installation failed: ") && failure.contains (program.getFullPathName())
                 && failure.contains (std::strerror (EFBIG))) << failure;
    EXPECT_EQ (reporter.installEnds, 0);
    EXPECT_EQ (program.loadFileAsString(), earlier);
    EXPECT_EQ (hiddenFilesIn (f.installFolder()), juce::StringArray()) << "no temporary is left";
}
}
