// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace UninstallListTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    juce::StringArray linesOf (const juce::File& list)
    {
        juce::StringArray lines;
        lines.addLines (list.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    juce::MemoryBlock textOf (const juce::StringArray& lines)
    {
        return bytesOf (lines.joinIntoString ("\n") + "\n");
    }

    // The list with `raw` (bytes that need not be valid UTF-8) put after the path of its
    // `index`th line, which then names a file that is not there.
    juce::MemoryBlock withRawBytesInLine (const juce::StringArray& lines, int index, const juce::MemoryBlock& raw)
    {
        auto before = lines;
        before.removeRange (index + 1, lines.size());
        auto after = lines;
        after.removeRange (0, index + 1);

        juce::MemoryBlock bytes = bytesOf (before.joinIntoString ("\n") + "/");
        bytes.append (raw.getData(), raw.getSize());
        const auto rest = bytesOf ("\n" + after.joinIntoString ("\n") + "\n");
        bytes.append (rest.getData(), rest.getSize());
        return bytes;
    }

    juce::MemoryBlock repeated (const char* bytes, int times)
    {
        juce::MemoryBlock block;

        for (int i = 0; i < times; ++i)
            block.append (bytes, std::strlen (bytes));

        return block;
    }

    juce::StringArray firstHalf (juce::StringArray lines)
    {
        lines.removeRange (lines.size() / 2, lines.size());
        return lines;
    }

    // The list as the installer before this one wrote it: its first line, then the items.
    juce::StringArray inEarlierForm (juce::StringArray lines)
    {
        lines.set (0, "Velmora installed files 2");

        for (int i = lines.size(); --i > 0;)
            if (! lines[i].startsWith ("F ") && ! lines[i].startsWith ("D "))
                lines.remove (i);

        return lines;
    }

    // Every file below `root` but the records and the asset library beside the program's
    // settings (which the uninstall leaves by design).
    juce::Array<juce::File> installationBelow (const juce::File& root, const Installer::InstallRoots& roots)
    {
        juce::Array<juce::File> files;

        for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            if (! file.isAChildOf (roots.manifestFolder()) && ! file.isAChildOf (roots.userData.getChildFile ("Velmora")))
                files.add (file);

        return files;
    }

    // Files of `installed` still there that lie in none of the places the end of the uninstall
    // named, relative to `base`.
    juce::StringArray leftUnnamed (const juce::Array<juce::File>& installed, const juce::Array<juce::File>& named,
                                   const juce::File& base)
    {
        juce::StringArray unnamed;

        for (const auto& file : installed)
            if (file.exists() && std::none_of (named.begin(), named.end(), [&] (const juce::File& place) { return file.isAChildOf (place); }))
                unnamed.add (file.getRelativePathFrom (base));

        return unnamed;
    }

    /** Runs the fixture's uninstall on a thread of its own and waits for its end at most
        `boundMs`. A run that has not ended by then is left to go on with the fixture, which is
        then never freed; false is returned. */
    bool uninstallEndsWithin (std::unique_ptr<WorkerFixture>& f, int boundMs)
    {
        auto ended = std::make_shared<juce::WaitableEvent> (true);
        std::thread run ([fixture = f.get(), ended] { fixture->worker.performUninstall (true); ended->signal(); });

        if (ended->wait (boundMs))
        {
            run.join();
            return true;
        }

        run.detach();
        f.release();
        return false;
    }
}

TEST (UninstallList, AListThatCannotBeShownWholeIsTakenAsLostAndTheEndNamesWhatIsLeft)
{
    // The list is written last and its last line counts its items; a list without that end
    // tells nothing of what is missing. The uninstall then goes as without a list: every
    // file of the installation is removed or lies in a place the end names, and the user's
    // own files stay.
    struct Case
    {
        const char* label;
        std::function<juce::MemoryBlock (const juce::StringArray&)> damage;
    };

    const std::vector<Case> cases {
        { "only its first line", [] (const auto& lines) { return textOf ({ lines[0] }); } },
        { "cut at a line end", [] (const auto& lines) { return textOf (firstHalf (lines)); } },
        { "a NUL byte in the middle",
          [] (const auto& lines)
          {
              auto bytes = textOf (lines);
              static_cast<char*> (bytes.getData())[bytes.getSize() / 2] = 0;
              return bytes;
          } },
        { "an earlier installer's list, only its first line", [] (const auto& lines) { return textOf ({ inEarlierForm (lines)[0] }); } },
        { "an earlier installer's list, cut at a line end", [] (const auto& lines) { return textOf (firstHalf (inEarlierForm (lines))); } },
        { "an earlier installer's whole list", [] (const auto& lines) { return textOf (inEarlierForm (lines)); } },
        { "an end that counts no items, and no items", [] (const auto& lines) { return textOf ({ lines[0], "End 0" }); } },
        { "an item replaced by a copy of the next",
          [] (const auto& lines)
          {
              auto copied = lines;
              const auto middle = lines.size() / 2;
              EXPECT_TRUE (lines[middle].startsWith ("F ") && lines[middle + 1].startsWith ("F "));
              copied.set (middle, lines[middle + 1]);
              return textOf (copied);
          } },
        { "a path holding an overlong form",
          [] (const auto& lines) { return withRawBytesInLine (lines, lines.size() / 2, repeated ("\xf0\x8c\xb1\x8b", 40)); } },
        { "a path holding overlong slashes",
          [] (const auto& lines) { return withRawBytesInLine (lines, lines.size() / 2, repeated ("\xe0\x80\xaf\xc0\xaf", 8)); } },
        { "a path holding Latin-1 letters",
          [] (const auto& lines) { return withRawBytesInLine (lines, lines.size() / 2, repeated ("caf\xe9-\xe9t\xe9-\xe0", 4)); } },
        { "larger than any list an installer writes",
          [] (const auto& lines)
          {
              auto bytes = textOf (lines);
              const juce::MemoryBlock blankLines (Installer::InstalledFiles::maxSizeInBytes, true);
              bytes.append (blankLines.getData(), blankLines.getSize());
              std::memset (static_cast<char*> (bytes.getData()) + bytes.getSize() - blankLines.getSize(), '\n', blankLines.getSize());
              return bytes;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        const auto installed = installationBelow (f.temp.getFile(), f.roots);
        const auto mine = f.roots.dataDirectory().getChildFile ("Templates/My Face.vlmraTemplate");
        ASSERT_TRUE (writeText (mine, "the user's"));
        const auto list = f.roots.installedFilesList();
        const auto damaged = c.damage (linesOf (list));
        ASSERT_TRUE (list.replaceWithData (damaged.getData(), damaged.getSize()));

        f.worker.performUninstall (true);
        ASSERT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        EXPECT_EQ (mine.loadFileAsString(), "the user's");
        EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
        EXPECT_TRUE (f.reporter.leftInPlace.contains (f.roots.dataDirectory())) << "it holds the user's file";

        const auto unnamed = leftUnnamed (installed, f.reporter.leftInPlace, f.temp.getFile());
        EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installation are left unnamed, such as " << unnamed[0];

        EXPECT_FALSE (f.worker.readManifest().has_value());
        EXPECT_FALSE (list.exists());
    }
}

TEST (UninstallList, AReinstallOverAnInstallationWithoutAWholeListDoesNotMakeItWhole)
{
    // The earlier installation's list is damaged, and the new payload carries less: what only
    // the earlier one wrote is in no list, so the uninstall cannot be sure of the whole and
    // says what it leaves.
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
    const auto installed = installationBelow (f.temp.getFile(), f.roots);
    const auto list = f.roots.installedFilesList();
    const auto firstLineOnly = textOf ({ linesOf (list)[0] });
    ASSERT_TRUE (list.replaceWithData (firstLineOnly.getData(), firstLineOnly.getSize()));

    auto smaller = makeTestPayload();
    smaller->set (Installer::dataPayload, makeZip ({ { "Template\\Default.vlmraTemplate", "<Template version=\"1\"/>" } }));
    RecordingReporter reporter;
    Installer::InstallWorker worker (*smaller, f.roots, reporter, nullptr);
    worker.performInstall (f.installFolder());
    ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");

    worker.performUninstall (true);
    ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");

    EXPECT_TRUE (f.roots.dataDirectory().getChildFile ("VelmoraModule/Part0/Source0.cpp").existsAsFile())
        << "nothing shows it is the installer's";
    EXPECT_TRUE (reporter.leftInPlace.contains (f.roots.dataDirectory()));
    EXPECT_FALSE (f.roots.dataDirectory().getChildFile ("Template").exists());
    EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());

    const auto unnamed = leftUnnamed (installed, reporter.leftInPlace, f.temp.getFile());
    EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installation are left unnamed, such as " << unnamed[0];
    EXPECT_FALSE (list.exists());
}

TEST (UninstallList, ALargeListIsWorkedThroughAndACancelStopsItsRemoval)
{
    // Some 80 000 more items (about 8 MiB): each is looked at once. A stop asked for while
    // the files go is answered before the next file, and the manifest and the list stay for
    // another run.
    struct Case
    {
        const char* label;
        const char* stopAt; // the progress text at which the user cancels, or null
    };

    for (const auto& c : { Case { "to its end", nullptr }, Case { "cancelled while the plug-ins go", "Removing plugins..." } })
    {
        SCOPED_TRACE (c.label);
        auto f = std::make_unique<WorkerFixture>();
        f->worker.performInstall (f->installFolder());
        ASSERT_EQ (f->reporter.installEnds, 1) << f->reporter.failures.joinIntoString ("\n");

        const auto list = f->roots.installedFilesList();
        auto lines = linesOf (list);
        const auto bulk = f->roots.dataDirectory().getChildFile ("Bulk");
        juce::StringArray added { lines[0] };

        for (int i = 0; i < 80000; ++i)
            added.add ("F " + bulk.getChildFile ("image" + juce::String (i) + ".png").getFullPathName());

        added.add ("D " + bulk.getFullPathName());
        lines.remove (0);
        added.addArray (lines);
        lines = added;

        if (lines[lines.size() - 1].startsWith ("End "))
            lines.set (lines.size() - 1, "End " + juce::String (lines.size() - 2));

        const auto text = textOf (lines);
        ASSERT_TRUE (list.replaceWithData (text.getData(), text.getSize()));
        ASSERT_GT (list.getSize(), 6 * 1024 * 1024);

        if (c.stopAt != nullptr)
            f->reporter.onProgress = [&stop = f->stopRequested, at = juce::String (c.stopAt)] (const juce::String& status)
            {
                stop = stop || status == at;
            };

        // Generous: the work is some seconds at most, even under a sanitizer.
        ASSERT_TRUE (uninstallEndsWithin (f, 120 * 1000)) << "the uninstall was still running after two minutes";

        const auto module = f->roots.instrumentBundle().getChildFile ("Contents/x86_64-linux/Velmora.so");

        if (c.stopAt == nullptr)
        {
            EXPECT_EQ (f->reporter.uninstallEnds, 1) << f->reporter.failures.joinIntoString ("\n");
            EXPECT_FALSE (module.exists());
            EXPECT_FALSE (f->roots.dataDirectory().exists());
            EXPECT_FALSE (list.exists());
            continue;
        }

        EXPECT_EQ (f->reporter.failures, juce::StringArray { "Uninstall failed: Operation cancelled" });
        EXPECT_EQ (f->reporter.uninstallEnds, 0);
        EXPECT_FALSE (f->installFolder().getChildFile ("Velmora").exists()) << "removed before the cancel";
        EXPECT_TRUE (module.existsAsFile()) << "the stop came before the next file";
        EXPECT_TRUE (f->roots.dataDirectory().getChildFile ("Template/Default.vlmraTemplate").existsAsFile());
        EXPECT_TRUE (f->worker.readManifest().has_value()) << "the uninstall can be run again";
        EXPECT_TRUE (list.existsAsFile());
    }
}
}
