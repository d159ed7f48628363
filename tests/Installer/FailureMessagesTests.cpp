// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Utils/Utf8.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace FailureMessagesTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    /** Every root below a folder whose name is not ASCII, as a user "jürgen" has it. */
    struct NonAsciiFixture
    {
        // The bytes C3 BC are "ü" in UTF-8. They go through CharPointer_UTF8 because a
        // juce::String made from a plain char pointer expects ASCII. All roots lie below this
        // folder, so each path a message takes from them holds a letter that a wrong conversion
        // would garble.
        NonAsciiFixture()
            : payload (makeTestPayload()), roots (makeRoots (temp / juce::CharPointer_UTF8 ("j\xc3\xbcrgen"))),
              worker (*payload, roots, reporter, nullptr)
        {
        }

        juce::File installFolder() const { return roots.defaultInstallFolder(); }

        // The first file the list names in the VST3 folder, and how many it names there.
        std::pair<juce::File, int> listedInVst3Folder() const
        {
            // Reads the list of installed files, where a file's line is "F " and its path. With
            // three such lines below the VST3 folder it returns the path of the first and 3; with
            // none, an empty File and 0. The expected texts call it after the run, so it also
            // relies on a failed uninstall leaving the list in place.
            juce::File first;
            int count = 0;

            for (const auto& line : linesOf (roots.installedFilesList()))
                if (line.startsWith ("F ") && juce::File (line.substring (2)).isAChildOf (roots.vst3Folder))
                    if (count++ == 0)
                        first = juce::File (line.substring (2));

            return { first, count };
        }

        // The VST3 folder becomes a file: nothing below it can be reached.
        void blockVst3Folder() const
        {
            // Moved aside first, since a file cannot be written where a folder stands. With a
            // regular file in its place, opening anything below it fails with ENOTDIR, for root as
            // well, which removing permissions would not achieve.
            ASSERT_TRUE (roots.vst3Folder.moveFileTo (temp / "vst3 aside"));
            ASSERT_TRUE (roots.vst3Folder.replaceWithText ("in the way"));
        }

        // Declared in the order of use: roots needs temp, and worker needs the payload, roots and
        // reporter.
        TempFolder temp;
        std::shared_ptr<InMemoryPayload> payload;
        Installer::InstallRoots roots;
        RecordingReporter reporter;
        Installer::InstallWorker worker;
    };

    juce::String systemText (int code)
    {
        // The expected texts take the reason from strerror, not from a fixed English string, so
        // they match whatever wording the system gives for the code.
        return juce::CharPointer_UTF8 (std::strerror (code));
    }
}

