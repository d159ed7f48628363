// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/OrdinaryAccount.h"

#include "Support/SanitizerSlowdown.h"
#include "Utils/DescriptorWrites.h"
#include "Utils/FolderListing.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Testing
{
namespace
{
    constexpr const char* testAccountRun = "VELMORA_TEST_ACCOUNT_RUN";

    OrdinaryAccount nowhere (const std::string& why)
    {
        return { OrdinaryAccount::Where::nowhere, why };
    }

    // The account running the tests, whose primary group must be as `group` asks: a private
    // group as useradd gives one, or a group that lists another account.
    OrdinaryAccount runHere (OrdinaryAccount::PrimaryGroup wanted)
    {
        const auto* user = ::getpwuid (::geteuid());
        const auto* group = ::getgrgid (::getegid());
        std::string why;

        if (user == nullptr || group == nullptr)
            why = "the name service does not know this account (uid " + std::to_string (::geteuid()) + ") or its group";
        else
        {
            const std::string name (user->pw_name), groupName (group->gr_name);
            std::string someoneElse;

            for (auto** member = group->gr_mem; member != nullptr && *member != nullptr && someoneElse.empty(); ++member)
                if (name != *member)
                    someoneElse = *member;

            if (wanted == OrdinaryAccount::PrimaryGroup::shared)
            {
                if (someoneElse.empty())
                    why = "the primary group of this account (" + name + "), " + groupName + ", lists no other account";
            }
            else if (groupName != name)
                why = "this account (" + name + ") has no private group as useradd gives one: its group is " + groupName;
            else if (! someoneElse.empty())
                why = "the group of this account (" + name + ") lists " + someoneElse + " too";
        }

        if (why.empty())
            return {};

        if (OrdinaryAccount::isTheTestAccountsRun())
            ADD_FAILURE() << "velmoratest was not set up as this test asks: " << why;

        return nowhere (why);
    }

    bool isFreeId (unsigned id)
    {
        return ::getpwuid ((uid_t) id) == nullptr && ::getgrgid ((gid_t) id) == nullptr;
    }

    unsigned freeIdFrom (unsigned id)
    {
        while (! isFreeId (id))
            ++id;

        return id;
    }

    struct AccountFile
    {
        const char* name;
        juce::String added;
        bool shadow;   // only root and the group shadow may read it
    };

    // A copy of /etc/<name> with `added` at its end, in `folder`, owned as Debian keeps it.
    std::string copyWithAdded (const AccountFile& file, const juce::File& folder)
    {
        const auto original = juce::File ("/etc").getChildFile (file.name);
        struct stat info {};

        if (::stat (original.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return "there is no " + original.getFullPathName().toStdString() + " to stand in for";

        auto text = original.loadFileAsString();

        if (text.isNotEmpty() && ! text.endsWithChar ('\n'))
            text << "\n";

        text << file.added;

        uid_t owner = info.st_uid;
        gid_t group = info.st_gid;
        mode_t mode = info.st_mode & 07777;

        if (file.shadow)
        {
            const auto* shadowGroup = ::getgrnam ("shadow");
            owner = 0;
            group = shadowGroup != nullptr ? shadowGroup->gr_gid : info.st_gid;
            mode = 0640;
        }

        juce::MemoryInputStream content (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
        return OrdinaryAccount::writeAccountFile (folder.getChildFile (file.name), content, owner, group, mode);
    }

    // Whether `unshare` makes a mount namespace here; empty when it does, else why not.
    std::string whyNoMountNamespace()
    {
        juce::ChildProcess probe;

        if (! probe.start (juce::StringArray { "unshare", "--mount", "--propagation", "private", "/bin/true" },
                           juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return "unshare could not be started";

        const auto output = probe.readAllProcessOutput().trim();

        if (probe.waitForProcessToFinish (30000) && probe.getExitCode() == 0)
            return {};

        return "no mount namespace can be made here (unshare --mount: " + output.toStdString() + ")";
    }

    // Binds the copies over the system's files and the test executable into the folder (which
    // velmoratest can reach, unlike perhaps the build folder), then becomes velmoratest with
    // its groups, the primary group asked for and the umask 002, and runs the one test. $1
    // folder, $2 executable, $3 the account's id, $4 the test, $5 its primary group's id.
    constexpr const char* runAsTestAccount = R"sh(
set -e
exec > "$1/output" 2>&1
for file in passwd group shadow gshadow; do mount --bind "$1/$file" "/etc/$file"; done
mount --bind "$2" "$1/tests"
export VELMORA_TEST_ACCOUNT_RUN=1
exec setpriv --reuid="$3" --regid="$5" --init-groups -- /bin/sh -c 'umask 002 && exec "$@"' sh "$1/tests" --gtest_filter="$4"
)sh";

    // As root the test must run as velmoratest: where it cannot, it fails, naming why (a
    // machine without mount namespaces would otherwise pass every such test untried).
    OrdinaryAccount cannotRun (const std::string& why)
    {
        ADD_FAILURE() << "this test runs as the ordinary account velmoratest where the tests run as root, and it cannot: " << why;
        return nowhere (why);
    }

    OrdinaryAccount runAsTheTestAccount (OrdinaryAccount::PrimaryGroup primaryGroup)
    {
        if (const auto why = whyNoMountNamespace(); ! why.empty())
            return cannotRun (why);

        for (const auto* name : { "velmoratest", "velmorapeer" })
            if (::getpwnam (name) != nullptr)
                return cannotRun (std::string ("an account ") + name + " exists on this machine");

        if (::getgrnam ("velmorashared") != nullptr)
            return cannotRun ("a group velmorashared exists on this machine");

        const auto account = freeIdFrom (4242);
        const auto peer = freeIdFrom (account + 1);
        const auto shared = freeIdFrom (peer + 1);
        const auto a = juce::String (account), p = juce::String (peer), s = juce::String (shared);

        // Private (0700, as mkdtemp makes it) until the copies are written and have their
        // owners and modes; only then can velmoratest reach into it.
        char pattern[] = "/tmp/velmora-accounts-XXXXXX";

        if (::mkdtemp (pattern) == nullptr)
            return cannotRun ("could not make a folder in /tmp");

        const juce::File folder (pattern);
        const juce::ScopeGuard removeFolder { [&] { Velmora::Platform::deleteRecursively (folder); } };

        const AccountFile files[] = {
            { "passwd", "velmoratest:x:" + a + ":" + a + "::/home/velmoratest:/bin/sh\n"
                        "velmorapeer:x:" + p + ":" + p + "::/home/velmorapeer:/bin/sh\n", false },
            { "group", "velmoratest:x:" + a + ":\nvelmorapeer:x:" + p + ":\nvelmorashared:x:" + s + ":velmoratest,velmorapeer\n", false },
            { "shadow", "velmoratest:!:20000:0:99999:7:::\nvelmorapeer:!:20000:0:99999:7:::\n", true },
            { "gshadow", "velmoratest:!::\nvelmorapeer:!::\nvelmorashared:!::velmoratest,velmorapeer\n", true },
        };

        for (const auto& file : files)
            if (const auto why = copyWithAdded (file, folder); ! why.empty())
                return cannotRun (why);

        const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        const auto boundExecutable = folder.getChildFile ("tests");

        if (! boundExecutable.create().wasOk() || ::chmod (boundExecutable.getFullPathName().toRawUTF8(), 0755) != 0)
            return cannotRun ("could not make " + boundExecutable.getFullPathName().toStdString());

        if (::chmod (pattern, 0755) != 0)
            return cannotRun ("could not open " + folder.getFullPathName().toStdString() + " to velmoratest");

        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto name = juce::String (test->test_suite_name()) + "." + test->name();
        const auto group = primaryGroup == OrdinaryAccount::PrimaryGroup::shared ? s : a;

        juce::ChildProcess run;

        if (! run.start (juce::StringArray { "unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", runAsTestAccount,
                                             "sh", folder.getFullPathName(), executable.getFullPathName(), a, name, group }, 0))
        {
            ADD_FAILURE() << "could not start the run as velmoratest";
            return { OrdinaryAccount::Where::inItsOwnProcess, {} };
        }

        // A bound on a hang: the test itself takes a few seconds.
        const bool ended = run.waitForProcessToFinish ((int) (120000 * sanitizerSlowdown()));

        if (! ended)
            run.kill();

        const auto output = folder.getChildFile ("output").loadFileAsString();
        const bool exitedWell = ended && run.getExitCode() == 0;

        // A skip there (a file system without access lists, say) is this test's, with its reason.
        if (exitedWell && output.contains ("[  SKIPPED ] 1 test"))
            return nowhere ("as velmoratest: " + output.fromFirstOccurrenceOf ("Skipped\n", false, false)
                                                       .upToFirstOccurrenceOf ("\n[", false, false).trim().toStdString());

        const auto groupText = primaryGroup == OrdinaryAccount::PrimaryGroup::shared
                                   ? "the primary group velmorashared, which lists velmorapeer too,"
                                   : "a private group";

        if (exitedWell && output.contains ("[  PASSED  ] 1 test."))
            std::cout << "[ INFO     ] " << name << " passed as velmoratest (uid " << account
                      << "), an ordinary account with " << groupText << " and the umask 002, in a mount namespace of its own\n";
        else
            ADD_FAILURE() << name << " did not pass as velmoratest (uid " << account << ")"
                          << (ended ? "" : ": it did not end within two minutes") << ". Its output:\n" << output;

        return { OrdinaryAccount::Where::inItsOwnProcess, {} };
    }
}

std::string OrdinaryAccount::writeAccountFile (const juce::File& copy, juce::InputStream& content, uid_t owner, gid_t group, mode_t mode)
{
    const auto path = copy.getFullPathName();

    // A new file (never an existing name, never through a link) that only its maker can read
    // until it is whole and has its owner and mode.
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (fd < 0)
        return "could not make " + path.toStdString() + " (" + std::strerror (errno) + ")";

    const juce::ScopeGuard closeIt { [fd] { ::close (fd); } };
    char buffer[8192];

    for (;;)
    {
        const auto got = content.read (buffer, (int) sizeof (buffer));

        if (got <= 0)
            break;

        if (! Velmora::Platform::writeAllTo (fd, buffer, (size_t) got))
            return "could not write " + path.toStdString() + " (" + std::strerror (errno) + ")";
    }

    if (::fchown (fd, owner, group) != 0 || ::fchmod (fd, mode) != 0)
        return "could not give " + path.toStdString() + " the owner and mode of the system's";

    return {};
}

bool OrdinaryAccount::isTheTestAccountsRun()
{
    return std::getenv (testAccountRun) != nullptr;
}

OrdinaryAccount OrdinaryAccount::forThisTest (PrimaryGroup primaryGroup)
{
    return ::geteuid() == 0 ? runAsTheTestAccount (primaryGroup) : runHere (primaryGroup);
}

bool OrdinaryAccount::goesOnHere (PrimaryGroup primaryGroup)
{
    const auto account = forThisTest (primaryGroup);

    if (account.ranInItsOwnProcess())
        return false;

    if (! account.canRunHere())
    {
        [&account] { GTEST_SKIP() << account.why; }();
        return false;
    }

    return true;
}
}
