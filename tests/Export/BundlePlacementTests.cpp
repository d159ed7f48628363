// SPDX-License-Identifier: GPL-3.0-or-later
// An export over an earlier bundle whose new bundle cannot be put in place: another account
// puts something at the bundle's name in a shared export folder just as the new one moves in,
// a writer keeps the disk full (where an export cut short between its moves left the earlier
// bundle aside, which goes back first), the disk's renames fail (EIO), on a file system that renames a
// folder whole and on a FAT stick, where the bundle moves file by file. Afterwards the earlier
// bundle, with the notes its user put into it, is at its name or at the name the failure
// gives, byte for byte; an export that succeeds leaves the new bundle alone in its place.
#include "ExportTestSupport.h"
#include "export/BundleArchive.h"
#include "Support/FatMount.h"
#include "Support/FolderNames.h"
#include "Support/NobodysProcess.h"
#include "Support/PrivateMounts.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BundlePlacementTests
{
using namespace Velmora::Testing;
using BundleArchive::PlacementCall;

namespace
{
    const juce::String pluginName ("Alpha");
    const juce::String bundleName (pluginName + ".vst3");
    const std::string bundleBytes (bundleName.toStdString());

    /** Everything below an item, as it is on disk: each path (relative, "" for the item itself)
        with a file's bytes, a folder's mark or a link's target. Links are not followed. */
    using Tree = std::map<std::string, std::string>;

    void addTree (const std::string& path, const std::string& relative, Tree& tree)
    {
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            return;

        if (S_ISLNK (info.st_mode))
        {
            char target[4096];
            const auto length = ::readlink (path.c_str(), target, sizeof (target));
            tree[relative] = "link to " + std::string (target, (size_t) std::max<ssize_t> (0, length));
        }
        else if (S_ISDIR (info.st_mode))
        {
            tree[relative + "/"] = "folder";
            std::vector<std::string> names;

            if (auto* listing = ::opendir (path.c_str()))
            {
                while (const auto* entry = ::readdir (listing))
                    if (const std::string name (entry->d_name); name != "." && name != "..")
                        names.push_back (name);

                ::closedir (listing);
            }

            for (const auto& name : names)
                addTree (path + "/" + name, relative + "/" + name, tree);
        }
        else
        {
            juce::MemoryBlock bytes;
            juce::File (juce::String::fromUTF8 (path.data(), (int) path.size())).loadFileAsData (bytes);
            const std::string content (static_cast<const char*> (bytes.getData()), bytes.getSize());
            tree[relative] = std::to_string (content.size()) + " bytes, hash " + std::to_string (std::hash<std::string>() (content));
        }
    }

    Tree treeOf (const juce::File& item)
    {
        Tree tree;
        addTree (item.getFullPathName().toStdString(), {}, tree);
        return tree;
    }

    std::unique_ptr<VelmoraPluginInfo::Data> identityWith (const char* code)
    {
        auto identity = std::make_unique<VelmoraPluginInfo::Data>();
        identity->init (pluginName, "Beta", code);
        return identity;
    }

    /** Takes all the room and every inode left on the file system of `folder`, as another
        writer there would: a file grows until nothing more goes in, then empty files are made
        until none can be. */
    struct Filler
    {
        juce::File folder;
        int madeFiles = 0;

        void fill()
        {
            const auto room = folder.getChildFile ("room").getFullPathName().toStdString();

            if (const auto fd = ::open (room.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644); fd >= 0)
            {
                std::vector<char> block (1 << 16, 'f');

                for (size_t size = block.size(); size > 0;)
                    if (::write (fd, block.data(), size) <= 0)
                        size /= 2;

                ::close (fd);
            }

            for (int tried = 0; tried < 100000; ++tried)
            {
                const auto name = folder.getChildFile ("inode " + juce::String (madeFiles)).getFullPathName().toStdString();
                const auto fd = ::open (name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

                if (fd < 0)
                    break;

                ::close (fd);
                ++madeFiles;
            }
        }
    };

    /** Nobody's part in a shared export folder: once the test asks (its control readable), it
        puts a file, or a folder holding a file, at `path`, and says so. */
    NobodysProcess::Body planterAt (const std::string& path, bool folder)
    {
        return [path, folder] (int control, int report)
        {
            NobodysProcess::say (report, "ready");
            pollfd asked { control, POLLIN, 0 };
            ::poll (&asked, 1, -1);

            const auto writeFile = [] (const std::string& file)
            {
                const auto fd = ::open (file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                const auto wrote = fd >= 0 && ::write (fd, "nobody's", 8) == 8;
                return fd >= 0 && ::close (fd) == 0 && wrote;
            };

            const auto planted = folder ? ::mkdir (path.c_str(), 0755) == 0 && writeFile (path + "/nobody's.txt") : writeFile (path);
            NobodysProcess::say (report, planted ? "planted" : "could not plant: " + std::string (std::strerror (errno)));
            NobodysProcess::say (report, "end");
            return planted ? 0 : 1;
        };
    }

    /** The watch of one case, on the placement's calls while it lives. */
    struct ScopedWatch
    {
        explicit ScopedWatch (BundleArchive::PlacementWatch watch) { BundleArchive::watchPlacement (std::move (watch)); }
        ~ScopedWatch() { BundleArchive::watchPlacement ({}); }
        JUCE_DECLARE_NON_COPYABLE (ScopedWatch)
    };

    /** The new bundle moving in as a whole, from where it was made. */
    bool isMoveIn (PlacementCall call, const std::string& from, const std::string& to)
    {
        return call == PlacementCall::rename && from == ExportLeftovers::stagedBundleName && to == bundleBytes;
    }

    /** A move of an entry under its own name (a bundle, or on a FAT stick each of its files). */
    bool isMove (PlacementCall call, const std::string& from, const std::string& to)
    {
        return call == PlacementCall::rename && from == to;
    }

    /** What an export over an earlier bundle left in `folder`. When it failed: the earlier
        bundle, `earlier`, at its name or at a name the failure gives, whole. When it
        succeeded: the new bundle (its identity record is `now`'s) without the earlier one's
        notes. Either way nothing else of the export's: the names in the folder are those and
        `foreign` (another account's). */
    void expectNothingLost (const juce::Result& exported, const juce::File& folder, const Tree& earlier,
                            const VelmoraPluginInfo::Data& now, const juce::StringArray& foreign)
    {
        const auto bundle = folder.getChildFile (bundleName);
        auto expected = foreign;

        if (exported.wasOk())
        {
            juce::MemoryBlock record;
            EXPECT_TRUE (bundle.getChildFile ("Contents/Resources/PluginInfo.dat").loadFileAsData (record));
            EXPECT_EQ (record, juce::MemoryBlock (now.getBinaryData().data(), now.getBinaryData().size())) << "the new bundle is in place";
            EXPECT_FALSE (bundle.getChildFile ("Contents/Resources/Notes.txt").exists()) << "the earlier one is replaced whole";
            expected.addIfNotAlreadyThere (bundleName);
        }
        else
        {
            const auto message = exported.getErrorMessage();
            juce::String keptAs;

            for (const auto& item : Velmora::Platform::listFolder (folder, juce::File::findFilesAndDirectories))
                if ((item == bundle || message.contains (item.getFullPathName())) && treeOf (item) == earlier)
                    keptAs = item.getFileName();

            EXPECT_NE (keptAs, "") << "the earlier bundle is neither at its name nor where the failure says: " << message;
            expected.addIfNotAlreadyThere (keptAs);
        }

        expected.sort (false);
        EXPECT_EQ (namesIn (folder).joinIntoString (" | "), expected.joinIntoString (" | ")) << exported.getErrorMessage();
    }

    /** Where the cases export. */
    enum class Place { sharedFolder, fullTmpfs, fatStick };

    /** What another account puts at the bundle's name as the new bundle moves in. */
    enum class Planted { nothing, file, folder };

    /** One failure point: where, and what the watch does at each of the placement's calls
        (with the count of moves so far); it answers the call's errno (0: it goes on). */
    struct Case
    {
        std::string label;
        Place place;
        std::function<int (PlacementCall, const std::string& from, const std::string& to, int moves)> act;
        Planted planted = Planted::nothing;
        bool endsWhenNotReached = false;   ///< the last case of its kind once the export succeeds
        bool cutShortBefore = false;       ///< an export killed between moving the earlier bundle aside and the new one in came first
    };
}

TEST (BundlePlacement, TheEarlierBundleIsKeptWhereverTheNewOneCannotBePutInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account, a tmpfs and a FAT stick need root";

    const auto moduleBytes = templateModuleBytes();
    const auto megabytes = 24 + 3 * (int) (moduleBytes.getSize() >> 20);

    // The shared export folder another account writes into.
    FolderOfAccount shared ("velmora-shared", 0, 0777);
    ASSERT_NE (shared.folder, juce::File());
    const auto sharedBundle = shared.folder.getChildFile (bundleName).getFullPathName().toStdString();

    // A small disk, kept full by another writer from the placement's first step on.
    TempFolder tmpfsPoint;
    PrivateMounts mounts;
    ASSERT_TRUE (mounts.mountTmpfs (tmpfsPoint.getFile(), "size=" + std::to_string (megabytes) + "m,nr_inodes=400")) << mounts.why;
    Filler tmpfsFiller { tmpfsPoint / "filler" };

    FatMount stick ("rw+", megabytes);
    ASSERT_EQ (stick.why, "");
    Filler stickFiller { stick.folder.getChildFile ("filler") };

    NobodysProcess nobody;

    // A planter that takes its turn at the first move-in, once.
    const auto plantAtMoveIn = [&nobody] (PlacementCall call, const std::string& from, const std::string& to, int)
    {
        if (isMoveIn (call, from, to))
        {
            const auto said = nobody.stop();
            EXPECT_NE (said.find ("planted"), std::string::npos) << said;
        }

        return 0;
    };

    // Every rename from the first move-in on fails, as on a disk that has begun to fail.
    auto failing = std::make_shared<bool> (false);
    const auto failFromMoveIn = [failing] (PlacementCall call, const std::string& from, const std::string& to, int)
    {
        *failing = *failing || isMoveIn (call, from, to);
        return *failing && call == PlacementCall::rename ? EIO : 0;
    };

    std::vector<Case> cases {
        { "a file put at the name as the new bundle moves in", Place::sharedFolder, plantAtMoveIn, Planted::file },
        { "a folder with a file in it put at the name as the new bundle moves in", Place::sharedFolder, plantAtMoveIn, Planted::folder },
        { "every rename failing (EIO) from the move-in on", Place::sharedFolder, failFromMoveIn },
        { "a tmpfs another writer keeps full, where an export was cut short between moving the earlier bundle aside and the new one in",
          Place::fullTmpfs, [&tmpfsFiller] (PlacementCall, const std::string&, const std::string&, int) { tmpfsFiller.fill(); return 0; },
          Planted::nothing, false, true },
        { "a FAT stick another writer keeps full",
          Place::fatStick, [&stickFiller] (PlacementCall, const std::string&, const std::string&, int) { stickFiller.fill(); return 0; } },
    };

    // On the FAT stick, the first, the second, ... move fails (EIO), each in a case of its own,
    // until the export makes fewer moves than that.
    constexpr int mostMoves = 40;

    for (int failing = 1; failing <= mostMoves; ++failing)
        cases.push_back ({ "a FAT stick whose move " + std::to_string (failing) + " fails (EIO)", Place::fatStick,
                           [failing] (PlacementCall call, const std::string& from, const std::string& to, int moves)
                           { return isMove (call, from, to) && moves == failing ? EIO : 0; },
                           Planted::nothing, true });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto folder = c.place == Place::sharedFolder ? shared.folder
                          : c.place == Place::fullTmpfs    ? tmpfsPoint / "exports"
                                                           : stick.folder.getChildFile ("exports");

        // The earlier bundle, with notes its user keeps in it.
        Velmora::Platform::deleteRecursively (folder.getChildFile (bundleName));
        ExportManager manager ("tester", {});
        ASSERT_TRUE (manager.exportVST3ToFolder (folder, *identityWith ("Abcd")).wasOk()) << manager.getMemoryLog().getBuffer();
        ASSERT_TRUE (folder.getChildFile (bundleName + "/Contents/Resources/Notes.txt").replaceWithText ("My notes on this plug-in"));
        const auto earlier = treeOf (folder.getChildFile (bundleName));

        // What the cut-short export left: the earlier bundle stepped aside and its unlocked
        // working folder, holding the new bundle it had made.
        if (c.cutShortBefore)
        {
            ASSERT_TRUE (folder.getChildFile (bundleName).moveFileTo (folder.getChildFile (bundleName + " (earlier)")));
            ASSERT_TRUE (folder.getChildFile (".export-Cut5ht/bundle/Contents/Resources").createDirectory().wasOk());
            ASSERT_TRUE (folder.getChildFile (".export-Cut5ht/bundle/Contents/Resources/PluginInfo.dat").replaceWithText ("half"));
        }

        if (c.planted != Planted::nothing)
        {
            std::string error;
            ASSERT_TRUE (nobody.start (planterAt (sharedBundle, c.planted == Planted::folder), "ready", error)) << error;
        }

        if (c.place != Place::sharedFolder)
        {
            const auto& filler = c.place == Place::fatStick ? stickFiller : tmpfsFiller;
            ASSERT_TRUE (filler.folder.createDirectory().wasOk());
        }

        *failing = false;
        int moves = 0;
        const auto now = identityWith ("Abce");
        juce::Result exported = juce::Result::ok();

        {
            const ScopedWatch watch ([&] (PlacementCall call, const std::string& from, const std::string& to)
            {
                moves += isMove (call, from, to) ? 1 : 0;
                return c.act (call, from, to, moves);
            });

            exported = manager.exportVST3ToFolder (folder, *now);
        }

        // The room another writer took is given back before anything is looked at.
        Velmora::Platform::deleteRecursively (tmpfsFiller.folder);
        Velmora::Platform::deleteRecursively (stickFiller.folder);
        tmpfsFiller.madeFiles = stickFiller.madeFiles = 0;

        expectNothingLost (exported, folder, earlier, *now, c.planted != Planted::nothing ? juce::StringArray { bundleName } : juce::StringArray());

        for (const auto& name : namesIn (folder))
            Velmora::Platform::deleteRecursively (folder.getChildFile (name));

        // The FAT cases end where the export made fewer moves than the one that was to fail.
        if (c.endsWhenNotReached && exported.wasOk())
            break;
    }
}
}
