// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/GrowthRatio.h"
#include "Support/SanitizerSlowdown.h"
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
        {
            // A long name leaves no single byte, which no last name could take.
            const bool oneByteLeft = name.size() > 1 && bytes - path.size() - 1 - name.size() == 1;
            path.append ("/").append (name, 0, name.size() - (oneByteLeft ? 1 : 0));
        }

        if (path.size() + 2 <= bytes)
        {
            const auto rest = bytes - path.size() - 1;
            path.append ("/").append (std::string (rest, 'c'));
        }

        return juce::File (juce::String (path));
    }

    // Makes the folders of `path` below `top`, which is there, each opened in the one above it
    // (a path this long is no text the system need take whole).
    bool makeFoldersDownTo (const juce::File& top, const juce::File& path)
    {
        const auto names = Installer::SafePaths::namesOf (path);
        int fd = ::open (top.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        for (int i = Installer::SafePaths::namesOf (top).size(); i < names.size() && fd >= 0; ++i)
        {
            const auto* name = names[i].toRawUTF8();
            const auto next = ::mkdirat (fd, name, 0755) == 0 ? ::openat (fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            ::close (fd);
            fd = next;
        }

        if (fd < 0)
            return false;

        ::close (fd);
        return true;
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
// it; and seconds at an install into a folder of 3,900 bytes, and at its uninstall, when each
// folder above the install folder was). One longer than the system takes is refused, named by
// its start.
TEST (LargeRecords, APathThousandsOfFoldersDeepIsJudgedInTimeInStepWithItsLength)
{
    enum class Where { listedFile, listedInstallFolder, manifestFolder, typedFolder, typedFolderThere, installedFolder };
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
        { "a typed install folder of 3900 bytes, its folders there", Where::typedFolderThere, 3900, 0, Work::install },
        { "the uninstall of an installation into such a folder", Where::installedFolder, 3900, 0, Work::uninstall },
    };

    // The processor time of the worker's thread at its quickest of several runs, so that a busy
    // moment does not count: a refusal, which changes nothing and takes microseconds, a hundred
    // times in each run over one installation; any other run once, over an installation of its own.
    constexpr int boundMs = 120 * 1000;

    // Work that goes back over the folders above each folder costs hundreds of times as much
    // in folders of one letter. Work in step with the path costs a little more there too, as
    // each folder has a cost of its own besides its name's bytes: the uninstall of an
    // installation whose install made its 1,950 folders removes each of them, against some 15
    // in long names (seen 2.8 to 3.5 on a quiet machine, 4.8 beside a processor load of twice
    // the cores and 9.5 with a build writing its files beside that, which weigh on each
    // folder's system calls). A sanitizer's checks on every allocation weigh on that cost about
    // twice as much (seen 5.2 against 2.4). The bound stays an order of magnitude below what a
    // walk back over the folders above each one costs.
    const double ratioBound = Velmora::Testing::sanitizerSlowdown() > 1.0 ? 32.0 : 16.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const bool refused = c.work != Work::reinstall && c.bytes > 4095;
        std::unique_ptr<WorkerFixture> fixtures[2];
        juce::File paths[2];

        const auto ratio = measuredCostRatio ([&] (bool deep) -> double
        {
            auto& f = fixtures[deep ? 1 : 0];
            auto& path = paths[deep ? 1 : 0];

            if (f == nullptr || ! refused)
            {
                f = std::make_unique<WorkerFixture>();
                path = pathBelow (c.where == Where::listedFile ? f->roots.dataDirectory() : f->temp / "elsewhere", c.bytes, deep);

                if (c.where == Where::typedFolderThere || c.where == Where::installedFolder)
                {
                    EXPECT_TRUE (makeFoldersDownTo (f->temp.getFile(), path));
                }

                f->worker.performInstall (c.where == Where::installedFolder ? path : f->installFolder());
                EXPECT_EQ (f->reporter.installEnds, 1) << f->reporter.failures.joinIntoString ("\n");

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
                    EXPECT_TRUE (f->worker.writeManifest (manifest).wasOk());
                }
            }

            const auto expected = c.work == Work::reinstall ? juce::String()
                                : c.where == Where::typedFolder
                                    ? "Installation failed: Velmora cannot be installed into " + tooLong (path) + "; choose another folder."
                                : ! refused ? juce::String()
                                : c.where == Where::manifestFolder
                                    ? "Uninstall failed: The install manifest names " + tooLong (path) + "; nothing was removed."
                                    : "Uninstall failed: The list of installed files names " + tooLong (path) + "; nothing was removed.";

            auto seconds = std::make_shared<double> (0.0);

            if (! endsWithin (f, boundMs, [&c, refused, path, seconds] (WorkerFixture& w)
                              {
                                  const auto start = threadSeconds();

                                  for (int run = 0; run < (refused ? 100 : 1); ++run)
                                  {
                                      w.reporter = {};

                                      if (c.work == Work::uninstall)
                                          w.worker.performUninstall (true);
                                      else
                                          w.worker.performInstall (c.work == Work::install ? path : w.installFolder());
                                  }

                                  *seconds = threadSeconds() - start;
                              }))
            {
                ADD_FAILURE() << "still judging after " << boundMs / 1000 << " s";
                return 1.0e9;
            }

            EXPECT_EQ (f->reporter.failures.joinIntoString ("\n"), expected);
            EXPECT_EQ (f->reporter.installEnds + f->reporter.uninstallEnds, expected.isEmpty() ? 1 : 0);
            return *seconds;
        }, refused ? 3 : 2);

        std::cout << "[ INFO ] " << c.label << ": folders of one letter take " << ratio << " times as long as 255-byte names\n";
        EXPECT_LT (ratio, ratioBound) << "folders of one letter against 255-byte names";
    }
}

