// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace FailureMessagesTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    /** Every root below a folder whose name is not ASCII, as a user "jürgen" has it. */
    struct NonAsciiFixture
    {
        NonAsciiFixture()
            : payload (makeTestPayload()), roots (makeRoots (temp / juce::CharPointer_UTF8 ("j\xc3\xbcrgen"))),
              worker (*payload, roots, reporter, nullptr)
        {
        }

        juce::File installFolder() const { return roots.defaultInstallFolder(); }

        // The first file the list names in the VST3 folder, and how many it names there.
        std::pair<juce::File, int> listedInVst3Folder() const
        {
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
            ASSERT_TRUE (roots.vst3Folder.moveFileTo (temp / "vst3 aside"));
            ASSERT_TRUE (roots.vst3Folder.replaceWithText ("in the way"));
        }

        TempFolder temp;
        std::shared_ptr<InMemoryPayload> payload;
        Installer::InstallRoots roots;
        RecordingReporter reporter;
        Installer::InstallWorker worker;
    };

    juce::String systemText (int code)
    {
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
        std::function<void (NonAsciiFixture&)> run;
        std::function<juce::String (NonAsciiFixture&)> expected;
    };

    const auto notAFolder = systemText (ENOTDIR);

    const std::vector<Case> cases {
        { "the install folder lies below a file",
          [] (NonAsciiFixture& f)
          {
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

              f.reporter.onProgress = [&f, program] (const juce::String& text)
              {
                  if (text == "Removing shortcuts...")
                  {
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
              return "Uninstall failed: " + f.installFolder().getChildFile ("Velmora").getFullPathName() + " is not a regular file, "
                     "the folder " + f.roots.vst3Folder.getFullPathName() + " cannot be opened (" + notAFolder + ") ("
                     + juce::String (f.listedInVst3Folder().second) + " files)";
          } },
        { "the folder of the records can be changed by other users",
          [] (NonAsciiFixture& f)
          {
              f.worker.performInstall (f.installFolder());
              ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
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
        NonAsciiFixture f;
        c.run (f);

        ASSERT_EQ (f.reporter.failures.size(), 1) << f.reporter.failures.joinIntoString ("\n");
        EXPECT_EQ (f.reporter.failures[0], c.expected (f));
    }
}
}
