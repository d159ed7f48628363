// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/ForeignNames.h"
#include "Support/TestEnvironment.h"
#include "Utils/RealPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ItemIdentityTests
{
using namespace Velmora;

// One folder reached by several names is one item, whether the names go through a link whose
// target is not UTF-8 (which no string can hold) or not; an item not there yet is the same
// through either name too; and two folders are never one.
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

    struct Case { const char* a; const char* b; bool same; };

    const Case cases[] {
        { "a1", "a2", true },
        { "a1/Velmora", "a2/Velmora", true },
        { "a1/Velmora/Velmora", "a2/Velmora/Velmora", true },
        { "a1/Velmora/Templates/Assets", "a2/Velmora/Templates/Assets", true },   // not there yet
        { "a1/Velmora/Templates", "a2/Velmora/Assets", false },
        { "plain", "plain link", true },
        { "plain/not yet/there", "plain link/not yet/there", true },
        { "plain/file", "other/hard link", true },
        { "a1/Velmora", "other/Velmora", false },
        { "a1", "plain", false },
        { "plain/x", "plain/y", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " and " + c.b);
        EXPECT_EQ (Platform::isSameItem (temp / c.a, temp / c.b), c.same);
        EXPECT_EQ (Platform::isSameItem (temp / c.b, temp / c.a), c.same);

        Platform::ItemSet set;
        ASSERT_TRUE (set.add (temp / c.a));
        EXPECT_EQ (set.contains (temp / c.b), c.same);
        EXPECT_EQ (set.add (temp / c.b), ! c.same);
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
}
