// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/AccessLists.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

/** Whether someone other than an item's owner can change it: the one rule every check of who
    else may change a record or a folder uses, in the installer and the program alike. Where it
    cannot be told (accounts that cannot be read whole, an access list that cannot be read),
    others can. */
namespace Velmora::OtherUsers
{
    /** The accounts and groups of the system, as far as the rule needs them. The system's
        own (`ofThisSystem`) reads them from its files and the name service; tests hand in
        their own. */
    struct Accounts
    {
        virtual ~Accounts() = default;

        /** Everyone the group lets in by name: the members every entry of the group with this
            id lists (one id may stand under several names), and the members and administrators
            its shadow entries (gshadow) list under each of those names, where this account may
            read them. None when there is no such group, when a password lets anyone in, or
            when the accounts cannot be read whole. */
        virtual std::optional<std::vector<std::string>> membersOf (gid_t group) const = 0;

        /** Every account whose primary group is `group`; none when the accounts cannot be read
            whole. */
        virtual std::optional<std::vector<uid_t>> withPrimaryGroup (gid_t group) const = 0;

        /** The name of the account `user`, when there is one. */
        virtual std::optional<std::string> nameOf (uid_t user) const = 0;

        static const Accounts& ofThisSystem();

        /** The accounts as the files `group`, `gshadow` and `passwd` (in the formats of
            /etc/group, /etc/gshadow and /etc/passwd) give them, read at every question. A
            gshadow that is missing, or that this account may not open, lets no one in (only
            root may read the system's); any other file that cannot be read, or holds a line of
            another form, makes every group count as one others are in. */
        static std::unique_ptr<Accounts> fromFiles (const juce::File& group, const juce::File& gshadow, const juce::File& passwd);
    };

    /** Whether `group` is the private group of `owner`: it is the primary group of that
        account and of no other, and its entries list no member but that account. A user private
        group, as Debian and Ubuntu give each user, with the umask 002 that comes with it: its
        write permission lets no one else in. */
    bool isPrivateGroup (gid_t group, uid_t owner, const Accounts& accounts);

    /** Whether anyone but the owner can write to the item `info` and `accessList` describe
        (AccessList::of its path): it is writable by others, or by a group other than its
        owner's private group, or its access list lets another user or group write (an entry
        the mask leaves write to), or that list cannot be read; or its file system lets other
        accounts past the modes it shows (FUSE mounted with allow_other and without
        default_permissions: a FAT stick through fusefat so mounted lets anyone write). A
        folder whose sticky bit is set may be writable by all (others cannot replace what they
        do not own there) when `stickyFolderAllowed`. */
    bool canChange (const struct stat& info, const AccessList& accessList, const Accounts& accounts, bool stickyFolderAllowed);
}
