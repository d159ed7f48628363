// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/FileReplacement.h"

#include "Utils/BytePaths.h"
#include "Utils/CarriedOver.h"
#include "Utils/DescriptorWrites.h"
#include "Utils/InterruptedSaves.h"
#include "Utils/Platform.h"
#include "Utils/SystemError.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The system's own readlink (every binary is linked with `-Wl,--wrap=readlink`, whose wrapper
// reads a target that is not UTF-8 as no link): a link is followed to the file it names, every
// byte of the target as it is.
extern "C" ssize_t __real_readlink (const char* path, char* buffer, size_t size);

namespace Velmora::FileReplacement
{
bool fileSystemHoldsNone (int error)
{
    return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

namespace
{
    using BytePaths::folderOf;
    using BytePaths::nameOf;

    /** The target of the link at `path`, every byte as it is; nothing when it cannot be read. */
    std::optional<std::string> linkTarget (const std::string& path)
    {
        for (size_t size = 256; size <= ((size_t) 1 << 20); size *= 4)
        {
            std::vector<char> buffer (size);
            const auto length = __real_readlink (path.c_str(), buffer.data(), size);

            if (length < 0)
                return std::nullopt;

            if ((size_t) length < size)
                return std::string (buffer.data(), (size_t) length);
        }

        errno = ENAMETOOLONG;
        return std::nullopt;
    }

    /** Why the link at `path` (whose own status is `link`) is not followed: the system's rule
        for links in shared folders (fs.protected_symlinks), which guards only the links the
        system follows itself, not those read here. In a folder every account may write whose
        sticky bit is set, a link is followed only when it belongs to this process's account
        or to the folder's owner: any other account may have put it there, to lead a write to a
        file of this account's. Nothing when the link may be followed. */
    std::optional<juce::String> whyLinkIsNotFollowed (const std::string& path, const struct stat& link)
    {
        const auto folder = folderOf (path);
        struct stat info {};

        if (::stat (folder.c_str(), &info) != 0)
            return "the folder of its link " + Utf8::forMessage (path) + " cannot be examined: " + Platform::systemErrorText (errno);

        const auto shared = (info.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);

        if (! shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid)
            return std::nullopt;

        return "the link " + Utf8::forMessage (path) + " is not followed: it belongs to another account (user id "
             + juce::String ((juce::int64) link.st_uid) + ") and lies in " + Utf8::forMessage (folder)
             + ", a folder every account may write, where anyone may have put it";
    }

    /** The file a write to `path` is meant for: `path` itself unless it is a symbolic link,
        else the end of its chain of links, each relative target read against the folder of
        its link (as the system reads it). Nothing, with `error` set, when a link cannot be
        read, is one the system's rule for shared folders would not follow (whyLinkIsNotFollowed)
        or the links lead round in a loop (or through more links than the system follows). */
    std::optional<std::string> followLinks (std::string path, juce::String& error)
    {
        constexpr int mostLinks = 40;

        for (int followed = 0; followed <= mostLinks; ++followed)
        {
            struct stat info {};

            if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return path;

            if (auto why = whyLinkIsNotFollowed (path, info); why.has_value())
            {
                error = *why;
                return std::nullopt;
            }

            const auto target = linkTarget (path);

            if (! target.has_value() || target->empty())
            {
                error = "its link " + Utf8::forMessage (path) + " cannot be read: " + (target.has_value() ? juce::String ("it is empty") : Platform::systemErrorText (errno));
                return std::nullopt;
            }

            path = target->front() == '/' ? *target : folderOf (path) + "/" + *target;
        }

        error = "its symbolic links lead round in a loop (or through more than " + juce::String (mostLinks) + " links)";
        return std::nullopt;
    }

    /** The bytes a temporary file's name has after what it takes of its target's name: "."
        and eight hexadecimal digits and ".tmp". */
    constexpr size_t tagBytes = 13;
    static_assert (temporaryNameExtraBytes == 1 + tagBytes, "a temporary's name is \".\", its target's name and the tag");

    /** How the name of a temporary file beside `targetName` begins: "." and as much of the
        target's name as the folder's longest name leaves room for beside the rest (a name
        that is not UTF-8 gives none of itself: no name that listings leave out is made). */
    std::string temporaryNameStartFor (std::string_view targetName, size_t longestName)
    {
        if (! Utf8::isValid (targetName.data(), targetName.size()))
            return ".";

        const auto room = longestName > tagBytes + 1 ? longestName - tagBytes - 1 : 0;
        const auto name = juce::String::fromUTF8 (targetName.data(), (int) targetName.size());
        return "." + Platform::firstBytesOf (name, room).toStdString();
    }

    /** The name of the temporary file beside `targetName` that `number` tells apart. */
    std::string temporaryNameFor (std::string_view targetName, std::uint32_t number, size_t longestName)
    {
        char tag[tagBytes + 1] {};
        std::snprintf (tag, sizeof (tag), ".%08x.tmp", (unsigned int) number);
        return temporaryNameStartFor (targetName, longestName) + tag;
    }

    /** A new empty file beside `target` for one write alone, never one that was there, of
        `mode` less the umask, under a name isTemporaryNameFor tells apart: so a target whose
        name is as long as the system allows still has one. Its path, with the descriptor that
        made it (open for reading and writing) in `descriptor`, or nothing with `error` set when
        none can be made. */
    std::optional<std::string> createTemporaryBeside (const std::string& target, mode_t mode, int& descriptor, juce::String& error)
    {
        const auto folder = folderOf (target);
        const auto longest = Platform::getLongestNameIn (juce::File (Utf8::forMessage (folder)));
        const auto name = nameOf (target);

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto candidateName = temporaryNameFor (name, (std::uint32_t) juce::Random::getSystemRandom().nextInt(), longest);
            auto candidate = (folder == "/" ? std::string() : folder) + "/" + candidateName;

            if (const auto fd = ::open (candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode); fd >= 0)
            {
                // Locked while its save lives: the next save of the target tells by the lock
                // that a staged file is no leftover (removeLeftoversBeside).
                (void) ::flock (fd, LOCK_EX | LOCK_NB);
                descriptor = fd;
                return candidate;
            }

            if (errno != EEXIST)
            {
                error = Platform::systemErrorText (errno);
                return std::nullopt;
            }
        }

        error = "every temporary name tried was taken";
        return std::nullopt;
    }

    /** Why the existing regular file at `path` (`shownPath` in messages) is not this account's
        to replace: the one judgement of every save. A file the system lets no one change
        (immutable, chattr +i) or only add to (append-only, chattr +a), one its owner may not
        write (no owner-write bit: the owner's word that it stays as it is) and one this
        account may not write (as the system judges it, its access list included). Nothing
        when it may be replaced. */
    std::optional<juce::String> whyNotReplaceable (const std::string& path, const struct stat& info, const juce::String& shownPath)
    {
        const auto refusedBySystem = Platform::systemErrorText (EPERM);

        if (struct statx flags {}; ::statx (AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE, &flags) == 0)
        {
            if ((flags.stx_attributes & STATX_ATTR_IMMUTABLE) != 0)
                return shownPath + " is immutable (chattr +i), which lets no one change it (" + refusedBySystem + "), so it was not replaced.";

            if ((flags.stx_attributes & STATX_ATTR_APPEND) != 0)
                return shownPath + " is append-only (chattr +a), which lets nothing but additions be made to it (" + refusedBySystem
                     + "), so it was not replaced.";
        }

        if ((info.st_mode & S_IWUSR) == 0)
            return shownPath + " is read-only, so it was not replaced (its owner may not write it).";

        if (::faccessat (AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
            return shownPath + " is read-only, so it was not replaced (this account may not write it: " + Platform::systemErrorText (errno) + ").";

        return std::nullopt;
    }

    /** Gives the file at `from` the name `to` only where nothing stands at that name (no file,
        folder or link, not even one leading nowhere), never replacing or following what is
        there. 0 when done, else the error: EEXIST when something stands there. */
    int takeFreeName (const std::string& from, const std::string& to)
    {
        if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;

        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
            return errno;

        // A file system that cannot rename without replacing (FAT through FUSE): a second name
        // for the file, which the system never gives where something stands.
        if (::link (from.c_str(), to.c_str()) == 0)
        {
            ::unlink (from.c_str());
            return 0;
        }

        if (errno != EPERM && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
            return errno;

        // Nor second names (FAT): the name is claimed by an empty file made there exclusively,
        // which the new file replaces; whatever takes the claim's place meanwhile is replaced
        // as well, never followed.
        const auto claim = ::open (to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

        if (claim < 0)
            return errno;

        struct stat claimed {};
        const auto examined = ::fstat (claim, &claimed) == 0;
        ::close (claim);

        if (::rename (from.c_str(), to.c_str()) == 0)
            return 0;

        const auto error = errno;

        if (struct stat now {}; examined && ::lstat (to.c_str(), &now) == 0 && now.st_dev == claimed.st_dev && now.st_ino == claimed.st_ino)
            ::unlink (to.c_str());

        return error;
    }

    /** Whether the item at `path` (a link not followed) is the file `file` describes (its
        device and inode): in a folder another account may write, another could take its name. */
    bool isTheSame (const std::string& path, const struct stat& file)
    {
        struct stat now {};
        return ::lstat (path.c_str(), &now) == 0 && now.st_dev == file.st_dev && now.st_ino == file.st_ino;
    }

    /** Syncs the folder of `path`, so that a name given or taken away there lasts a power loss.
        0 when done, or where its file system has no way to (it says EINVAL); else the error. */
    int syncFolderOf (const std::string& path)
    {
        const auto folder = ::open (folderOf (path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (folder < 0)
            return errno;

        const auto synced = ::fsync (folder) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
        const auto error = errno;
        ::close (folder);
        return synced ? 0 : error;
    }

    /** Removes the file at `path` while it is still the one `file` describes and unchanged
        since (its size and the time of its last change). */
    void removeIfUnchanged (const std::string& path, const struct stat& file)
    {
        struct stat now {};

        if (::lstat (path.c_str(), &now) == 0 && Mark::of ({}, file).names (now))
            ::unlink (path.c_str());
    }

    /** The value of the mark of the file open at `fd`, when it has one. */
    std::optional<std::string> markOf (int fd)
    {
        std::string value (4096, '\0');
        const auto got = ::fgetxattr (fd, markName, value.data(), value.size());

        if (got < 0)
            return std::nullopt;

        value.resize ((size_t) got);
        return value;
    }

    /** Removes what saves of the file at `target` that were cut short before their copy was
        named left beside it: staged files at its temporary names (isTemporaryNameFor) that are
        regular files of this account's and that no live save holds (each locks its own). What
        it removed, one note each. Anything else is left as it is. */
    juce::StringArray removeLeftoversBeside (const std::string& target)
    {
        juce::StringArray notes;
        const auto folder = folderOf (target);
        const auto longest = Platform::getLongestNameIn (juce::File (Utf8::forMessage (folder)));
        const auto name = nameOf (target);
        const auto start = temporaryNameStartFor (name, longest);
        std::vector<std::string> found;

        if (auto* listing = ::opendir (folder.c_str()); listing != nullptr)
        {
            while (const auto* entry = ::readdir (listing))
            {
                const std::string_view candidate (entry->d_name);

                if (candidate.substr (0, start.size()) == start && isTemporaryNameFor (name, candidate, longest))
                    found.emplace_back (candidate);
            }

            ::closedir (listing);
        }

        for (const auto& leftover : found)
        {
            const auto path = (folder == "/" ? std::string() : folder) + "/" + leftover;
            struct stat there {}, opened {};

            if (::lstat (path.c_str(), &there) != 0 || ! S_ISREG (there.st_mode) || there.st_uid != ::geteuid())
                continue;

            const auto fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

            if (fd < 0)
                continue;

            // Not locked: the save that staged it is gone. Removed only while it is that file.
            if (::fstat (fd, &opened) == 0 && opened.st_dev == there.st_dev && opened.st_ino == there.st_ino
                && ::flock (fd, LOCK_EX | LOCK_NB) == 0 && isTheSame (path, opened) && ::unlink (path.c_str()) == 0)
                notes.add ("Removed " + Utf8::forMessage (path) + ", the new content of a save of " + Utf8::forMessage (target)
                           + " that was cut short before it was complete (" + juce::File::descriptionOfSizeInBytes ((juce::int64) opened.st_size) + ").");

            ::close (fd);
        }

        if (! notes.isEmpty())
            (void) syncFolderOf (target);

        return notes;
    }
}

StagedFile::StagedFile (const juce::File& file, Replacing replacingToUse)
    : target (file), replacing (replacingToUse)
{
    const auto path = file.getFullPathName();
    juce::String why;

    if (replacing == Replacing::usersFile)
    {
        const auto followed = followLinks (path.toStdString(), why);

        if (! followed.has_value())
        {
            status = juce::Result::fail ("Could not replace " + path + ": " + why + ".");
            return;
        }

        resolved = *followed;
    }
    else
    {
        // A program's own file or a new one: the item at the name itself, a link there never
        // followed.
        resolved = path.toStdString();
    }

    // Named where it differs from the path given: the file a link leads to.
    shownTarget = resolved == path.toStdString() ? path : path + " (the file its link leads to, " + Utf8::forMessage (resolved) + ")";

    if (replacing == Replacing::nothing)
    {
        // A new file: only where nothing stands, a link leading nowhere included.
        if (struct stat info {}; ::lstat (resolved.c_str(), &info) == 0)
        {
            status = juce::Result::fail ("Could not make " + shownTarget + ": something is already there (a file, a folder or a link).");
            return;
        }
    }
    else if (replacing != Replacing::usersFile)
    {
        // Whatever stands at the name gives way to the new file, but a folder would not.
        if (struct stat info {}; ::lstat (resolved.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
        {
            status = juce::Result::fail (shownTarget + " is not a regular file.");
            return;
        }
    }
    else
    {
        struct stat info {};
        existed = ::stat (resolved.c_str(), &info) == 0;
        oldOwner = (std::uint32_t) info.st_uid;
        oldGroup = (std::uint32_t) info.st_gid;
        oldMode = (std::uint32_t) info.st_mode;
        oldDevice = (std::uint64_t) info.st_dev;
        oldInode = (std::uint64_t) info.st_ino;

        if (existed && ! S_ISREG (info.st_mode))
        {
            status = juce::Result::fail (shownTarget + " is not a regular file.");
            return;
        }

        if (const auto why = existed ? whyNotReplaceable (resolved, info, shownTarget) : std::nullopt; why.has_value())
        {
            status = juce::Result::fail (*why);
            return;
        }
    }

    if (struct stat folder {}; ::stat (folderOf (resolved).c_str(), &folder) != 0 || ! S_ISDIR (folder.st_mode))
    {
        status = juce::Result::fail ("The folder " + Utf8::forMessage (folderOf (resolved)) + " does not exist.");
        return;
    }

    // Only its owner can read the bytes of a file that will take an old one's mode until it has
    // it; a program's own file keeps nothing of the old one and has the installer's mode; a new
    // file of the user's is made as every program makes one, the system taking away what the
    // umask or the folder's default access list says (never narrowed by a chmod after).
    // What saves of this file cut short before their copy was named left beside it.
    if (replacing == Replacing::usersFile)
        notes = removeLeftoversBeside (resolved);

    const auto mode = replacing == Replacing::ownProgram ? 0755
                    : replacing == Replacing::ownFile    ? 0644
                    : existed                            ? 0600
                                                         : newFileMode;

    if (const auto made = createTemporaryBeside (resolved, (mode_t) mode, descriptor, why); made.has_value())
        temporary = *made;
    else
        status = juce::Result::fail ("Could not write into the folder of " + shownTarget + ": " + why);
}

StagedFile::~StagedFile()
{
    if (! committed && ! keepStaged && ! temporary.empty())
        ::unlink (temporary.c_str());

    if (descriptor >= 0)
        ::close (descriptor);
}

juce::File StagedFile::getFile() const
{
    if (temporary.empty() || committed || ! Utf8::isValid (temporary.data(), temporary.size()))
        return {};

    return juce::File (juce::String::fromUTF8 (temporary.data(), (int) temporary.size()));
}

juce::Result StagedFile::write (const void* data, size_t size)
{
    if (status.failed() || committed)
        return status.failed() ? status : juce::Result::fail ("Could not write " + shownTarget + ": it was already replaced.");

    // Through the descriptor that made the file, at its end: its name is never opened again.
    const auto fd = descriptor;
    struct stat before {};
    const auto hadSize = ::lseek (fd, 0, SEEK_END) >= 0 && ::fstat (fd, &before) == 0;

    if (! Platform::writeAllTo (fd, data, size))
        return juce::Result::fail ("Could not write " + shownTarget + ": " + Platform::systemErrorText (errno));

    struct stat written {};
    const auto complete = hadSize && ::fstat (fd, &written) == 0 && written.st_size == before.st_size + (off_t) size;

    if (! complete)
        return juce::Result::fail ("Could not write " + shownTarget + " completely (is the disk full?).");

    return juce::Result::ok();
}

juce::Result StagedFile::commit()
{
    if (status.failed() || committed)
        return status.failed() ? status : juce::Result::fail ("Could not replace " + shownTarget + ": it was already replaced.");

    if (existed)
    {
        // Through the descriptor that made the new file, as its bytes were written.
        struct stat old {};
        old.st_uid = (uid_t) oldOwner;
        old.st_gid = (gid_t) oldGroup;
        old.st_mode = (mode_t) oldMode;
        const auto carried = descriptor >= 0 ? carryOver (descriptor, resolved, old)
                                             : CarriedOver { "permissions: " + Platform::systemErrorText (EBADF), {} };

        if (carried.failure.isNotEmpty())
            return juce::Result::fail ("Could not give the new " + shownTarget + " the old file's " + carried.failure);

        // A new file in its place would change who may use it: the bytes go into the file itself.
        if (carried.notCarried.isNotEmpty())
            return writeIntoTarget (carried.notCarried);
    }

    // The file the bytes went into, known by its device and inode: in a folder another account
    // may write, another file could be put at the temporary name before the rename.
    struct stat written {};
    const auto knowsWritten = descriptor >= 0 && ::fstat (descriptor, &written) == 0;
    const auto isTheWrittenFile = [&] (const std::string& path)
    {
        struct stat now {};
        return knowsWritten && ::lstat (path.c_str(), &now) == 0 && now.st_dev == written.st_dev && now.st_ino == written.st_ino;
    };

    // The last close of the new file says what some file systems say only then (a network
    // file system's deferred write, a quota): only a file they took whole replaces the old one.
    if (const auto fd = std::exchange (descriptor, -1); fd >= 0 && ::close (fd) != 0)
        return juce::Result::fail ("Could not write " + shownTarget + " completely: " + Platform::systemErrorText (errno));

    if (! isTheWrittenFile (temporary))
        return juce::Result::fail ("Could not replace " + shownTarget + ": the new file written beside it, " + Utf8::forMessage (temporary)
                                   + ", was taken away or another was put in its place, so the file was left as it was.");

    if (replacing == Replacing::nothing)
    {
        if (const auto error = takeFreeName (temporary, resolved); error != 0)
            return juce::Result::fail ("Could not make " + shownTarget + ": "
                                       + (error == EEXIST ? juce::String ("something was put at its name meanwhile (a file, a folder or a link), and it was left as it is.")
                                                          : Platform::systemErrorText (error)));
    }
    else if (::rename (temporary.c_str(), resolved.c_str()) != 0)
    {
        return juce::Result::fail ("Could not replace " + shownTarget + ": " + Platform::systemErrorText (errno));
    }

    committed = true;

    // Another file put at the temporary name in the moment before the rename took its place.
    if (! isTheWrittenFile (resolved))
        return juce::Result::fail ("Could not replace " + shownTarget + ": another file was put at the name of the new one as it "
                                   "took its place, so what stands there now is not what was written.");

    // A copy an earlier save that wrote into the old file and was interrupted left beside it
    // counts no more: its mark went with the old file. The copy stays, its user's to keep.
    return juce::Result::ok();
}

juce::Result StagedFile::writeIntoTarget (const juce::String& whyNotReplaced)
{
    // The whole new content stands beside the file under a free name, and the file carries a
    // mark naming it (InterruptedSaves.h), from before the first byte of the file is touched
    // until the file holds all of it.
    const auto folder = folderOf (resolved);
    const auto longest = Platform::getLongestNameIn (juce::File (Utf8::forMessage (folder)));
    const auto pathOf = [&folder] (const std::string& name) { return (folder == "/" ? std::string() : folder) + "/" + name; };
    std::string copyPath;
    struct stat staged {};
    bool placing = false, copyPlaced = false, marked = false, markable = true;
    std::optional<std::string> earlierMark;
    int fd = -1;

    const auto failed = [&] (const juce::String& reason, bool touched)
    {
        // Kept once the file was touched, with the mark naming it; else the file is as it was,
        // with the mark it had (an earlier save's, or none), and this save's copy goes.
        keepStaged = copyPlaced && touched;

        if (copyPlaced && ! keepStaged)
            removeIfUnchanged (copyPath, staged);

        if (marked && ! touched && fd >= 0)
        {
            if (earlierMark.has_value())
                (void) ::fsetxattr (fd, markName, earlierMark->data(), earlierMark->size(), 0);
            else
                (void) ::fremovexattr (fd, markName);
        }

        // The staged file's name is the copy's now, or another's: the destructor leaves it.
        if (copyPlaced || (placing && ! isTheSame (temporary, staged)))
            temporary.clear();

        const auto kept = ". The file may hold only part of the new content; all of it is kept in " + Utf8::forMessage (copyPath)
                        + (markable ? juce::String (", which opening the file offers until a save of it completes.")
                                    : juce::String (" (this file system keeps no mark on the file, so opening it will not say so)."));
        return juce::Result::fail ("Could not write into " + shownTarget + ": " + reason + ". A new file cannot take its place, as "
                                   + whyNotReplaced + (keepStaged ? kept : juce::String (". The file is as it was.")));
    };

    fd = ::open (resolved.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return failed (Platform::systemErrorText (errno), false);

    const juce::ScopeGuard closeIt { [&fd] { if (fd >= 0) ::close (fd); } };
    struct stat file {};

    if (::fstat (fd, &file) != 0 || ! S_ISREG (file.st_mode) || (std::uint64_t) file.st_dev != oldDevice
        || (std::uint64_t) file.st_ino != oldInode)
        return failed ("another file was put in its place since the save began", false);

    // Room for all of it first, where the file system can say: a full disk stops the write
    // before it begins.
    if (struct stat size {}; ::fstat (descriptor, &size) == 0 && size.st_size > 0
        && ::fallocate (fd, FALLOC_FL_KEEP_SIZE, 0, size.st_size) != 0 && errno != EOPNOTSUPP && errno != ENOTSUP && errno != ENOSYS
        && errno != EINVAL)
        return failed (Platform::systemErrorText (errno), false);

    // The copy lets whoever may read the file read it, and is whole on the disk (its errors
    // told) before the mark names it; the mark is on the disk before the copy takes its name,
    // and the name before the file is touched: after a power loss too the file is as it was,
    // or its mark names the whole copy, or nothing that is there.
    giveCopyTheAccessOf (descriptor, resolved, file);

    if (::fsync (descriptor) != 0 || ::fstat (descriptor, &staged) != 0)
        return failed (Platform::systemErrorText (errno), false);

    if (const auto earlier = markOf (fd); earlier.has_value())
        earlierMark = earlier;

    placing = true;

    for (int number = 1; number <= mostCopyNames && ! copyPlaced; ++number)
    {
        const auto copyName = interruptedSaveNameFor (nameOf (resolved), longest, number);
        copyPath = pathOf (copyName);

        // Whatever stands at a copy's name (an earlier copy, a user's file) stays as it is.
        if (struct stat there {}; ::lstat (copyPath.c_str(), &there) == 0)
            continue;

        if (markable)
        {
            const auto mark = Mark::of (copyName, staged).toValue();

            if (::fsetxattr (fd, markName, mark.data(), mark.size(), 0) == 0)
                marked = true;
            else if (errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS)
                markable = false;
            else
                return failed ("it could not be marked as being written (" + Platform::systemErrorText (errno) + ")", false);

            if (marked && ::fsync (fd) != 0)
                return failed (Platform::systemErrorText (errno), false);
        }

        const auto error = takeFreeName (temporary, copyPath);

        if (error == EEXIST)
            continue; // taken meanwhile: the next free name, marked again

        if (error != 0)
            return failed ("its whole copy could not be named " + Utf8::forMessage (copyPath) + ": " + Platform::systemErrorText (error), false);

        copyPlaced = true;
    }

    if (! copyPlaced)
        return failed ("every name tried for its whole copy beside it was taken (" + Utf8::forMessage (pathOf (interruptedSaveNameFor (nameOf (resolved), longest, 1)))
                       + " and the numbers up to " + juce::String (mostCopyNames) + ")", false);

    if (! isTheSame (copyPath, staged))
        return failed ("another file was put at " + Utf8::forMessage (copyPath) + " as its whole copy took that name", false);

    if (const auto error = syncFolderOf (copyPath); error != 0)
        return failed ("the folder of " + Utf8::forMessage (copyPath) + " could not be synced: " + Platform::systemErrorText (error), false);

    constexpr size_t blockSize = 1 << 16;
    std::vector<char> block (blockSize);

    for (off_t at = 0; at < staged.st_size;)
    {
        const auto read = ::pread (descriptor, block.data(), (size_t) std::min<off_t> ((off_t) blockSize, staged.st_size - at), at);

        if (read < 0 && errno == EINTR)
            continue;

        if (read <= 0)
            return failed (read < 0 ? Platform::systemErrorText (errno) : juce::String ("its staged copy ended early"), at > 0);

        if (! Platform::writeAllAt (fd, block.data(), (size_t) read, at))
            return failed (Platform::systemErrorText (errno), true);

        at += read;
    }

    if (::ftruncate (fd, staged.st_size) != 0 || ::fsync (fd) != 0)
        return failed (Platform::systemErrorText (errno), true);

    // A write takes the set-ID bits away unless the process may keep them (CAP_FSETID): a
    // save never hands them on. Where they stay, only their owner could take them away.
    if (struct stat written {}; ::fstat (fd, &written) == 0 && (written.st_mode & (S_ISUID | S_ISGID)) != 0)
        (void) ::fchmod (fd, written.st_mode & 07777 & ~(S_ISUID | S_ISGID));

    // Whole in its place, on the disk: its own copy goes while it is what this save made
    // (its user may have opened it and saved work into it meanwhile), then the mark.
    committed = true;
    ::close (std::exchange (descriptor, -1));
    removeIfUnchanged (copyPath, staged);
    (void) syncFolderOf (copyPath);

    if (marked)
        (void) ::fremovexattr (fd, markName);

    const auto closed = ::close (std::exchange (fd, -1)) == 0;

    if (! closed)
        return juce::Result::fail ("Could not write into " + shownTarget + " completely: " + Platform::systemErrorText (errno));

    return juce::Result::ok();
}

juce::Result replace (const juce::File& file, const void* data, size_t size, juce::StringArray* notes)
{
    StagedFile staged (file);

    if (notes != nullptr)
        notes->addArray (staged.getNotes());

    if (const auto written = staged.write (data, size); written.failed())
        return written;

    return staged.commit();
}

std::unique_ptr<juce::OutputStream> StagedFile::createOutputStream() const
{
    if (status.failed() || committed || descriptor < 0)
        return nullptr;

    const auto own = ::fcntl (descriptor, F_DUPFD_CLOEXEC, 0);

    if (own < 0)
        return nullptr;

    if (::lseek (own, 0, SEEK_END) < 0)
    {
        ::close (own);
        return nullptr;
    }

    // Appended to through a descriptor of its own, a duplicate of the one that made the file,
    // so the file's name is never opened again.
    return std::make_unique<Platform::DescriptorOutputStream> (own);
}

juce::Result StagedFile::takeFrom (int folder, const juce::String& name)
{
    if (status.failed() || committed || descriptor < 0)
        return status.failed() ? status : juce::Result::fail ("Could not replace " + shownTarget + ": it was already replaced.");

    const auto bytes = name.toStdString();
    const auto fail = [&] (const juce::String& why)
    {
        return juce::Result::fail ("Could not move " + name + " beside " + shownTarget + ": " + why);
    };

    const auto fd = ::openat (folder, bytes.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return fail (Platform::systemErrorText (errno));

    bool keep = false;
    const juce::ScopeGuard closeIt { [fd, &keep] { if (! keep) ::close (fd); } };
    struct stat taken {}, made {};

    if (::fstat (fd, &taken) != 0 || ::fstat (descriptor, &made) != 0)
        return fail (Platform::systemErrorText (errno));

    if (! S_ISREG (taken.st_mode))
        return fail ("it is not a regular file");

    // Whatever the file system gives a new file beside the target (a folder's group, its
    // default access list), as the file made there has it; a target that exists gives its own
    // on commit, as to any staged file.
    if (const auto carried = carryOver (fd, temporary, made); carried.failure.isNotEmpty() || carried.notCarried.isNotEmpty())
        return fail (carried.failure.isNotEmpty() ? carried.failure : carried.notCarried);

    // Locked as the staged file it becomes, before it takes that name.
    (void) ::flock (fd, LOCK_EX | LOCK_NB);

    // In the place of the empty file, which is the name the commit knows.
    if (::renameat (folder, bytes.c_str(), AT_FDCWD, temporary.c_str()) != 0)
        return fail (Platform::systemErrorText (errno));

    // Another file put at that name in the moment before: nothing of it is used.
    if (struct stat now {}; ::lstat (temporary.c_str(), &now) != 0 || now.st_dev != taken.st_dev || now.st_ino != taken.st_ino)
    {
        status = juce::Result::fail ("Could not replace " + shownTarget + ": the new file moved beside it, " + Utf8::forMessage (temporary)
                                     + ", was taken away or another was put in its place, so the file was left as it was.");
        return status;
    }

    keep = true;
    ::close (std::exchange (descriptor, fd));
    return juce::Result::ok();
}

//==============================================================================
bool isTemporaryNameFor (std::string_view targetName, std::string_view candidateName, size_t longestName)
{
    if (candidateName.size() <= tagBytes)
        return false;

    // The number the name was made with, read from its eight digits, makes the name again.
    std::uint32_t number = 0;

    for (const auto digit : candidateName.substr (candidateName.size() - tagBytes + 1, 8))
    {
        const auto value = digit >= '0' && digit <= '9' ? digit - '0' : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10 : -1;

        if (value < 0)
            return false;

        number = number * 16 + (std::uint32_t) value;
    }

    return candidateName == temporaryNameFor (targetName, number, longestName);
}

TemporaryNames::TemporaryNames (const std::vector<std::string>& targetNames, size_t longestName)
    : longest (longestName)
{
    for (const auto& name : targetNames)
        targetsByStart.emplace (temporaryNameStartFor (name, longest), name);
}

bool TemporaryNames::includes (std::string_view candidateName) const
{
    if (candidateName.size() <= tagBytes)
        return false;

    const auto [first, last] = targetsByStart.equal_range (std::string (candidateName.substr (0, candidateName.size() - tagBytes)));

    for (auto target = first; target != last; ++target)
        if (isTemporaryNameFor (target->second, candidateName, longest))
            return true;

    return false;
}

//==============================================================================
bool makeEmptyFile (const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    // Exclusively: a link put at the name is never followed, whatever it leads to.
    const auto path = file.getFullPathName().toStdString();

    if (const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode_t) newFileMode); fd >= 0)
    {
        ::close (fd);
        return true;
    }

    struct stat info {};
    return errno == EEXIST && ::lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}
}
