// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

#include <sys/stat.h>

/** A file as the program saw it on disk at one moment: which file stood at the name (its
    device and inode), how long it was and when its content last changed (to the nanosecond),
    and whose it was. Taken once a document was read or written, so that a later save can tell
    whether the file is still the one the program read or wrote there, or whether someone
    (another account, another program) replaced it, wrote into it, or removed it meanwhile.

    The owner is only told, never compared: a change of owner alone leaves the content as it
    was. Any thread; touches only the file system. */
struct FileOnDisk
{
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;   ///< the content's last change, in nanoseconds since 1970
    std::uint32_t owner = 0;

    /** The file at `file` now, its links followed as a save follows them (nothing there, or
        something that cannot be looked at: `exists` false). */
    static FileOnDisk of (const juce::File& file);

    /** The file an open descriptor or a look at a name told of. */
    static FileOnDisk of (const struct stat& info);

    /** The one rule: the same file with the same size and time of change, or nothing both times. */
    bool isSameAs (const FileOnDisk& other) const noexcept;

    /** What differs in `now` from this, for a person: "it was removed (or moved away)",
        "another account (nobody, user id 65534) put a new file in its place (now 1204 bytes,
        last changed 2026-12-18 10:02:11; before, 980 bytes, last changed 2026-12-18 09:58:40)",
        "it was changed where it stands (…)"; where nothing was there before, "it is a file of another
        account (…), 1204 bytes, last changed …". Without a full stop at its end. */
    juce::String describeChangeTo (const FileOnDisk& now) const;
};