TEST (FailureMessages, ReadAsOneSentenceAndNameEachPathAsItIs)
{
    // Each failure is one sentence: it starts upper-case and its later clauses do not; and the
    // paths in it read as they are, whatever letters they hold.
    struct Case
    {
        const char* label;
        // Runs before expected on the same fixture. An ASSERT inside it leaves only this function,
        // not the test, so the loop's own checks still follow.
        std::function<void (NonAsciiFixture&)> run;
        std::function<juce::String (NonAsciiFixture&)> expected;
    };

    const auto notAFolder = systemText (ENOTDIR);

    const std::vector<Case> cases {
        { "the install folder lies below a file",
          [] (NonAsciiFixture& f)
          {
              // A regular file stands where the install folder's parent should be, so the folder
              // can be neither opened nor made. The outer clause starts upper-case after the
              // prefix, and the reason in brackets lower-case.
              ASSERT_TRUE ((f.temp / juce::CharPointer_UTF8 ("Gr\xc3\xbcn")).replaceWithText ("a file"));
              f.worker.performInstall (f.temp / juce::CharPointer_UTF8 ("Gr\xc3\xbcn/Velmora"));
          },
          [&] (NonAsciiFixture& f)
          {
              const auto blocker = f.temp / juce::CharPointer_UTF8 ("Gr\xc3\xbcn");
              return "Installation failed: Could not create the folder " + blocker.getChildFile ("Velmora").getFullPathName()
                     + " (the folder " + blocker.getFullPathName() + " cannot be opened (" + notAFolder + "))";
          } },
        { "the uninstall's check cannot reach the VST3 folder",
          [] (NonAsciiFixture& f)
          {
              // The install has to succeed first, as the uninstall takes the paths it checks from
              // the records. The folder is blocked before the uninstall starts, so its check fails
              // ahead of the first removal.
              f.worker.performInstall (f.installFolder());
              ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
              f.blockVst3Folder();
              f.worker.performUninstall (true);
          },
          [&] (NonAsciiFixture& f)
          {
              return "Uninstall failed: The uninstall would remove " + f.listedInVst3Folder().first.getFullPathName()
                     + ", but the folder " + f.roots.vst3Folder.getFullPathName() + " cannot be opened (" + notAFolder
                     + "); nothing was removed.";
          } },
        { "files that cannot be removed, for two reasons",
          [] (NonAsciiFixture& f)
          {
              f.worker.performInstall (f.installFolder());
              ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
              const auto program = f.installFolder().getChildFile ("Velmora");

              // The obstacles appear only while the uninstall runs: put there earlier, they would
              // be met by its check, as in the case above, and no removal would be tried. The hook
              // depends on the exact progress texts; if one changes, its obstacle is never made
              // and the expected message no longer matches.
              f.reporter.onProgress = [&f, program] (const juce::String& text)
              {
                  if (text == "Removing shortcuts...")
                  {
                      // The program's file gives way to a folder of the same name with something
                      // in it, which is no regular file to remove.
                      ASSERT_TRUE (program.deleteFile());
                      ASSERT_TRUE (writeText (program.getChildFile ("held.txt"), "in the way"));
                  }

                  if (text == "Removing plugins...")
                      f.blockVst3Folder();
              };

              f.worker.performUninstall (true);
          },
          [&] (NonAsciiFixture& f)
          {
              // Failures with the same reason are gathered into one clause with their count, while
              // the program, alone with its reason, is named by its path. The count comes from the
              // list, so it follows what the test payload installs.
              return "Uninstall failed: " + f.installFolder().getChildFile ("Velmora").getFullPathName() + " is not a regular file, "
                     "the folder " + f.roots.vst3Folder.getFullPathName() + " cannot be opened (" + notAFolder + ") ("
                     + juce::String (f.listedInVst3Folder().second) + " files)";
          } },
        { "a bundle's module cannot be written",
          [] (NonAsciiFixture& f)
          {
              // A folder that is not empty already stands where the module's file belongs, so the
              // bundle's other folders can be made but not this file.
              ASSERT_TRUE (writeText (f.roots.effectBundle().getChildFile ("Contents/x86_64-linux/VelmoraFX.so/keep"), "in the way"));
              f.worker.performInstall (f.installFolder());
          },
          [] (NonAsciiFixture& f)
          {
              const auto module = f.roots.effectBundle().getChildFile ("Contents/x86_64-linux/VelmoraFX.so").getFullPathName();
              return "Installation failed: Failed to extract VelmoraFX.vst3 bundle: could not write " + module + " (" + module
                     + " is not a regular file)";
          } },
        { "the home folder as the install folder",
          [] (NonAsciiFixture& f) { f.worker.performInstall (juce::File ("~")); },
          [] (NonAsciiFixture&)
          {
              // juce::File expands "~" to the home folder, so the message must show the full path
              // and not the "~" that was passed in.
              const juce::File home ("~");
              return "Installation failed: Velmora needs a folder of its own: " + home.getFullPathName() + " is your home folder; "
                     "choose a folder inside it, such as " + home.getChildFile ("Velmora").getFullPathName() + ".";
          } },
        { "the folder of the records can be changed by other users",
          [] (NonAsciiFixture& f)
          {
              f.worker.performInstall (f.installFolder());
              ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
              // Opened to everyone only after a good install, so the manifest itself is sound and
              // the folder's mode is the only ground for refusing.
              ASSERT_EQ (::chmod (f.roots.manifestFolder().getFullPathName().toRawUTF8(), 0777), 0);
              f.worker.performUninstall (true);
          },
          [] (NonAsciiFixture& f)
          {
              return "Uninstall failed: The folder " + f.roots.manifestFolder().getFullPathName() + " can be changed by other "
                     "users, so the install manifest may have been written by someone else; nothing was removed.";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new fixture for each case: its files and its reporter start empty, so the one failure
        // counted below belongs to this case.
        NonAsciiFixture f;
        c.run (f);

        ASSERT_EQ (f.reporter.failures.size(), 1) << f.reporter.failures.joinIntoString ("\n");
        EXPECT_EQ (f.reporter.failures[0], c.expected (f));
    }
}

TEST (FailureMessages, AFolderTheSystemWillNotMakeIsNamedWithTheSystemsReasonAndNeverListed)
{
    // The system's own words are kept: here a folder in a file system that takes no new ones.
    const juce::File folder ("/sys/Velmora");
    errno = 0;

    // Tries the folder directly to learn what this system says, as the reason can differ between
    // root and an ordinary account. Where the folder can be made, the test has no failure to look
    // at, so it is removed again and the test skipped.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
    {
        ::rmdir (folder.getFullPathName().toRawUTF8());
        GTEST_SKIP() << "/sys takes new folders here";
    }

    // Taken straight after the failed mkdir, because later calls may overwrite errno.
    const auto reason = systemText (errno);
    const auto expected = "Installation failed: Could not create the folder /sys/Velmora (" + reason + ")";

    for (const bool reinstall : { false, true })
    {
        SCOPED_TRACE (reinstall ? "a reinstall over Velmora in A" : "a first install");
        NonAsciiFixture f;

        if (reinstall)
        {
            // Gives the second round an earlier installation, "A", whose records the failed
            // install must leave as they were.
            f.worker.performInstall (f.installFolder());
            ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        }

        f.worker.performInstall (folder);
        ASSERT_EQ (f.reporter.failures.size(), 1);
        EXPECT_EQ (f.reporter.failures[0], expected);

        // The records keep A, and name nothing of the folder that was never made.
        const auto list = f.roots.installedFilesList();
        // After a failed first install there may be no list at all, which is as good as one that
        // does not name the folder.
        EXPECT_FALSE (list.exists() && list.loadFileAsString().contains (folder.getFullPathName())) << list.loadFileAsString();

        if (! reinstall)
            continue;

        const auto manifest = f.worker.readManifest();
        ASSERT_TRUE (manifest.has_value());
        EXPECT_EQ (manifest->installDir, f.installFolder());
        EXPECT_TRUE (manifest->otherInstallDirs.isEmpty()) << manifest->otherInstallDirs[0].getFullPathName();

        // Shows that the records still serve after the failed install: the uninstall works from
        // them and removes A.
        f.worker.performUninstall (true);
        EXPECT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        EXPECT_FALSE (f.installFolder().exists());
    }
}

TEST (FailureMessages, APathThatIsNotUtf8IsRefusedBeforeAnythingIsWritten)
{
    // A folder chooser may hand over a path holding a surrogate, which the framework's strings
    // keep: the program would refuse to start from there, and the records' readers would not
    // read it. The install refuses it; the writers of the records check each path by their
    // readers' rule and write nothing.
    NonAsciiFixture f;
    // ED A0 80 is the surrogate U+D800 written in the manner of UTF-8, which valid UTF-8 does not
    // allow.
    const auto surrogate = (f.temp / "chosen").getFullPathName() + juce::String (juce::CharPointer_UTF8 ("/caf\xed\xa0\x80"));
    const juce::File folder (surrogate);
    // Makes sure the string kept the surrogate; had it been dropped or replaced, the rest would
    // test an ordinary path.
    ASSERT_FALSE (Velmora::Utf8::isValid (folder.getFullPathName()));

    f.worker.performInstall (folder);
    ASSERT_EQ (f.reporter.failures.size(), 1);
    EXPECT_TRUE (f.reporter.failures[0].startsWith ("Installation failed: Velmora cannot be installed into ")) << f.reporter.failures[0];
    // The doubled backslashes are literal text: the message spells the bad bytes out as
    // \xED\xA0\x80, so it stays readable and valid itself.
    EXPECT_TRUE (f.reporter.failures[0].contains ("chosen/caf\\xED\\xA0\\x80: its path is not valid UTF-8")) << f.reporter.failures[0];
    EXPECT_FALSE ((f.temp / "chosen").exists()) << "nothing is made for it";
    EXPECT_TRUE (installationBelow (f.temp.getFile(), f.roots).isEmpty());
    EXPECT_FALSE (f.roots.manifestFile().exists());
    EXPECT_FALSE (f.roots.installedFilesList().exists());

    // Goes to the writer of the manifest directly, since performInstall refuses such a path before
    // reaching it. All other members hold valid paths, so the error can only come from
    // otherInstallDirs.
    Installer::InstallManifest manifest { f.installFolder(), f.roots.instrumentBundle(), f.roots.effectBundle(),
                                          f.roots.dataDirectory(), f.roots.shortcutFiles() };
    manifest.otherInstallDirs.add (folder);
    const auto written = f.worker.writeManifest (manifest);
    EXPECT_TRUE (written.failed());
    EXPECT_TRUE (written.getErrorMessage().contains ("its member \"otherInstallDirs\" holds a path that is not valid UTF-8"))
        << written.getErrorMessage();
    EXPECT_FALSE (f.roots.manifestFile().exists());

    Installer::InstalledFiles list;
    // The list takes the path here, and the refusal is expected when its text is formed.
    list.addFile (folder.getChildFile ("Velmora"));
    juce::String text;
    const auto formed = list.toText (text);
    EXPECT_TRUE (formed.failed());
    EXPECT_TRUE (formed.getErrorMessage().contains ("caf\\xED\\xA0\\x80/Velmora, which is not valid UTF-8")) << formed.getErrorMessage();
}

TEST (FailureMessages, AFailureAfterFilesWereWrittenSaysHowManyWereWritten)
{
    // Velmora's folders lie below a folder whose name holds a line break: the install writes
    // its files, then cannot list them. Its message must not say that nothing was written.
    TempFolder temp;
    const auto payload = makeTestPayload();
    // Only the roots hold the line break; the install folder is plain. The list keeps one path to
    // a line, so a path with a break would read back as two lines.
    const auto roots = makeRoots (temp / "nl\nx");
    RecordingReporter reporter;
    Installer::InstallWorker worker (*payload, roots, reporter, nullptr);
    worker.performInstall (temp / "plain/Velmora");

    ASSERT_EQ (reporter.failures.size(), 1);
    const auto& message = reporter.failures[0];
    const auto written = installationBelow (temp.getFile(), roots);
    // Without files on disk the count below would be compared with 0 and hold for any number.
    ASSERT_FALSE (written.isEmpty());
    EXPECT_FALSE (message.contains ("nothing was written")) << message;
    EXPECT_TRUE (message.startsWith ("Installation failed: It wrote ")) << message;
    // getIntValue reads the leading digits, so "It wrote 12 files, but" gives 12. The message may
    // count more than is found below the folder, but not fewer.
    EXPECT_GE (message.fromFirstOccurrenceOf ("It wrote ", false, false).getIntValue(), written.size()) << message;
    EXPECT_TRUE (message.contains (" files, but the path ")) << message;
    EXPECT_TRUE (message.endsWith ("holds a line break, which the list of installed files cannot keep")) << message;
}
}
