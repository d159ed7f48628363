// SPDX-License-Identifier: GPL-3.0-or-later
// A bundle unpacked beside its target put in the target's place, through the descriptors of
// both folders: as a whole where the file system keeps a folder's content when the folder is
// renamed, else file by file.
#include "export/BundleArchive.h"

#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"
#include "Utils/PrivateFolder.h"
#include "Utils/SystemError.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Velmora::Platform::systemErrorText;
    using BundleArchive::PlacementCall;

    BundleArchive::PlacementWatch& placementWatch()
    {
        static BundleArchive::PlacementWatch watch;
        return watch;
    }

    /** False, with errno set, when the watch (tests only) answers that the call fails. */
    bool mayGoOn (PlacementCall call, const std::string& from, const std::string& to)
    {
        if (const auto& watch = placementWatch(); watch)
        {
            if (const auto error = watch (call, from, to); error != 0)
            {
                errno = error;
                return false;
            }
        }

        return true;
    }

    int renameEntry (int fromFolder, const std::string& from, int toFolder, const std::string& to)
    {
        return mayGoOn (PlacementCall::rename, from, to) ? ::renameat (fromFolder, from.c_str(), toFolder, to.c_str()) : -1;
    }

    int makeFolder (int folder, const std::string& name, mode_t mode)
    {
        return mayGoOn (PlacementCall::makeFolder, {}, name) ? ::mkdirat (folder, name.c_str(), mode) : -1;
    }

    struct Descriptor
    {
        explicit Descriptor (int fdToOwn) noexcept : fd (fdToOwn) {}
        ~Descriptor() { if (fd >= 0) ::close (fd); }
        int fd;
        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    /** The entries of the folder open as `folder`, through a listing of its own. */
    std::vector<std::string> entriesOf (int folder)
    {
        std::vector<std::string> names;
        const auto listingFd = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        auto* listing = listingFd >= 0 ? ::fdopendir (listingFd) : nullptr;

        if (listing == nullptr)
        {
            if (listingFd >= 0)
                ::close (listingFd);

            return names;
        }

        while (const auto* entry = ::readdir (listing))
            if (const std::string name (entry->d_name); name != "." && name != "..")
                names.push_back (name);

        ::closedir (listing);
        return names;
    }

    /** Whether a folder renamed in the folder open as `folder` keeps what it holds, as its
        listing shows it (the system's cache of names may still show the old content). A FAT
        image served through FUSE (fusefat) loses it. */
    bool renamedFoldersKeepTheirContent (int folder)
    {
        const auto keeps = makeFolder (folder, "probe", 0700) == 0
                        && [&] { const auto fd = ::openat (folder, "probe/inside", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                                 return fd >= 0 && ::close (fd) == 0; }()
                        && renameEntry (folder, "probe", folder, "probe renamed") == 0
                        && [&] { const Descriptor renamed (::openat (folder, "probe renamed", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                                 return renamed.fd >= 0 && entriesOf (renamed.fd) == std::vector<std::string> { "inside" }; }();

        for (const auto* name : { "probe/inside", "probe renamed/inside" })
            ::unlinkat (folder, name, 0);

        for (const auto* name : { "probe", "probe renamed" })
            ::unlinkat (folder, name, AT_REMOVEDIR);

        return keeps;
    }

    /** Moves everything in the folder open as `from` into the folder open as `into` (shown
        as `shown`), file by file, making each folder anew with the permissions it has. */
    juce::Result moveEachFile (int from, int into, const juce::File& shown)
    {
        for (const auto& name : entriesOf (from))
        {
            const auto item = shown.getChildFile (juce::String::fromUTF8 (name.data(), (int) name.size()));
            struct stat info {};

            if (::fstatat (from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                return juce::Result::fail ("Could not move " + item.getFullPathName() + " into place: " + systemErrorText (errno));

            if (! S_ISDIR (info.st_mode))
            {
                if (renameEntry (from, name, into, name) != 0)
                    return juce::Result::fail ("Could not move " + item.getFullPathName() + " into place: " + systemErrorText (errno));

                continue;
            }

            if (makeFolder (into, name, 0755) != 0)
                return juce::Result::fail ("Could not make the folder " + item.getFullPathName() + ": " + systemErrorText (errno));

            const Descriptor inner (::openat (from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
                             made (::openat (into, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

            if (inner.fd < 0 || made.fd < 0)
                return juce::Result::fail ("Could not open the folder " + item.getFullPathName() + ": " + systemErrorText (errno));

            if (::fchmod (made.fd, info.st_mode & 07777) != 0 && ! Velmora::FileReplacement::fileSystemHoldsNone (errno))
                return juce::Result::fail ("Could not give the folder " + item.getFullPathName() + " its permissions: " + systemErrorText (errno));

            if (const auto moved = moveEachFile (inner.fd, made.fd, item); moved.failed())
                return moved;
        }

        return juce::Result::ok();
    }

    /** Removes whatever stands at `name` in the folder open as `folder`, never following a link. */
    bool removeItem (int folder, const std::string& name)
    {
        if (::unlinkat (folder, name.c_str(), 0) == 0 || errno == ENOENT)
            return true;

        const Descriptor inner (::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return inner.fd >= 0 && Velmora::Platform::removeEverythingIn (inner.fd) && ::unlinkat (folder, name.c_str(), AT_REMOVEDIR) == 0;
    }
}

juce::Result BundleArchive::place (const Velmora::Platform::PrivateFolder& staging, const juce::String& bundleName, const juce::File& target)
{
    const auto name = bundleName.toStdString();
    const auto into = staging.getParentDescriptor();
    const auto from = staging.getDescriptor();
    constexpr const char* previous = ".previous"; // no plug-in name starts with a dot
    struct stat earlier {};
    const auto hadPrevious = ::fstatat (into, name.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) == 0;

    if (renamedFoldersKeepTheirContent (from))
    {
        // An earlier bundle steps aside (and goes with the staging folder) only once the new
        // one is complete; if the new one cannot take its place, it comes back.
        if (hadPrevious && renameEntry (into, name, from, previous) != 0)
            return juce::Result::fail ("the earlier " + target.getFullPathName() + " could not be moved aside: " + systemErrorText (errno));

        if (renameEntry (from, name, into, name) != 0)
        {
            const auto why = systemErrorText (errno);

            if (hadPrevious)
                renameEntry (from, previous, into, name);

            return juce::Result::fail ("the bundle could not be put in place as " + target.getFullPathName() + ": " + why);
        }

        return juce::Result::ok();
    }

    // Where a renamed folder would lose its content, the complete new bundle takes the earlier
    // one's place file by file; what could not be moved is removed again.
    if (hadPrevious && ! removeItem (into, name))
        return juce::Result::fail ("the earlier " + target.getFullPathName() + " could not be removed: " + systemErrorText (errno));

    const Descriptor unpacked (::openat (from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

    if (unpacked.fd < 0 || makeFolder (into, name, 0755) != 0)
        return juce::Result::fail ("the bundle could not be put in place as " + target.getFullPathName() + ": " + systemErrorText (errno));

    const Descriptor made (::openat (into, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    auto moved = made.fd >= 0 ? moveEachFile (unpacked.fd, made.fd, target)
                              : juce::Result::fail ("Could not open the folder " + target.getFullPathName() + ": " + systemErrorText (errno));

    if (moved.wasOk() && ::fchmod (made.fd, 0755) != 0 && ! Velmora::FileReplacement::fileSystemHoldsNone (errno))
        moved = juce::Result::fail ("Could not give the folder " + target.getFullPathName() + " its permissions: " + systemErrorText (errno));

    if (moved.failed())
        removeItem (into, name);

    return moved;
}

void BundleArchive::watchPlacement (PlacementWatch watch)
{
    placementWatch() = std::move (watch);
}
