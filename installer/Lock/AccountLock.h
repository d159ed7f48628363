// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/OtherUsers.h"

#include <juce_core/juce_core.h>

namespace Velmora::Installer
{
    /** One installer per account: a lock file of the account's own, held (flock) while the
        installer runs and let go by the system when the process ends, however it ends. Another
        account's installer holds a lock of its own and never stops this one.

        The folders on the way are judged before anything is made in them (LockFolder): the
        lock is never made in a folder of another account's, so root run with a user's HOME
        leaves nothing there that the user's own installer could not open. The file is opened
        in its judged folder without following a link and must be a regular file of this
        account's that no one else can change (OtherUsers::canChange): else someone else could
        take it away and let a second installer of this account in. A lock that cannot be
        taken so fails, saying why; one of another account's names its owner and how it goes.
        Message thread. */
    class AccountLock
    {
    public:
        enum class State
        {
            held,       ///< this process holds it
            running,    ///< another process of this account holds it: an installer is running
            failed      ///< it cannot be taken (getProblem says why)
        };

        /** Takes the lock `file`, making its folders when missing (the account's alone). */
        explicit AccountLock (const juce::File& file,
                              const OtherUsers::Accounts& accounts = OtherUsers::Accounts::ofThisSystem());
        ~AccountLock();

        State getState() const noexcept { return state; }
        const juce::String& getProblem() const noexcept { return problem; }

        /** The installer's lock: "Velmora Installer.lock" in Thornquill in the user's state
            folder (Platform::Folder::userState). */
        static juce::File installerLockFile();

    private:
        int fd = -1;
        State state = State::failed;
        juce::String problem;

        JUCE_DECLARE_NON_COPYABLE (AccountLock)
    };
}
