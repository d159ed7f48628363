// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/OtherUsers.h"

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <sys/types.h>

namespace Velmora::Installer
{
    /** The folder that holds the installer's lock, opened as a descriptor once every folder on
        its way has been judged, and only then made where it is missing.

        Each folder from the top down is opened from the one above it without following a link
        (along the real path of the part that exists) and judged on what was opened: it must
        belong to this account or root, and no one else may change it (OtherUsers::canChange; a
        folder whose sticky bit is set may be writable by all). The folder where a missing one
        must be made, and every folder made, must be this account's own. So nothing is made in
        a folder of another account's: root run with a user's HOME (`sudo -E`) makes nothing in
        that home, and a folder another account made there is named with its owner and what
        gives it back, in place of the system's "Permission denied". Missing folders are made
        by FileWriting::createFolder, the account's alone (0700). Message thread. */
    class LockFolder
    {
    public:
        LockFolder (const juce::File& folder, const OtherUsers::Accounts& accounts);
        ~LockFolder();

        /** The folder opened, or -1 when it could not be (getProblem says why). */
        int getDescriptor() const noexcept { return fd; }
        const juce::String& getProblem() const noexcept { return problem; }

        /** "<item> belongs to <owner>, not to <this account>, which the installer runs as",
            and, when `remedy` is given (such as "remove it (rm -- '...')"), "; ", the remedy and
            ", and start the installer again". */
        static juce::String belongsToAnother (const juce::String& item, uid_t owner, const juce::String& remedy = {});

        /** " as root" where the installer does not run as root, else nothing: for a remedy
            that only root can carry out. */
        static juce::String asRoot();

        /** "take their write access away (chmod g-w -- '<folder>')": the command, as a user
            would type it, that leaves no one but its owner able to change a folder whose mode
            `info` gives ("o-w" or "go-w" as its mode lets everyone write), " as root" where
            root owns it and the installer is not root. With an access list, the group's bits
            are its mask: taking them away takes write away from every user and group the list
            names as well. */
        static juce::String takeWriteFromOthers (const juce::String& folder, const struct stat& info);

    private:
        bool step (const juce::String& name, const juce::File& path, bool makesHere, bool isTheLocksFolder);
        bool judge (const juce::File& path, bool makesHere, bool isTheLocksFolder);

        const OtherUsers::Accounts& accounts;
        int fd = -1;
        juce::String problem;
        bool aboveIsOwn = false;    ///< whether the folder judged last is this account's
        juce::File rootsInOwn;      ///< the first folder of root's met in one of this account's

        JUCE_DECLARE_NON_COPYABLE (LockFolder)
    };
}
