// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/GrowthRatio.h"
#include "Worker/SafePaths.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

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

namespace
{
    // A path of `bytes` bytes below `folder`: folders of one letter ("a/a/…/a", the most folders
    // for its length), or the same bytes in names of 255 bytes, the longest a name may be.
    juce::File pathBelow (const juce::File& folder, size_t bytes, bool oneLetterNames)
    {
        const std::string name = oneLetterNames ? "a" : std::string (255, 'b');
        auto path = folder.getFullPathName().toStdString();

        while (path.size() + 1 + name.size() <= bytes)
            path.append ("/").append (name);

        if (path.size() + 2 <= bytes)
            path.append ("/").append (std::string (bytes - path.size() - 1, 'c'));

        return juce::File (juce::String (path));
    }

    // The list with `lines` added before its last line, which then counts them.
    void addToList (WorkerFixture& f, const juce::StringArray& added)
    {
        const auto list = f.roots.installedFilesList();
        auto lines = linesOf (list);
        lines.remove (lines.size() - 1);
        lines.addArray (added);
        lines.add ("End " + juce::String (lines.size() - 1));
        const auto text = textOf (lines);
        ASSERT_TRUE (list.replaceWithData (text.getData(), text.getSize()));
    }

    juce::String shownAs (const juce::File& path)
    {
        return path.getFullPathName().substring (0, 64) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    }

    juce::String tooLong (const juce::File& path)
    {
        return shownAs (path) + ", which is " + juce::String (path.getFullPathName().getNumBytesAsUTF8())
               + " bytes long, longer than the system takes (4095 bytes)";
    }
}

// A path of thousands of folders, in the list, the manifest or typed as the install folder, is
// judged in time in step with its length: no slower than the same bytes in 255-byte names (it
// took minutes and gigabytes, or crashed, when each folder was judged again for every one below
// it). One longer than the system takes is refused, named by its start.
TEST (LargeRecords, APathThousandsOfFoldersDeepIsJudgedInTimeInStepWithItsLength)
{
    enum class Where { listedFile, listedInstallFolder, manifestFolder, typedFolder };
    enum class Work { uninstall, reinstall, install };

    struct Case
    {
        const char* label;
        Where where;
        size_t bytes;
        size_t listBytes;   ///< the list made this long with other lines, or 0
        Work work;
    };

    const Case cases[] {
        { "a listed file of 64 KiB", Where::listedFile, 65536, 0, Work::uninstall },
        { "a listed file of 16 KiB in a list of 98 KiB", Where::listedFile, 16384, 98 * 1024, Work::uninstall },
        { "a listed file of 4000 bytes, which the system takes", Where::listedFile, 4000, 0, Work::uninstall },
        { "a listed install folder of 64 KiB", Where::listedInstallFolder, 65536, 0, Work::uninstall },
        { "a listed file of 64 KiB, at a reinstall", Where::listedFile, 65536, 0, Work::reinstall },
        { "an install folder of the manifest of 64 KiB", Where::manifestFolder, 65536, 0, Work::uninstall },
        { "an install folder of the manifest of 64 KiB, at a reinstall", Where::manifestFolder, 65536, 0, Work::reinstall },
        { "a typed install folder of 8 KiB", Where::typedFolder, 8192, 0, Work::install },
        { "a typed install folder of 64 KiB", Where::typedFolder, 65536, 0, Work::install },
    };

    // The best of several runs, so that a busy moment does not count: a refusal, which changes
    // nothing, five times over one installation, any other run once in each of two.
    constexpr int boundMs = 120 * 1000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const bool refused = c.work != Work::reinstall && c.bytes > 4095;
        double best[2] { 1.0e9, 1.0e9 };

        for (int installation = 0; installation < (refused ? 1 : 2); ++installation)
            for (int deep = 0; deep < 2; ++deep)
            {
                auto f = std::make_unique<WorkerFixture>();
                f->worker.performInstall (f->installFolder());
                ASSERT_EQ (f->reporter.installEnds, 1) << f->reporter.failures.joinIntoString ("\n");

                const auto path = pathBelow (c.where == Where::listedFile ? f->roots.dataDirectory() : f->temp / "elsewhere",
                                             c.bytes, deep == 1);

                if (c.where == Where::listedFile || c.where == Where::listedInstallFolder)
                {
                    juce::StringArray added { (c.where == Where::listedFile ? "F " : "I ") + path.getFullPathName() };

                    for (int i = 0; f->roots.installedFilesList().getSize() + added.joinIntoString ("\n").length() < (juce::int64) c.listBytes; ++i)
                        added.add ("F " + f->roots.dataDirectory().getChildFile ("Gone/file " + juce::String (i) + ".txt").getFullPathName());

                    addToList (*f, added);
                }
                else if (c.where == Where::manifestFolder)
                {
                    auto manifest = *f->worker.readManifest();
                    manifest.otherInstallDirs.add (path);
                    ASSERT_TRUE (f->worker.writeManifest (manifest).wasOk());
                }

                const auto expected = c.work == Work::reinstall ? juce::String()
                                    : c.where == Where::typedFolder
                                        ? "Installation failed: Velmora cannot be installed into " + tooLong (path) + "; choose another folder."
                                    : ! refused ? juce::String()
                                    : c.where == Where::manifestFolder
                                        ? "Uninstall failed: The install manifest names " + tooLong (path) + "; nothing was removed."
                                        : "Uninstall failed: The list of installed files names " + tooLong (path) + "; nothing was removed.";

                for (int run = 0; run < (refused ? 5 : 1); ++run)
                {
                    f->reporter = {};
                    const auto started = juce::Time::getMillisecondCounterHiRes();

                    if (! endsWithin (f, boundMs, [&] (WorkerFixture& w)
                                      {
                                          if (c.work == Work::uninstall)
                                              w.worker.performUninstall (true);
                                          else
                                              w.worker.performInstall (c.work == Work::install ? path : w.installFolder());
                                      }))
                    {
                        FAIL() << "still judging after " << boundMs / 1000 << " s";
                    }

                    best[deep] = std::min (best[deep], juce::Time::getMillisecondCounterHiRes() - started);
                    EXPECT_EQ (f->reporter.failures.joinIntoString ("\n"), expected);
                    EXPECT_EQ (f->reporter.installEnds + f->reporter.uninstallEnds, expected.isEmpty() ? 1 : 0);
                }
            }

        std::cout << "[ INFO ] " << c.label << ": " << best[1] << " ms, in 255-byte names " << best[0] << " ms\n";
        EXPECT_LT (best[1], 4.0 * best[0]) << "folders of one letter against 255-byte names";
    }
}

