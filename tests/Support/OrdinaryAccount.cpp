// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/OrdinaryAccount.h"

#include "Support/SanitizerSlowdown.h"
#include "Utils/FolderListing.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>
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

    // The account running the tests, which must have a private group as useradd gives one.
    OrdinaryAccount runHere()
    {
        const auto* user = ::getpwuid (::geteuid());
        const auto* group = ::getgrgid (::getegid());
        std::string why;

        if (user == nullptr || group == nullptr)
            why = "the name service does not know this account (uid " + std::to_string (::geteuid()) + ") or its group";
        else if (std::string (group->gr_name) != user->pw_name)
            why = "this account (" + std::string (user->pw_name) + ") has no private group as useradd gives one: its group is "
                + group->gr_name;
        else
            for (auto** member = group->gr_mem; member != nullptr && *member != nullptr && why.empty(); ++member)
                if (std::string (*member) != user->pw_name)
                    why = "the group of this account (" + std::string (user->pw_name) + ") lists " + *member + " too";

        if (why.empty())
            return {};

        if (OrdinaryAccount::isTheTestAccountsRun())
            ADD_FAILURE() << "velmoratest was not set up as useradd sets up an account: " << why;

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

        const auto copy = folder.getChildFile (file.name);

        if (! copy.replaceWithText (text + file.added, false, false, "\n"))
            return "could not write " + copy.getFullPathName().toStdString();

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

        const auto path = copy.getFullPathName().toRawUTF8();

        if (::chown (path, owner, group) != 0 || ::chmod (path, mode) != 0)
            return "could not give " + copy.getFullPathName().toStdString() + " the owner and mode of the system's";

        return {};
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
    // its groups and the umask 002, and runs the one test. $1 folder, $2 executable, $3 the
    // account's id, $4 the test.
    constexpr const char* runAsTestAccount = R"sh(
set -e
exec > "$1/output" 2>&1
for file in passwd group shadow gshadow; do mount --bind "$1/$file" "/etc/$file"; done
mount --bind "$2" "$1/tests"
export VELMORA_TEST_ACCOUNT_RUN=1
exec setpriv --reuid="$3" --regid="$3" --init-groups -- /bin/sh -c 'umask 002 && exec "$@"' sh "$1/tests" --gtest_filter="$4"
)sh";

    OrdinaryAccount runAsTheTestAccount()
    {
        if (const auto why = whyNoMountNamespace(); ! why.empty())
            return nowhere (why);

        for (const auto* name : { "velmoratest", "velmorapeer" })
            if (::getpwnam (name) != nullptr)
                return nowhere (std::string ("an account ") + name + " exists on this machine");

        if (::getgrnam ("velmorashared") != nullptr)
            return nowhere ("a group velmorashared exists on this machine");

        const auto account = freeIdFrom (4242);
        const auto peer = freeIdFrom (account + 1);
        const auto shared = freeIdFrom (peer + 1);
        const auto a = juce::String (account), p = juce::String (peer), s = juce::String (shared);

        char pattern[] = "/tmp/velmora-accounts-XXXXXX";

        if (::mkdtemp (pattern) == nullptr || ::chmod (pattern, 0755) != 0)
            return nowhere ("could not make a folder in /tmp");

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
                return nowhere (why);

        const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        const auto boundExecutable = folder.getChildFile ("tests");

        if (! boundExecutable.create().wasOk() || ::chmod (boundExecutable.getFullPathName().toRawUTF8(), 0755) != 0)
            return nowhere ("could not make " + boundExecutable.getFullPathName().toStdString());

        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto name = juce::String (test->test_suite_name()) + "." + test->name();

        juce::ChildProcess run;

        if (! run.start (juce::StringArray { "unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", runAsTestAccount,
                                             "sh", folder.getFullPathName(), executable.getFullPathName(), a, name }, 0))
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

        if (exitedWell && output.contains ("[  PASSED  ] 1 test."))
            std::cout << "[ INFO     ] " << name << " passed as velmoratest (uid " << account
                      << "), an ordinary account with a private group and the umask 002, in a mount namespace of its own\n";
        else
            ADD_FAILURE() << name << " did not pass as velmoratest (uid " << account << ")"
                          << (ended ? "" : ": it did not end within two minutes") << ". Its output:\n" << output;

        return { OrdinaryAccount::Where::inItsOwnProcess, {} };
    }
}

bool OrdinaryAccount::isTheTestAccountsRun()
{
    return std::getenv (testAccountRun) != nullptr;
}

OrdinaryAccount OrdinaryAccount::forThisTest()
{
    return ::geteuid() == 0 ? runAsTheTestAccount() : runHere();
}
}
