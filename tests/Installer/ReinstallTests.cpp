// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/OrdinaryAccount.h"
#include "Window/UninstallEndText.h"
#include "Worker/InstallRecords.h"

#include <cerrno>
#include <csignal>
#include <iostream>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ReinstallTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    void setMode (const juce::File& item, mode_t mode)
    {
        ASSERT_EQ (::chmod (item.getFullPathName().toRawUTF8(), mode), 0) << item.getFullPathName();
    }

    // The list with one more file line, its last line counting it.
    void addFileLine (const juce::File& list, const juce::File& file)
    {
        auto lines = linesOf (list);
        ASSERT_TRUE (lines[lines.size() - 1].startsWith ("End "));
        lines.insert (lines.size() - 1, "F " + file.getFullPathName());
        lines.set (lines.size() - 1, "End " + juce::String (lines.size() - 2));
        const auto text = textOf (lines);
        ASSERT_TRUE (list.replaceWithData (text.getData(), text.getSize()));
    }

    bool namesAnythingIn (const juce::File& list, const juce::File& folder)
    {
        return list.loadFileAsString().contains (folder.getFullPathName());
    }

    /** Hands each progress text (with entry -1) and each archive entry (with an empty text)
        to `watch`; keeps nothing. */
    struct WatchingReporter final : Installer::InstallWorker::Reporter
    {
        void progressChanged (double, const juce::String& text) override { watch (text, -1); }
        void archiveProgressChanged (double, int entry, int) override { watch ({}, entry); }
        void operationFailed (const juce::String&) override {}
        void installFinished (const Installer::InstallManifest&, const juce::File&) override {}
        void uninstallFinished (const juce::Array<juce::File>&, const juce::Array<juce::File>&) override {}

        std::function<void (const juce::String&, int)> watch;
    };

    /** Installs into `installFolder` in a child process that kills itself with SIGKILL once
        `reached` holds, asked at each report of the worker and at each of its cancel points
        (then with an empty text and entry -1): as a kill by the user or the system would, it
        ends the install where it is, and no catch, handler or destructor runs after it. With
        `largestFile`, the child may write no file longer: the system ends it in the middle of
        the first write that would pass it (SIGXFSZ, which, left to itself, ends a process as
        a kill does), with the file half written. Waits for the child's end at most two
        minutes; says how the child ended. */
    std::string installKilledWhen (const WorkerFixture& f, const juce::File& installFolder,
                                   const std::function<bool (const juce::String& text, int entry)>& reached,
                                   rlim_t largestFile = RLIM_INFINITY)
    {
        int channel[2];

        if (::pipe2 (channel, O_CLOEXEC) != 0)
            return "no pipe";

        const auto child = ::fork();

        if (child == 0)
        {
            ::close (channel[0]);

            if (largestFile != RLIM_INFINITY)
            {
                // No core is written for the end the limit brings.
                const rlimit limit { largestFile, largestFile };
                ::prctl (PR_SET_DUMPABLE, 0, 0, 0, 0);

                if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
                    ::_exit (2);
            }
            const auto killIfReached = [&reached] (const juce::String& text, int entry)
            {
                if (reached (text, entry))
                    ::raise (SIGKILL);
            };

            WatchingReporter reporter;
            reporter.watch = killIfReached;
            Installer::InstallWorker worker (*f.payload, f.roots, reporter, [&] { killIfReached ({}, -1); return false; });
            worker.performInstall (installFolder);
            ::_exit (0);
        }

        ::close (channel[1]);

        // The child's end closes the last writing end of the pipe.
        pollfd end { channel[0], POLLIN, 0 };
        int polled = -1;

        if (child > 0)
            do polled = ::poll (&end, 1, 120 * 1000); while (polled < 0 && errno == EINTR);

        ::close (channel[0]);

        if (child < 0)
            return "no child";

        if (polled == 0)
            ::kill (child, SIGKILL);

        int status = 0;
        ::waitpid (child, &status, 0);

        if (polled == 0)
            return "did not end within two minutes";

        if (WIFSIGNALED (status) && (WTERMSIG (status) == SIGKILL || (largestFile != RLIM_INFINITY && WTERMSIG (status) == SIGXFSZ)))
            return "killed";

        return WIFEXITED (status) ? "ran to its end without reaching the point" : "ended otherwise";
    }

    /** The hidden files beside `file` whose names begin with its own (without its extension):
        where a temporary file it was written through stays when the write is killed. */
    juce::Array<juce::File> hiddenFilesBeside (const juce::File& file)
    {
        juce::Array<juce::File> found;

        for (const auto& item : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            if (item.getFileName().startsWith ("." + file.getFileNameWithoutExtension()))
                found.add (item);

        return found;
    }

    /** Velmora, installed in A, is installed in B; meanwhile A's images are behind a link (as
        for a user other than root a folder they cannot change would be), so the reinstall
        cannot take them and lists them with A. */
    void moveToBLeavingImagesInA (WorkerFixture& f, const juce::File& a, const juce::File& b)
    {
        const auto assets = a.getChildFile ("Templates/Assets");
        const auto aside = f.temp / "assets aside";
        RecordingReporter reporter;
        reporter.onProgress = [&] (const juce::String& text)
        {
            if (text == "Creating shortcuts...")
            {
                ASSERT_TRUE (assets.moveFileTo (aside));
                ASSERT_TRUE (aside.createSymbolicLink (assets, false));
            }
        };

        Installer::InstallWorker (*f.payload, f.roots, reporter, nullptr).performInstall (b);
        ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");
        ASSERT_TRUE (assets.deleteFile());
        ASSERT_TRUE (aside.moveFileTo (assets));
        ASSERT_TRUE (linesOf (f.roots.installedFilesList()).contains ("I " + a.getFullPathName()));
    }
}