// A cancel is heard while paths thousands of folders deep (each within what the system takes)
// are judged: the worker asks whether to stop at least once a second, here given a bound twice
// that for a loaded machine and a sanitizer (judging one file 2000 folders down took seconds
// and gigabytes between two asks).
TEST (LargeRecords, ACancelIsHeardWhileDeepPathsAreJudged)
{
    constexpr double boundMs = 2000.0;
    auto f = std::make_unique<WorkerFixture>();
    f->worker.performInstall (f->installFolder());
    ASSERT_EQ (f->reporter.installEnds, 1) << f->reporter.failures.joinIntoString ("\n");
    f->reporter = {};

    // The folders are made one in the other, each opened in the one above.
    const auto top = f->roots.dataDirectory().getChildFile ("deep");
    ASSERT_TRUE (top.createDirectory().wasOk());
    const auto deepest = pathBelow (top, 4000, true);
    const auto depth = Installer::SafePaths::namesOf (deepest).size() - Installer::SafePaths::namesOf (top).size();
    int fd = ::open (top.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    for (int i = 0; i < depth && fd >= 0; ++i)
    {
        const auto next = ::mkdirat (fd, "a", 0755) == 0 ? ::openat (fd, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close (fd);
        fd = next;
    }

    ASSERT_GE (fd, 0);
    ::close (fd);

    juce::StringArray added;

    for (int i = 0; i < 200; ++i)
        added.add ("F " + f->roots.dataDirectory().getChildFile ("Gone/file " + juce::String (i) + ".txt").getFullPathName());

    added.add ("F " + deepest.getChildFile ("file").getFullPathName());
    added.add ("F " + deepest.getParentDirectory().getChildFile ("file").getFullPathName());
    addToList (*f, added);

    // The longest time between two asks of the whole uninstall is the longest a cancel waits.
    auto longestWait = std::make_shared<std::atomic<double>> (0.0);
    auto ended = std::make_shared<juce::WaitableEvent> (true);

    std::thread run ([fixture = f.get(), longestWait, ended]
    {
        auto last = juce::Time::getMillisecondCounterHiRes();

        Installer::InstallWorker (*fixture->payload, fixture->roots, fixture->reporter, [=]() mutable
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            *longestWait = std::max (longestWait->load(), now - last);
            last = now;
            return false;
        }).performUninstall (true);

        ended->signal();
    });

    if (! ended->wait (120 * 1000))
    {
        run.detach();
        f.release();
        FAIL() << "the uninstall did not end in two minutes";
    }

    run.join();
    std::cout << "[ INFO ] the longest wait between two asks: " << longestWait->load() << " ms\n";

    EXPECT_TRUE (f->reporter.failures.isEmpty()) << f->reporter.failures.joinIntoString ("\n");
    EXPECT_LT (longestWait->load(), boundMs);
}
}
