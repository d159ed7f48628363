// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/SafePaths.h"

#include "Utils/RealPath.h"
#include "Utils/Utf8.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Velmora::Installer::SafePaths
{
namespace
{
    /** A file descriptor, closed when it goes. */
    class Descriptor
    {
    public:
        explicit Descriptor (int fdToOwn = -1) noexcept : fd (fdToOwn) {}
        ~Descriptor() { reset(); }
        Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}

        Descriptor& operator= (Descriptor&& other) noexcept
        {
            if (this != &other)
            {
                reset();
                fd = std::exchange (other.fd, -1);
            }

            return *this;
        }

        int get() const noexcept { return fd; }
        bool isOpen() const noexcept { return fd >= 0; }

    private:
        void reset() noexcept
        {
            if (fd >= 0)
                ::close (fd);

            fd = -1;
        }

        int fd;
    };

    Kind kindOf (const struct stat& info)
    {
        if (S_ISLNK (info.st_mode)) return Kind::symbolicLink;
        if (S_ISREG (info.st_mode)) return Kind::regularFile;
        if (S_ISDIR (info.st_mode)) return Kind::folder;
        return Kind::other;
    }

    // The system's text for errno, which a locale may give in another encoding.
    juce::String systemError()
    {
        const auto code = errno;
        return Velmora::Utf8::decode (std::strerror (code)).value_or ("error " + juce::String (code));
    }

    /** The folder holding the last step, opened by walking the steps before it, each without
        following a link. When the walk cannot reach it, `parent` stays closed and `result`
        says why (or that a step is absent). */
    struct Walk
    {
        Descriptor parent;
        std::string name;
        juce::File path;
        Inspection result;
    };

    Walk walkToLastStep (const juce::File& anchor, const juce::StringArray& steps)
    {
        Walk walk;
        walk.path = Velmora::Platform::realPath (anchor);
        Descriptor folder (::open (walk.path.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        if (! folder.isOpen())
        {
            if (errno != ENOENT)
                walk.result.problem = "the folder " + walk.path.getFullPathName() + " cannot be opened (" + systemError() + ")";

            return walk;
        }

        for (int i = 0; i < steps.size() - 1; ++i)
        {
            const auto step = steps[i].toStdString();
            walk.path = walk.path.getChildFile (steps[i]);
            struct stat info {};

            if (::fstatat (folder.get(), step.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno != ENOENT)
                    walk.result.problem = walk.path.getFullPathName() + " cannot be read (" + systemError() + ")";

                return walk;
            }

            if (S_ISLNK (info.st_mode))
            {
                walk.result.problem = walk.path.getFullPathName() + " is a symbolic link";
                return walk;
            }

            if (! S_ISDIR (info.st_mode))
            {
                walk.result.problem = walk.path.getFullPathName() + " is not a folder";
                return walk;
            }

            // Opened without following a link, so a folder swapped for one since the look
            // above is refused here.
            Descriptor next (::openat (folder.get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

            if (! next.isOpen())
            {
                walk.result.problem = walk.path.getFullPathName() + " cannot be opened (" + systemError() + ")";
                return walk;
            }

            folder = std::move (next);
        }

        walk.parent = std::move (folder);
        walk.name = steps[steps.size() - 1].toStdString();
        walk.path = walk.path.getChildFile (steps[steps.size() - 1]);
        return walk;
    }

    bool isOwnedByUs (const struct stat& info)
    {
        return info.st_uid == ::geteuid() || info.st_uid == 0;
    }
}

juce::File RealPaths::of (const juce::File& path)
{
    const auto name = path.getFileName();
    const auto parent = path.getParentDirectory();

    // A link is followed as realPath follows it; anything else is its folder's real path and
    // its own name, whether it exists or not.
    if (parent == path || name.isEmpty() || name == "." || name == ".."
        || Velmora::Platform::isLink (path))
        return Velmora::Platform::realPath (path);

    const auto key = parent.getFullPathName();
    auto found = folders.find (key);

    if (found == folders.end())
        found = folders.emplace (key, Velmora::Platform::realPath (parent)).first;

    return found->second.getChildFile (name);
}

juce::String identityOf (const juce::File& path, RealPaths* known)
{
    return (known != nullptr ? known->of (path) : Velmora::Platform::realPath (path)).getFullPathName();
}

//==============================================================================
namespace
{
    bool holdsNoDotStep (const juce::StringArray& steps)
    {
        for (const auto& step : steps)
            if (step.isEmpty() || step == "." || step == "..")
                return false;

        return true;
    }

    // The names of `path` from the top ("/a/b" gives "a", "b").
    juce::StringArray namesOf (const juce::File& path)
    {
        juce::StringArray names;
        names.addTokens (path.getFullPathName(), "/", {});
        names.removeEmptyStrings (false);
        return names;
    }
}

Spelling::Spelling (const juce::File& pathToUse, RealPaths* knownToUse) : path (pathToUse), known (knownToUse) {}

juce::File Spelling::realPathOf (const juce::File& item) const
{
    return known != nullptr ? known->of (item) : Velmora::Platform::realPath (item);
}

const juce::File& Spelling::real() const
{
    if (! realPath.has_value())
        realPath = realPathOf (path);

    return *realPath;
}

std::optional<juce::StringArray> Spelling::stepsByText (const juce::File& folder) const
{
    if (folder == juce::File())
        return std::nullopt;

    if (path == folder)
        return juce::StringArray();

    return stepsBelow (folder, path);
}

std::optional<juce::StringArray> Spelling::stepsByRealPath (const juce::File& realFolder) const
{
    if (realFolder == juce::File())
        return std::nullopt;

    // Through the real path: the steps between it and the folder's, which must be the path's
    // own last names, after a folder of the same real path.
    juce::StringArray steps;

    if (real() != realFolder)
    {
        const auto below = stepsBelow (realFolder, real());

        if (! below.has_value())
            return std::nullopt;

        steps = *below;
    }

    const auto names = namesOf (path);
    const auto first = names.size() - steps.size();

    if (first < 0)
        return std::nullopt;

    for (int i = 0; i < steps.size(); ++i)
        if (names[first + i] != steps[i])
            return std::nullopt;

    auto folder = juce::File ("/");

    for (int i = 0; i < first; ++i)
        folder = folder.getChildFile (names[i]);

    if (! holdsNoDotStep (steps) || realPathOf (folder) != realFolder)
        return std::nullopt;

    return steps;
}

std::optional<juce::StringArray> Spelling::stepsFrom (const juce::File& folder, const juce::File& realFolder) const
{
    if (auto steps = stepsByText (folder))
        return steps;

    return stepsByRealPath (realFolder);
}

std::optional<juce::StringArray> Spelling::stepsFrom (const juce::File& folder) const
{
    if (auto steps = stepsByText (folder))
        return steps;

    return stepsByRealPath (Velmora::Platform::realPath (folder));
}

std::optional<juce::StringArray> stepsBelow (const juce::File& ancestor, const juce::File& path)
{
    if (ancestor == juce::File() || ! path.isAChildOf (ancestor))
        return std::nullopt;

    const auto root = ancestor.getFullPathName();
    const auto relative = path.getFullPathName().substring (root.endsWithChar ('/') ? root.length() : root.length() + 1);

    juce::StringArray steps;
    steps.addTokens (relative, "/", {});

    for (const auto& step : steps)
        if (step.isEmpty() || step == "." || step == "..")
            return std::nullopt;

    if (steps.isEmpty())
        return std::nullopt;

    return steps;
}

Inspection inspect (const juce::File& anchor, const juce::StringArray& steps)
{
    if (steps.isEmpty())
    {
        const auto real = Velmora::Platform::realPath (anchor);
        return inspect (real.getParentDirectory(), { real.getFileName() });
    }

    auto walk = walkToLastStep (anchor, steps);

    if (! walk.parent.isOpen())
        return walk.result;

    struct stat info {};

    if (::fstatat (walk.parent.get(), walk.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (errno != ENOENT)
            walk.result.problem = walk.path.getFullPathName() + " cannot be read (" + systemError() + ")";

        return walk.result;
    }

    walk.result.kind = kindOf (info);
    return walk.result;
}

juce::Result removeFile (const juce::File& anchor, const juce::StringArray& steps)
{
    if (steps.isEmpty())
        return juce::Result::fail ("No file named below " + anchor.getFullPathName());

    auto walk = walkToLastStep (anchor, steps);

    if (! walk.parent.isOpen())
        return walk.result.isUsable() ? juce::Result::ok() : juce::Result::fail (walk.result.problem);

    struct stat info {};

    if (::fstatat (walk.parent.get(), walk.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? juce::Result::ok()
                               : juce::Result::fail (walk.path.getFullPathName() + " cannot be read (" + systemError() + ")");

    if (S_ISLNK (info.st_mode))
        return juce::Result::fail (walk.path.getFullPathName() + " is a symbolic link");

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail (walk.path.getFullPathName() + " is not a regular file");

    if (::unlinkat (walk.parent.get(), walk.name.c_str(), 0) != 0 && errno != ENOENT)
        return juce::Result::fail (walk.path.getFullPathName() + " could not be removed (" + systemError() + ")");

    return juce::Result::ok();
}

bool removeEmptyFolder (const juce::File& anchor, const juce::StringArray& steps)
{
    if (steps.isEmpty())
    {
        const auto real = Velmora::Platform::realPath (anchor);
        return real.getParentDirectory() != real && removeEmptyFolder (real.getParentDirectory(), { real.getFileName() });
    }

    auto walk = walkToLastStep (anchor, steps);

    // Removing a folder never follows a link: a link in its place fails with "not a folder".
    return walk.parent.isOpen() && ::unlinkat (walk.parent.get(), walk.name.c_str(), AT_REMOVEDIR) == 0;
}

juce::Result checkNotWritableByOthers (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (::lstat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT ? juce::Result::ok() : juce::Result::fail (path + " cannot be read (" + systemError() + ")");

    if (S_ISLNK (info.st_mode))
        return juce::Result::fail (path + " is a symbolic link");

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail (path + " is not a regular file");

    if (! isOwnedByUs (info))
        return juce::Result::fail (path + " belongs to another user");

    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return juce::Result::fail (path + " can be changed by other users");

    for (auto folder = Velmora::Platform::realPath (file.getParentDirectory());; folder = folder.getParentDirectory())
    {
        const auto folderPath = folder.getFullPathName();

        if (::stat (folderPath.toRawUTF8(), &info) != 0)
            return juce::Result::fail ("the folder " + folderPath + " cannot be read (" + systemError() + ")");

        if (! isOwnedByUs (info))
            return juce::Result::fail ("the folder " + folderPath + " belongs to another user");

        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
            return juce::Result::fail ("the folder " + folderPath + " can be changed by other users");

        if (folder.getParentDirectory() == folder)
            break;
    }

    return juce::Result::ok();
}

juce::Result readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes, ReadFailure* failure)
{
    bytes.reset();

    auto failed = [failure] (ReadFailure kind, const juce::String& message)
    {
        if (failure != nullptr)
            *failure = kind;

        return juce::Result::fail (message);
    };

    if (failure != nullptr)
        *failure = ReadFailure::none;

    const auto path = file.getFullPathName();

    // Opened without following a link and without waiting for a writer, then looked at.
    Descriptor in (::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (! in.isOpen())
    {
        if (errno == ENOENT)
            return failed (ReadFailure::missing, path + " cannot be read (" + systemError() + ")");

        if (errno == ELOOP)
            return failed (ReadFailure::other, path + " is a symbolic link");

        return failed (ReadFailure::other, path + " cannot be read (" + systemError() + ")");
    }

    struct stat info {};

    if (::fstat (in.get(), &info) != 0)
        return failed (ReadFailure::other, path + " cannot be read (" + systemError() + ")");

    if (! S_ISREG (info.st_mode))
        return failed (ReadFailure::other, path + " is not a regular file");

    const auto tooLarge = path + " is larger than " + juce::String ((juce::int64) maxBytes) + " bytes";

    if ((std::uint64_t) info.st_size > maxBytes)
        return failed (ReadFailure::tooLarge, tooLarge);

    // The file may still grow while it is read: reading stops as soon as it passes the limit.
    juce::MemoryOutputStream out (bytes, false);
    char buffer[16384];

    for (;;)
    {
        const auto got = ::read (in.get(), buffer, sizeof (buffer));

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            return failed (ReadFailure::other, path + " cannot be read (" + systemError() + ")");
        }

        if (got == 0)
            break;

        if (out.getDataSize() + (size_t) got > maxBytes)
            return failed (ReadFailure::tooLarge, tooLarge);

        out.write (buffer, (size_t) got);
    }

    out.flush();
    return juce::Result::ok();
}

bool removeWriteForOthers (const juce::File& item)
{
    const auto path = item.getFullPathName();
    struct stat info {};

    if (::lstat (path.toRawUTF8(), &info) != 0 || S_ISLNK (info.st_mode))
        return false;

    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0
        || ::chmod (path.toRawUTF8(), info.st_mode & 07755) == 0;
}
}
