// SPDX-License-Identifier: GPL-3.0-or-later
// Access lists (POSIX ACLs) as the system keeps them, in the extended attribute
// "system.posix_acl_access": set by the tests through the system calls alone, so no tool need
// be installed.
#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/xattr.h>

namespace Velmora::Testing
{
    /** One entry: (tag, permissions, id). */
    struct AclEntry
    {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };

    constexpr std::uint16_t aclOwner = 0x01, aclUser = 0x02, aclOwningGroup = 0x04, aclGroup = 0x08, aclMask = 0x10, aclOthers = 0x20;
    constexpr std::uint32_t noId = 0xffffffff;
    constexpr const char* aclAttribute = "system.posix_acl_access";
    constexpr const char* defaultAclAttribute = "system.posix_acl_default";

    /** The entries in the stored form: a header (`version`) and the entries, little-endian. */
    inline std::vector<unsigned char> aclBytes (const std::vector<AclEntry>& entries, std::uint32_t version = 2)
    {
        std::vector<unsigned char> bytes;
        auto put = [&bytes] (std::uint32_t value, int size)
        {
            for (int i = 0; i < size; ++i)
                bytes.push_back ((unsigned char) (value >> (8 * i)));
        };

        put (version, 4);

        for (const auto& e : entries)
        {
            put (e.tag, 2);
            put (e.permissions, 2);
            put (e.id, 4);
        }

        return bytes;
    }

    /** Gives `item` the list (`attribute` the access list, or a folder's default list). */
    inline bool setAcl (const juce::File& item, const std::vector<AclEntry>& entries, const char* attribute = aclAttribute)
    {
        const auto bytes = aclBytes (entries);
        return ::setxattr (item.getFullPathName().toRawUTF8(), attribute, bytes.data(), bytes.size(), 0) == 0;
    }

    /** Why access lists cannot be set in `folder`, or empty when they can. */
    inline std::string whyNoAccessLists (const juce::File& folder)
    {
        const auto probe = folder.getChildFile ("acl probe");

        if (! probe.replaceWithText ("probe"))
            return "cannot write a probe file in " + folder.getFullPathName().toStdString();

        const bool set = setAcl (probe, { { aclOwner, 6, noId }, { aclUser, 6, 4343 }, { aclOwningGroup, 4, noId },
                                          { aclMask, 6, noId }, { aclOthers, 4, noId } });
        const auto reason = set ? std::string() : "this file system keeps no access lists (" + std::string (std::strerror (errno)) + ")";
        probe.deleteFile();
        return reason;
    }
}
