// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/OrdinaryAccount.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"

#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace OrdinaryAccountTests
{
using namespace Velmora::Testing;

namespace
{
    /** The text of an account file, read out while noting the mode `copy` has when its
        content is first asked for: before any of it is written. */
    class WatchedText final : public juce::MemoryInputStream
    {
    public:
        WatchedText (const juce::String& text, const juce::File& copyToWatch)
            : juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), copy (copyToWatch)
        {
        }

        int read (void* destination, int size) override
        {
            if (! looked)
            {
                looked = true;
                struct stat info {};
                modeBeforeContent = ::lstat (copy.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
            }

            return juce::MemoryInputStream::read (destination, size);
        }

        int modeBeforeContent = -1;

    private:
        juce::File copy;
        bool looked = false;
    };
}

// The copies of the account files hold password hashes (the shadow files): one that others
// could read while it was written, in a folder they may enter, gave them away for a moment.
// Each is made readable by its maker only, under a name no one else holds, whatever the umask,
// and gets its owner and mode once it is whole.
TEST (OrdinaryAccount, TheCopiesOfTheAccountFilesAreTheirMakersAloneUntilWhole)
{
    const TempFolder temp;
    const auto copy = temp / "shadow";
    const juce::String text ("velmoratest:!:20000:0:99999:7:::\n");

    const auto umask = ::umask (0);
    WatchedText content (text, copy);
    const auto why = OrdinaryAccount::writeAccountFile (copy, content, ::geteuid(), ::getegid(), 0640);
    ::umask (umask);

    ASSERT_EQ (why, "");
    EXPECT_EQ (content.modeBeforeContent, 0600) << "the mode the copy had before its content was written (octal " << std::oct
                                                << content.modeBeforeContent << ")";
    EXPECT_EQ (copy.loadFileAsString(), text);

    struct stat info {};
    ASSERT_EQ (::stat (copy.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);

    // A name someone else took first (here a link to a file of theirs) is not written through.
    const auto planted = temp / "planted";
    ASSERT_TRUE (planted.replaceWithText ("theirs"));
    const auto linked = temp / "gshadow";
    ASSERT_TRUE (planted.createSymbolicLink (linked, false));
    WatchedText more (text, linked);
    EXPECT_NE (OrdinaryAccount::writeAccountFile (linked, more, ::geteuid(), ::getegid(), 0640), "");
    EXPECT_EQ (planted.loadFileAsString(), "theirs");
}

// Where the tests run as root, a test of who may change what must run as the ordinary account:
// without a mount namespace to run it in, it fails, naming why, rather than pass untried.
TEST (OrdinaryAccount, AsRootATestThatCannotRunAsTheAccountFailsNamingWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only where the tests run as root must a test run as the ordinary account";

    // An unshare that makes no namespace, first on the search path.
    const TempFolder temp;
    const auto unshare = temp / "unshare";
    ASSERT_TRUE (unshare.replaceWithText ("#!/bin/sh\necho 'unshare: unshare failed: Operation not permitted' >&2\nexit 1\n",
                                        false, false, "\n"));
    ASSERT_TRUE (unshare.setExecutePermission (true));

    const auto path = Velmora::Platform::getEnvironmentBytes ("PATH").value_or ("/usr/bin:/bin");
    ::setenv ("PATH", (temp.getFile().getFullPathName().toStdString() + ":" + path).c_str(), 1);

    EXPECT_NONFATAL_FAILURE (OrdinaryAccount::forThisTest(),
                             "cannot: no mount namespace can be made here (unshare --mount: unshare: unshare failed: Operation not permitted)");

    ::setenv ("PATH", path.c_str(), 1);
}
}
