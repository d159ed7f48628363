// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/FileReplacement.h"

#include "Utils/AccessLists.h"
#include "Utils/Platform.h"
#include "Utils/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

// The system's own readlink (every binary is linked with `-Wl,--wrap=readlink`, whose wrapper
// reads a target that is not UTF-8 as no link): a link is followed to the file it names, every
// byte of the target as it is.
extern "C" ssize_t __real_readlink (const char* path, char* buffer, size_t size);

namespace Velmora::FileReplacement
{
namespace
{
    /** The error the system last gave, as its text. */
    juce::String systemError()
    {
        return juce::String (std::strerror (errno));
    }

    /** A path of bytes as a message shows it. */
    juce::String shown (const std::string& path)
    {
        return Utf8::isValid (path.data(), path.size()) ? juce::String::fromUTF8 (path.data(), (int) path.size())
                                                        : juce::String (Utf8::printable (path));
    }

    /** The folder part of a path of bytes ("/" for a file at the top). */
    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');

        if (slash == std::string::npos)
            return ".";

        return slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    /** The name part of a path of bytes. */
    std::string nameOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }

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
            return "the folder of its link " + shown (path) + " cannot be examined: " + systemError();

        const auto shared = (info.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);

        if (! shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid)
            return std::nullopt;

        return "the link " + shown (path) + " is not followed: it belongs to another account (user id "
             + juce::String ((juce::int64) link.st_uid) + ") and lies in " + shown (folder)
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
                error = "its link " + shown (path) + " cannot be read: " + (target.has_value() ? juce::String ("it is empty") : systemError());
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
        made it (open for writing) in `descriptor`, or nothing with `error` set when none can
        be made. */
    std::optional<std::string> createTemporaryBeside (const std::string& target, mode_t mode, int& descriptor, juce::String& error)
    {
        const auto folder = folderOf (target);
        const auto longest = Platform::getLongestNameIn (juce::File (shown (folder)));
        const auto name = nameOf (target);

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto candidateName = temporaryNameFor (name, (std::uint32_t) juce::Random::getSystemRandom().nextInt(), longest);
            auto candidate = (folder == "/" ? std::string() : folder) + "/" + candidateName;

            if (const auto fd = ::open (candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); fd >= 0)
            {
                descriptor = fd;
                return candidate;
            }

            if (errno != EEXIST)
            {
                error = systemError();
                return std::nullopt;
            }
        }

        error = "every temporary name tried was taken";
        return std::nullopt;
    }

    /** Writes all the bytes; false, with errno set, when the system took only some. */
    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto wrote = ::write (fd, data, size);

            if (wrote < 0 && errno == EINTR)
                continue;

            if (wrote <= 0)
            {
                if (wrote == 0)
                    errno = ENOSPC;

                return false;
            }

            data += wrote;
            size -= (size_t) wrote;
        }

        return true;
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

    /** Gives the new file what the file system holds of the old one at `oldPath`, whose owner,
        group and mode `old` gives: the owner and group where the process may give them (as
        root; an account gives its own files only its own groups); every extended attribute
        (its access list among them) where the file system holds them and the process may give
        them, but never file capabilities; then the permission bits, which a change of owner
        may have cleared, less the set-user-ID and set-group-ID bits. Where its file system
        holds no modes, the new file keeps those it was made with. An access list the new file
        cannot take leaves it bits that let no one do more than the list did; one the new file
        took from its folder, which the old one did not have, is taken away. Empty when done;
        else what could not be given and why ("permissions: ...", "attribute NAME: ..."). */
    juce::String takeOverOwnerAndMode (int fd, const std::string& oldPath, const struct stat& old)
    {
        if (struct stat now {}; ::fstat (fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid))
        {
            const auto gaveBoth = ::fchown (fd, old.st_uid, old.st_gid) == 0;

            if (! gaveBoth && now.st_gid != old.st_gid)
                (void) ::fchown (fd, (uid_t) -1, old.st_gid);
        }

        const auto names = attributeNamesOf (oldPath);

        if (! names.has_value())
            return "attributes: " + systemError();

        auto mode = (std::uint32_t) (old.st_mode & 07777 & ~(S_ISUID | S_ISGID));
        bool tookAccessList = false;

        for (const auto& name : *names)
        {
            // Powers given to a program, like the set-ID bits: a save never hands them on.
            if (name == "security.capability")
                continue;

            const auto isAccessList = name == AccessList::attributeName;
            const auto value = attributeOf (oldPath, name);

            if (! value.has_value())
            {
                if (const auto why = systemError(); errno != ENODATA && errno != EACCES && ! fileSystemHoldsNone (errno))
                    return "attribute " + shown (name) + ": " + why;

                // Gone since it was listed, or this process may not read it; a list not read
                // leaves the owner alone in.
                if (isAccessList && errno != ENODATA)
                    mode = AccessList { AccessList::State::unreadable, {} }.modeGrantingNoMore (mode);

                continue;
            }

            if (::fsetxattr (fd, name.c_str(), value->data(), value->size(), 0) == 0)
            {
                tookAccessList = tookAccessList || isAccessList;
                continue;
            }

            if (const auto why = systemError(); ! fileSystemHoldsNone (errno))
                return (isAccessList ? juce::String ("access list") : "attribute " + shown (name)) + ": " + why;

            if (isAccessList)
                mode = AccessList::parse (value->data(), value->size()).modeGrantingNoMore (mode);
        }

        // A list the new file took from its folder's default list (and not the old file's)
        // would let in whom the old file kept out.
        if (! tookAccessList && ::fremovexattr (fd, AccessList::attributeName) != 0 && errno != ENODATA && ! fileSystemHoldsNone (errno))
            return "permissions: " + systemError();

        if (::fchmod (fd, (mode_t) mode) != 0 && ! fileSystemHoldsNone (errno))
            return "permissions: " + systemError();

        return {};
    }
}

