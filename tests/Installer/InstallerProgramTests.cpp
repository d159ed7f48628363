// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/DesktopInput.h"
#include "Support/DesktopWindows.h"
#include "Support/InvalidUtf8.h"
#include "Support/HomeRefusal.h"
#include "Support/NobodysHome.h"
#include "Support/OneInstanceProgram.h"
#include "Support/ProgramStarts.h"
#include "Support/ReadWatch.h"
#include "Support/StandInChoosers.h"

#include "Lock/AccountLock.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstallerProgramTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

/** The installer's application name: the title of its window. */
const juce::String installerName ("Velmora 2.5 Installer");

/** The lock of this account's installer, below the test's own HOME. */
juce::File installerLock()
{
    return Installer::AccountLock::installerLockFile();
}

TEST (InstallerProgram, RootsFollowThePlatformFoldersAndTheirVariables)
{
    using Velmora::Platform::Folder;
    using Velmora::Platform::getFolder;

    const std::vector<std::pair<const char*, juce::File Installer::InstallRoots::*>> variables {
        { "VELMORA_INSTALL_PREFIX", &Installer::InstallRoots::installPrefix },
        { "VELMORA_VST3_DIR", &Installer::InstallRoots::vst3Folder },
        { "VELMORA_COMMON_DATA_DIR", &Installer::InstallRoots::commonData },
        { "VELMORA_APPLICATIONS_DIR", &Installer::InstallRoots::applicationMenu },
    };

    const auto defaults = Installer::InstallRoots::fromEnvironment();
    EXPECT_EQ (defaults.installPrefix, getFolder (Folder::programFiles));
    EXPECT_EQ (defaults.commonData, getFolder (Folder::commonApplicationData));
    EXPECT_EQ (defaults.userData, getFolder (Folder::userApplicationData));
    EXPECT_EQ (defaults.applicationMenu, getSandboxHome().getChildFile (".local/share/applications"));
    EXPECT_EQ (defaults.manifestFile(), getFolder (Folder::commonApplicationData).getChildFile ("Thornquill/Velmora/install_manifest.json"));

    for (const auto& [name, member] : variables)
    {
        const auto folder = getSandboxHome().getChildFile ("moved").getChildFile (name);
        ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
        EXPECT_EQ (Installer::InstallRoots::fromEnvironment().*member, folder) << name;

        ::setenv (name, "relative/path", 1);
        EXPECT_EQ (Installer::InstallRoots::fromEnvironment().*member, defaults.*member) << name << ": only absolute paths count";

        for (const auto& form : invalidUtf8Forms())
        {
            ::setenv (name, (folder.getFullPathName().toStdString() + form.bytes).c_str(), 1);
            EXPECT_EQ (Installer::InstallRoots::fromEnvironment().*member, defaults.*member) << name << ": " << form.label;
        }

        ::unsetenv (name);
    }
}

TEST (InstallerProgram, StartsAndOffersToInstall)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // Every root inside the sandbox, so the program cannot touch a real folder.
    TempFolder temp;
    const auto roots = makeRoots (temp.getFile());
    ::setenv ("VELMORA_INSTALL_PREFIX", roots.installPrefix.getFullPathName().toRawUTF8(), 1);
    ::setenv ("VELMORA_VST3_DIR", roots.vst3Folder.getFullPathName().toRawUTF8(), 1);
    ::setenv ("VELMORA_COMMON_DATA_DIR", roots.commonData.getFullPathName().toRawUTF8(), 1);
    ::setenv ("VELMORA_APPLICATIONS_DIR", roots.applicationMenu.getFullPathName().toRawUTF8(), 1);

    // Records of an earlier installation where the variable says (not one the installer
    // takes: reading them is what is watched).
    ASSERT_TRUE (roots.manifestFolder().createDirectory().wasOk());
    ASSERT_TRUE (roots.manifestFile().replaceWithText ("{}"));
    ReadWatch reads (juce::Array<juce::File> { roots.manifestFile() });
    ASSERT_TRUE (reads.isReady());

    const ScopedDisplayLock displayLock;
    OneInstanceProgram installer (installerLock());
    ASSERT_TRUE (installer.isReady());
    auto& program = installer.process();
    ASSERT_TRUE (program.start (juce::StringArray { VELMORA_INSTALLER_PATH }, 0));

    EXPECT_TRUE (waitForWindowNamed (program, installerName));
    EXPECT_TRUE (isStillRunning (program));

    // The window may map before its content has looked for the manifest (five seconds bound a
    // hang in a plain build).
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (5000 * sanitizerSlowdown());
    juce::StringArray read;

    while ((read = reads.itemsRead()).isEmpty() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (100);

    EXPECT_EQ (read, juce::StringArray { roots.manifestFile().getFullPathName() }) << "the manifest is looked for where the variable says";
    EXPECT_FALSE (roots.defaultInstallFolder().exists()) << "nothing is installed before the user asks";

    EXPECT_TRUE (installer.end());

    for (const auto* name : { "VELMORA_INSTALL_PREFIX", "VELMORA_VST3_DIR", "VELMORA_COMMON_DATA_DIR", "VELMORA_APPLICATIONS_DIR" })
        ::unsetenv (name);
}

