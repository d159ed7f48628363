// SPDX-License-Identifier: GPL-3.0-or-later
// A bundle unpacked beside its target put in the target's place, through the descriptors of
// both folders: as a whole where the file system keeps a folder's content when the folder is
// renamed, else file by file, the module last in and first out. An earlier bundle at the
// target steps aside under a free name beside it and is removed only once the new one is in
// place; when the new one cannot take the place, the earlier one goes back, or stays under
// that name, which the failure gives. What exports cut short left there is cleared first.
#include "export/BundleArchive.h"

#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/PrivateFolder.h"
#include "Utils/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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

    /** Renames an entry, only where nothing stands at the new name: nothing there is ever
        replaced or followed. -1 with errno set (EEXIST: something stands there) when not. */
    int renameEntry (int fromFolder, const std::string& from, int toFolder, const std::string& to)
    {
        if (! mayGoOn (PlacementCall::rename, from, to))
            return -1;

        if (::renameat2 (fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;

        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
            return -1;

        // A file system that cannot rename without replacing (FAT through FUSE, which holds
        // no links): only where it finds nothing at the name.
        if (struct stat there {}; ::fstatat (toFolder, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        {
            errno = EEXIST;
            return -1;
        }

        if (errno != ENOENT)
            return -1;

        return ::renameat (fromFolder, from.c_str(), toFolder, to.c_str());
    }

    /** Makes the folder `name` in the folder open as `folder`, where nothing stands at the name. */
    int makeFolder (int folder, const std::string& name, mode_t mode)
    {
        if (! mayGoOn (PlacementCall::makeFolder, {}, name))
            return -1;

        if (::mkdirat (folder, name.c_str(), mode) == 0)
            return 0;

        if (errno == EEXIST)
            return -1;

        // A full FAT stick served through FUSE gives "Operation not permitted" and leaves the
        // folder's name behind, empty, where nothing stood.
        const auto error = errno;
        ::unlinkat (folder, name.c_str(), AT_REMOVEDIR);
        errno = error;
        return -1;
    }

    struct Descriptor
    {
        explicit Descriptor (int fdToOwn = -1) noexcept : fd (fdToOwn) {}
        ~Descriptor() { if (fd >= 0) ::close (fd); }
        Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
        Descriptor& operator= (Descriptor&& other) noexcept { std::swap (fd, other.fd); return *this; }
        int fd;
        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    /** The folder `name` of the folder open as `parent`, never through a link. */
    Descriptor openFolder (int parent, const std::string& name)
    {
        return Descriptor (::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }

    /** The folder at `path` ('/' between names; empty: the folder itself) below the folder open
        as `root`, entered a name at a time, never through a link. */
    Descriptor openBelow (int root, const std::string& path)
    {
        auto at = openFolder (root, ".");

        for (size_t begin = 0; at.fd >= 0 && begin < path.size();)
        {
            const auto end = std::min (path.find ('/', begin), path.size());
            at = openFolder (at.fd, path.substr (begin, end - begin));
            begin = end + 1;
        }

        return at;
    }

    juce::String textOf (const std::string& bytes)
    {
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

    bool isFolder (int folder, const std::string& name)
    {
        struct stat info {};
        return ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (info.st_mode);
    }

    /** Whether a folder renamed in the folder open as `folder` keeps what it holds, as its
        listing shows it (the system's cache of names may still show the old content). Every
        file system of the kernel's own does; one served through FUSE may not (fusefat loses
        it), which a probe shows there. Where no probe can be made (a full disk), the bundle
        goes file by file, which every file system takes. */
    bool renamedFoldersKeepTheirContent (int folder)
    {
        constexpr long fuseMagic = 0x65735546;

        if (struct statfs info {}; ::fstatfs (folder, &info) == 0 && (long) info.f_type != fuseMagic)
            return true;

        const auto keeps = makeFolder (folder, "probe", 0700) == 0
                        && [&] { const auto fd = ::openat (folder, "probe/inside", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                                 return fd >= 0 && ::close (fd) == 0; }()
                        && renameEntry (folder, "probe", folder, "probe renamed") == 0
                        && [&] { const auto renamed = openFolder (folder, "probe renamed");
                                 return renamed.fd >= 0 && ExportLeftovers::namesIn (renamed.fd) == std::vector<std::string> { "inside" }; }();

        for (const auto* name : { "probe/inside", "probe renamed/inside" })
            ::unlinkat (folder, name, 0);

        for (const auto* name : { "probe", "probe renamed" })
            ::unlinkat (folder, name, AT_REMOVEDIR);

        return keeps;
    }

    /** What a move did, in order, so that it can be undone: the paths (below the two folders
        the move began in) of the entries it moved and of the folders it made. */
    struct Moves
    {
        std::vector<std::string> entries, folders;
    };

    std::string pathBelow (const std::string& folder, const std::string& name)
    {
        return folder.empty() ? name : folder + "/" + name;
    }

    /** Where a bundle's module goes relative to its other files when it moves file by file:
        the last in, the first out, so that what stands at a bundle's name while files move
        holds no module, and no host loads it (never as the stock template, without its
        identity record). */
    enum class Module { last, first };

    /** Whether the entry at `path` (below a bundle's folder) is the folder of the bundle's
        module (Contents/<binary folder>), in it, or on the way to it. */
    bool leadsToModule (const std::string& path)
    {
        static const auto moduleFolder = "Contents/" + Velmora::Platform::getBundleBinaryFolderName().toStdString();
        return moduleFolder == path || moduleFolder.rfind (path + "/", 0) == 0 || path.rfind (moduleFolder + "/", 0) == 0;
    }

    /** Moves everything in the folder open as `from` into the folder open as `into` (its
        entries shown as they are below `shown`), file by file, the module as `module` says:
        each folder made anew, given the permissions it has once what it holds is in it, or,
        `merging`, entered where a folder stands at its name already.
        What it did goes into `moves` (`below`: where both folders are below those it began in). */
    juce::Result moveEachFile (int from, int into, const juce::File& shown, bool merging, Module module, Moves& moves,
                               const std::string& below = {})
    {
        auto names = ExportLeftovers::namesIn (from);
        std::stable_partition (names.begin(), names.end(), [&] (const std::string& name)
        {
            return leadsToModule (pathBelow (below, name)) == (module == Module::first);
        });

        for (const auto& name : names)
        {
            const auto item = shown.getChildFile (textOf (name));
            const auto path = pathBelow (below, name);
            struct stat info {};

            if (::fstatat (from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                return juce::Result::fail ("Could not move " + item.getFullPathName() + ": " + systemErrorText (errno));

            if (! S_ISDIR (info.st_mode))
            {
                if (renameEntry (from, name, into, name) != 0)
                    return juce::Result::fail ("Could not move " + item.getFullPathName() + ": " + systemErrorText (errno));

                moves.entries.push_back (path);
                continue;
            }

            const auto made = makeFolder (into, name, 0700) == 0;

            if (made)
                moves.folders.push_back (path);
            else if (! (merging && errno == EEXIST && isFolder (into, name)))
                return juce::Result::fail ("Could not make the folder " + item.getFullPathName() + ": " + systemErrorText (errno));

            const auto inner = openFolder (from, name), there = openFolder (into, name);

            if (inner.fd < 0 || there.fd < 0)
                return juce::Result::fail ("Could not open the folder " + item.getFullPathName() + ": " + systemErrorText (errno));

            if (const auto moved = moveEachFile (inner.fd, there.fd, item, merging, module, moves, path); moved.failed())
                return moved;

            if (made && ::fchmod (there.fd, info.st_mode & 07777) != 0 && ! Velmora::FileReplacement::fileSystemHoldsNone (errno))
                return juce::Result::fail ("Could not give the folder " + item.getFullPathName() + " its permissions: " + systemErrorText (errno));
        }

        return juce::Result::ok();
    }

    /** Undoes `moves`: each entry goes back from the folder open as `into` to the one open as
        `from`, the last first, and then the folders it made are removed. Ok when all of it went
        back; else what could not, and why (the first of them), naming it as below `shown`. */
    juce::Result moveBack (const Moves& moves, int from, int into, const juce::File& shown)
    {
        auto result = juce::Result::ok();

        for (auto entry = moves.entries.rbegin(); entry != moves.entries.rend(); ++entry)
        {
            const auto slash = entry->rfind ('/');
            const auto folder = slash == std::string::npos ? std::string() : entry->substr (0, slash);
            const auto name = entry->substr (slash == std::string::npos ? 0 : slash + 1);
            const auto there = openBelow (into, folder), back = openBelow (from, folder);

            if ((there.fd < 0 || back.fd < 0 || renameEntry (there.fd, name, back.fd, name) != 0) && result.wasOk())
                result = juce::Result::fail ("Could not move " + shown.getChildFile (textOf (*entry)).getFullPathName() + " back: "
                                             + systemErrorText (errno));
        }

        for (auto folder = moves.folders.rbegin(); folder != moves.folders.rend(); ++folder)
            ::unlinkat (into, folder->c_str(), AT_REMOVEDIR);

        return result;
    }

    /** Removes whatever stands at `name` in the folder open as `folder`, never following a link. */
    bool removeItem (int folder, const std::string& name)
    {
        if (::unlinkat (folder, name.c_str(), 0) == 0 || errno == ENOENT)
            return true;

        const auto inner = openFolder (folder, name);
        return inner.fd >= 0 && Velmora::Platform::removeEverythingIn (inner.fd) && ::unlinkat (folder, name.c_str(), AT_REMOVEDIR) == 0;
    }

    /** Whether the bundle `name` in the folder open as `folder` holds a module (an entry in
        its Contents/<binary folder>). */
    bool holdsModule (int folder, const std::string& name)
    {
        const auto bundle = openFolder (folder, name);
        const auto modules = bundle.fd >= 0 ? openBelow (bundle.fd, "Contents/" + Velmora::Platform::getBundleBinaryFolderName().toStdString())
                                            : Descriptor();
        return modules.fd >= 0 && ! ExportLeftovers::namesIn (modules.fd).empty();
    }

    /** Removes the empty folders below the folder open as `folder`, the deepest first. */
    void removeEmptyFolders (int folder)
    {
        for (const auto& name : ExportLeftovers::namesIn (folder))
        {
            if (const auto inner = openFolder (folder, name); inner.fd >= 0)
            {
                removeEmptyFolders (inner.fd);
                ::unlinkat (folder, name.c_str(), AT_REMOVEDIR);
            }
        }
    }

    /** How often an earlier bundle looks for a free name to step aside to, each one it tried
        having been taken. */
    constexpr int mostNamesTried = 100;

    /** One placement: the folder open as `into` that the bundle goes to, the staging folder
        open as `from` that holds it (as ExportLeftovers::stagedBundleName), its name, the
        target as messages show it, and what stood at the name as it began, when anything did. */
    struct Placing
    {
        int into, from;
        std::string staged, name;
        juce::File target;
        std::optional<struct stat> earlier;

        juce::File shownBeside (const std::string& other) const { return target.getSiblingFile (textOf (other)); }
        juce::String earlierText() const { return "the earlier " + target.getFullPathName(); }
    };

    /** Gives the earlier bundle the first free name beside it (asideName) that `take` takes
        (0, or -1 with errno set: EEXIST where something stands at the name); `taking` says what
        it does there, for the failure. */
    juce::Result stepAside (const Placing& p, std::string& aside, const juce::String& taking,
                            const std::function<int (const std::string& name)>& take)
    {
        const auto longest = Velmora::Platform::getLongestNameIn (p.into);

        for (int number = 1; number <= mostNamesTried; ++number)
        {
            const auto candidate = ExportLeftovers::asideName (p.name, number, longest);

            if (take (candidate) == 0)
            {
                aside = candidate;
                return juce::Result::ok();
            }

            if (errno != EEXIST && errno != ENOTEMPTY)
                return juce::Result::fail ("Could not " + taking + " " + p.shownBeside (candidate).getFullPathName() + ": " + systemErrorText (errno));
        }

        return juce::Result::fail ("every free name tried beside it was taken meanwhile");
    }

    /** Removes the earlier bundle, stepped aside as `aside`, once the new one has its place:
        only while that name still holds what stood at the target (the same item). */
    void removeAside (const Placing& p, const std::string& aside)
    {
        struct stat now {};

        if (::fstatat (p.into, aside.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0
            || now.st_dev != p.earlier->st_dev || now.st_ino != p.earlier->st_ino)
            return;

        if (! S_ISDIR (now.st_mode))
        {
            ::unlinkat (p.into, aside.c_str(), 0);
            return;
        }

        const auto folder = openFolder (p.into, aside);

        if (struct stat opened {}; folder.fd >= 0 && ::fstat (folder.fd, &opened) == 0 && opened.st_ino == now.st_ino && opened.st_dev == now.st_dev)
            if (Velmora::Platform::removeEverythingIn (folder.fd))
                ::unlinkat (p.into, aside.c_str(), AT_REMOVEDIR);
    }

    /** Gives the folder an earlier bundle's files stepped aside into, open as `folder`, the
        permissions of the bundle's own folder, where it keeps what could not go back. */
    void keepAside (const Placing& p, const Descriptor& folder)
    {
        if (folder.fd >= 0)
            ::fchmod (folder.fd, p.earlier->st_mode & 07777);
    }

    /** Brings the earlier bundle, stepped aside whole as `aside`, back to its name; the
        sentence the failure ends with, saying where it is. */
    juce::String bringBack (const Placing& p, const std::string& aside)
    {
        if (renameEntry (p.into, aside, p.into, p.name) == 0)
            return " The earlier " + textOf (p.name) + " is back in its place.";

        return " The earlier " + textOf (p.name) + " is kept as " + p.shownBeside (aside).getFullPathName()
             + " (it could not be put back: " + systemErrorText (errno) + ").";
    }

    /** The bundle moved in as a whole: the earlier one steps aside first, as a whole. */
    juce::Result placeWhole (const Placing& p)
    {
        std::string aside;

        if (p.earlier)
            if (const auto stepped = stepAside (p, aside, "move it to", [&p] (const std::string& name) { return renameEntry (p.into, p.name, p.into, name); });
                stepped.failed())
                return juce::Result::fail (p.earlierText() + " could not be moved aside: " + stepped.getErrorMessage() + ". It is as it was.");

        if (renameEntry (p.from, p.staged, p.into, p.name) == 0)
        {
            if (p.earlier)
                removeAside (p, aside);

            return juce::Result::ok();
        }

        const auto failure = "the bundle could not be put in place as " + p.target.getFullPathName() + ": " + systemErrorText (errno);
        return juce::Result::fail (p.earlier ? failure + "." + bringBack (p, aside) : failure);
    }

    /** The bundle moved in file by file, where a renamed folder would lose its content. An
        earlier bundle's files step aside into a folder made beside it; the new bundle's files
        take their places in its folders, which are removed where the new one leaves them
        empty. When a move fails, what was moved goes back. */
    juce::Result placeFileByFile (const Placing& p)
    {
        const auto unpacked = openFolder (p.from, p.staged);

        if (unpacked.fd < 0)
            return juce::Result::fail ("the bundle could not be put in place as " + p.target.getFullPathName() + ": " + systemErrorText (errno));

        const auto earlierFolder = p.earlier && S_ISDIR (p.earlier->st_mode);
        std::string aside;
        Descriptor bundle, asideFolder;
        Moves stepped;

        if (p.earlier && ! earlierFolder)
        {
            // A file keeps its content when it is renamed.
            if (const auto moved = stepAside (p, aside, "move it to", [&p] (const std::string& name) { return renameEntry (p.into, p.name, p.into, name); });
                moved.failed())
                return juce::Result::fail (p.earlierText() + " could not be moved aside: " + moved.getErrorMessage() + ". It is as it was.");
        }
        else if (earlierFolder)
        {
            bundle = openFolder (p.into, p.name);
            auto moved = bundle.fd >= 0 ? stepAside (p, aside, "make the folder", [&p] (const std::string& name) { return makeFolder (p.into, name, 0700); })
                                        : juce::Result::fail ("Could not open it: " + systemErrorText (errno));

            if (moved.wasOk())
            {
                asideFolder = openFolder (p.into, aside);
                moved = asideFolder.fd >= 0 ? moveEachFile (bundle.fd, asideFolder.fd, p.target, false, Module::first, stepped)
                                            : juce::Result::fail ("Could not open the folder " + p.shownBeside (aside).getFullPathName() + ": " + systemErrorText (errno));
            }

            if (moved.failed())
            {
                auto failure = p.earlierText() + " could not be moved aside: " + moved.getErrorMessage() + ".";

                if (const auto back = moveBack (stepped, bundle.fd, asideFolder.fd, p.target); back.wasOk())
                {
                    if (! aside.empty())
                        ::unlinkat (p.into, aside.c_str(), AT_REMOVEDIR);

                    failure << " It is as it was.";
                }
                else
                {
                    keepAside (p, asideFolder);
                    failure << " What of it could not go back to " << p.target.getFullPathName() << " is kept in "
                            << p.shownBeside (aside).getFullPathName() << " (" << back.getErrorMessage() << ").";
                }

                return juce::Result::fail (failure);
            }
        }

        // Into the earlier bundle's folders, now empty, where it stood; else into a folder made.
        const auto made = ! earlierFolder && makeFolder (p.into, p.name, 0755) == 0;

        if (! earlierFolder)
            bundle = made ? openFolder (p.into, p.name) : Descriptor();

        Moves placed;
        auto moved = bundle.fd >= 0 ? moveEachFile (unpacked.fd, bundle.fd, p.target, earlierFolder, Module::last, placed)
                                    : juce::Result::fail ((made ? "Could not open the folder " : "Could not make the folder ") + p.target.getFullPathName()
                                                          + ": " + systemErrorText (errno));

        if (moved.wasOk() && ::fchmod (bundle.fd, 0755) != 0 && ! Velmora::FileReplacement::fileSystemHoldsNone (errno))
            moved = juce::Result::fail ("Could not give the folder " + p.target.getFullPathName() + " its permissions: " + systemErrorText (errno));

        if (moved.wasOk())
        {
            if (earlierFolder)
            {
                // What the earlier bundle held and the new one does not goes with it.
                removeEmptyFolders (bundle.fd);

                if (Velmora::Platform::removeEverythingIn (asideFolder.fd))
                    ::unlinkat (p.into, aside.c_str(), AT_REMOVEDIR);
            }
            else if (p.earlier)
            {
                removeAside (p, aside);
            }

            return juce::Result::ok();
        }

        const auto failure = "the bundle could not be put in place as " + p.target.getFullPathName() + ": " + moved.getErrorMessage();

        if (! earlierFolder)
        {
            if (made)
                removeItem (p.into, p.name);

            return juce::Result::fail (p.earlier ? failure + "." + bringBack (p, aside) : failure);
        }

        // The new bundle's files go back where they were unpacked, the earlier one's to their folders.
        moveBack (placed, unpacked.fd, bundle.fd, p.target);

        if (const auto back = moveBack (stepped, bundle.fd, asideFolder.fd, p.target); back.failed())
        {
            keepAside (p, asideFolder);
            return juce::Result::fail (failure + ". What of the earlier " + textOf (p.name) + " could not go back to its place is kept in "
                                       + p.shownBeside (aside).getFullPathName() + " (" + back.getErrorMessage() + ").");
        }

        ::unlinkat (p.into, aside.c_str(), AT_REMOVEDIR);
        return juce::Result::fail (failure + ". The earlier " + textOf (p.name) + " is back in its place.");
    }
}

juce::Result BundleArchive::place (const Velmora::Platform::PrivateFolder& staging, const juce::String& bundleName, const juce::File& target)
{
    Placing placing { staging.getParentDescriptor(), staging.getDescriptor(), ExportLeftovers::stagedBundleName, bundleName.toStdString(),
                      target, std::nullopt };

    if (struct stat earlier {}; ::fstatat (placing.into, placing.name.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) == 0)
        placing.earlier = earlier;

    return renamedFoldersKeepTheirContent (placing.from) ? placeWhole (placing) : placeFileByFile (placing);
}

void BundleArchive::clearLeftovers (const Velmora::Platform::PrivateFolder& staging, ExportLeftovers::Cleared& cleared)
{
    const auto folder = staging.getParentDescriptor();
    ExportLeftovers::clearWorkFiles (folder, ExportLeftovers::bundleWorkPrefix, staging.getDescriptor(), {}, cleared);

    // An earlier bundle stepped aside carries no lock of its own: while another export of a
    // bundle works here, it may be that one's.
    if (cleared.otherExportsLive)
        return;

    const auto shownFolder = staging.getFile().getParentDirectory();
    auto names = ExportLeftovers::namesIn (folder);
    std::sort (names.begin(), names.end());
    std::optional<bool> wholeRenames;

    for (const auto& name : names)
    {
        // A name cut to fit does not say whose it is: it stays as it is.
        const auto bundle = ExportLeftovers::bundleOfAside (name);
        struct stat info {}, there {};

        if (! bundle.has_value() || ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        ExportLeftovers::Claimed item (folder, name, S_ISDIR (info.st_mode));

        if (! item.isClaimed())
            continue;

        const auto shown = shownFolder.getChildFile (textOf (*bundle));
        auto taken = ::fstatat (folder, bundle->c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;

        if (! taken && errno != ENOENT)
            continue;

        // A folder of this account's without a module at the bundle's name is a placement file
        // by file cut short, no plug-in: what of the earlier bundle stayed there takes back the
        // rest; where the new one's files stand there instead, they go.
        if (taken && S_ISDIR (there.st_mode) && there.st_uid == ::geteuid() && ! holdsModule (folder, *bundle))
        {
            if (const auto named = openFolder (folder, *bundle); named.fd >= 0)
            {
                Moves moves;

                if (moveEachFile (item.getDescriptor(), named.fd, shown, true, Module::last, moves).wasOk())
                {
                    removeEmptyFolders (item.getDescriptor());
                    ::unlinkat (folder, name.c_str(), AT_REMOVEDIR);
                    cleared.putBack.add (textOf (*bundle) + " back from " + textOf (name));
                    continue;
                }

                moveBack (moves, item.getDescriptor(), named.fd, shown);
            }

            taken = ! removeItem (folder, *bundle);
        }

        if (! taken)
        {
            // Its name is empty: it goes back there, whole where a renamed folder keeps its
            // content, else file by file, its module last.
            if (! wholeRenames.has_value())
                wholeRenames = renamedFoldersKeepTheirContent (staging.getDescriptor());

            auto back = juce::Result::ok();

            if (! S_ISDIR (info.st_mode) || *wholeRenames)
            {
                if (renameEntry (folder, name, folder, *bundle) != 0)
                    back = juce::Result::fail (systemErrorText (errno));
            }
            else if (makeFolder (folder, *bundle, 0755) != 0)
            {
                back = juce::Result::fail (systemErrorText (errno));
            }
            else
            {
                const auto made = openFolder (folder, *bundle);
                Moves moves;
                back = made.fd >= 0 ? moveEachFile (item.getDescriptor(), made.fd, shown, false, Module::last, moves)
                                    : juce::Result::fail (systemErrorText (errno));

                if (back.failed())
                {
                    if (made.fd >= 0)
                        moveBack (moves, item.getDescriptor(), made.fd, shown);

                    removeItem (folder, *bundle);
                }
                else
                {
                    ::fchmod (made.fd, info.st_mode & 07777);
                    removeEmptyFolders (item.getDescriptor());
                    ::unlinkat (folder, name.c_str(), AT_REMOVEDIR);
                }
            }

            if (back.wasOk())
                cleared.putBack.add (textOf (*bundle) + " back from " + textOf (name));
            else
                cleared.kept.add (textOf (name) + " (it could not be put back as " + shown.getFullPathName() + ": " + back.getErrorMessage() + ")");

            continue;
        }

        // Where something of another account's stands at its name, it is the earlier bundle a
        // failed export said it kept: it stays.
        if (there.st_uid != ::geteuid())
            continue;

        cleared.remove (item, name);
    }
}

void BundleArchive::watchPlacement (PlacementWatch watch)
{
    placementWatch() = std::move (watch);
}
