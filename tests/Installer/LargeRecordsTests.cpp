// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/GrowthRatio.h"

#include <iostream>

namespace LargeRecordsTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    constexpr int foldersInManifest = 2000;
    constexpr int foldersInList = 2000;

    // An installation whose manifest names many more install folders, and whose list names as
    // many others (none of them there, as after many reinstalls whose folders went since); a
    // tenth of them each with `fewer`.
    std::unique_ptr<WorkerFixture> installedWithManyFolders (bool fewer = false)
    {
        const auto share = fewer ? 10 : 1;
        auto f = std::make_unique<WorkerFixture>();
        f->worker.performInstall (f->installFolder());
        EXPECT_EQ (f->reporter.installEnds, 1) << f->reporter.failures.joinIntoString ("\n");

        auto manifest = *f->worker.readManifest();
        const auto earlier = f->temp / "earlier";

        for (int i = 0; i < foldersInManifest / share; ++i)
            manifest.otherInstallDirs.add (earlier.getChildFile ("m" + juce::String (i) + "/Velmora"));

        EXPECT_TRUE (f->worker.writeManifest (manifest).wasOk());

        const auto list = f->roots.installedFilesList();
        auto lines = linesOf (list);
        juce::StringArray folders;

        for (int i = 0; i < foldersInList / share; ++i)
            folders.add ("I " + earlier.getChildFile ("l" + juce::String (i) + "/Velmora").getFullPathName());

        folders.insert (0, lines[0]);
        lines.remove (0);
        folders.addArray (lines);
        lines = folders;
        lines.set (lines.size() - 1, "End " + juce::String (lines.size() - 2));
        const auto text = textOf (lines);
        EXPECT_TRUE (list.replaceWithData (text.getData(), text.getSize()));
        return f;
    }
}

TEST (LargeRecords, ManyInstallFoldersAreReadInTimeInStepWithThemAndACancelIsHeardMeanwhile)
{
    // Each install folder is looked up once among those already read, not compared with each
    // of them: ten times the folders cost about ten times as much (a hundred when they were
    // compared pairwise, minutes for a few thousand). The bound only stops a hang.
    constexpr int boundMs = 60 * 1000;

    struct Case
    {
        const char* label;
        std::function<void (WorkerFixture&)> work;
        bool cancelled;
    };

    // A cancel, when asked for, is answered from the second time the worker asks: the install
    // asks once before it reads the records.
    auto uninstall = [] (WorkerFixture& f)
    {
        int asked = 0;
        Installer::InstallWorker (*f.payload, f.roots, f.reporter, [&] { return f.stopRequested && ++asked > 1; }).performUninstall (true);
    };

    auto reinstall = [] (WorkerFixture& f)
    {
        int asked = 0;
        Installer::InstallWorker (*f.payload, f.roots, f.reporter, [&] { return f.stopRequested && ++asked > 1; })
            .performInstall (f.installFolder());
    };

    const std::vector<Case> cases {
        { "the uninstall", uninstall, false },
        { "a reinstall", reinstall, false },
        { "the uninstall, cancelled as the records are read", uninstall, true },
        { "a reinstall, cancelled as the records are read", reinstall, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto f = installedWithManyFolders();
        const auto program = f->installFolder().getChildFile ("Velmora");
        const auto listBefore = f->roots.installedFilesList().loadFileAsString();
        f->stopRequested = c.cancelled;

        const auto started = juce::Time::getMillisecondCounterHiRes();

        if (! endsWithin (f, boundMs, c.work))
        {
            ADD_FAILURE() << "still reading after " << boundMs / 1000 << " s";
            continue;
        }

        std::cout << "[ INFO ] " << c.label << ": " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started) << " ms\n";

        if (c.cancelled)
        {
            ASSERT_EQ (f->reporter.failures.size(), 1);
            EXPECT_TRUE (f->reporter.failures[0].endsWith ("Operation cancelled")) << f->reporter.failures[0];
            EXPECT_TRUE (program.existsAsFile()) << "nothing is touched before the records are read";
            EXPECT_EQ (f->roots.installedFilesList().loadFileAsString(), listBefore);
            continue;
        }

        EXPECT_TRUE (f->reporter.failures.isEmpty()) << f->reporter.failures.joinIntoString ("\n");
        EXPECT_EQ (f->reporter.installEnds + f->reporter.uninstallEnds, 2);
        EXPECT_EQ (program.existsAsFile(), f->reporter.uninstallEnds == 0);

        // The processor time of the worker's thread, with all the folders and with a tenth.
        const auto growth = measuredCostRatio ([&] (bool all)
        {
            auto g = installedWithManyFolders (! all);
            auto seconds = std::make_shared<double> (0.0);

            if (! endsWithin (g, boundMs, [&work = c.work, seconds] (WorkerFixture& fixture)
                              {
                                  const auto start = threadSeconds();
                                  work (fixture);
                                  *seconds = threadSeconds() - start;
                              }))
                ADD_FAILURE() << "still reading after " << boundMs / 1000 << " s";

            return *seconds;
        }, 2) / 10.0;
        EXPECT_LT (growth, linearGrowthLimit);
    }
}
}