namespace
{
    /** Every root of a started installer inside the sandbox, through its variables. */
    struct ScopedSandboxRoots
    {
        ScopedSandboxRoots()
        {
            const auto roots = makeRoots (temp.getFile());
            ::setenv ("VELMORA_INSTALL_PREFIX", roots.installPrefix.getFullPathName().toRawUTF8(), 1);
            ::setenv ("VELMORA_VST3_DIR", roots.vst3Folder.getFullPathName().toRawUTF8(), 1);
            ::setenv ("VELMORA_COMMON_DATA_DIR", roots.commonData.getFullPathName().toRawUTF8(), 1);
            ::setenv ("VELMORA_APPLICATIONS_DIR", roots.applicationMenu.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedSandboxRoots()
        {
            for (const auto* name : { "VELMORA_INSTALL_PREFIX", "VELMORA_VST3_DIR", "VELMORA_COMMON_DATA_DIR", "VELMORA_APPLICATIONS_DIR" })
                ::unsetenv (name);
        }

        TempFolder temp;
    };
}

// Texts the installer takes from the system as it starts: its working folder, the font folder
// variables, the temporary folder variable and a line of the user's folders file (it reads its
// desktop folder there). The framework made a string of each unchecked and wrote past its block;
// such a text now counts as unset (the working folder as the home folder, the line as missing).
TEST (InstallerProgram, StartsWithSystemTextsThatAreNotUtf8)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedSandboxRoots roots;
    const auto starts = programStarts ("BCDEF");

    for (size_t i = 0; i < starts.size(); ++i)
    {
        const auto& start = starts[i];
        const auto& form = formForStart (start, i);
        SCOPED_TRACE (juce::String::charToString (start.letter) + ": " + start.which + ", " + form.label);

        const TempFolder folder;
        const ScopedHomeFile homeFile (start, form.bytes);
        ASSERT_TRUE (homeFile.isReady());

        const ScopedDisplayLock displayLock;
        OneInstanceProgram installer (installerLock());
        ASSERT_TRUE (installer.isReady());
        ASSERT_TRUE (startThroughShell (installer.process(), VELMORA_INSTALLER_PATH, start, form.bytes, folder.getFile()));
        EXPECT_TRUE (waitForPaintedWindowNamed (installerName));
        EXPECT_TRUE (isStillRunning (installer.process()));
        EXPECT_TRUE (installer.end());
        EXPECT_TRUE (waitForNoWindowNamed (installerName));
    }
}

// An installer whose own path is not UTF-8 says so and stops before the framework starts; so
// does one the system does not tell where it is (without /proc).
TEST (InstallerProgram, StopsWithAMessageWhenItsOwnPathCannotBeNamed)
{
    const ScopedSandboxRoots roots;
    const auto& forms = systemTextForms();
    const auto programName = juce::File (VELMORA_INSTALLER_PATH).getFileName();
    const auto& withoutProc = startWithoutProc();
    const auto& fromAFolderOfThatName = startFromAFolderOfThatName();

    struct Case { const ProgramStart* start; const SystemTextForm* form; };
    const Case cases[] = { { &fromAFolderOfThatName, &forms[1] }, { &fromAFolderOfThatName, &forms[5] }, { &withoutProc, &forms[0] } };
    const bool procCanBeHidden = canStartWithoutProc();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start->which) + ", " + c.form->label);

        if (c.start == &withoutProc && ! procCanBeHidden)
            continue;

        // Beside the build's output, so the installer can be linked rather than copied there.
        const auto folder = createArtefactsFolder ("own-path");
        ASSERT_TRUE (folder.isDirectory());
        const juce::ScopeGuard removeFolder { [&] { Velmora::Platform::deleteRecursively (folder); } };

        // Should it start after all, it holds the installer's lock.
        OneInstanceProgram installer (installerLock());
        ASSERT_TRUE (installer.isReady());
        auto& program = installer.process();
        ASSERT_TRUE (startThroughShell (program, VELMORA_INSTALLER_PATH, *c.start, c.form->bytes, folder,
                                        juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const bool ended = program.waitForProcessToFinish ((int) (30000 * Velmora::Testing::sanitizerSlowdown()));
        EXPECT_TRUE (installer.end());
        const auto output = program.readAllProcessOutput();

        ASSERT_TRUE (ended) << "the installer did not stop";
        EXPECT_EQ (program.getExitCode(), 1u) << output;

        if (c.start == &withoutProc)
            EXPECT_TRUE (output.contains ("/proc/self/exe cannot be read")) << output;
        else
            EXPECT_TRUE (output.contains (folder.getFullPathName() + "/" + c.form->shown + "/" + programName)
                         && output.contains ("not valid UTF-8")) << output;
    }

    if (! procCanBeHidden)
        GTEST_SKIP() << "no mount namespace could be made here (unshare --map-root-user --mount): the case without /proc was not run";
}

