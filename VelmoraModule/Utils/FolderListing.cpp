// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/FolderListing.h"

#include "Utils/DescriptorWrites.h"
#include "Utils/FileReplacement.h"
#include "Utils/TraceFile.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

// Every binary that links the module is linked with `-Wl,--wrap=readdir` and `--wrap=readlink`
// (cmake/VelmoraSystemTexts.cmake): each call to readdir outside this file, the framework's
// included, lands in __wrap_readdir below, and __real_readdir is the system's own. The folder
// a left-out name is in is read through the system's own readlink, every byte as it is (the
// wrapper in SystemTexts.cpp would read a folder whose path is not UTF-8 as none).
extern "C" struct dirent* __real_readdir (DIR* stream);
extern "C" ssize_t __real_readlink (const char* path, char* buffer, size_t size);

namespace Velmora::Platform
{
namespace
{
    bool isDotOrDotDot (const char* name) noexcept
    {
        return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
    }

    bool isValidName (const char* name) noexcept
    {
        return Utf8::isValid (name, std::strlen (name));
    }

    /** Says once, in the trace of left-out names, that `name` in `folder` is left out of
        listings. */
    void sayLeftOut (const std::string& folder, const char* name)
    {
        struct Said
        {
            std::mutex lock;
            std::set<std::string> paths;
        };

        // Never destroyed: a framework thread may still list a folder while the process ends.
        static auto* said = new Said();
        constexpr size_t maxRemembered = 4096;
        const auto path = folder + "/" + name;

        {
            const std::lock_guard<std::mutex> guard (said->lock);

            if (said->paths.size() >= maxRemembered || ! said->paths.insert (path).second)
                return;
        }

        TraceFile::append (leftOutNamesTraceFileName,
                           "Left out of folder listings, its name is not valid UTF-8: " + juce::String (Utf8::printable (path)));
    }

    std::string folderOfStream (DIR* stream)
    {
        char link[64];
        std::snprintf (link, sizeof (link), "/proc/self/fd/%d", ::dirfd (stream));
        char target[4096];
        const auto length = __real_readlink (link, target, sizeof (target));
        return length > 0 ? std::string (target, (size_t) length) : std::string ("?");
    }

    std::string rawPath (const juce::File& item)
    {
        return item.getFullPathName().toStdString();
    }

    struct ClosesFolder
    {
        void operator() (DIR* stream) const noexcept { ::closedir (stream); }
    };

    using FolderStream = std::unique_ptr<DIR, ClosesFolder>;

    /** The names in an open folder, every byte as it is, without "." and "..". */
    std::vector<std::string> rawNamesIn (DIR* stream)
    {
        std::vector<std::string> names;

        while (const auto* entry = __real_readdir (stream))
            if (! isDotOrDotDot (entry->d_name))
                names.emplace_back (entry->d_name);

        return names;
    }

    juce::StringArray patternsOf (const juce::String& wildcard)
    {
        juce::StringArray patterns;
        patterns.addTokens (wildcard, ";,", "\"'");
        patterns.trim();
        patterns.removeEmptyStrings();
        return patterns;
    }