bool fileSystemHoldsNone (int error)
{
    return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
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
        // A program's own file: the item at the name itself, a link there never followed.
        resolved = path.toStdString();
    }

    // Named where it differs from the path given: the file a link leads to.
    shownTarget = resolved == path.toStdString() ? path : path + " (the file its link leads to, " + shown (resolved) + ")";

    if (replacing != Replacing::usersFile)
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

        if (existed && ! S_ISREG (info.st_mode))
        {
            status = juce::Result::fail (shownTarget + " is not a regular file.");
            return;
        }

        if (existed && (info.st_mode & S_IWUSR) == 0)
        {
            status = juce::Result::fail (shownTarget + " is read-only, so it was not replaced (its owner may not write it).");
            return;
        }

        // What this account may do with the file, its access list included, as the system judges it.
        if (existed && ::faccessat (AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
        {
            status = juce::Result::fail (shownTarget + " is read-only, so it was not replaced (this account may not write it).");
            return;
        }
    }

    if (struct stat folder {}; ::stat (folderOf (resolved).c_str(), &folder) != 0 || ! S_ISDIR (folder.st_mode))
    {
        status = juce::Result::fail ("The folder " + shown (folderOf (resolved)) + " does not exist.");
        return;
    }

    // Only its owner can read the bytes of a file that will take an old one's mode until it has
    // it; a program's own file keeps nothing of the old one.
    const auto mode = replacing == Replacing::ownProgram ? 0755 : replacing == Replacing::ownFile || ! existed ? 0644 : 0600;

    if (const auto made = createTemporaryBeside (resolved, (mode_t) mode, descriptor, why); made.has_value())
        temporary = *made;
    else
        status = juce::Result::fail ("Could not write into the folder of " + shownTarget + ": " + why);
}

StagedFile::~StagedFile()
{
    if (! committed && ! temporary.empty())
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

    if (! writeAll (fd, static_cast<const char*> (data), size))
        return juce::Result::fail ("Could not write " + shownTarget + ": " + systemError());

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
        errno = EBADF;
        const auto why = descriptor >= 0 ? takeOverOwnerAndMode (descriptor, resolved, old) : "permissions: " + systemError();

        if (why.isNotEmpty())
            return juce::Result::fail ("Could not give the new " + shownTarget + " the old file's " + why);
    }

    // The last close of the new file says what some file systems say only then (a network
    // file system's deferred write, a quota): only a file they took whole replaces the old one.
    if (const auto fd = std::exchange (descriptor, -1); fd >= 0 && ::close (fd) != 0)
        return juce::Result::fail ("Could not write " + shownTarget + " completely: " + systemError());

    if (::rename (temporary.c_str(), resolved.c_str()) != 0)
        return juce::Result::fail ("Could not replace " + shownTarget + ": " + systemError());

    committed = true;
    return juce::Result::ok();
}

juce::Result replace (const juce::File& file, const void* data, size_t size)
{
    StagedFile staged (file);

    if (const auto written = staged.write (data, size); written.failed())
        return written;

    return staged.commit();
}

namespace
{
    /** Appends to a staged file through a descriptor of its own, a duplicate of the one that
        made the file, so the file's name is never opened again. Unbuffered: every write
        reaches the system at once and says whether all of it was taken; after a failure
        nothing more is written. */
    class StagedFileStream final : public juce::OutputStream
    {
    public:
        explicit StagedFileStream (int ownDescriptor) : fd (ownDescriptor) {}
        ~StagedFileStream() override { ::close (fd); }

        void flush() override {}

        juce::int64 getPosition() override { return (juce::int64) ::lseek (fd, 0, SEEK_CUR); }

        bool setPosition (juce::int64 position) override
        {
            return ! failed && ::lseek (fd, (off_t) position, SEEK_SET) == (off_t) position;
        }

        bool write (const void* data, size_t size) override
        {
            failed = failed || ! writeAll (fd, static_cast<const char*> (data), size);
            return ! failed;
        }

        /** The framework's copy ignores a failed write: this one ends there, giving the count
            written. */
        juce::int64 writeFromInputStream (juce::InputStream& source, juce::int64 maxBytes) override
        {
            juce::HeapBlock<char> block (blockSize);
            juce::int64 copied = 0;

            for (auto left = maxBytes < 0 ? std::numeric_limits<juce::int64>::max() : maxBytes; left > 0;)
            {
                const auto read = source.read (block, (int) juce::jmin (left, (juce::int64) blockSize));

                if (read <= 0 || ! write (block, (size_t) read))
                    break;

                copied += read;
                left -= read;
            }

            return copied;
        }

    private:
        static constexpr int blockSize = 65536;
        int fd;
        bool failed = false;

        JUCE_DECLARE_NON_COPYABLE (StagedFileStream)
    };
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

    return std::make_unique<StagedFileStream> (own);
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
}
