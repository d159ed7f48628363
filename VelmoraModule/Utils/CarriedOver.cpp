// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/CarriedOver.h"

#include "Utils/FileReplacement.h"
#include "Utils/InterruptedSaves.h"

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

    bool startsWith (const std::string& name, const char* start)
    {
        return name.rfind (start, 0) == 0;
    }

    /** Whether an attribute decides who may do what with the file: an access list or any list
        a file system keeps of its own ("system.nfs4_acl" on NFS), or the label a security
        module judges the file by (SELinux's, Smack's, and those the kernel's BPF module reads,
        "security.bpf.*"). Any other attribute of the security name space (one root gave a
        file for its own ends) lets no one in or out, as a user attribute does not. */
    bool decidesAccess (const std::string& name)
    {
        return startsWith (name, "system.") || name == "security.selinux" || startsWith (name, "security.SMACK64")
            || startsWith (name, "security.bpf.");
    }

    /** Whether the kernel keeps an attribute itself, from the file's bytes and its other
        attributes: the integrity hash and its seal (IMA's and EVM's). An old file's value does
        not fit a new file's bytes, and where the kernel keeps them it gives the new file its
        own, so it is never carried over. */
    bool keptByTheKernel (const std::string& name)
    {
        return name == "security.ima" || name == "security.evm";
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

    /** The value of an extended attribute that `get` reads (as getxattr does: its size when
        given no room), every byte as it is. Nothing, with errno set, when it cannot be read. */
    template <typename Get>
    std::optional<std::string> attributeValue (Get&& get)
    {
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            const auto needed = get (nullptr, (size_t) 0);

            if (needed < 0)
                return std::nullopt;

            std::string value ((size_t) needed, '\0');
            const auto got = get (value.data(), value.size());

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

    /** The value of the extended attribute `name` of the item at `path` (a link not followed). */
    std::optional<std::string> attributeOf (const std::string& path, const std::string& name)
    {
        return attributeValue ([&] (void* into, size_t size) { return ::lgetxattr (path.c_str(), name.c_str(), into, size); });
    }

    /** The value of the extended attribute `name` of the file open at `fd`. */
    std::optional<std::string> attributeOf (int fd, const std::string& name)
    {
        return attributeValue ([&] (void* into, size_t size) { return ::fgetxattr (fd, name.c_str(), into, size); });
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
        // Powers given to a program, like the set-ID bits: a save never hands them on. What
        // the kernel keeps itself it gives the new file itself. The mark of a save that wrote
        // into the old file and was cut short ends with the old file: the new one is whole.
        if (name == "security.capability" || keptByTheKernel (name) || name == markName)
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

        // One the new file has already, as the old file has it (a label the policy gives every
        // new file there, a list from the folder's default list): nothing to give.
        if (const auto own = attributeOf (fd, name); own.has_value() && *own == *value)
        {
            tookAccessList = tookAccessList || name == AccessList::attributeName;
            continue;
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
