// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <vector>

namespace Velmora::Platform
{
    /** The home folder the program and the framework use, and whether it is the running
        account's own, with every other folder the program takes from a variable.

        Root that starts a program with a user's HOME (`sudo -E`, which on Debian keeps the
        caller's HOME, or `env HOME=/home/u`) would make the program's folders, settings, logs
        and locks there as root's, and the user's own program could no longer change them. So
        would root with its own HOME but the user's XDG_* variables (`su` without `-`, or
        `sudo -E` where HOME is reset): the state, data, cache and runtime folders they name
        would get root's folders and files. A program that must make nothing in another
        account's folders asks here before it touches any of them, its display included (the
        display's libraries make folders below HOME and XDG_RUNTIME_DIR as they start).

        The home is HOME as the framework reads it (the account's own folder where HOME is
        unset or not UTF-8). It is opened once, the system following its links as for any use
        of the path, and the folder so reached is judged: it must be a folder whose owner is the
        account this process runs as (its effective user). Each variable of `folderVariables`
        that names an absolute path (one that is unset, relative or not UTF-8 is not used) is
        judged by the same rule: its folder must be this account's, and so must every link on
        the path to it that is not root's (another account may point its own elsewhere).

        Where the folder does not exist yet, the nearest folder above it that does (where it
        would be made) decides. This account's: the folder is left for the program to make.
        A shared place such as /tmp (root's, its sticky bit set, so that no one may rename or
        remove there what is not theirs: judgeWorkingPlace): a name not taken yet is anyone's
        to take, so the folder is made now, with any missing on its way, each exclusively and
        never through a link, the account's alone (0700, whatever the umask), and each judged
        as made before anything is made in it (this account's alone, and no one else may
        change it); a name found taken meanwhile is
        judged as any folder that is there, opened without following a link. Anything else
        (another account's folder, or root's where this account may not make one): the folder
        is another account's to make, and nothing is made. The folders made are kept only when
        every folder passes; otherwise they go again and nothing is left. Any thread but the
        audio thread. */
    struct AccountHome
    {
        juce::File folder;
        bool isOwn = false;

        /** When the home or a variable's folder is not the running account's: a clause naming
            the variable, the folder, its owner and how to run instead, to follow "... cannot
            start: " (it ends without a full stop); or why the folder cannot be judged. It
            speaks of su and sudo (which hand a process the caller's variables) only where the
            process runs as root with a user's folder, or as a user with root's. Empty when all
            are the running account's. */
        juce::String whyNotOwn;
    };

    AccountHome judgeAccountHome (const std::vector<const char*>& folderVariables = {});

    /** The variables naming folders the desktop program, or a library it loads, makes or
        writes in: XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME and
        XDG_RUNTIME_DIR. */
    std::vector<const char*> programFolderVariables();

    /** The program's, and those that move the installer's roots: VELMORA_INSTALL_PREFIX,
        VELMORA_VST3_DIR, VELMORA_COMMON_DATA_DIR and VELMORA_APPLICATIONS_DIR. */
    std::vector<const char*> installerFolderVariables();

    /** The name of the account `user`, or "uid" and the number where no account has it. */
    juce::String accountName (uid_t user);

    /** `path` quoted for a POSIX shell (in single quotes), for a command a message shows. */
    juce::String shellQuoted (const juce::String& path);
}
