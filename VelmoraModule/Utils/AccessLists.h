// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

namespace Velmora
{
    /** An item's access list beyond its mode (a POSIX ACL): who besides the owner, the group
        and all others may do what with it, as the system keeps it (the extended attribute
        "system.posix_acl_access"). Read-only data; any thread. */
    struct AccessList
    {
        enum class Tag : std::uint16_t { owner = 0x01, user = 0x02, owningGroup = 0x04, group = 0x08, mask = 0x10, others = 0x20 };

        static constexpr std::uint16_t readBit = 0x04, writeBit = 0x02, executeBit = 0x01;

        /** The id of an entry that names no one (the owner, the owning group, the mask, others). */
        static constexpr std::uint32_t noId = 0xffffffff;

        /** The name of the extended attribute that holds an item's list. */
        static constexpr const char* attributeName = "system.posix_acl_access";

        struct Entry
        {
            Tag tag;
            std::uint16_t permissions;
            std::uint32_t id;   ///< the user or group of a `user` or `group` entry
        };

        /** none: the item has no list beyond its mode (or its file system keeps none);
            unreadable: it has one that could not be read or does not read as one. */
        enum class State { none, entries, unreadable };

        State state = State::none;
        std::vector<Entry> entries;

        /** The list of the item at `path`, a link not followed. */
        static AccessList of (const char* path);

        /** The list in the stored form: a header (version 2) and entries of tag, permissions
            and id, little-endian. Any other form is unreadable. */
        static AccessList parse (const void* bytes, size_t size);

        /** The entries in that stored form, in the order the system takes them (by tag, then
            by id): what an item is given as its list. */
        std::vector<unsigned char> toBytes() const;

        /** The permission bits (of `mode`, an item's mode with this list) that let no one do
            more without the list than the list let them: the owner keeps its bits; the group's
            are what the owning group's entry, the named users' entries and the mask all grant
            (a named user may be in the owning group); all others' are what their entry and
            every named user's and group's entry grant, through the mask (a named user or group
            then counts as others). With no list, `mode` as it is; with one that cannot be read,
            the owner's bits alone. The set-ID and sticky bits are kept. */
        std::uint32_t modeGrantingNoMore (std::uint32_t mode) const;
    };
}
