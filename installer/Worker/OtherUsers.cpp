// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/OtherUsers.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace Velmora::Installer::OtherUsers
{
namespace
{
    // A buffer for the reentrant look-ups, grown while the system asks for more.
    template <typename Lookup>
    bool withBuffer (Lookup&& lookup)
    {
        std::vector<char> buffer (16384);

        for (;;)
        {
            const auto error = lookup (buffer);

            // Any result but ERANGE ends the loop. The size is tested before it doubles, so the
            // buffer runs from 16 KiB through 16 MiB to a last try at 32 MiB; ERANGE there returns
            // false.
            if (error != ERANGE || buffer.size() > (1u << 24))
                return error == 0;

            buffer.resize (buffer.size() * 2);
        }
    }

    struct SystemAccounts final : Accounts
    {
        std::optional<std::vector<std::string>> membersOf (gid_t group) const override
        {
            std::optional<std::vector<std::string>> members;

            withBuffer ([&] (std::vector<char>& buffer)
            {
                struct group entry {};
                struct group* found = nullptr;
                const auto error = ::getgrgid_r (group, &entry, buffer.data(), buffer.size(), &found);

                // An unknown group is no error: the call returns 0 and leaves `found` null, so
                // both are tested.
                if (error == 0 && found != nullptr)
                {
                    // Set before the loop, so a group that lists nobody gives an empty list, which
                    // is told apart from no group at all.
                    members.emplace();

                    // The names point into `buffer`, which ends with the look-up, so each is
                    // copied out.
                    for (auto** name = found->gr_mem; name != nullptr && *name != nullptr; ++name)
                        members->emplace_back (*name);
                }

                // Handed back so that withBuffer can retry on ERANGE; its own result is not
                // needed, as `members` stays unset on failure.
                return error;
            });

            return members;
        }

        std::vector<uid_t> withPrimaryGroup (gid_t group) const override
        {
            // The enumeration has one position for the whole process: one walk at a time.
            static std::mutex walking;
            const std::lock_guard<std::mutex> lock (walking);

            std::vector<uid_t> users;
            std::vector<char> buffer (16384);
            ::setpwent();

            for (;;)
            {
                struct passwd entry {};
                struct passwd* found = nullptr;
                const auto error = ::getpwent_r (&entry, buffer.data(), buffer.size(), &found);

                if (error == ERANGE && buffer.size() < (1u << 24))
                {
                    // The larger buffer is kept for the accounts that follow.
                    buffer.resize (buffer.size() * 2);
                    continue;
                }

                if (error != 0 || found == nullptr)
                    break;

                if (found->pw_gid == group)
                    users.push_back (found->pw_uid);
            }

            ::endpwent();
            return users;
        }

        std::optional<std::string> nameOf (uid_t user) const override
        {
            std::optional<std::string> name;

            withBuffer ([&] (std::vector<char>& buffer)
            {
                struct passwd entry {};
                struct passwd* found = nullptr;
                const auto error = ::getpwuid_r (user, &entry, buffer.data(), buffer.size(), &found);

                // Copied here because `pw_name` points into the buffer.
                if (error == 0 && found != nullptr)
                    name = found->pw_name;

                return error;
            });

            return name;
        }
    };
}

const Accounts& Accounts::ofThisSystem()
{
    static const SystemAccounts accounts;
    return accounts;
}

bool isPrivateGroup (gid_t group, uid_t owner, const Accounts& accounts)
{
    const auto members = accounts.membersOf (group);
    const auto name = accounts.nameOf (owner);

    // With the group or the owner's name unknown, nothing shows the group to be private, so it
    // counts as shared.
    if (! members.has_value() || ! name.has_value())
        return false;

    // Listing the owner itself lets no one else in; any other member does.
    if (std::any_of (members->begin(), members->end(), [&] (const std::string& member) { return member != *name; }))
        return false;

    const auto primary = accounts.withPrimaryGroup (group);
    // all_of holds for an empty list, so a group that is no account's primary one is ruled out
    // first. For owner 1000, { 1000 } passes and { 1000, 1001 } does not.
    return ! primary.empty() && std::all_of (primary.begin(), primary.end(), [owner] (uid_t user) { return user == owner; });
}

bool canChange (const struct stat& info, const Accounts& accounts, bool stickyFolderAllowed)
{
    // Comes before both write checks: a folder of mode 1777 passes when allowed, while a file with
    // the sticky bit is still judged by them.
    if (stickyFolderAllowed && S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0)
        return false;

    if ((info.st_mode & S_IWOTH) != 0)
        return true;

    // The accounts are looked up only when the group may write: mode 0755 ends at the first test,
    // 0775 asks whether the group is private.
    return (info.st_mode & S_IWGRP) != 0 && ! isPrivateGroup (info.st_gid, info.st_uid, accounts);
}
}
