// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/FileOnDisk.h"

#include "Utils/OtherUsers.h"
#include "Utils/Utf8.h"

#include <unistd.h>

namespace
{
    // Takes a snapshot of a file from stat, compares two snapshots and puts their difference into
    // words. of() fills the fields, isSameAs() decides whether anything changed, and
    // describeChangeTo() explains it with the helpers here for owner, size and time. An account's
    // name is shown only where the system knows one and it is valid UTF-8; otherwise the numeric
    // id stands alone.
    juce::String describeAccount (std::uint32_t user)
    {
        const auto name = Velmora::OtherUsers::Accounts::ofThisSystem().nameOf ((uid_t) user);
        const auto id = "user id " + juce::String ((juce::int64) user);
        return name.has_value() && Velmora::Utf8::isValid (name->data(), name->size())
                   ? juce::String::fromUTF8 (name->c_str()) + ", " + id
                   : id;
    }

    juce::String describeOwner (std::uint32_t user)
    {
        // The effective user is compared, since new files belong to it.
        return user == (std::uint32_t) ::geteuid() ? juce::String ("this account") : "another account (" + describeAccount (user) + ")";
    }

    juce::String describeContent (const FileOnDisk& file)
    {
        // juce::Time counts milliseconds: 1500000000 ns divided by 1000000 gives 1500 ms.
        const auto changed = juce::Time (file.modifiedNs / 1000000).formatted ("%Y-%m-%d %H:%M:%S");
        return juce::String (file.size) + " bytes, last changed " + changed;
    }
}

FileOnDisk FileOnDisk::of (const juce::File& file)
{
    struct stat info {};

    // A failed stat of whatever cause, a refused folder as well as a missing file, gives the
    // default snapshot with `exists` false.
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return of (info);
}

FileOnDisk FileOnDisk::of (const struct stat& info)
{
    FileOnDisk seen;
    seen.exists = true;
    seen.device = (std::uint64_t) info.st_dev;
    seen.inode = (std::uint64_t) info.st_ino;
    seen.size = (std::int64_t) info.st_size;
    // Widened to 64 bits before multiplying: 2 s and 5 ns become 2000000005.
    seen.modifiedNs = (std::int64_t) info.st_mtim.tv_sec * 1000000000 + (std::int64_t) info.st_mtim.tv_nsec;
    seen.owner = (std::uint32_t) info.st_uid;
    return seen;
}

bool FileOnDisk::isSameAs (const FileOnDisk& other) const noexcept
{
    // The other fields mean nothing without a file: two absences are equal, and one absence
    // against a file is a change.
    if (! exists || ! other.exists)
        return exists == other.exists;

    return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
}

juce::String FileOnDisk::describeChangeTo (const FileOnDisk& now) const
{
    if (! now.exists)
        return exists ? "it was removed (or moved away)" : juce::String ("nothing is there");

    if (! exists)
        return "it is a file of " + describeOwner (now.owner) + ", " + describeContent (now);

    const auto sizes = " (now " + describeContent (now) + "; before, " + describeContent (*this) + ")";

    // A new file is its maker's: whoever put it there, unless root gave it another owner.
    if (now.device != device || now.inode != inode)
        return (now.owner == (std::uint32_t) ::geteuid() ? juce::String ("a new file took its place")
                                                         : describeOwner (now.owner) + " put a new file in its place")
               + sizes;

    // Device and inode match here, so the caller must already know from isSameAs() that size or
    // time differs, as FilesSeen::whatChangedAt does.
    return "it was changed where it stands" + sizes;
}