TEST (Reinstall, TakesNothingFromRecordsTheUninstallRefuses)
{
    // Records the uninstall refuses name a folder someone else chose as the install folder, and
    // an image there. The folder holds the user's own file "Velmora" and a file of a name the
    // payload carries. A reinstall into the default folder takes nothing from those records:
    // its list is not whole, names nothing in that folder, and the uninstall after it leaves
    // the folder as it was. Where the folder of the records is what the uninstall refuses,
    // the reinstall would put its own records where the uninstall refuses them too: it is
    // refused, and writes nothing.
    struct Case
    {
        const char* label;
        std::function<void (WorkerFixture&)> distrust;
        std::function<void (WorkerFixture&)> trustAgain; // once the reinstall is done, or null
        const char* refusal;
        bool reinstallRefused = false;
    };

    const std::vector<Case> cases {
        { "the manifest can be changed by other users",
          [] (WorkerFixture& f) { setMode (f.roots.manifestFile(), 0666); }, nullptr,
          "install_manifest.json can be changed by other users" },
        { "the list can be changed by other users",
          [] (WorkerFixture& f) { setMode (f.roots.installedFilesList(), 0666); }, nullptr,
          "install_files.txt can be changed by other users" },
        { "the folder of the records can be changed by other users",
          [] (WorkerFixture& f) { setMode (f.roots.manifestFolder(), 0777); },
          [] (WorkerFixture& f) { setMode (f.roots.manifestFolder(), 0755); },
          "Thornquill/Velmora can be changed by other users", true },
        { "the manifest names a bundle that is not Velmora's",
          [] (WorkerFixture& f)
          {
              auto manifest = *f.worker.readManifest();
              manifest.vst3Bundle = f.roots.userData.getChildFile ("OtherApp/Other.vst3");
              ASSERT_TRUE (f.worker.writeManifest (manifest).wasOk());
          },
          nullptr, "which lies outside the folders this installer uses" },
        { "the folder of the records is a link",
          [] (WorkerFixture& f)
          {
              const auto folder = f.roots.manifestFolder();
              ASSERT_TRUE (folder.moveFileTo (f.temp / "records elsewhere"));
              ASSERT_TRUE ((f.temp / "records elsewhere").createSymbolicLink (folder, false));
          },
          [] (WorkerFixture& f)
          {
              ASSERT_TRUE (f.roots.manifestFolder().deleteFile());
              ASSERT_TRUE ((f.temp / "records elsewhere").moveFileTo (f.roots.manifestFolder()));
          },
          "common/Thornquill/Velmora is a symbolic link" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        const auto chosen = f.temp / "someone-else-chose-this";
        const auto own = chosen.getChildFile ("Velmora");
        const auto image = chosen.getChildFile ("Templates/Assets/knob.png");
        ASSERT_TRUE (writeText (own, "the user's own"));
        ASSERT_TRUE (writeText (image, "the user's image"));

        auto manifest = *f.worker.readManifest();
        manifest.installDir = chosen;
        ASSERT_TRUE (f.worker.writeManifest (manifest).wasOk());
        addFileLine (f.roots.installedFilesList(), image);
        c.distrust (f);

        RecordingReporter refused;
        Installer::InstallWorker (*f.payload, f.roots, refused, nullptr).performUninstall (true);
        ASSERT_EQ (refused.failures.size(), 1);
        EXPECT_TRUE (refused.failures[0].contains (c.refusal)) << refused.failures[0];
        EXPECT_TRUE (refused.failures[0].endsWith ("nothing was removed.")) << refused.failures[0];

        RecordingReporter reporter;
        Installer::InstallWorker worker (*f.payload, f.roots, reporter, nullptr);

        if (c.reinstallRefused)
        {
            const auto before = treeBelow (f.temp.getFile());
            const auto listBefore = f.roots.installedFilesList().loadFileAsString();
            worker.performInstall (f.installFolder());
            EXPECT_EQ (reporter.failures.joinIntoString ("\n"), "Installation failed: The folder " + f.roots.manifestFolder().getFullPathName()
                                                                 + " can be changed by other users, so the uninstall would not trust the "
                                                                   "install records in " + f.roots.manifestFolder().getFullPathName()
                                                                 + "; nothing was installed.");
            EXPECT_EQ (treeBelow (f.temp.getFile()), before);
            EXPECT_EQ (f.roots.installedFilesList().loadFileAsString(), listBefore);
            continue;
        }

        worker.performInstall (f.installFolder());
        ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");

        if (c.trustAgain != nullptr)
            c.trustAgain (f);

        // The folder the refused records named is kept only to be named.
        const auto list = f.roots.installedFilesList();
        EXPECT_EQ (linesOf (list)[0], "Velmora installed files 2") << "the new list is not whole";
        EXPECT_FALSE (namesAnythingIn (list, chosen)) << list.loadFileAsString();
        const auto kept = worker.readManifest();
        ASSERT_TRUE (kept.has_value());
        EXPECT_FALSE (kept->installFolders().contains (chosen));
        EXPECT_EQ (kept->untrustedInstallDirs, juce::Array<juce::File> { chosen });

        worker.performUninstall (true);
        EXPECT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");
        EXPECT_EQ (reporter.untrustedPlaces, juce::Array<juce::File> { chosen });
        EXPECT_EQ (own.loadFileAsString(), "the user's own");
        EXPECT_EQ (image.loadFileAsString(), "the user's image");
        EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
    }
}

TEST (Reinstall, AnEarlierFolderThatRefusedRecordsNameIsNamedAtTheEndAndLeftAlone)
{
    // Velmora is installed in A; then its records become ones the installer does not trust, and
    // an uninstall refuses them, saying why. It is installed in B. The reinstall takes nothing
    // from those records, so its list is not whole: the uninstall says so, names A as a place
    // where an earlier installation may remain, and leaves every file there.
    struct Case
    {
        const char* label;
        std::function<bool (WorkerFixture&)> distrust; // false: cannot be arranged here
        const char* why;                               // in the refusal of an uninstall before the reinstall
    };

    // A record moved aside and linked from its place, as dotfile managers do.
    auto linkAside = [] (const juce::File& record, const juce::File& aside)
    {
        return record.moveFileTo (aside) && aside.createSymbolicLink (record, false);
    };

    const std::vector<Case> cases {
        { "the manifest can be changed by other users",
          [] (WorkerFixture& f) { return ::chmod (f.roots.manifestFile().getFullPathName().toRawUTF8(), 0666) == 0; },
          "install_manifest.json can be changed by other users" },
        { "the manifest belongs to another user",
          [] (WorkerFixture& f) { return ::geteuid() == 0 && ::chown (f.roots.manifestFile().getFullPathName().toRawUTF8(), 1, 1) == 0; },
          "install_manifest.json belongs to another user" },
        { "the list is a link",
          [linkAside] (WorkerFixture& f) { return linkAside (f.roots.installedFilesList(), f.temp / "list aside"); },
          "install_files.txt is a symbolic link" },
        { "the manifest is a link",
          [linkAside] (WorkerFixture& f) { return linkAside (f.roots.manifestFile(), f.temp / "manifest aside"); },
          "install_manifest.json is a symbolic link" },
        { "both records are links",
          [linkAside] (WorkerFixture& f)
          {
              return linkAside (f.roots.manifestFile(), f.temp / "dotfiles/manifest")
                  && linkAside (f.roots.installedFilesList(), f.temp / "dotfiles/list");
          },
          "install_manifest.json is a symbolic link" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        const auto a = f.installFolder();
        const auto b = f.temp / "elsewhere/Velmora";
        f.worker.performInstall (a);
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        const auto inA = installationBelow (a, f.roots);
        ASSERT_FALSE (inA.isEmpty());

        if (! c.distrust (f))
        {
            std::cout << "[ INFO ] " << c.label << ": cannot be arranged here (needs root); not tried\n";
            continue;
        }

        RecordingReporter refused;
        Installer::InstallWorker (*f.payload, f.roots, refused, nullptr).performUninstall (true);
        ASSERT_EQ (refused.failures.size(), 1);
        EXPECT_TRUE (refused.failures[0].contains (c.why)) << refused.failures[0];
        EXPECT_TRUE (refused.failures[0].endsWith ("; nothing was removed.")) << refused.failures[0];
        EXPECT_EQ (installationBelow (a, f.roots), inA);

        RecordingReporter reporter;
        Installer::InstallWorker worker (*f.payload, f.roots, reporter, nullptr);
        worker.performInstall (b);
        ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");

        worker.performUninstall (true);
        ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");
        EXPECT_FALSE (b.getChildFile ("Velmora").exists());
        EXPECT_EQ (reporter.untrustedPlaces, juce::Array<juce::File> { a });
        EXPECT_EQ (installationBelow (a, f.roots), inA) << "the uninstall acted in the folder it was not to touch";

        const auto end = Installer::uninstallEndText (reporter.leftInPlace, reporter.untrustedPlaces);
        EXPECT_TRUE (end.startsWith ("Uninstall completed, but its list of installed files was not whole.")) << end;
        EXPECT_TRUE (end.contains ("An earlier installation may remain in")) << end;
        EXPECT_TRUE (end.contains (a.getFullPathName())) << end;
    }
}

TEST (Reinstall, ThroughAnotherSpellingOfTheSameFolderKeepsWhatItWrites)
{
    // The second install names the folders of the first through a link: the same folders, so
    // every file it writes stays, its list is whole, and the uninstall removes both.
    struct Case
    {
        const char* label;
        std::function<void (const juce::File& base)> link; // made before the first install
        const char* firstInto;
        const char* secondInto;
        bool rootsThroughLinks; // the second install's VST3 folder and user data
    };

    auto linkTo = [] (const juce::File& target, const juce::File& link)
    {
        ASSERT_TRUE (target.createDirectory().wasOk());
        ASSERT_TRUE (target.createSymbolicLink (link, false));
    };

    const std::vector<Case> cases {
        { "a linked folder", [&] (const juce::File& b) { linkTo (b.getChildFile ("real"), b.getChildFile ("alias")); },
          "real/Velmora", "alias/Velmora", false },
        { "back through the folder itself", [&] (const juce::File& b) { linkTo (b.getChildFile ("real"), b.getChildFile ("alias")); },
          "alias/Velmora", "real/Velmora", false },
        { "a linked parent", [&] (const juce::File& b) { linkTo (b.getChildFile ("top"), b.getChildFile ("top link")); },
          "top/real/Velmora", "top link/real/Velmora", false },
        { "the VST3 folder and the user data through links",
          [&] (const juce::File& b) { linkTo (b.getChildFile ("vst3"), b.getChildFile ("vst3 link")); linkTo (b.getChildFile ("config"), b.getChildFile ("config link")); },
          "programs/Velmora", "programs/Velmora", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        const auto base = f.temp.getFile();
        c.link (base);

        f.worker.performInstall (base.getChildFile (c.firstInto));
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        auto installed = installationBelow (base, f.roots);

        auto roots = f.roots;

        if (c.rootsThroughLinks)
        {
            roots.vst3Folder = base.getChildFile ("vst3 link");
            roots.userData = base.getChildFile ("config link");
        }

        RecordingReporter reporter;
        Installer::InstallWorker worker (*f.payload, roots, reporter, nullptr);
        const auto second = base.getChildFile (c.secondInto);
        worker.performInstall (second);
        ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");

        EXPECT_TRUE (second.getChildFile ("Velmora").existsAsFile());
        EXPECT_TRUE (second.getChildFile ("Templates/Velmora.vst3/Contents/x86_64-linux/Velmora.so").existsAsFile());
        EXPECT_TRUE (roots.instrumentBundle().getChildFile ("Contents/x86_64-linux/Velmora.so").existsAsFile());

        const auto lines = linesOf (roots.installedFilesList());
        EXPECT_EQ (lines[0], "Velmora installed files 3") << "the list is whole";

        for (const auto& line : lines)
        {
            if (line.startsWith ("F "))
            {
                EXPECT_TRUE (juce::File (line.substring (2)).existsAsFile()) << "listed but gone: " << line;
            }
        }

        worker.performUninstall (true);
        ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");
        EXPECT_TRUE (reporter.leftInPlace.isEmpty());

        const auto unnamed = leftUnnamed (installed, reporter.leftInPlace, base);
        EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installation are left, such as " << unnamed[0];
        EXPECT_FALSE (base.getChildFile (c.firstInto).exists());
        EXPECT_FALSE (roots.installedFilesList().exists());
    }
}

TEST (Reinstall, ALostListStillFindsEveryInstallFolder)
{
    // Velmora is installed in A, then in B, and the reinstall cannot take A's images, which
    // stay listed with A. Then the list is damaged or lost. The manifest names every install
    // folder as the list did, so the uninstall, directly or after another reinstall into B,
    // still removes by name what is A's, or names where it is left.
    struct Damage
    {
        const char* label;
        std::function<juce::MemoryBlock (const juce::StringArray&)> damage; // null: the list is deleted
    };

    const std::vector<Damage> damages {
        { "an end that counts no items, and no items", [] (const auto& lines) { return textOf ({ lines[0], "End 0" }); } },
        { "a NUL byte in the middle",
          [] (const auto& lines)
          {
              auto bytes = textOf (lines);
              static_cast<char*> (bytes.getData())[bytes.getSize() / 2] = 0;
              return bytes;
          } },
        { "a path holding bytes that are not UTF-8",
          [] (const auto& lines) { return withRawBytesInLine (lines, lines.size() / 2, repeated ("caf\xe9-\xe0", 4)); } },
        { "larger than any list an installer writes",
          [] (const auto& lines)
          {
              auto bytes = textOf (lines);
              juce::MemoryBlock blankLines (Installer::InstalledFiles::maxSizeInBytes, false);
              blankLines.fillWith ('\n');
              bytes.append (blankLines.getData(), blankLines.getSize());
              return bytes;
          } },
        { "deleted", nullptr },
    };

    for (const auto& d : damages)
    {
        for (const bool reinstallFirst : { false, true })
        {
            SCOPED_TRACE (juce::String (d.label) + (reinstallFirst ? ", then installed into B again" : ""));
            WorkerFixture f;
            const auto base = f.temp.getFile();
            const auto a = f.installFolder();
            const auto b = base.getChildFile ("elsewhere/Velmora");
            f.worker.performInstall (a);
            ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
            auto installed = installationBelow (base, f.roots);

            // While B is installed, A's images are behind a link (as for a user other than
            // root a folder they cannot change would be): they cannot be removed.
            const auto assets = a.getChildFile ("Templates/Assets");
            const auto aside = base.getChildFile ("assets aside");
            RecordingReporter reporter;
            reporter.onProgress = [&] (const juce::String& text)
            {
                if (text == "Creating shortcuts...")
                {
                    ASSERT_TRUE (assets.moveFileTo (aside));
                    ASSERT_TRUE (aside.createSymbolicLink (assets, false));
                }
            };

            Installer::InstallWorker worker (*f.payload, f.roots, reporter, nullptr);
            worker.performInstall (b);
            ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");
            ASSERT_TRUE (assets.deleteFile());
            ASSERT_TRUE (aside.moveFileTo (assets));
            addAllOnce (installed, installationBelow (base, f.roots));

            const auto list = f.roots.installedFilesList();
            ASSERT_TRUE (linesOf (list).contains ("I " + a.getFullPathName()));
            ASSERT_TRUE (assets.getChildFile ("Knobs/big knob.png").existsAsFile());

            if (d.damage == nullptr)
            {
                ASSERT_TRUE (list.deleteFile());
            }
            else
            {
                const auto damaged = d.damage (linesOf (list));
                ASSERT_TRUE (list.replaceWithData (damaged.getData(), damaged.getSize()));
            }

            if (reinstallFirst)
            {
                RecordingReporter again;
                Installer::InstallWorker (*f.payload, f.roots, again, nullptr).performInstall (b);
                ASSERT_EQ (again.installEnds, 1) << again.failures.joinIntoString ("\n");
                addAllOnce (installed, installationBelow (base, f.roots));
            }

            worker.performUninstall (true);
            ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");

            const auto unnamed = leftUnnamed (installed, reporter.leftInPlace, base);
            EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installations are left unnamed, such as " << unnamed[0];
            EXPECT_FALSE (a.getChildFile ("Templates/Assets/knob.png").exists());
            EXPECT_FALSE (b.getChildFile ("Velmora").exists());
            EXPECT_FALSE (f.worker.readManifest().has_value());
        }
    }
}

TEST (Reinstall, IntoAnotherFolderKilledAtAnyPointIsRemovedOrNamedByTheUninstall)
{
    // Velmora is installed in A, and a reinstall into B is killed at one point of its way (in
    // the last case: Velmora moved from A to B but could not take A's images, and a reinstall
    // back into A is killed). The records already name the folder the reinstall was writing
    // into, so the uninstall that follows removes what it wrote there, by name, with the rest
    // of both installations, or names where it leaves something: no file of either is left
    // named nowhere under a plain "Uninstall completed successfully.".
    using Point = std::function<bool (const juce::File& a, const juce::File& into, const juce::String& text, int entry)>;

    struct Case
    {
        const char* label;
        bool backIntoA;
        Point killAt;
    };

    const std::vector<Case> cases {
        { "the records name B; B is made, with nothing in it yet", false,
          [] (auto&, auto&, const juce::String& text, int) { return text == "Copying application files..."; } },
        { "at the first renames: the program file is in B", false,
          [] (auto&, auto&, const juce::String& text, int) { return text == "Installing Velmora.vst3..."; } },
        { "halfway through the data archive", false,
          [] (auto&, auto&, const juce::String&, int entry) { return entry == 100; } },
        { "during the asset copies, once the manifest step is done", false,
          [] (auto&, const juce::File& into, const juce::String&, int) { return into.getChildFile ("Templates/Assets").isDirectory(); } },
        { "while A's files are removed", false,
          [] (const juce::File& a, auto&, const juce::String&, int) { return ! a.getChildFile ("Velmora").exists(); } },
        { "back into A, which the move to B could not empty, at the first renames", true,
          [] (auto&, auto&, const juce::String& text, int) { return text == "Installing Velmora.vst3..."; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        const auto base = f.temp.getFile();
        const auto a = f.installFolder();
        const auto b = base.getChildFile ("elsewhere/Velmora");
        f.worker.performInstall (a);
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        if (c.backIntoA)
            moveToBLeavingImagesInA (f, a, b);

        auto installed = installationBelow (base, f.roots);
        const auto into = c.backIntoA ? a : b;

        ASSERT_EQ (installKilledWhen (f, into, [&] (const juce::String& text, int entry) { return c.killAt (a, into, text, entry); }),
                   "killed");
        addAllOnce (installed, installationBelow (base, f.roots));

        // The records name the folder the reinstall was writing into.
        const auto manifest = f.worker.readManifest();
        ASSERT_TRUE (manifest.has_value());
        EXPECT_TRUE (manifest->installFolders().contains (into));
        EXPECT_TRUE (linesOf (f.roots.installedFilesList()).contains ("I " + into.getFullPathName()));

        RecordingReporter reporter;
        Installer::InstallWorker worker (*f.payload, f.roots, reporter, nullptr);
        worker.performUninstall (true);
        ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");

        const auto unnamed = leftUnnamed (installed, reporter.leftInPlace, base);
        EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installations are left unnamed, such as " << unnamed[0]
                                        << "; the uninstall ended with: "
                                        << Installer::uninstallEndText (reporter.leftInPlace, reporter.untrustedPlaces);
        EXPECT_FALSE (into.getChildFile ("Velmora").exists());
        EXPECT_FALSE (a.exists());
        EXPECT_FALSE (base.getChildFile ("elsewhere").exists()) << "the folders made for B are gone";
        EXPECT_FALSE (worker.readManifest().has_value());
    }
}

TEST (Reinstall, KilledWhileAFileIsWrittenLeavesNothingTheUninstallNamesNowhere)
{
    // Velmora is installed in A; a reinstall, into another folder B or into A again, is killed
    // in the middle of writing a file larger than the others, the program file or a file of the
    // data archive (the system ends it at the write that passes its limit, with the temporary
    // file the write goes through half written beside the file's place, as a kill by the user
    // there would). The uninstall that follows (in the last case after a reinstall into B that
    // runs to its end, which removes A's files) removes that temporary file with the rest of
    // both installations: no file of either is left named nowhere, and the folders made for
    // them are gone.
    constexpr rlim_t largestFile = 1 << 20;
    const auto large = "#!/bin/sh\n# " + juce::String::repeatedString ("Velmora ", (int) (largestFile / 4)) + "\n";

    struct Case
    {
        const char* label;
        bool intoB;
        bool largeProgram; // else a large file of the data archive
        bool thenIntoB;    // a whole reinstall into B before the uninstall
    };

    const Case cases[] {
        { "into another folder, while the program file is written", true, true, false },
        { "into another folder, while a file of the data archive is written", true, false, false },
        { "into the same folder, while the program file is written", false, true, false },
        { "into the same folder, while a file of the data archive is written", false, false, false },
        { "into the same folder, while the program file is written, then into another folder", false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto payload = makeTestPayload();

        if (c.largeProgram)
            payload->set (Installer::programPayload, bytesOf (large));
        else
            payload->set (Installer::dataPayload, makeDataArchive ({ { "Resources\\Impulses\\Hall.wav", large } }));

        WorkerFixture f (payload);
        const auto base = f.temp.getFile();
        const auto a = f.installFolder();
        const auto into = c.intoB ? base.getChildFile ("elsewhere/Velmora") : a;
        f.worker.performInstall (a);
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        auto installed = installationBelow (base, f.roots);

        ASSERT_EQ (installKilledWhen (f, into, [] (const juce::String&, int) { return false; }, largestFile), "killed");
        addAllOnce (installed, installationBelow (base, f.roots));

        const auto written = c.largeProgram ? into.getChildFile ("Velmora")
                                            : f.roots.dataDirectory().getChildFile ("Resources/Impulses/Hall.wav");
        const auto temporaries = hiddenFilesBeside (written);
        ASSERT_EQ (temporaries.size(), 1) << "the write was killed before its temporary file took the file's place";
        EXPECT_GT (temporaries[0].getSize(), 0);
        EXPECT_LE (temporaries[0].getSize(), (juce::int64) largestFile);

        if (c.thenIntoB)
        {
            RecordingReporter again;
            Installer::InstallWorker (*f.payload, f.roots, again, nullptr).performInstall (base.getChildFile ("elsewhere/Velmora"));
            ASSERT_EQ (again.installEnds, 1) << again.failures.joinIntoString ("\n");
            addAllOnce (installed, installationBelow (base, f.roots));
        }

        RecordingReporter reporter;
        Installer::InstallWorker worker (*f.payload, f.roots, reporter, nullptr);
        worker.performUninstall (true);
        ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");

        const auto unnamed = leftUnnamed (installed, reporter.leftInPlace, base);
        EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installations are left unnamed, such as " << unnamed[0]
                                        << "; the uninstall ended with: "
                                        << Installer::uninstallEndText (reporter.leftInPlace, reporter.untrustedPlaces);
        EXPECT_FALSE (temporaries[0].exists());
        EXPECT_FALSE (written.exists());
        EXPECT_FALSE (a.exists());
        EXPECT_FALSE (base.getChildFile ("elsewhere").exists()) << "the folders made for B are gone";
        EXPECT_FALSE (worker.readManifest().has_value());
    }
}

TEST (Reinstall, AListThatDoesNotNameTheManifestsInstallFolderIsNotWhole)
{
    // Records as a reinstall into B leaves them when it stops after writing its manifest but
    // before its list (as earlier installers did): the manifest names B, the list only A. That
    // list is not all there is, so the uninstall removes besides, by name, what B holds of the
    // installer's. A list that names the manifest's folder, however it is spelled, or names no
    // install folder at all (as lists of earlier installers did: the manifest's is theirs) is
    // whole, as it was.
    struct Case
    {
        const char* label;
        std::function<void (WorkerFixture&, const juce::File& a, const juce::File& b)> edit;
        bool whole;
        bool inB; // the manifest's folder is B
    };

    const auto withManifest = [] (WorkerFixture& f, const std::function<void (Installer::InstallManifest&)>& change)
    {
        auto manifest = *f.worker.readManifest();
        change (manifest);
        ASSERT_TRUE (f.worker.writeManifest (manifest).wasOk());
    };

    const std::vector<Case> cases {
        { "the manifest names B, the list only A",
          [&] (WorkerFixture& f, const juce::File& a, const juce::File& b)
          {
              withManifest (f, [&] (auto& m) { m.installDir = b; m.otherInstallDirs = { a }; });

              // What the reinstall wrote into B before it stopped.
              for (const auto* name : { "Velmora", "Templates/Velmora.vst3/Contents/x86_64-linux/Velmora.so",
                                        "Templates/Assets/Knobs/big knob.png" })
              {
                  ASSERT_TRUE (b.getChildFile (name).getParentDirectory().createDirectory().wasOk());
                  ASSERT_TRUE (a.getChildFile (name).copyFileTo (b.getChildFile (name)));
              }
          },
          false, true },
        { "the list names the manifest's folder, which the manifest spells through a link",
          [&] (WorkerFixture& f, const juce::File& a, const juce::File&)
          {
              const auto alias = f.temp / "programs link";
              ASSERT_TRUE (a.getParentDirectory().createSymbolicLink (alias, false));
              withManifest (f, [&] (auto& m) { m.installDir = alias.getChildFile (a.getFileName()); });
          },
          true, false },
        { "the list names no install folder, as an earlier installer's",
          [] (WorkerFixture& f, const juce::File&, const juce::File&)
          {
              juce::StringArray lines;

              for (const auto& line : linesOf (f.roots.installedFilesList()))
                  if (! line.startsWith ("I "))
                      lines.add (line);

              lines.set (lines.size() - 1, "End " + juce::String (lines.size() - 2));
              const auto text = textOf (lines);
              ASSERT_TRUE (f.roots.installedFilesList().replaceWithData (text.getData(), text.getSize()));
          },
          true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        const auto base = f.temp.getFile();
        const auto a = f.installFolder();
        const auto b = base.getChildFile ("elsewhere/Velmora");
        f.worker.performInstall (a);
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        c.edit (f, a, b);
        auto installed = installationBelow (base, f.roots);

        Installer::InstallRecords records;
        ASSERT_TRUE (Installer::InstallRecords::read (f.roots, f.worker.readManifest(), records).wasOk());
        EXPECT_EQ (records.list.isComplete(), c.whole);

        RecordingReporter reporter;
        Installer::InstallWorker worker (*f.payload, f.roots, reporter, nullptr);
        worker.performUninstall (true);
        ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");

        const auto unnamed = leftUnnamed (installed, reporter.leftInPlace, base);
        EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files are left unnamed, such as " << unnamed[0];
        EXPECT_FALSE ((c.inB ? b : a).getChildFile ("Velmora").exists());
        EXPECT_FALSE (a.exists());
    }
}

namespace
{
    /** Every item below `root` (links not followed) with its inode: a file written again in
        its place, even with the same bytes, is a new item. */
    juce::StringArray itemsBelow (const juce::File& root)
    {
        juce::StringArray items;

        for (const auto& item : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        {
            struct stat info {};
            ::lstat (item.getFullPathName().toRawUTF8(), &info);
            items.add (item.getRelativePathFrom (root) + " " + juce::String ((juce::int64) info.st_ino));
        }

        items.sort (false);
        return items;
    }

    /** The test payload, whose data archive carries images and a template more: the reinstall
        of the test payload over it removes them from the data folder, the asset folders and
        the bundles. */
    std::shared_ptr<InMemoryPayload> payloadCarryingMore()
    {
        auto payload = makeTestPayload();
        payload->set (Installer::dataPayload, makeDataArchive ({ { "Resources\\Assets\\old knob.png", "old knob image" },
                                                                 { "Resources\\Assets\\Old\\old slider.png", "old slider image" },
                                                                 { "Template\\Old.vlmraTemplate", "<Template version=\"0\"/>" } }));
        return payload;
    }
}

// Velmora, installed in old/Velmora, is installed again in new/Velmora. A folder that reinstall
// writes into or removes from (the earlier install folder's parent, the user data folder, the
// VST3 folder, the shared data folder of the records) is moved aside while it runs, and a link
// to the user's copy of it put in its place: every one is held as the install begins, so
// nothing is written through the link and nothing of the copy goes, and the window says what
// stopped and what is left, never "Installation complete.". Once the folder is back, the
// uninstall removes what both installations left. Run as an ordinary account, which swaps
// its own folder between two of the worker's files (at its asks whether to stop).
TEST (Reinstall, AFolderItWritesIntoOrRemovesFromSwappedForACopyStopsItAndNothingOfTheCopyGoes)
{
    if (! OrdinaryAccount::goesOnHere())
        return;

    struct Case
    {
        const char* label;
        std::function<juce::File (const WorkerFixture&)> folder;
        const char* phase;                                  ///< the progress text after which the folder is swapped
        std::function<bool (const WorkerFixture&)> ready;   ///< at the worker's first ask once this holds too
    };

    const auto newFolder = [] (const WorkerFixture& f) { return f.temp / "new/Velmora"; };
    const auto any = [] (const WorkerFixture&) { return true; };

    // The shortcuts name the new program once both are written: the assets are copied next.
    const auto shortcutsWritten = [newFolder] (const WorkerFixture& f)
    {
        const auto shortcuts = f.roots.shortcutFiles();
        return std::all_of (shortcuts.begin(), shortcuts.end(), [&] (const juce::File& shortcut)
                            { return shortcut.loadFileAsString().contains (newFolder (f).getFullPathName()); });
    };

    const std::vector<Case> cases {
        { "the earlier install folder's parent, as the engine resources are extracted", [] (const WorkerFixture& f) { return f.temp / "old"; },
          "Extracting engine resources...", any },
        { "the user data folder, as the shortcuts are made", [] (const WorkerFixture& f) { return f.roots.userData; },
          "Creating shortcuts...", any },
        { "the VST3 folder, before the assets are copied", [] (const WorkerFixture& f) { return f.roots.vst3Folder; },
          "Creating shortcuts...", shortcutsWritten },
        { "the shared data folder of the records, as the shortcuts are made", [] (const WorkerFixture& f) { return f.roots.commonData; },
          "Creating shortcuts...", any },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f (payloadCarryingMore());
        const auto oldFolder = f.temp / "old/Velmora";
        f.worker.performInstall (oldFolder);
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        const auto base = f.temp.getFile();
        const auto folder = c.folder (f);
        const auto aside = base.getChildFile ("aside");
        const auto copy = base.getChildFile ("mycopy");
        ASSERT_TRUE (folder.copyDirectoryTo (copy));
        const auto copied = itemsBelow (copy);
        ASSERT_GE (copied.size(), 2);

        juce::StringArray atTheSwap, asideAtTheSwap;
        bool armed = false, swapped = false;

        RecordingReporter reporter;
        reporter.onProgress = [&] (const juce::String& text) { armed = armed || text == c.phase; };

        const auto payload = makeTestPayload();
        Installer::InstallWorker worker (*payload, f.roots, reporter, [&]
        {
            if (armed && ! swapped && c.ready (f))
            {
                swapped = true;
                EXPECT_TRUE (folder.moveFileTo (aside));
                EXPECT_TRUE (copy.createSymbolicLink (folder, false));
                atTheSwap = itemsBelow (base);
                asideAtTheSwap = itemsBelow (aside);
            }

            return false;
        });

        worker.performInstall (newFolder (f));
        ASSERT_TRUE (swapped) << "the install never came to the swap";

        EXPECT_EQ (itemsBelow (copy).joinIntoString ("\n"), copied.joinIntoString ("\n")) << "nothing of the user's copy went, and nothing was written into it";
        EXPECT_EQ (itemsBelow (aside).joinIntoString ("\n"), asideAtTheSwap.joinIntoString ("\n")) << "nothing more was written into the folder or removed from it";

        // Besides the records, written again with what both installations left (unless their
        // own folder is the one replaced), nothing more was written or removed anywhere.
        const auto records = [recordsFolder = f.roots.manifestFolder().getRelativePathFrom (base)] (const juce::StringArray& items)
        {
            juce::StringArray others;

            for (const auto& item : items)
                if (! item.startsWith (recordsFolder))
                    others.add (item);

            return others;
        };
        EXPECT_EQ (records (itemsBelow (base)).joinIntoString ("\n"), records (atTheSwap).joinIntoString ("\n")) << "nothing more was written or removed";

        EXPECT_EQ (reporter.installEnds, 0) << "\"Installation complete.\" is never said";
        const auto said = reporter.failures.joinIntoString ("\n");
        EXPECT_TRUE (said.startsWith ("Installation failed: The folder " + folder.getFullPathName()
                                      + " was replaced since the install began; nothing more was installed or removed.")) << said;
        EXPECT_TRUE (said.contains (" of the earlier installation ")) << said;

        // With the folder back, the uninstall removes what both installations left.
        ASSERT_TRUE (folder.deleteFile());
        ASSERT_TRUE (aside.moveFileTo (folder));
        worker.performUninstall (true);
        EXPECT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");
        EXPECT_FALSE (oldFolder.exists()) << treeBelow (oldFolder).joinIntoString (", ");
        EXPECT_FALSE (newFolder (f).exists());
        EXPECT_EQ (itemsBelow (copy).joinIntoString ("\n"), copied.joinIntoString ("\n"));
    }
}
}
