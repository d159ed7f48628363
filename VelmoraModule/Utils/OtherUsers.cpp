// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/OtherUsers.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/sysmacros.h>

namespace Velmora::OtherUsers
{
namespace
{
    /** Whether the file system that holds items of `device` lets other accounts change them
        whatever modes it shows: a FUSE file system (a FAT stick through fusefat, say) mounted
        with `allow_other` but without `default_permissions`, so that the kernel checks no
        mode and its program (fusefat checks none) lets every account write a folder it shows
        as its owner's alone. Without `allow_other` no other account may enter it at all; with
        `default_permissions` the kernel checks the modes shown (those the mount's uid, gid and
        umask give), as it does on a kernel's own FAT. Mounts that cannot be read count as
        such a file system. */
    bool letsOthersPastTheModes (dev_t device)
    {
        std::ifstream mounts ("/proc/self/mountinfo");

        if (! mounts.is_open())
            return true;

        const auto wanted = std::to_string (major (device)) + ":" + std::to_string (minor (device));

        // "36 35 0:40 / /media/stick rw,nosuid - fuse.fusefat fusefat rw,user_id=0,allow_other"
        for (std::string line; std::getline (mounts, line);)
        {
            std::istringstream fields (line);
            std::string id, parent, numbers, field;

            if (! (fields >> id >> parent >> numbers) || numbers != wanted)
                continue;

            while (fields >> field && field != "-") {}

            std::string type, source, options;

            if (! (fields >> type >> source >> options))
                return true;

            if (type != "fuse" && type != "fuseblk" && type.rfind ("fuse.", 0) != 0)
                return false;

            const auto has = [&options] (const std::string& option)
            {
                return ("," + options + ",").find ("," + option + ",") != std::string::npos;
            };

            return has ("allow_other") && ! has ("default_permissions");
        }

        return false;
    }

    // Whether an entry of `list` lets anyone but the owner write: a named user or group, the
    // owning group, or all others, each as far as the mask lets write through.
    bool accessListLetsOthersWrite (const AccessList& list, const struct stat& info, const Accounts& accounts)
    {
        if (list.state == AccessList::State::none)
            return false;

        if (list.state == AccessList::State::unreadable)
            return true;

        using Tag = AccessList::Tag;
        const auto mask = std::find_if (list.entries.begin(), list.entries.end(),
                                        [] (const AccessList::Entry& e) { return e.tag == Tag::mask; });
        const bool maskLetsWrite = mask == list.entries.end() || (mask->permissions & AccessList::writeBit) != 0;

        for (const auto& entry : list.entries)
        {
            if ((entry.permissions & AccessList::writeBit) == 0)
                continue;

            switch (entry.tag)
            {
                case Tag::others:      return true;
                case Tag::user:        if (maskLetsWrite && entry.id != info.st_uid) return true; break;
                case Tag::owningGroup: if (maskLetsWrite && ! isPrivateGroup (info.st_gid, info.st_uid, accounts)) return true; break;
                case Tag::group:       if (maskLetsWrite && ! isPrivateGroup (entry.id, info.st_uid, accounts)) return true; break;
                case Tag::owner:
                case Tag::mask:        break;
            }
        }

        return false;
    }
}

bool isPrivateGroup (gid_t group, uid_t owner, const Accounts& accounts)
{
    const auto members = accounts.membersOf (group);
    const auto name = accounts.nameOf (owner);

    if (! members.has_value() || ! name.has_value())
        return false;

    // Listing the owner itself lets no one else in; any other member does.
    if (std::any_of (members->begin(), members->end(), [&] (const std::string& member) { return member != *name; }))
        return false;

    const auto primary = accounts.withPrimaryGroup (group);
    return primary.has_value() && ! primary->empty()
        && std::all_of (primary->begin(), primary->end(), [owner] (uid_t user) { return user == owner; });
}

bool canChange (const struct stat& info, const AccessList& accessList, const Accounts& accounts, bool stickyFolderAllowed)
{
    if (letsOthersPastTheModes (info.st_dev))
        return true;

    if (stickyFolderAllowed && S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0)
        return false;

    if ((info.st_mode & S_IWOTH) != 0)
        return true;

    if ((info.st_mode & S_IWGRP) != 0 && ! isPrivateGroup (info.st_gid, info.st_uid, accounts))
        return true;

    return accessListLetsOthersWrite (accessList, info, accounts);
}
}
