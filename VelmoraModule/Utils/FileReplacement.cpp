// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/FileReplacement.h"

#include "Utils/Platform.h"
#include "Utils/Utf8.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    /** The file a write to `path` is meant for: `path` itself unless it is a symbolic link,
        else the end of its chain of links, each relative target read against the folder of
        its link (as the system reads it). Nothing, with `error` set, when a link cannot be
        read or the links lead round in a loop (or through more links than the system follows). */
    std::optional<std::string> followLinks (std::string path, juce::String& error)
    {
        constexpr int mostLinks = 40;

        for (int followed = 0; followed <= mostLinks; ++followed)
        {
            struct stat info {};

            if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return path;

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

    /** A temporary file, deleted unless it was renamed over its target. */
    struct Temporary
    {
        std::string path;
        int fd = -1;
        bool renamed = false;

        Temporary() = default;
        Temporary (const Temporary&) = delete;
        Temporary& operator= (const Temporary&) = delete;

        ~Temporary()
        {
            if (fd >= 0)
                ::close (fd);

            if (! renamed && ! path.empty())
                ::unlink (path.c_str());
        }
    };

    /** A new empty file beside `target` for one write alone, never one that was there, open
        for writing, of `mode` less the umask: "." followed by as much of the target's name as
        the folder's longest name leaves room for, then "." and eight random hex digits and
        ".tmp". So a target whose name is as long as the system allows still has one; a name
        that is not UTF-8 gives none of itself (no name that listings leave out is made). The
        descriptor stays -1, with `error` set, when none can be made. */
    void createTemporaryBeside (const std::string& target, mode_t mode, Temporary& temporary, juce::String& error)
    {
        const auto folder = folderOf (target);
        const auto longest = Platform::getLongestNameIn (juce::File (shown (folder)));
        const auto name = nameOf (target);
        const auto nameText = Utf8::isValid (name.data(), name.size()) ? juce::String::fromUTF8 (name.data(), (int) name.size()) : juce::String();

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto tag = "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8) + ".tmp";
            const auto tagBytes = tag.getNumBytesAsUTF8() + 1;
            const auto candidateName = "." + Platform::firstBytesOf (nameText, longest > tagBytes ? longest - tagBytes : 0) + tag;
            auto candidate = (folder == "/" ? std::string() : folder) + "/" + candidateName.toStdString();

            if (const auto fd = ::open (candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); fd >= 0)
            {
                temporary.path = std::move (candidate);
                temporary.fd = fd;
                return;
            }

            if (errno != EEXIST)
            {
                error = systemError();
                return;
            }
        }

        error = "every temporary name tried was taken";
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

    /** Gives the new file the old one's owner, group and permission bits: the owner and group
        where the process may give them (as root; an account gives its own files only its own
        groups), then the bits, which a change of owner may have cleared. */
    bool takeOverOwnerAndMode (int fd, const struct stat& old)
    {
        if (struct stat now {}; ::fstat (fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid))
        {
            const auto gaveBoth = ::fchown (fd, old.st_uid, old.st_gid) == 0;

            if (! gaveBoth && now.st_gid != old.st_gid)
                (void) ::fchown (fd, (uid_t) -1, old.st_gid);
        }

        return ::fchmod (fd, old.st_mode & 07777) == 0;
    }
}

juce::Result replace (const juce::File& file, const void* data, size_t size)
{
    const auto path = file.getFullPathName();
    juce::String why;
    const auto target = followLinks (path.toStdString(), why);

    if (! target.has_value())
        return juce::Result::fail ("Could not replace " + path + ": " + why + ".");

    // Named where it differs from the path given: the file a link leads to.
    const auto shownTarget = *target == path.toStdString() ? path : path + " (the file its link leads to, " + shown (*target) + ")";

    struct stat old {};
    const auto exists = ::stat (target->c_str(), &old) == 0;

    if (exists && ! S_ISREG (old.st_mode))
        return juce::Result::fail (shownTarget + " is not a regular file.");

    if (exists && (old.st_mode & S_IWUSR) == 0)
        return juce::Result::fail (shownTarget + " is read-only, so it was not replaced (its owner may not write it).");

    if (struct stat folder {}; ::stat (folderOf (*target).c_str(), &folder) != 0 || ! S_ISDIR (folder.st_mode))
        return juce::Result::fail ("The folder " + shown (folderOf (*target)) + " does not exist.");

    // Only its owner can read the bytes of a file that will take an old one's mode until it has it.
    Temporary temporary;
    createTemporaryBeside (*target, exists ? 0600 : 0644, temporary, why);

    if (temporary.fd < 0)
        return juce::Result::fail ("Could not write into the folder of " + shownTarget + ": " + why);

    if (! writeAll (temporary.fd, static_cast<const char*> (data), size))
        return juce::Result::fail ("Could not write " + shownTarget + ": " + systemError());

    if (struct stat written {}; ::fstat (temporary.fd, &written) != 0 || written.st_size != (off_t) size)
        return juce::Result::fail ("Could not write " + shownTarget + " completely (is the disk full?).");

    if (exists && ! takeOverOwnerAndMode (temporary.fd, old))
        return juce::Result::fail ("Could not give the new " + shownTarget + " the old file's permissions: " + systemError());

    if (::close (std::exchange (temporary.fd, -1)) != 0)
        return juce::Result::fail ("Could not write " + shownTarget + ": " + systemError());

    if (::rename (temporary.path.c_str(), target->c_str()) != 0)
        return juce::Result::fail ("Could not replace " + shownTarget + ": " + systemError());

    temporary.renamed = true;
    return juce::Result::ok();
}
}
