// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/AccessLists.h"

#include <algorithm>
#include <cerrno>

#include <sys/xattr.h>

namespace Velmora
{
namespace
{
    // Converts access lists between their stored bytes and a list of entries, and works out which
    // mode bits can stand in for a list. `of` fetches the attribute and hands it to `parse`;
    // `toBytes` is the way back. A list that cannot be understood is marked unreadable instead of
    // being treated as absent, and `modeGrantingNoMore` then falls back to the strictest answer.
    constexpr std::uint32_t accessListVersion = 2;
    constexpr size_t accessListHeaderSize = 4, accessListEntrySize = 8;

    // Goes from the last byte to the first, so the result does not depend on the machine's byte
    // order: 02 00 00 00 gives 2.
    std::uint32_t littleEndianAt (const unsigned char* bytes, size_t size)
    {
        std::uint32_t value = 0;

        for (size_t i = size; i-- > 0;)
            value = (value << 8) | bytes[i];

        return value;
    }

    bool isKnownTag (std::uint16_t tag)
    {
        using Tag = AccessList::Tag;

        for (const auto known : { Tag::owner, Tag::user, Tag::owningGroup, Tag::group, Tag::mask, Tag::others })
            if (tag == static_cast<std::uint16_t> (known))
                return true;

        return false;
    }
}

AccessList AccessList::parse (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    AccessList list;
    list.state = State::unreadable;

    // The length test has to come before the subtraction, which would wrap round for a shorter
    // input. Three entries make 4 + 3 * 8 = 28 bytes; a header alone passes as a list without
    // entries.
    if (bytes == nullptr || size < accessListHeaderSize || (size - accessListHeaderSize) % accessListEntrySize != 0
        || littleEndianAt (bytes, 4) != accessListVersion)
        return list;

    for (auto* at = bytes + accessListHeaderSize; at < bytes + size; at += accessListEntrySize)
    {
        const auto tag = (std::uint16_t) littleEndianAt (at, 2);

        if (! isKnownTag (tag))
        {
            // One unknown tag rejects the whole list, so no caller sees half of it.
            list.entries.clear();
            return list;
        }

        list.entries.push_back ({ static_cast<Tag> (tag), (std::uint16_t) littleEndianAt (at + 2, 2), littleEndianAt (at + 4, 4) });
    }

    list.state = State::entries;
    return list;
}

std::vector<unsigned char> AccessList::toBytes() const
{
    auto sorted = entries;
    std::sort (sorted.begin(), sorted.end(), [] (const Entry& a, const Entry& b)
    {
        return a.tag != b.tag ? (std::uint16_t) a.tag < (std::uint16_t) b.tag : a.id < b.id;
    });

    std::vector<unsigned char> bytes;
    const auto put = [&bytes] (std::uint32_t value, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes.push_back ((unsigned char) (value >> (8 * i)));
    };

    put (accessListVersion, accessListHeaderSize);

    for (const auto& entry : sorted)
    {
        put ((std::uint16_t) entry.tag, 2);
        put (entry.permissions, 2);
        put (entry.id, 4);
    }

    return bytes;
}

AccessList AccessList::of (const char* path)
{
    // Room for 31 entries, so most lists need a single call.
    std::vector<unsigned char> bytes (256);

    // The list can change between measuring and reading, hence the retries; the limit keeps a
    // constantly changing one from holding the caller here.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto got = ::lgetxattr (path, AccessList::attributeName, bytes.data(), bytes.size());

        if (got >= 0)
            return parse (bytes.data(), (size_t) got);

        // No list, or a file system that keeps none: the mode says it all.
        if (errno == ENODATA || errno == ENOTSUP)
            return {};

        if (errno != ERANGE)
            break;

        // The list grew since it was measured: measure again.
        const auto needed = ::lgetxattr (path, AccessList::attributeName, nullptr, 0);

        if (needed < 0)
            continue;

        // The extra byte keeps the size above zero, as a size of zero asks for the length and not
        // for the data.
        bytes.resize ((size_t) needed + 1);
    }

    AccessList unreadable;
    unreadable.state = State::unreadable;
    return unreadable;
}

std::uint32_t AccessList::modeGrantingNoMore (std::uint32_t mode) const
{
    if (state == State::none)
        return mode;

    const auto specialBits = mode & 07000u, ownerBits = mode & 0700u;

    if (state == State::unreadable)
        return specialBits | ownerBits;

    // Entries a list has not are no limit (a list without named entries needs no mask).
    std::uint32_t owningGroup = 07, others = 07, mask = 07, namedUsers = 07, namedGroups = 07;

    for (const auto& entry : entries)
    {
        const auto bits = (std::uint32_t) entry.permissions & 07u;

        switch (entry.tag)
        {
            case Tag::owningGroup: owningGroup = bits; break;
            case Tag::others:      others = bits; break;
            case Tag::mask:        mask = bits; break;
            case Tag::user:        namedUsers &= bits; break;
            case Tag::group:       namedGroups &= bits; break;
            case Tag::owner:       break;
        }
    }

    const bool named = std::any_of (entries.begin(), entries.end(), [] (const Entry& e) { return e.tag == Tag::user || e.tag == Tag::group; });
    // Example: mode 0664, owning group rw, mask rw, others r and a named user with r. The group
    // gets 6 & 6 & 4 = 4, others get 4 & 4 & 7 & 6 = 4, and the result is 0644.
    const auto group = owningGroup & mask & namedUsers;
    const auto all = others & (named ? namedUsers & namedGroups & mask : 07u);
    // Both parts are cut by `mode` itself, so no group or other bit appears that it did not have.
    return specialBits | ownerBits | (mode & (group << 3)) | (mode & all);
}
}
