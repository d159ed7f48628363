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
#include <unordered_set>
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

    /** The folder holding the last step, opened by walking the steps before it, each without
        following a link. When the walk cannot reach it, `parent` stays closed and `result`
        says why (or that a step is absent). */
    struct Walk
    {
        Descriptor parent;
        std::string name;
        Inspection result;
        juce::File anchor;
        bool anchorIsReal = false;
        std::string below;  ///< the steps walked, each after a "/"

        /** The path walked so far, for a message: the anchor's real path and the steps below it,
            spelled out only here (so that walking a deep path costs no more than its length),
            leaving the system's reason for the last failure as it was. */
        juce::File path() const
        {
            const auto reason = errno;
            const auto real = anchorIsReal ? anchor : Velmora::Platform::realPath (anchor);
            errno = reason;
            return juce::File (real.getFullPathName() + juce::String::fromUTF8 (below.data(), (int) below.size()));
        }
    };

    Walk walkToLastStep (const juce::File& anchor, const juce::StringArray& steps, bool anchorIsReal = false)
    {
        Walk walk;
        walk.anchor = anchor;
        walk.anchorIsReal = anchorIsReal;

        // The system follows the anchor's links as it opens it.
        Descriptor folder (::open (anchor.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        if (! folder.isOpen())
        {
            if (errno != ENOENT)
                walk.result.problem = "the folder " + walk.path().getFullPathName() + " cannot be opened (" + systemError() + ")";

            return walk;
        }

        for (int i = 0; i < steps.size() - 1; ++i)
        {
            const auto step = steps[i].toStdString();
            walk.below.append ("/").append (step);
            struct stat info {};

            if (::fstatat (folder.get(), step.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno != ENOENT)
                    walk.result.problem = walk.path().getFullPathName() + " cannot be read (" + systemError() + ")";

                return walk;
            }

            if (S_ISLNK (info.st_mode))
            {
                walk.result.problem = walk.path().getFullPathName() + " is a symbolic link";
                return walk;
            }

            if (! S_ISDIR (info.st_mode))
            {
                walk.result.problem = walk.path().getFullPathName() + " is not a folder";
                return walk;
            }

            // Opened without following a link, so a folder swapped for one since the look
            // above is refused here.
            Descriptor next (::openat (folder.get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

            if (! next.isOpen())
            {
                walk.result.problem = walk.path().getFullPathName() + " cannot be opened (" + systemError() + ")";
                return walk;
            }

            folder = std::move (next);
        }

        walk.parent = std::move (folder);
        walk.name = steps[steps.size() - 1].toStdString();
        walk.below.append ("/").append (walk.name);
        return walk;
    }

    bool isOwnedByUs (const struct stat& info)
    {
        return info.st_uid == ::geteuid() || info.st_uid == 0;
    }
}

juce::String systemError()
{
    const auto code = errno;
    return Velmora::Utf8::decode (std::strerror (code)).value_or ("error " + juce::String (code));
}

//==============================================================================
size_t longestPath()
{
    return PATH_MAX - 1;
}

juce::String briefly (const juce::File& path, size_t longestWhole)
{
    constexpr int shownCharacters = 64;
    const auto text = path.getFullPathName();

    return text.getNumBytesAsUTF8() <= longestWhole ? text : text.substring (0, shownCharacters) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

std::optional<juce::String> whyTooLong (const juce::File& path)
{
    const auto bytes = path.getFullPathName().getNumBytesAsUTF8();

    if (bytes <= longestPath())
        return std::nullopt;

    return briefly (path) + ", which is " + juce::String ((juce::uint64) bytes) + " bytes long, longer than the system takes ("
           + juce::String ((juce::uint64) longestPath()) + " bytes)";
}

//==============================================================================
bool holdsNoDotStep (const juce::StringArray& steps)
{
    for (const auto& step : steps)
        if (step.isEmpty() || step == "." || step == "..")
            return false;

    return true;
}

juce::StringArray namesOf (const juce::File& path)
{
    juce::StringArray names;
    names.addTokens (path.getFullPathName(), "/", {});
    names.removeEmptyStrings (false);
    return names;
}

Spelling::Spelling (const juce::File& pathToUse) : path (pathToUse) {}

std::optional<juce::StringArray> Spelling::stepsByText (const juce::File& folder) const
{
    if (folder == juce::File())
        return std::nullopt;

    if (path == folder)
        return juce::StringArray();

    return stepsBelow (folder, path);
}

std::optional<juce::StringArray> Spelling::stepsByItem (const std::vector<Velmora::Platform::ItemKey>& folderKeys) const
{
    if (folderKeys.empty() || ! juce::File::isAbsolutePath (path.getFullPathName()))
        return std::nullopt;

    // The path itself, then each folder above it: the first that is the folder's item has the
    // path's own last names below it. The path is looked at once for all of them.
    const std::unordered_set<Velmora::Platform::ItemKey, Velmora::Platform::ItemKeyHash> folder (folderKeys.begin(), folderKeys.end());
    const auto along = Velmora::Platform::keysAlong (path);
    const auto names = namesOf (path);

    for (int below = 0; below < (int) along.size() && below <= names.size(); ++below)
    {
        const auto& keys = along[along.size() - 1 - (size_t) below];

        if (folder.count (keys.item) == 0 && ! (keys.above.has_value() && folder.count (*keys.above) != 0))
            continue;

        juce::StringArray steps;

        for (int i = names.size() - below; i < names.size(); ++i)
            steps.add (names[i]);

        return holdsNoDotStep (steps) ? std::optional<juce::StringArray> (steps) : std::nullopt;
    }

    return std::nullopt;
}

std::optional<juce::StringArray> Spelling::stepsFrom (const juce::File& folder,
                                                      const std::vector<Velmora::Platform::ItemKey>& folderKeys) const
{
    if (auto steps = stepsByText (folder))
        return steps;

    return stepsByItem (folderKeys);
}

std::optional<juce::StringArray> Spelling::stepsFrom (const juce::File& folder) const
{
    if (auto steps = stepsByText (folder))
        return steps;

    return stepsByItem (Velmora::Platform::keysOf (folder));
}

std::optional<juce::StringArray> stepsBelow (const juce::File& ancestor, const juce::File& path)
{
    // By the text, which a File keeps without "//" or a "/" at its end, at once: the framework's
    // isAChildOf spells out each folder above the path, which for a path thousands of folders
    // deep cost its length times its depth.
    const auto root = ancestor.getFullPathName();
    const auto text = path.getFullPathName();
    const auto rootBytes = root.getNumBytesAsUTF8();
    const auto below = root.endsWithChar ('/') ? rootBytes : rootBytes + 1;

    if (ancestor == juce::File() || text.getNumBytesAsUTF8() <= below
        || std::memcmp (text.toRawUTF8(), root.toRawUTF8(), rootBytes) != 0 || text.toRawUTF8()[below - 1] != '/')
        return std::nullopt;

    const auto relative = juce::String::fromUTF8 (text.toRawUTF8() + below, (int) (text.getNumBytesAsUTF8() - below));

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
            walk.result.problem = walk.path().getFullPathName() + " cannot be read (" + systemError() + ")";

        return walk.result;
    }

    walk.result.kind = kindOf (info);
    return walk.result;
}

juce::Result removeFile (const juce::File& anchor, const juce::StringArray& steps)
{
    if (steps.isEmpty())
        return juce::Result::fail ("no file named below " + anchor.getFullPathName());

    auto walk = walkToLastStep (anchor, steps);

    if (! walk.parent.isOpen())
        return walk.result.isUsable() ? juce::Result::ok() : juce::Result::fail (walk.result.problem);

    struct stat info {};

    if (::fstatat (walk.parent.get(), walk.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? juce::Result::ok()
                               : juce::Result::fail (walk.path().getFullPathName() + " cannot be read (" + systemError() + ")");

    if (S_ISLNK (info.st_mode))
        return juce::Result::fail (walk.path().getFullPathName() + " is a symbolic link");

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail (walk.path().getFullPathName() + " is not a regular file");

    if (::unlinkat (walk.parent.get(), walk.name.c_str(), 0) != 0 && errno != ENOENT)
        return juce::Result::fail (walk.path().getFullPathName() + " could not be removed (" + systemError() + ")");

    return juce::Result::ok();
}

bool removeEmptyFolder (const juce::File& anchor, const juce::StringArray& steps)
{
    // The anchor itself is taken at its real path, once.
    const auto real = steps.isEmpty() ? Velmora::Platform::realPath (anchor) : juce::File();

    if (steps.isEmpty() && real.getParentDirectory() == real)
        return false;

    auto walk = steps.isEmpty() ? walkToLastStep (real.getParentDirectory(), { real.getFileName() }, true)
                                : walkToLastStep (anchor, steps);

    // Removing a folder never follows a link: a link in its place fails with "not a folder".
    return walk.parent.isOpen() && ::unlinkat (walk.parent.get(), walk.name.c_str(), AT_REMOVEDIR) == 0;
}

juce::Result checkNotWritableByOthers (const juce::File& file, const OtherUsers::Accounts& accounts)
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

    if (OtherUsers::canChange (info, AccessList::of (path.toRawUTF8()), accounts, false))
        return juce::Result::fail (path + " can be changed by other users");

    for (auto folder = Velmora::Platform::realPath (file.getParentDirectory());; folder = folder.getParentDirectory())
    {
        const auto folderPath = folder.getFullPathName();

        if (::stat (folderPath.toRawUTF8(), &info) != 0)
            return juce::Result::fail ("the folder " + folderPath + " cannot be read (" + systemError() + ")");

        if (! isOwnedByUs (info))
            return juce::Result::fail ("the folder " + folderPath + " belongs to another user");

        if (OtherUsers::canChange (info, AccessList::of (folderPath.toRawUTF8()), accounts, true))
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
