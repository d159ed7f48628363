// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/InterruptedSaves.h"

#include "Utils/AccessLists.h"
#include "Utils/BytePaths.h"
#include "Utils/OtherUsers.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <sys/xattr.h>
#include <unistd.h>

namespace Velmora::FileReplacement
{
namespace
{
    constexpr std::string_view copyMark = " (interrupted save)";

    /** What a mark's value begins with. */
    constexpr std::string_view markVersion = "copy1";

    /** 32 bits of FNV-1a over the bytes of a name: the same for the same name on every system. */
    std::uint32_t hashOfName (std::string_view name)
    {
        std::uint32_t hash = 2166136261u;

        for (const auto byte : name)
        {
            hash ^= (std::uint32_t) (unsigned char) byte;
            hash *= 16777619u;
        }

        return hash;
    }

    /** The first `most` bytes of `name` at most, ending before a character that would be cut. */
    std::string_view firstBytesOfName (std::string_view name, size_t most)
    {
        if (name.size() <= most)
            return name;

        auto length = most;

        while (length > 0 && ((unsigned char) name[length] & 0xc0) == 0x80)
            --length;

        return name.substr (0, length);
    }

    /** An account as a message names it: its name where it has one, and its id. */
    juce::String savingAccount (uid_t user)
    {
        const auto name = OtherUsers::Accounts::ofThisSystem().nameOf (user);
        const auto id = "user id " + juce::String ((juce::int64) user);
        return name.has_value() && Utf8::isValid (name->data(), name->size()) ? juce::String::fromUTF8 (name->c_str()) + ", " + id : id;
    }

    using AclEntry = AccessList::Entry;
    using AclTag = AccessList::Tag;