// Browse opens the framework's own file browser; a zenity and a kdialog on the installer's PATH
// are never run (the framework ran the first it found and made a string of its answer with its
// loose check).
TEST (InstallerProgram, BrowseIsTheFrameworksBrowserAndRunsNoProgramFromPath)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedSandboxRoots roots;
    const StandInChoosers standIns;
    const ScopedDisplayLock displayLock;
    OneInstanceProgram installer (installerLock());
    ASSERT_TRUE (installer.isReady());
    auto& program = installer.process();
    ASSERT_TRUE (program.start (juce::StringArray { "/usr/bin/env", "PATH=" + standIns.getPath(), VELMORA_INSTALLER_PATH }, 0));
    ASSERT_TRUE (waitForPaintedWindowNamed (installerName));

    // Browse sits at the right end of the location row (MainComponent::resized: 24 from the
    // window's right edge, 100 wide, the row 128 to 156 from its top); clicked again while no
    // chooser shows, as a click before the window takes clicks is lost.
    bool shown = false;

    for (int attempt = 0; attempt < 5 && ! shown && isStillRunning (program); ++attempt)
        shown = clickInto (installerName, 640 - 24 - 50, 142)
             && waitForWindowNamedWithin ("Choose Install Location", 10000);

    EXPECT_TRUE (shown);
    EXPECT_TRUE (isStillRunning (program));
    EXPECT_EQ (standIns.whatRan(), juce::String());
    EXPECT_TRUE (installer.end());
}

// One installer per account: a second start with the same HOME says, in a message box and on
// its standard error, that one is already running, and ends once the box is closed; the first
// goes on. (The framework's hand-over ended it at once without a word.)
TEST (InstallerProgram, ASecondStartSaysOneIsRunningAndTheFirstGoesOn)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedSandboxRoots roots;
    const ScopedDisplayLock displayLock;
    OneInstanceProgram first (installerLock());
    ASSERT_TRUE (first.isReady());
    ASSERT_TRUE (first.process().start (juce::StringArray { VELMORA_INSTALLER_PATH }, 0));
    ASSERT_TRUE (waitForPaintedWindowNamed (installerName));

    juce::ChildProcess second;
    bool secondEnded = false;
    const juce::ScopeGuard endSecond { [&] { if (! secondEnded) second.kill(); } };
    ASSERT_TRUE (second.start (juce::StringArray { VELMORA_INSTALLER_PATH }, juce::ChildProcess::wantStdErr));

    const juce::String boxTitle ("Installer Already Running");
    ASSERT_TRUE (waitForWindowNamedWithin (boxTitle, 30000)) << "the second start showed no message";

    // Sent again while the box shows, as a key that came before the box took keys is lost.
    for (int attempt = 0; attempt < 5 && ! secondEnded; ++attempt)
    {
        typeInto (boxTitle, { "Return" });
        secondEnded = second.waitForProcessToFinish ((int) (6000 * sanitizerSlowdown()));
    }

    ASSERT_TRUE (secondEnded) << "the second start did not end once its message was closed";

    const auto output = second.readAllProcessOutput();
    EXPECT_EQ (second.getExitCode(), 1u) << output;
    EXPECT_TRUE (output.contains ("The Velmora installer is already running for this account.")) << output;

    EXPECT_TRUE (isStillRunning (first.process()));
    EXPECT_TRUE (waitForPaintedWindowNamed (installerName));
    EXPECT_TRUE (first.end());
}

