// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/CarriedOver.h"

#include "Utils/FileReplacement.h"

#include "Utils/AccessLists.h"
#include "Utils/OtherUsers.h"
#include "Utils/SystemError.h"
#include "Utils/Utf8.h"

#include <cerrno>
#include <optional>
#include <vector>

#include <sys/xattr.h>
#include <unistd.h>

namespace Velmora::FileReplacement
{
namespace
{
    /** Whether a failure to read or give an attribute says that it is refused (by the file
        system, which may not hold it or not in that form, or by a policy over this process)
        rather than that something went wrong: a disk that is full, say. */
    bool isRefused (int error)
    {
        return fileSystemHoldsNone (error) || error == EACCES || error == EINVAL;
    }

    /** Whether an attribute decides who may do what with the file: an access list, a security
        label, any list a file system keeps of its own ("system.nfs4_acl" on NFS). */
    bool decidesAccess (const std::string& name)
    {
        return name.rfind ("system.", 0) == 0 || name.rfind ("security.", 0) == 0;
    }

    /** The names of the extended attributes of the item at `path` (a link not followed), each
        as it is; none where its file system keeps none. Nothing, with errno set, when they
        cannot be listed. */
    std::optional<std::vector<std::string>> attributeNamesOf (const std::string& path)
    {
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            const auto needed = ::llistxattr (path.c_str(), nullptr, 0);

            if (needed < 0)
                return errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOENT ? std::optional<std::vector<std::string>> (std::vector<std::string>())
                                                                                  : std::nullopt;

            std::vector<char> list ((size_t) needed + 1);
            const auto got = ::llistxattr (path.c_str(), list.data(), list.size());

            if (got < 0 && errno == ERANGE)
                continue; // more were added since they were measured

            if (got < 0)
                return std::nullopt;

            std::vector<std::string> names;

            for (size_t at = 0; at < (size_t) got;)
            {
                const std::string name (list.data() + at);
                at += name.size() + 1;

                if (! name.empty())
                    names.push_back (name);
            }

            return names;
        }

        errno = ERANGE;
        return std::nullopt;
    }

    /** The value of the extended attribute `name` of the item at `path` (a link not followed),
        every byte as it is. Nothing, with errno set, when it cannot be read. */
    std::optional<std::string> attributeOf (const std::string& path, const std::string& name)
    {
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            const auto needed = ::lgetxattr (path.c_str(), name.c_str(), nullptr, 0);

            if (needed < 0)
                return std::nullopt;

            std::string value ((size_t) needed, '\0');
            const auto got = ::lgetxattr (path.c_str(), name.c_str(), value.data(), value.size());

            if (got < 0 && errno == ERANGE)
                continue; // it grew since it was measured

            if (got < 0)
                return std::nullopt;

            value.resize ((size_t) got);
            return value;
        }

        errno = ERANGE;
        return std::nullopt;
    }

    /** An account as a message names it: its name where it has one, and its id. */
    juce::String shownAccount (uid_t user)
    {
        const auto name = OtherUsers::Accounts::ofThisSystem().nameOf (user);
        const auto id = "user id " + juce::String ((juce::int64) user);
        return name.has_value() && Utf8::isValid (name->data(), name->size()) ? juce::String::fromUTF8 (name->c_str()) + " (" + id + ")" : id;
    }

    /** Gives the new file the old one's owner and group, where the process may: root gives
        both, an account gives its own files only its own groups. Why not, when it cannot. */
    juce::String giveOwnerAndGroup (int fd, const struct stat& old)
    {
        struct stat now {};

        if (::fstat (fd, &now) != 0)
            return "the new file cannot be examined: " + Platform::systemErrorText (errno);

        if (now.st_uid == old.st_uid && now.st_gid == old.st_gid)
            return {};

        if (::fchown (fd, old.st_uid, old.st_gid) == 0)
            return {};

        if (now.st_uid != old.st_uid)
            return "it belongs to " + shownAccount (old.st_uid) + ", whom this account cannot make the owner of a new file";

        if (::fchown (fd, (uid_t) -1, old.st_gid) == 0)
            return {};

        return "its group (group id " + juce::String ((juce::int64) old.st_gid) + ") is not one this account can give a new file";
    }
}

CarriedOver carryOver (int fd, const std::string& oldPath, const struct stat& old)
{
    if (auto why = giveOwnerAndGroup (fd, old); why.isNotEmpty())
        return { {}, why };

    const auto names = attributeNamesOf (oldPath);

    if (! names.has_value())
        return { "attributes: " + Platform::systemErrorText (errno), {} };

    bool tookAccessList = false;

    for (const auto& name : *names)
    {
        // Powers given to a program, like the set-ID bits: a save never hands them on.
        if (name == "security.capability")
            continue;

        const auto value = attributeOf (oldPath, name);

        if (! value.has_value())
        {
            if (errno == ENODATA)
                continue; // gone since it was listed

            const auto why = Platform::systemErrorText (errno);

            if (! isRefused (errno))
                return { "attribute " + Utf8::forMessage (name) + ": " + why, {} };

            if (decidesAccess (name))
                return { {}, "its attribute " + Utf8::forMessage (name) + " cannot be read (" + why + ")" };

            continue; // data this process may not read, which grants no one anything
        }

        if (::fsetxattr (fd, name.c_str(), value->data(), value->size(), 0) == 0)
        {
            tookAccessList = tookAccessList || name == AccessList::attributeName;
            continue;
        }

        const auto why = Platform::systemErrorText (errno);

        if (! isRefused (errno))
            return { (name == AccessList::attributeName ? juce::String ("access list") : "attribute " + Utf8::forMessage (name)) + ": " + why, {} };

        if (decidesAccess (name))
            return { {}, "its attribute " + Utf8::forMessage (name) + " cannot be given to a new file (" + why + ")" };
    }

    // A list the new file took from its folder's default list (and not the old file's) would
    // let in whom the old file kept out.
    if (! tookAccessList)
    {
        const auto hasList = ::fgetxattr (fd, AccessList::attributeName, nullptr, 0) >= 0
                          || (errno != ENODATA && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS);

        if (hasList && ::fremovexattr (fd, AccessList::attributeName) != 0 && errno != ENODATA)
            return { {}, "the access list the new file took from its folder cannot be taken away (" + Platform::systemErrorText (errno) + ")" };
    }

    const auto mode = (mode_t) (old.st_mode & 07777 & ~(S_ISUID | S_ISGID));

    if (::fchmod (fd, mode) != 0 && ! fileSystemHoldsNone (errno))
        return { "permissions: " + Platform::systemErrorText (errno), {} };

    return {};
}
}