    /** Adds `bits` for `id` to the entries tagged `tag` (one entry for each id). */
    void grantTo (std::vector<AclEntry>& entries, AclTag tag, std::uint32_t id, std::uint16_t bits)
    {
        for (auto& entry : entries)
        {
            if (entry.tag == tag && entry.id == id)
            {
                entry.permissions = (std::uint16_t) (entry.permissions | bits);
                return;
            }
        }

        entries.push_back ({ tag, bits, id });
    }
}

std::string interruptedSaveNameFor (std::string_view fileName, size_t longestName, int number)
{
    // The extension stays at the end: the chooser of the file's kind lists the copy.
    const auto dot = fileName.find_last_of ('.');
    auto stem = fileName;
    std::string_view extension;

    if (dot != std::string_view::npos && dot > 0)
    {
        stem = fileName.substr (0, dot);
        extension = fileName.substr (dot);
    }

    const auto numbered = number > 1 ? " " + std::to_string (number) : std::string();
    const auto mark = std::string (copyMark.substr (0, copyMark.size() - 1)) + numbered + ")";

    if (stem.size() + mark.size() + extension.size() <= longestName)
        return std::string (stem) + mark + std::string (extension);

    char hash[9] {};
    std::snprintf (hash, sizeof (hash), "%08x", (unsigned int) hashOfName (fileName));
    const auto longMark = " (interrupted save " + std::string (hash) + numbered + ")";

    // An extension that leaves no room for the rest is part of the name.
    if (extension.size() + longMark.size() >= longestName)
    {
        stem = fileName;
        extension = {};
    }

    const auto room = longestName > longMark.size() + extension.size() ? longestName - longMark.size() - extension.size() : 0;
    return std::string (firstBytesOfName (stem, room)) + longMark + std::string (extension);
}

std::string interruptedSavePathFor (const std::string& filePath, int number)
{
    const auto folder = BytePaths::folderOf (filePath);
    const auto longest = Platform::getLongestNameIn (juce::File (Utf8::forMessage (folder)));
    return (folder == "/" ? std::string() : folder) + "/" + interruptedSaveNameFor (BytePaths::nameOf (filePath), longest, number);
}

Mark Mark::of (const std::string& copyName, const struct stat& info)
{
    return { copyName, (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino, (std::uint64_t) info.st_size,
             (std::int64_t) info.st_mtim.tv_sec * 1000000000 + (std::int64_t) info.st_mtim.tv_nsec };
}

bool Mark::names (const struct stat& info) const
{
    const auto identity = of (copyName, info);
    return S_ISREG (info.st_mode) && identity.device == device && identity.inode == inode && identity.size == size
        && identity.modifiedNs == modifiedNs;
}

std::string Mark::toValue() const
{
    // One line of numbers, then the name (which may hold any byte but "/" and zero).
    return std::string (markVersion) + " " + std::to_string (device) + " " + std::to_string (inode) + " " + std::to_string (size) + " "
         + std::to_string (modifiedNs) + "\n" + copyName;
}

std::optional<Mark> Mark::fromValue (std::string_view value)
{
    const auto lineEnd = value.find ('\n');

    if (lineEnd == std::string_view::npos)
        return std::nullopt;

    const std::string numbers (value.substr (0, lineEnd));
    Mark mark;
    mark.copyName = std::string (value.substr (lineEnd + 1));
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified = 0;
    char version[16] {};
    int used = 0;

    if (std::sscanf (numbers.c_str(), "%15s %llu %llu %llu %lld%n", version, &device, &inode, &size, &modified, &used) != 5
        || (size_t) used != numbers.size() || std::string_view (version) != markVersion)
        return std::nullopt;

    // A name in the file's folder, never a path.
    if (mark.copyName.empty() || mark.copyName == "." || mark.copyName == ".." || mark.copyName.find ('/') != std::string::npos
        || mark.copyName.find ('\0') != std::string::npos)
        return std::nullopt;

    mark.device = device;
    mark.inode = inode;
    mark.size = size;
    mark.modifiedNs = modified;
    return mark;
}

juce::String InterruptedSave::describeSaver() const
{
    return savedBy == ::geteuid() ? juce::String ("this account") : "another account (" + savingAccount (savedBy) + ")";
}

juce::String InterruptedSave::describe() const
{
    return "was not opened: a save of it by " + describeSaver() + " was interrupted, so it may hold part of the new content and part of the old. "
           "The whole new content is in " + Utf8::forMessage (copyPath) + ": open that copy to go on from it, or open this file as it "
           "is. The copy may be deleted once the work is safe; the next save of this file that completes ends it in any case";
}

std::optional<InterruptedSave> findInterruptedSave (const juce::File& file)
{
    // The mark of the file its links lead to, naming a copy beside it.
    const auto filePath = Platform::realPathBytes (file);
    std::string value (512, '\0');
    auto got = ::getxattr (filePath.c_str(), markName, value.data(), value.size());

    if (got < 0 && errno == ERANGE)
    {
        const auto needed = ::getxattr (filePath.c_str(), markName, nullptr, 0);

        if (needed <= 0 || needed > 65536)
            return std::nullopt;

        value.resize ((size_t) needed);
        got = ::getxattr (filePath.c_str(), markName, value.data(), value.size());
    }

    if (got <= 0)
        return std::nullopt;

    value.resize ((size_t) got);
    const auto mark = Mark::fromValue (value);

    if (! mark.has_value())
        return std::nullopt;

    const auto folder = BytePaths::folderOf (filePath);
    const auto copyPath = (folder == "/" ? std::string() : folder) + "/" + mark->copyName;
    struct stat info {};

    if (::lstat (copyPath.c_str(), &info) != 0 || ! mark->names (info))
        return std::nullopt;

    return InterruptedSave { copyPath, info.st_uid };
}

void giveCopyTheAccessOf (int copy, const std::string& filePath, const struct stat& file)
{
    // The file's group, where it is one of this account's.
    (void) ::fchown (copy, (uid_t) -1, file.st_gid);

    struct stat own {};

    if (::fstat (copy, &own) != 0)
        return;

    const auto list = AccessList::of (filePath.c_str());
    const auto ownerBits = (std::uint16_t) ((file.st_mode >> 6) & 07);

    if (list.state == AccessList::State::unreadable)
    {
        // Who else may read the file cannot be told: its owner alone is sure to.
        (void) ::fchmod (copy, (mode_t) (ownerBits << 6));
        return;
    }

    // What each account and group the file lets in may do with it, through its mask.
    std::uint16_t groupBits = (std::uint16_t) ((file.st_mode >> 3) & 07), othersBits = (std::uint16_t) (file.st_mode & 07), mask = 07;
    std::vector<AclEntry> named;

    for (const auto& entry : list.entries)
        if (entry.tag == AclTag::mask)
            mask = (std::uint16_t) (entry.permissions & 07);

    for (const auto& entry : list.entries)
    {
        const auto bits = (std::uint16_t) (entry.permissions & 07);

        switch (entry.tag)
        {
            case AclTag::owningGroup: groupBits = (std::uint16_t) (bits & mask); break;
            case AclTag::others:      othersBits = bits; break;
            case AclTag::user:
            case AclTag::group:       grantTo (named, entry.tag, entry.id, (std::uint16_t) (bits & mask)); break;
            case AclTag::owner:
            case AclTag::mask:        break;
        }
    }

    // The copy is this account's: the file's owner, and the file's group where the copy's is
    // another, are named; the copy's own group, which the file does not let in, gets no more
    // than everyone.
    if (own.st_uid != file.st_uid)
        grantTo (named, AclTag::user, (std::uint32_t) file.st_uid, ownerBits);

    const auto copysGroupBits = own.st_gid == file.st_gid ? groupBits : (std::uint16_t) (groupBits & othersBits);

    if (own.st_gid != file.st_gid)
        grantTo (named, AclTag::group, (std::uint32_t) file.st_gid, groupBits);

    if (! named.empty())
    {
        AccessList access;
        access.state = AccessList::State::entries;
        access.entries = named;
        access.entries.push_back ({ AclTag::owner, ownerBits, AccessList::noId });
        access.entries.push_back ({ AclTag::owningGroup, copysGroupBits, AccessList::noId });
        access.entries.push_back ({ AclTag::others, othersBits, AccessList::noId });

        auto namedBits = copysGroupBits;

        for (const auto& entry : named)
            namedBits = (std::uint16_t) (namedBits | entry.permissions);

        access.entries.push_back ({ AclTag::mask, namedBits, AccessList::noId });
        const auto bytes = access.toBytes();

        if (::fsetxattr (copy, AccessList::attributeName, bytes.data(), bytes.size(), 0) == 0)
            return;
    }
    else if (::fremovexattr (copy, AccessList::attributeName) != 0 && errno != ENODATA && errno != ENOTSUP && errno != EOPNOTSUPP)
    {
        // A list it took from its folder that cannot be taken away: only its owner reads it.
        (void) ::fchmod (copy, (mode_t) (ownerBits << 6));
        return;
    }

    // Where no list is kept, the mode alone.
    (void) ::fchmod (copy, (mode_t) ((ownerBits << 6) | (copysGroupBits << 3) | othersBits));
}
}