// An install folder below which a file the install writes (or the temporary file it is written
// through) would have a path longer than the system takes is refused before anything is
// written, saying how long a folder may be: the uninstall reads no such path, and refused every
// uninstall of an installation into a folder of 4059 bytes. A folder as long as the refusal
// allows is installed into and removed again whole; one byte longer is refused.
TEST (LargeRecords, AnInstallFolderIsRefusedWhereAPathWrittenBelowItWouldBeLongerThanTheUninstallReads)
{
    WorkerFixture f;
    const auto elsewhere = f.temp / "elsewhere";
    const auto tooLongFolder = pathBelow (elsewhere, 4059, false);
    ASSERT_EQ (tooLongFolder.getFullPathName().getNumBytesAsUTF8(), 4059u);

    f.worker.performInstall (tooLongFolder);

    ASSERT_EQ (f.reporter.failures.size(), 1);
    const auto refusal = f.reporter.failures[0];
    EXPECT_TRUE (refusal.startsWith ("Installation failed: Velmora cannot be installed into " + shownAs (tooLongFolder)
                                     + ", whose path is 4059 bytes long: the installation would write paths up to ")) << refusal;
    EXPECT_TRUE (refusal.contains (" bytes long there, longer than the system takes (4095 bytes), which the uninstall could not "
                                   "remove; choose a folder whose path is at most ")) << refusal;
    EXPECT_TRUE (f.reporter.progress.empty()) << "refused before any work";
    EXPECT_FALSE (elsewhere.exists());
    EXPECT_FALSE (f.roots.manifestFile().exists());

    const auto allowed = (size_t) refusal.fromLastOccurrenceOf ("at most ", false, false).getLargeIntValue();
    ASSERT_GT (allowed, 3000u);
    ASSERT_LT (allowed, 4059u);

    for (const auto bytes : { allowed + 1, allowed })
    {
        SCOPED_TRACE (juce::String ((juce::uint64) bytes) + " bytes");
        const auto folder = pathBelow (elsewhere, bytes, false);
        ASSERT_EQ (folder.getFullPathName().getNumBytesAsUTF8(), bytes);
        f.reporter = {};
        f.worker.performInstall (folder);

        if (bytes > allowed)
        {
            EXPECT_EQ (f.reporter.installEnds, 0);
            EXPECT_TRUE (f.reporter.failures[0].contains ("choose a folder whose path is at most " + juce::String ((juce::uint64) allowed)
                                                          + " bytes long.")) << f.reporter.failures[0];
            EXPECT_FALSE (elsewhere.exists());
            continue;
        }

        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        f.worker.performUninstall (true);
        EXPECT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        EXPECT_TRUE (f.reporter.failures.isEmpty()) << f.reporter.failures.joinIntoString ("\n");
        EXPECT_FALSE (elsewhere.exists()) << "the folders the install made are gone";
        EXPECT_FALSE (f.roots.manifestFile().exists());
    }
}

