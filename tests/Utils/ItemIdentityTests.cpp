// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/ForeignNames.h"
#include "Support/GrowthRatio.h"
#include "Support/TestEnvironment.h"
#include "Utils/RealPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ItemIdentityTests
{
using namespace Velmora;

// One folder reached by several names is one item, whether the names go through a link whose
// target is not UTF-8 (which no string can hold) or not; an item not there yet is the same
// through either name too; and two folders are never one. A file is its name in its folder:
// two names of one file (hard links) are two items, and so are a link to a file and the file.
// Where a path stops existing, "." and ".." are taken by its text ("x/.." is the folder that
// holds x when x is not there).
TEST (ItemIdentity, OneFolderByEveryNameAndTwoFoldersNever)
{
    Testing::TempFolder temp;
    const auto base = temp.getFile();
    ASSERT_TRUE (Testing::makeRawFolder (base, "caf\xE9"));
    ASSERT_TRUE (Testing::makeRawFolder (base, "caf\xE9/Velmora"));
    ASSERT_TRUE (Testing::makeRawFile (base, "caf\xE9/Velmora/Velmora"));
    ASSERT_TRUE ((temp / "other/Velmora").createDirectory().wasOk());
    ASSERT_TRUE ((temp / "plain").createDirectory().wasOk());

    for (const auto* link : { "a1", "a2" })
        ASSERT_EQ (::symlink (Testing::rawPathIn (base, "caf\xE9").c_str(), (temp / link).getFullPathName().toRawUTF8()), 0);

    ASSERT_EQ (::symlink ((temp / "plain").getFullPathName().toRawUTF8(), (temp / "plain link").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE ((temp / "plain/file").replaceWithText ("x"));
    ASSERT_EQ (::link ((temp / "plain/file").getFullPathName().toRawUTF8(), (temp / "other/hard link").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ((temp / "plain/file").getFullPathName().toRawUTF8(), (temp / "file link").getFullPathName().toRawUTF8()), 0);

    struct Case { const char* a; const char* b; bool same; };

    const Case cases[] {
        { "a1", "a2", true },
        { "a1/Velmora", "a2/Velmora", true },
        { "a1/Velmora/Velmora", "a2/Velmora/Velmora", true },
        { "a1/Velmora/Templates/Assets", "a2/Velmora/Templates/Assets", true },   // not there yet
        { "a1/Velmora/Templates", "a2/Velmora/Assets", false },
        { "plain", "plain link", true },
        { "plain/not yet/there", "plain link/not yet/there", true },
        { "plain/file", "other/hard link", false },
        { "plain link/file", "plain/file", true },
        { "file link", "plain/file", false },
        { "plain/missing/..", "plain", true },
        { "plain/missing/..", "plain link", true },
        { "a1/missing/..", "a2", true },
        { "plain/missing/deeper/../..", "plain", true },
        { "plain/file/..", "plain", true },
        { "plain/missing/..", "other", false },
        { "plain/missing/..", "plain/missing", false },
        { "a1/Velmora", "other/Velmora", false },
        { "a1", "plain", false },
        { "plain/x", "plain/y", false },
    };

    // As written: a File made from the text keeps a last "..".
    const auto at = [&] (const char* path) { return juce::File (base.getFullPathName() + "/" + path); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " and " + c.b);
        EXPECT_EQ (Platform::isSameItem (at (c.a), at (c.b)), c.same);
        EXPECT_EQ (Platform::isSameItem (at (c.b), at (c.a)), c.same);

        Platform::ItemSet set;
        ASSERT_TRUE (set.add (at (c.a)));
        EXPECT_EQ (set.contains (at (c.b)), c.same);
        EXPECT_EQ (set.add (at (c.b)), ! c.same);
    }
}

// An item kept while it was not there yet is found by another of its names once it is made,
// and a file replaced through a temporary file is still the one kept.
TEST (ItemIdentity, AnItemSetFindsWhatWasMadeOrReplacedSince)
{
    Testing::TempFolder temp;
    const auto base = temp.getFile();
    ASSERT_TRUE ((temp / "real").createDirectory().wasOk());
    ASSERT_TRUE ((temp / "real").createSymbolicLink (temp / "alias", false));

    Platform::ItemSet set;
    ASSERT_TRUE (set.add (temp / "alias/new/deep/Velmora"));
    ASSERT_TRUE (set.add (temp / "real/file"));
    ASSERT_TRUE ((temp / "real/file").replaceWithText ("first"));

    ASSERT_TRUE ((temp / "real/new/deep/Velmora").createDirectory().wasOk());
    ASSERT_TRUE ((temp / "real/file").replaceWithText ("second"));   // through a temporary file: a new inode

    EXPECT_EQ (set.indexOf (temp / "real/new/deep/Velmora"), 0);
    EXPECT_EQ (set.indexOf (temp / "alias/new/deep/Velmora"), 0);
    EXPECT_EQ (set.indexOf (temp / "alias/file"), 1);
    EXPECT_FALSE (set.add (temp / "real/new/deep/Velmora"));
    EXPECT_EQ (set.size(), 2);

    set.keepOnly ([&] (const juce::File& f) { return f != temp / "alias/new/deep/Velmora"; });
    EXPECT_EQ (set.indexOf (temp / "real/file"), 0);
    EXPECT_EQ (set.indexOf (temp / "real/new/deep/Velmora"), -1);
}

// A path is judged in one walk down it: twice as many folders take about twice as long, whether
// they are there or not (each folder judged again for every one below it took four times as
// long, with memory by the square of the depth, and a path of 32,768 folders crashed).
TEST (ItemIdentity, APathIsJudgedInTimeInStepWithItsDepth)
{
    Testing::TempFolder temp;
    const auto base = temp.getFile();

    struct Case { const char* label; bool made; int depth; };
    const Case cases[] {
        { "folders that are there", true, 500 },
        { "folders not there yet", false, 16384 },
    };

    // Each path is compared with its spelling through a link to its top folder.
    const auto deepPath = [&] (const Case& c, int depth, bool throughTheLink = false)
    {
        auto path = base.getFullPathName().toStdString() + (c.made ? "/made" : "/top") + (throughTheLink ? " link" : "");

        for (int i = 0; i < depth; ++i)
            path += "/a";

        return juce::File (juce::String (path));
    };

    // The made folders, one below the other, each opened in the one above (a path this long
    // is no text the system takes whole).
    const auto made = deepPath (cases[0], 0);

    for (const auto& c : cases)
    {
        ASSERT_TRUE (deepPath (c, 0).createDirectory().wasOk());
        ASSERT_TRUE (deepPath (c, 0).createSymbolicLink (deepPath (c, 0, true), false));
    }

    int fd = ::open (made.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    for (int i = 0; i < 10 * cases[0].depth && fd >= 0; ++i)
    {
        const auto next = ::mkdirat (fd, "a", 0755) == 0 ? ::openat (fd, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close (fd);
        fd = next;
    }

    ASSERT_GE (fd, 0);
    ::close (fd);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const juce::File paths[2][2] { { deepPath (c, c.depth), deepPath (c, c.depth, true) },
                                       { deepPath (c, 10 * c.depth), deepPath (c, 10 * c.depth, true) } };

        // Ten times as deep costs about ten times as much, measured against each other in this
        // test (it took about a hundred times as much, and crashed on the paths not there yet,
        // when each folder was judged again for every one below it).
        const auto growth = Testing::growthBeyondLinear ([&] (bool deeper)
        {
            EXPECT_TRUE (Platform::isSameItem (paths[deeper ? 1 : 0][0], paths[deeper ? 1 : 0][1]));
        });
        EXPECT_LT (growth, Testing::linearGrowthLimit);
    }
}

// While walks are remembered (as during an install or an uninstall), a path is judged as it is
// now, not as it was when its folders were first opened: a folder removed, replaced by another
// or by a link, or made since gives the keys a walk without memory gives.
TEST (ItemIdentity, RememberedWalksJudgeAPathAsItIsNow)
{
    Testing::TempFolder temp;
    const auto deep = temp / "top/a/b/c";
    ASSERT_TRUE (deep.createDirectory().wasOk());
    ASSERT_TRUE ((temp / "elsewhere/b/c").createDirectory().wasOk());

    struct Case
    {
        const char* label;
        std::function<bool()> change;
    };

    const Case cases[] {
        { "nothing changed", [] { return true; } },
        { "the deepest folder removed", [&] { return (temp / "top/a/b/c").deleteRecursively(); } },
        { "a folder on the way made again", [&] { return (temp / "top/a/b").deleteRecursively() && deep.createDirectory().wasOk(); } },
        { "a folder on the way replaced by a link", [&]
          {
              return (temp / "top/a").deleteRecursively()
                  && ::symlink ((temp / "elsewhere").getFullPathName().toRawUTF8(), (temp / "top/a").getFullPathName().toRawUTF8()) == 0;
          } },
        { "the link removed and the folders made again", [&]
          {
              return ::unlink ((temp / "top/a").getFullPathName().toRawUTF8()) == 0 && deep.createDirectory().wasOk();
          } },
    };

    const Platform::ScopedWalkMemory memory;
    const juce::File paths[] { deep, deep.getParentDirectory(), deep.getChildFile ("not there/x"), temp / "top/a/./b/../b/c" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        // Walked once with the memory before the change.
        for (const auto& path : paths)
            Platform::keysOf (path);

        ASSERT_TRUE (c.change());

        for (const auto& path : paths)
        {
            SCOPED_TRACE (path.getFullPathName());
            const auto remembered = Platform::keysOf (path);
            std::vector<Platform::ItemKey> fresh;

            // A thread of its own walks without the memory.
            std::thread ([&] { fresh = Platform::keysOf (path); }).join();
            EXPECT_TRUE (remembered == fresh);
        }
    }
}
}
