// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

/** Whether someone other than an item's owner can change it: the one rule the installer's
    checks of its records and their folders use. */
namespace Velmora::Installer::OtherUsers
{
    /** The accounts and groups of the system, as far as the rule needs them. The system's
        own (`ofThisSystem`) reads them through the name service; tests hand in their own. */
    struct Accounts
    {
        virtual ~Accounts() = default;

        /** The names the entry of `group` lists as its members; none when there is no such group. */
        virtual std::optional<std::vector<std::string>> membersOf (gid_t group) const = 0;

        /** Every account whose primary group is `group`. */
        virtual std::vector<uid_t> withPrimaryGroup (gid_t group) const = 0;

        /** The name of the account `user`, when there is one. */
        virtual std::optional<std::string> nameOf (uid_t user) const = 0;

        static const Accounts& ofThisSystem();
    };

    /** Whether `group` is the private group of `owner`: it is the primary group of that
        account and of no other, and its entry lists no member but that account. A user private
        group, as Debian and Ubuntu give each user, with the umask 002 that comes with it: its
        write permission lets no one else in. */
    bool isPrivateGroup (gid_t group, uid_t owner, const Accounts& accounts);

    /** Whether anyone but the owner can write to the item `info` describes: it is writable by
        others, or by a group other than its owner's private group. A folder whose sticky bit
        is set may be writable by all (others cannot replace what they do not own there) when
        `stickyFolderAllowed`. */
    bool canChange (const struct stat& info, const Accounts& accounts, bool stickyFolderAllowed);
}