// A cancel is heard while paths thousands of folders deep (each within what the system takes)
// are judged: the worker asks whether to stop at least once a second, here given a bound twice
// that for a loaded machine and a sanitizer (judging one file 2000 folders down took seconds
// and gigabytes between two asks, and so did judging the folders above a typed install folder
// of 3,900 bytes once for each of them, at its install and at its uninstall).
TEST (LargeRecords, ACancelIsHeardWhileDeepPathsAreJudged)
{
    constexpr double boundMs = 2000.0;

    enum class Work { uninstallOfDeepListedFiles, installIntoADeepFolder, uninstallOfThatInstallation };

    const struct { const char* label; Work work; } cases[] = {
        { "the uninstall of files listed 2000 folders deep", Work::uninstallOfDeepListedFiles },
        { "an install into a typed folder of 3900 bytes in folders of one letter, which it makes", Work::installIntoADeepFolder },
        { "the uninstall of that installation", Work::uninstallOfThatInstallation },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto f = std::make_unique<WorkerFixture>();
        const auto typed = pathBelow (f->temp / "typed", 3900, true);

        if (c.work != Work::installIntoADeepFolder)
        {
            f->worker.performInstall (c.work == Work::uninstallOfThatInstallation ? typed : f->installFolder());
            ASSERT_EQ (f->reporter.installEnds, 1) << f->reporter.failures.joinIntoString ("\n");
            f->reporter = {};
        }

        if (c.work == Work::uninstallOfDeepListedFiles)
        {
            // The folders are made one in the other, each opened in the one above.
            const auto top = f->roots.dataDirectory().getChildFile ("deep");
            ASSERT_TRUE (top.createDirectory().wasOk());
            const auto deepest = pathBelow (top, 4000, true);
            ASSERT_TRUE (makeFoldersDownTo (top, deepest));

            juce::StringArray added;

            for (int i = 0; i < 200; ++i)
                added.add ("F " + f->roots.dataDirectory().getChildFile ("Gone/file " + juce::String (i) + ".txt").getFullPathName());

            added.add ("F " + deepest.getChildFile ("file").getFullPathName());
            added.add ("F " + deepest.getParentDirectory().getChildFile ("file").getFullPathName());
            addToList (*f, added);
        }

        // The longest time between two asks of the whole run is the longest a cancel waits.
        auto longestWait = std::make_shared<std::atomic<double>> (0.0);
        auto ended = std::make_shared<juce::WaitableEvent> (true);

        std::thread run ([fixture = f.get(), longestWait, ended, work = c.work, typed]
        {
            auto last = juce::Time::getMillisecondCounterHiRes();

            Installer::InstallWorker worker (*fixture->payload, fixture->roots, fixture->reporter, [=]() mutable
            {
                const auto now = juce::Time::getMillisecondCounterHiRes();
                *longestWait = std::max (longestWait->load(), now - last);
                last = now;
                return false;
            });

            if (work == Work::installIntoADeepFolder)
                worker.performInstall (typed);
            else
                worker.performUninstall (true);

            ended->signal();
        });

        if (! ended->wait (120 * 1000))
        {
            run.detach();
            f.release();
            FAIL() << "the work did not end in two minutes";
        }

        run.join();
        std::cout << "[ INFO ] " << c.label << ": the longest wait between two asks: " << longestWait->load() << " ms\n";

        EXPECT_TRUE (f->reporter.failures.isEmpty()) << f->reporter.failures.joinIntoString ("\n");
        EXPECT_EQ (f->reporter.installEnds + f->reporter.uninstallEnds, 1);
        EXPECT_LT (longestWait->load(), boundMs);

        if (c.work == Work::uninstallOfThatInstallation)
        {
            EXPECT_FALSE ((f->temp / "typed").exists()) << "the folders the install made are gone";
        }
    }
}
}