    bool copyFileContent (const std::string& source, const std::string& target)
    {
        struct stat existing {};

        if (::lstat (target.c_str(), &existing) == 0 && (S_ISDIR (existing.st_mode) || ::unlink (target.c_str()) != 0))
            return false;

        const auto in = ::open (source.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat original {};

        if (in < 0 || ::fstat (in, &original) != 0)
        {
            if (in >= 0)
                ::close (in);

            return false;
        }

        // A new file, as every program makes one (and as cp copies): a program where its source
        // is one (any execute bit set).
        const auto runs = (original.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
        const auto mode = runs ? FileReplacement::newProgramMode : FileReplacement::newFileMode;
        const auto out = ::open (target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (mode_t) mode);

        if (out < 0)
        {
            ::close (in);
            return false;
        }

        bool copied = true;
        std::vector<char> buffer (1 << 16);

        for (;;)
        {
            const auto got = ::read (in, buffer.data(), buffer.size());

            if (got == 0)
                break;

            if (got < 0)
            {
                if (errno == EINTR)
                    continue;

                copied = false;
                break;
            }

            if (! Platform::writeAllTo (out, buffer.data(), (size_t) got))
            {
                copied = false;
                break;
            }
        }

        ::close (in);
        copied = ::close (out) == 0 && copied;

        if (! copied)
            ::unlink (target.c_str());

        return copied;
    }

    bool copyTree (const std::string& source, const std::string& target, int depthLeft)
    {
        // A link that leads back up the tree would otherwise make the copy endless.
        if (depthLeft < 0)
            return false;

        struct stat made {};

        if (::mkdir (target.c_str(), 0777) != 0 && ! (errno == EEXIST && ::stat (target.c_str(), &made) == 0 && S_ISDIR (made.st_mode)))
            return false;

        const FolderStream stream (::opendir (source.c_str()));

        if (stream == nullptr)
            return false;

        std::vector<std::string> files, folders;

        for (auto& name : rawNamesIn (stream.get()))
        {
            struct stat info {};
            const bool isFolder = ::fstatat (::dirfd (stream.get()), name.c_str(), &info, 0) == 0 && S_ISDIR (info.st_mode);
            (isFolder ? folders : files).push_back (std::move (name));
        }

        for (const auto& name : files)
            if (! copyFileContent (source + "/" + name, target + "/" + name))
                return false;

        for (const auto& name : folders)
            if (! copyTree (source + "/" + name, target + "/" + name, depthLeft - 1))
                return false;

        return true;
    }
}

juce::Array<juce::File> listFolder (const juce::File& folder, int whatToFind, const juce::String& wildcard, int* numberLeftOut)
{
    juce::Array<juce::File> found;
    int leftOut = 0;
    const auto path = rawPath (folder);

    if (const FolderStream stream (::opendir (path.c_str())); stream != nullptr)
    {
        const auto parent = juce::File::addTrailingSeparator (folder.getFullPathName());
        const auto patterns = patternsOf (wildcard);
        const auto singlePattern = wildcard.toStdString();
        const bool wantFiles = (whatToFind & juce::File::findFiles) != 0;
        const bool wantFolders = (whatToFind & juce::File::findDirectories) != 0;
        const bool skipHidden = (whatToFind & juce::File::ignoreHiddenFiles) != 0;

        for (const auto& name : rawNamesIn (stream.get()))
        {
            // The check comes before any string is made of the name.
            const auto decoded = Utf8::decode (name.data(), name.size());

            if (! decoded.has_value())
            {
                ++leftOut;
                sayLeftOut (folderOfStream (stream.get()), name.c_str());
                continue;
            }

            if (skipHidden && name[0] == '.')
                continue;

            struct stat info {};
            const bool isFolder = ::fstatat (::dirfd (stream.get()), name.c_str(), &info, 0) == 0 && S_ISDIR (info.st_mode);

            if (! (isFolder ? wantFolders : wantFiles))
                continue;

            // As the framework: one pattern goes to fnmatch ignoring case, several are matched
            // one by one as the framework matches wildcards.
            const bool matches = patterns.size() > 1
                ? std::any_of (patterns.begin(), patterns.end(), [&] (const juce::String& p) { return decoded->matchesWildcard (p, false); })
                : ::fnmatch (singlePattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;

            // Not getChildFile, which takes a name starting with '~' for a home folder.
            if (matches)
                found.add (juce::File (parent + *decoded));
        }
    }

    if (numberLeftOut != nullptr)
        *numberLeftOut = leftOut;

    return found;
}

bool isEmptyFolder (const juce::File& folder)
{
    const FolderStream stream (::opendir (rawPath (folder).c_str()));

    if (stream == nullptr)
        return false;

    while (const auto* entry = __real_readdir (stream.get()))
        if (! isDotOrDotDot (entry->d_name))
            return false;

    return true;
}

bool deleteItem (const juce::File& item)
{
    const auto path = rawPath (item);
    struct stat info {};

    if (::lstat (path.c_str(), &info) != 0)
        return errno == ENOENT;

    const auto removed = S_ISDIR (info.st_mode) ? ::rmdir (path.c_str()) : ::unlink (path.c_str());
    return removed == 0 || errno == ENOENT;
}

bool removeEverythingIn (int folder)
{
    // A stream of its own, so the caller's descriptor keeps its place and stays open.
    const auto own = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const FolderStream stream (own >= 0 ? ::fdopendir (own) : nullptr);

    if (stream == nullptr)
    {
        if (own >= 0)
            ::close (own);

        return false;
    }

    const auto fd = ::dirfd (stream.get());
    bool removedAll = true;

    // Read first, then remove: a folder changed while it is read may skip entries.
    for (const auto& name : rawNamesIn (stream.get()))
    {
        struct stat info {};

        if (::fstatat (fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            removedAll = removedAll && errno == ENOENT;
            continue;
        }

        if (S_ISDIR (info.st_mode))
        {
            // O_NOFOLLOW: a folder swapped for a link since the check is not entered.
            if (const auto sub = ::openat (fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); sub >= 0)
            {
                removedAll = removeEverythingIn (sub) && removedAll;
                ::close (sub);
            }

            removedAll = (::unlinkat (fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) && removedAll;
        }
        else
        {
            removedAll = (::unlinkat (fd, name.c_str(), 0) == 0 || errno == ENOENT) && removedAll;
        }
    }

    return removedAll;
}

bool deleteRecursively (const juce::File& item)
{
    // O_NOFOLLOW: a link is not opened, so only the link itself goes.
    if (const auto folder = ::open (rawPath (item).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); folder >= 0)
    {
        removeEverythingIn (folder);
        ::close (folder);
    }

    return deleteItem (item);
}

bool copyFolder (const juce::File& source, const juce::File& target)
{
    constexpr int maxDepth = 64;
    return source.isDirectory() && target.createDirectory().wasOk()
        && copyTree (rawPath (source), rawPath (target), maxDepth);
}
}

extern "C" struct dirent* __wrap_readdir (DIR* stream)
{
    for (;;)
    {
        auto* entry = __real_readdir (stream);

        if (entry == nullptr || Velmora::Platform::isValidName (entry->d_name))
            return entry;

        const auto savedErrno = errno;
        Velmora::Platform::sayLeftOut (Velmora::Platform::folderOfStream (stream), entry->d_name);
        errno = savedErrno;
    }
}