// The framework's lock of the whole machine was a file in /var/tmp that the first account to
// start the installer made (mode 0644): held by another account's installer, it ended this one
// at once, and once it could not be opened it let every start in. It decides nothing now: here
// /var/tmp is a folder of the test's (in a mount namespace of the installer's own) where that
// file is another account's and held.
TEST (InstallerProgram, AnotherAccountsLockUnderVarTmpDoesNotStopIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // Without root the namespace would need one of users too, where the folders above the
    // test's HOME belong to no account of its own: the installer rightly holds no lock below them.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a mount namespace of the installer's own, with its account unchanged, needs root";

    const juce::StringArray unshare { "unshare", "--mount", "--propagation", "private" };
    {
        juce::ChildProcess probe;
        auto command = unshare;
        command.add ("/bin/true");

        if (! probe.start (command, juce::ChildProcess::wantStdErr) || ! probe.waitForProcessToFinish (30000) || probe.getExitCode() != 0)
            GTEST_SKIP() << "no mount namespace can be made here (" << unshare.joinIntoString (" ") << ")";
    }

    const ScopedSandboxRoots roots;
    TempFolder varTmp;
    const auto frameworkLock = varTmp / ("juceAppLock_" + installerName);
    ASSERT_TRUE (frameworkLock.replaceWithText (""));
    ASSERT_EQ (::chmod (frameworkLock.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::chown (frameworkLock.getFullPathName().toRawUTF8(), 65534, 65534), 0) << "nobody's";

    // Held as the framework holds it (a write lock of the whole file, fcntl).
    const int held = ::open (frameworkLock.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
    ASSERT_GE (held, 0);
    const juce::ScopeGuard letGo { [held] { ::close (held); } };
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ (::fcntl (held, F_SETLK, &whole), 0);

    const ScopedDisplayLock displayLock;
    OneInstanceProgram installer (installerLock());
    ASSERT_TRUE (installer.isReady());
    auto command = unshare;
    command.addArray ({ "/bin/sh", "-c", "mount --bind \"$1\" /var/tmp && exec \"$2\"", "sh", varTmp.getFile().getFullPathName(),
                        VELMORA_INSTALLER_PATH });
    ASSERT_TRUE (installer.process().start (command, 0));

    EXPECT_TRUE (waitForPaintedWindowNamed (installerName));
    EXPECT_TRUE (isStillRunning (installer.process()));
    EXPECT_TRUE (installer.end());
}

namespace
{
    /** Whether nobody may start `program` (every folder above it lets others in). */
    bool nobodyCanStart (const juce::File& program)
    {
        return NobodysHome::run ([&program]
        {
            return ::access (program.getFullPathName().toRawUTF8(), X_OK) == 0 ? std::string() : std::string ("no");
        }).empty();
    }
}

// Run as root with another account's HOME (`sudo -E` keeps the caller's), the installer says so
// at once, naming the account to run it as, and makes nothing in that home: not its lock, and
// not what the display's libraries make as the window opens (~/.cache/dconf). Once it made its
// lock's folders and its lock there as root's and then refused them, and that account's own
// installer could never start again. That account's installer then starts.
TEST (InstallerProgram, RunAsRootWithAnotherAccountsHomeItMakesNothingThereAndThatAccountsInstallerStarts)
{
    if (const auto why = whyAnotherAccountsFoldersCannotBeTried(); ! why.empty())
        GTEST_SKIP() << why;

    const NobodysHome home;
    ASSERT_TRUE (home.isReady());
    const ScopedDisplayLock displayLock;
    expectAnotherAccountsHomeRefused (home, VELMORA_INSTALLER_PATH, "The Velmora installer");

    if (HasFatalFailure())
        return;

    // Where nobody cannot reach the build (below a private folder), a copy is started.
    auto program = juce::File (VELMORA_INSTALLER_PATH);
    juce::File copyFolder;
    const juce::ScopeGuard removeCopy { [&] { if (copyFolder != juce::File()) Velmora::Platform::deleteRecursively (copyFolder); } };

    if (! nobodyCanStart (program))
    {
        char pattern[] = "/tmp/velmora-installer-XXXXXX";
        ASSERT_NE (::mkdtemp (pattern), nullptr);
        copyFolder = juce::File (pattern);
        ASSERT_EQ (::chmod (pattern, 0755), 0);
        ASSERT_TRUE (program.copyFileTo (copyFolder.getChildFile (program.getFileName())));
        program = copyFolder.getChildFile (program.getFileName());
        ASSERT_TRUE (nobodyCanStart (program)) << "nobody cannot reach " << program.getFullPathName();
    }

    const auto lock = home.folder.getChildFile (".local/state/Thornquill/Velmora Installer.lock");
    OneInstanceProgram installer (lock);
    ASSERT_TRUE (installer.isReady());
    juce::StringArray asNobody { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--" };
    asNobody.addArray (home.withThisHome (program.getFullPathName()));
    ASSERT_TRUE (installer.process().start (asNobody, 0));

    EXPECT_TRUE (waitForPaintedWindowNamed (installerName));
    EXPECT_TRUE (isStillRunning (installer.process()));
    EXPECT_TRUE (lock.existsAsFile());

    for (const auto& item : home.itemsWithOwners())
        EXPECT_TRUE (item.contains (" uid 65534 ")) << item;

    EXPECT_TRUE (installer.end());
}
}
