// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/InvalidUtf8.h"
#include "Support/NobodysHome.h"
#include "Support/OrdinaryAccount.h"
#include "Support/PlantedNames.h"
#include "Support/TestEnvironment.h"

#include "Utils/AccountHome.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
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
    // No other account's folder: nothing to say of su or sudo.
    const juce::String unusable = ". Run it without VELMORA_TEST_FOLDER (env -u VELMORA_TEST_FOLDER)";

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

// A folder a variable names in the system's temporary folder (root's, its sticky bit set) that
// is not there yet stopped the program and the installer: it "would be made in /tmp, which
// belongs to root", and the message spoke of su and sudo to a user who had used neither. Such a
// folder is made there, and what it has to pass through on its way, as the account's alone
// (0700), and judged as made. A name another account took there first (a folder, a link, one on
// the way) is refused, naming whose it is, and nothing is made in it; the message speaks of su
// and sudo, which hand a process the folders of the account that called them, only where one of
// the two accounts is root. Run as an ordinary account, with nobody beside it.
TEST (AccountHome, AFolderNotMadeYetInTheTemporaryFolderIsMadeAsItsOwnAndANameAnotherAccountTookIsRefused)
{
    const PlantedNames planted;

    if (! OrdinaryAccount::goesOnHere())
        return;

    const auto made = freshNameInTmp ("made"), onTheWay = freshNameInTmp ("on-the-way");
    const auto deeper = onTheWay.getChildFile ("deeper");
    const juce::ScopeGuard removeThem { [&]
    {
        for (const auto& own : { made, onTheWay, planted.ownTarget() })
            if (own.isDirectory() && (own != planted.ownTarget() || planted.areThere()))
                Velmora::Platform::deleteRecursively (own);
    } };

    if (planted.areThere())
    {
        ASSERT_TRUE (planted.ownTarget().createDirectory());
    }

    const auto refused = [] (const juce::File& named, const juce::String& clause)
    {
        return "VELMORA_TEST_FOLDER names the folder " + named.getFullPathName() + ", which " + clause + "; not to "
             + runningAccountName() + ", which it runs as, and it makes nothing in another account's folders. Run it without "
               "VELMORA_TEST_FOLDER (env -u VELMORA_TEST_FOLDER)";
    };

    struct Case
    {
        const char* label;
        juce::File named;
        juce::String expected;
        std::vector<juce::File> madeAsOwn;   // each made, this account's alone
        bool needsPlanted = false;
    };

    const auto folder = planted.folder(), link = planted.linkToFolder(), linkToOwn = planted.linkToOwn();
    const std::vector<Case> cases {
        { "a folder not made yet", made, "own", { made } },
        { "a folder not made yet, with one to be made on its way", deeper, "own", { onTheWay, deeper } },
        { "a folder another account made there first", folder, refused (folder, "belongs to nobody"), {}, true },
        { "a folder to be made in one another account made there first", folder.getChildFile ("cache"),
          refused (folder.getChildFile ("cache"), "does not exist yet and would be made in " + folder.getFullPathName()
                                                      + ", which belongs to nobody"), {}, true },
        { "another account's link there to its folder", link, refused (link, "is a link that belongs to nobody"), {}, true },
        { "another account's link there to a folder of this account's", linkToOwn,
          refused (linkToOwn, "is a link that belongs to nobody"), {}, true },
        { "a folder to be made past another account's link there", linkToOwn.getChildFile ("cache"),
          refused (linkToOwn.getChildFile ("cache"), "is reached through " + linkToOwn.getFullPathName()
                                                         + ", a link that belongs to nobody"), {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.needsPlanted && ! planted.areThere())
        {
            std::cout << "[ INFO ] another account's names need the tests to run as root; not tried\n";
            continue;
        }

        ::setenv (variable, c.named.getFullPathName().toRawUTF8(), 1);
        EXPECT_EQ (judged(), c.expected);

        for (const auto& folderMade : c.madeAsOwn)
            EXPECT_EQ (whyNotMadeAsOwn (folderMade), "");
    }

    ::unsetenv (variable);

    if (planted.areThere())
    {
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0) << "something was made in nobody's folder";
        EXPECT_EQ (planted.ownTarget().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0)
            << "something was made through nobody's link";
    }
}

// A folder a variable names in a shared place (XDG_CONFIG_HOME=/tmp/x), made by the program,
// took 0777 less the umask: under the umask 022 the settings, logs and traces kept there were
// readable by every account, and under the umask 002 with a primary group other accounts are in
// ("users") it was refused as one the group may change, and the program did not start. Made
// there, each folder is the account's alone (0700) whatever the umask; the one on its way too.
// Run as an ordinary account whose primary group lists another account.
TEST (AccountHome, AFolderMadeInTheTemporaryFolderIsTheAccountsAloneWhateverTheUmask)
{
    if (! OrdinaryAccount::goesOnHere (OrdinaryAccount::PrimaryGroup::shared))
        return;

    for (const mode_t mask : { (mode_t) 022, (mode_t) 002, (mode_t) 0 })
    {
        SCOPED_TRACE ("under the umask " + juce::String::formatted ("%03o", (unsigned) mask).toStdString());
        const auto top = freshNameInTmp ("private"), deeper = top.getChildFile ("config");
        const juce::ScopeGuard removeIt { [&] { Velmora::Platform::deleteRecursively (top); } };

        ::setenv (variable, deeper.getFullPathName().toRawUTF8(), 1);
        const auto umaskBefore = ::umask (mask);
        const auto verdict = judged();
        ::umask (umaskBefore);
        ::unsetenv (variable);

        EXPECT_EQ (verdict, "own");

        for (const auto& folder : { top, deeper })
            EXPECT_EQ (whyNotMadeAsOwn (folder), "");
    }
}
}
