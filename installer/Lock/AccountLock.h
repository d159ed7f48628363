// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Installer
{
    /** One installer per account: a lock file of the account's own, held (flock) while the
        installer runs and let go by the system when the process ends, however it ends. Another
        account's installer holds a lock of its own and never stops this one.

        The file is opened without following a link and must be a regular file of this
        account's, in folders no other user can change (SafePaths::checkNotWritableByOthers):
        else someone else could take it away and let a second installer of this account in. A
        lock that cannot be taken so fails, saying why. Message thread. */
    class AccountLock
    {
    public:
        enum class State
        {
            held,       ///< this process holds it
            running,    ///< another process of this account holds it: an installer is running
            failed      ///< it cannot be taken (getProblem says why)
        };

        /** Takes the lock `file`, making its folders when missing. */
        explicit AccountLock (const juce::File& file);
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
