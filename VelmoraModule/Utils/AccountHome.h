// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace Velmora::Platform
{
    /** The home folder the program and the framework use, and whether it is the running
        account's own.

        Root that starts a program with a user's HOME (`sudo -E`, which on Debian keeps the
        caller's HOME, or `env HOME=/home/u`) would make the program's folders, settings, logs
        and locks there as root's, and the user's own program could no longer change them. A
        program that must make nothing in a home that is not its account's asks here before it
        touches that home, its display included (the display's libraries make folders below
        HOME as they start).

        The home is HOME as the framework reads it (the account's own folder where HOME is
        unset or not UTF-8). It is opened once, the system following its links as for any use
        of the path, and the folder so reached is judged: it must be a folder whose owner is the
        account this process runs as (its effective user). Any thread but the audio thread. */
    struct AccountHome
    {
        juce::File folder;
        bool isOwn = false;

        /** When it is not the running account's: a clause naming the folder, its owner and the
            account to run as, to follow "... cannot start: " (it ends without a full stop);
            or why the folder cannot be judged. Empty when it is the running account's. */
        juce::String whyNotOwn;
    };

    AccountHome judgeAccountHome();

    /** The name of the account `user`, or "uid" and the number where no account has it. */
    juce::String accountName (uid_t user);

    /** `path` quoted for a POSIX shell (in single quotes), for a command a message shows. */
    juce::String shellQuoted (const juce::String& path);
}
