// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/InvalidUtf8.h"
#include "Support/NobodysHome.h"
#include "Support/TestEnvironment.h"

#include "Utils/AccountHome.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace AccountHomeTests
{
using namespace Velmora::Testing;

// A variable of the test's own, so the process's XDG folders stay as they are.
constexpr const char* variable = "VELMORA_TEST_FOLDER";

juce::String judged()
{
    const auto home = Velmora::Platform::judgeAccountHome ({ variable });
    return home.isOwn ? juce::String ("own") : home.whyNotOwn;
}

// Every folder the program takes from a variable is judged as its home is: its own, or where it
// does not exist yet the folder it would be made in. One that cannot be used is named with why.
TEST (AccountHome, AVariablesFolderIsJudgedAsTheHomeIs)
{
    const TempFolder own;
    const auto root = ::geteuid() == 0;
    const NobodysHome nobodys;
    const auto nobodysFolder = nobodys.folder.getFullPathName();
    const auto ownFolder = own.getFile().getFullPathName();
    const juce::String advice = "; not to root, which it runs as, and it makes nothing in another account's folders. "
                                "Run it as nobody, or as root without VELMORA_TEST_FOLDER (env -u VELMORA_TEST_FOLDER; su "
                                "without - and sudo -E keep the caller's)";
    const juce::String unusable = ". Run it without VELMORA_TEST_FOLDER (env -u VELMORA_TEST_FOLDER; su without - and sudo -E "
                                  "keep the caller's)";

    ASSERT_TRUE ((own / "folder").createDirectory());
    ASSERT_TRUE ((own / "file").replaceWithText ("a file"));
    ASSERT_EQ (::symlink ("gone", (own / "dangling").getFullPathName().toRawUTF8()), 0);

    if (root)
    {
        ASSERT_TRUE (nobodys.isReady());
        ASSERT_EQ (::symlink (nobodysFolder.toRawUTF8(), (own / "to nobody").getFullPathName().toRawUTF8()), 0);
    }

    struct Case
    {
        const char* label;
        std::string value;     // none: unset
        juce::String expected;
        bool needsRoot = false;
    };

    const std::vector<Case> cases {
        { "unset", {}, "own" },
        { "its own folder", (ownFolder + "/folder").toStdString(), "own" },
        { "its own folder to be made", (ownFolder + "/new/deeper").toStdString(), "own" },
        { "a relative path (not used)", "relative/folder", "own" },
        { "not UTF-8 (not used)", (nobodysFolder + "/").toStdString() + invalidUtf8Forms().front().bytes, "own" },
        { "another account's folder", nobodysFolder.toStdString(),
          "VELMORA_TEST_FOLDER names the folder " + nobodysFolder + ", which belongs to nobody" + advice, true },
        { "a folder to be made in another account's",
          (nobodysFolder + "/.local/state").toStdString(),
          "VELMORA_TEST_FOLDER names the folder " + nobodysFolder + "/.local/state, which does not exist yet and would be made in "
              + nobodysFolder + ", which belongs to nobody" + advice, true },
        { "a link of its own to another account's folder", (ownFolder + "/to nobody/x").toStdString(),
          "VELMORA_TEST_FOLDER names the folder " + ownFolder + "/to nobody/x, which does not exist yet and would be made in "
              + ownFolder + "/to nobody, which belongs to nobody" + advice, true },
        { "a link that leads nowhere", (ownFolder + "/dangling").toStdString(),
          "VELMORA_TEST_FOLDER names the folder " + ownFolder + "/dangling, which is a link that leads to no folder" + unusable },
        { "a folder to be made past a link that leads nowhere", (ownFolder + "/dangling/x").toStdString(),
          "VELMORA_TEST_FOLDER names the folder " + ownFolder + "/dangling/x, which would be made in " + ownFolder
              + "/dangling, which is a link that leads to no folder" + unusable },
        { "a file", (ownFolder + "/file").toStdString(),
          "VELMORA_TEST_FOLDER names the folder " + ownFolder + "/file, which cannot be opened (Not a directory)" + unusable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.needsRoot && ! root)
            continue;

        if (c.value.empty())
            ::unsetenv (variable);
        else
            ::setenv (variable, c.value.c_str(), 1);

        EXPECT_EQ (judged(), c.expected);
    }

    ::unsetenv (variable);
}

// Root's folders are no reason to run as root: an ordinary account is told to run without the
// variable.
TEST (AccountHome, AnOrdinaryAccountWithRootsFolderIsToldToRunWithoutTheVariable)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need root";

    const NobodysHome nobodys;
    ASSERT_TRUE (nobodys.isReady());

    // A folder of root's that nobody may enter, outside the sandbox only root enters.
    char pattern[] = "/tmp/velmora-roots-XXXXXX";
    ASSERT_NE (::mkdtemp (pattern), nullptr);
    const juce::File rootsFolder (pattern);
    const juce::ScopeGuard removeIt { [&] { Velmora::Platform::deleteRecursively (rootsFolder); } };
    ASSERT_EQ (::chmod (pattern, 0755), 0);

    const auto said = NobodysHome::run ([&]
    {
        ::setenv ("HOME", nobodys.folder.getFullPathName().toRawUTF8(), 1);
        ::setenv (variable, (rootsFolder.getFullPathName() + "/state").toRawUTF8(), 1);
        const auto expected = "VELMORA_TEST_FOLDER names the folder " + rootsFolder.getFullPathName()
                            + "/state, which does not exist yet and would be made in " + rootsFolder.getFullPathName()
                            + ", which belongs to root; not to nobody, which it runs as, and it makes nothing in another "
                              "account's folders. Run it without VELMORA_TEST_FOLDER (env -u VELMORA_TEST_FOLDER; su without - "
                              "and sudo -E keep the caller's)";
        const auto got = judged();
        return got == expected ? std::string() : "said: " + got.toStdString();
    });

    EXPECT_EQ (said, "");
}
}
