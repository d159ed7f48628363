// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/ForeignNames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SameFolderTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    // Set through env for the child process only. InsideAMountNamespace skips without it, so a
    // plain run of all tests makes no mount; its presence counts, not its value.
    constexpr const char* insideVariable = "VELMORA_TEST_IN_MOUNT_NAMESPACE";

    // Installs through `first`, then again through `second`, two names of one folder: the
    // second install keeps everything it wrote, its list names only what is there, and the
    // uninstall removes the installation and says it completed.
    void reinstallThroughAnotherName (const WorkerFixture& f, const juce::File& first, const juce::File& second)
    {
        // One worker and reporter of its own serve all three steps, so installEnds goes from 1 to
        // 2 here whatever the fixture's reporter has counted.
        RecordingReporter reporter;
        Installer::InstallWorker worker (*f.payload, f.roots, reporter, nullptr);
        worker.performInstall (first);
        ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");
        const auto installed = installationBelow (f.temp.getFile(), f.roots).size();

        worker.performInstall (second);
        ASSERT_EQ (reporter.installEnds, 2) << reporter.failures.joinIntoString ("\n");
        EXPECT_TRUE (second.getChildFile ("Velmora").existsAsFile());
        EXPECT_TRUE (second.getChildFile ("Templates/Velmora.vst3/Contents/x86_64-linux/Velmora.so").existsAsFile());
        EXPECT_TRUE (first.getChildFile ("Velmora").existsAsFile()) << "the reinstall removed what it had just installed";

        const auto lines = linesOf (f.roots.installedFilesList());
        EXPECT_EQ (lines[0], "Velmora installed files 3") << "the list is whole";
        int missing = 0;

        // Only "F " lines name files; substring (2) drops the mark, so "F /x/Velmora" is looked up
        // as "/x/Velmora". Folders and the end line are passed over.
        for (const auto& line : lines)
            if (line.startsWith ("F ") && ! juce::File (line.substring (2)).existsAsFile())
                ++missing;

        EXPECT_EQ (missing, 0) << "files listed but not there";

        worker.performUninstall (true);
        ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");
        EXPECT_TRUE (reporter.leftInPlace.isEmpty());
        EXPECT_FALSE (second.getChildFile ("Velmora").exists());
        EXPECT_EQ (installationBelow (f.temp.getFile(), f.roots).size(), 0) << "of " << installed << " files installed";
    }
}

TEST (SameFolder, TwoLinksToAFolderNamedInBytesThatAreNotUtf8AreOneFolder)
{
    // The real path of either link cannot be a string: the folder is known by what it is.
    WorkerFixture f;
    const auto base = f.temp.getFile();
    // The byte E9 opens a three-byte sequence in UTF-8, and here nothing continues it. The name is
    // therefore handled as raw bytes throughout, while the links have plain names that a
    // juce::File can hold.
    ASSERT_TRUE (makeRawFolder (base, "caf\xE9"));

    for (const auto* link : { "a1", "a2" })
        ASSERT_EQ (::symlink (rawPathIn (base, "caf\xE9").c_str(), (f.temp / link).getFullPathName().toRawUTF8()), 0);

    reinstallThroughAnotherName (f, f.temp / "a1/Velmora", f.temp / "a2/Velmora");
    EXPECT_FALSE (rawEntryExists (base, "caf\xE9/Velmora"));
}

// A bind mount needs a mount namespace of its own: the test starts this program again in one
// (through unshare, as root), where the next test makes the mount and does the work.
TEST (SameFolder, AFolderAndItsBindMountAreOneFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a bind mount needs root";

    // readlink writes no terminating zero and returns -1 on failure: the path is later read by its
    // length, and the check for more than 0 catches the error.
    char self[4096] = {};
    const auto length = ::readlink ("/proc/self/exe", self, sizeof (self) - 1);
    ASSERT_GT (length, 0);

    juce::ChildProcess child;
    // env sets the variable and runs unshare, which runs this program. Private propagation keeps
    // the mount out of the outer namespace, and the filter keeps the child from running this test
    // again.
    const juce::StringArray command { "env", juce::String (insideVariable) + "=1", "unshare", "--mount", "--propagation", "private",
                                      juce::String::fromUTF8 (self, (int) length),
                                      "--gtest_filter=SameFolder.InsideAMountNamespace" };

    if (! child.start (command))
        GTEST_SKIP() << "unshare cannot be started";

    // Output is read to its end before the wait; a child that filled the pipe with nobody reading
    // would never finish.
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60 * 1000);

    if (output.contains ("unshare failed") || output.contains ("unshare: "))
        GTEST_SKIP() << "no mount namespace can be made here: " << output.fromFirstOccurrenceOf ("unshare", true, false).upToFirstOccurrenceOf ("\n", false, false);

    // A skipped test still exits with 0, so the exit code alone would count a refused mount as a
    // pass.
    if (output.contains ("[  SKIPPED ]"))
        GTEST_SKIP() << "the bind mount could not be made: " << output.fromFirstOccurrenceOf ("the bind mount was refused", false, false)
                                                                        .upToFirstOccurrenceOf ("\n", false, false);

    EXPECT_EQ (child.getExitCode(), 0u) << output;
    // A filter that matches nothing also exits with 0, but reports 0 tests. Renaming the inner
    // test without changing the filter fails here.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

TEST (SameFolder, InsideAMountNamespace)
{
    if (std::getenv (insideVariable) == nullptr)
        GTEST_SKIP() << "run by SameFolder.AFolderAndItsBindMountAreOneFolder inside a mount namespace of its own";

    WorkerFixture f;
    const auto real = f.temp / "real";
    const auto bind = f.temp / "bind";
    ASSERT_TRUE (real.createDirectory().wasOk());
    ASSERT_TRUE (bind.createDirectory().wasOk());

    // The outer test searches the output for the words "the bind mount was refused" to give the
    // reason, so both texts must stay the same.
    if (::mount (real.getFullPathName().toRawUTF8(), bind.getFullPathName().toRawUTF8(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "the bind mount was refused (" << std::strerror (errno) << ")";

    // Resolving links does not make these two paths equal, as a bind mount is no link; only the
    // identity of the folder shows they are one. A failed ASSERT in the helper returns from the
    // helper alone, so the unmount below still runs.
    reinstallThroughAnotherName (f, real.getChildFile ("Velmora"), bind.getChildFile ("Velmora"));
    ::umount (bind.getFullPathName().toRawUTF8());
}
}
