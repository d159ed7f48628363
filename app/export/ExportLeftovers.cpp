// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportLeftovers.h"

#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/SystemError.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExportLeftovers
{
namespace
{
    // Clears away what cut-short exports left in a folder, judging each item by its name, owner
    // and lock. clearWorkFiles lists the folder and picks the names of working folders and staged
    // files; Claimed opens and locks each one, and Cleared::remove deletes it and notes the
    // outcome for describe. Lookups go through open folder descriptors, so a name is compared with
    // the item already opened before it is trusted to mean that item. asideName and bundleOfAside
    // turn a bundle's name into its stepped-aside one and back.
    const std::string asideStart (" (earlier");

    // Inode numbers repeat across file systems, so the device has to match as well.
    bool sameItem (const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    /** The bytes the files below the folder open as `folder` hold, never following a link. */
    std::int64_t bytesBelow (int folder)
    {
        std::int64_t bytes = 0;

        for (const auto& name : namesIn (folder))
        {
            struct stat info {};

            // With AT_SYMLINK_NOFOLLOW a link is described as itself, so it is neither a regular
            // file nor a folder below and adds nothing.
            if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;

            if (S_ISREG (info.st_mode))
                bytes += (std::int64_t) info.st_size;
            else if (S_ISDIR (info.st_mode))
                if (const auto inner = ::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); inner >= 0)
                {
                    bytes += bytesBelow (inner);
                    ::close (inner);
                }
        }

        return bytes;
    }

    juce::String textOf (const std::string& bytes)
    {
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

    /** Whether `name` is one asideName gives for some bundle. */
    bool isAsideName (const std::string& name)
    {
        // The last occurrence counts, as a bundle's own name may contain the same text: "A
        // (earlier).vst3 (earlier 2)" splits before " (earlier 2)".
        const auto start = name.rfind (asideStart);

        if (start == std::string::npos || name.back() != ')')
            return false;

        // What stands between the marker and the closing bracket. "Foo.vst3 (earlier 2)" has 20
        // bytes and the marker starts at 8, so 20 - 1 - 8 - 9 = 2 bytes remain: " 2".
        const auto number = name.substr (start + asideStart.size(), name.size() - 1 - start - asideStart.size());

        if (number.empty())
            return true;

        // " 2", " 3", ...: as asideName writes them, no other way.
        return number.size() >= 2 && number[0] == ' ' && number.find_first_not_of ("0123456789", 1) == std::string::npos
            && number[1] != '0' && number != " 1";
    }
}

std::string asideName (const std::string& bundleName, int number, size_t longest)
{
    const std::string tail = number == 1 ? asideStart + ")" : asideStart + " " + std::to_string (number) + ")";
    // Only the bundle's name is shortened, so the marker stays readable: with `longest` 255 and
    // the 12 bytes of " (earlier 2)", 243 are left. The comparison keeps the unsigned subtraction
    // from wrapping.
    return Velmora::Platform::firstBytesOf (textOf (bundleName), longest > tail.size() ? longest - tail.size() : 0).toStdString() + tail;
}

std::optional<std::string> bundleOfAside (const std::string& name)
{
    if (! isAsideName (name))
        return std::nullopt;

    const auto bundle = name.substr (0, name.rfind (asideStart));
    const std::string suffix (".vst3");

    // A bare ".vst3" is refused too, as is a name whose suffix was lost in shortening.
    if (bundle.size() <= suffix.size() || bundle.compare (bundle.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;

    return bundle;
}

std::vector<std::string> namesIn (int folder)
{
    std::vector<std::string> names;
    // Opening "." gives a separate read position, so repeated listings start at the beginning, and
    // closedir closes this descriptor instead of the caller's.
    const auto listingFd = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    auto* listing = listingFd >= 0 ? ::fdopendir (listingFd) : nullptr;

    if (listing == nullptr)
    {
        // fdopendir takes the descriptor over only when it succeeds; after a failure it is still
        // ours to close.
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

bool isWorkFolderName (const std::string& name, const char* prefix)
{
    if (prefix == nullptr)
        return false;

    const std::string start (prefix);

    // The exact length comes first, so the loop sees six characters: ".export-" has 8, and a
    // matching name 14.
    if (name.size() != start.size() + 6 || name.compare (0, start.size(), start) != 0)
        return false;

    for (const auto c : name.substr (start.size()))
        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;

    return true;
}

// The lock belongs to the open file description and ends when its last descriptor is closed, also
// when the process dies. That is why a killed export's items can be locked here, and why a holder
// must keep its descriptor open.
bool hold (int fd)
{
    auto locked = ::flock (fd, LOCK_EX | LOCK_NB);

    while (locked != 0 && errno == EINTR)
        locked = ::flock (fd, LOCK_EX | LOCK_NB);

    return locked == 0;
}

//==============================================================================
Claimed::Claimed (int folder, const std::string& itemName, bool folderWanted)
    : parent (folder), name (itemName), isFolder (folderWanted)
{
    // O_NONBLOCK keeps the open from waiting on a named pipe, and O_NOFOLLOW makes it fail on a
    // link.
    const auto flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (folderWanted ? O_DIRECTORY : 0);
    const auto opened = ::openat (folder, name.c_str(), flags);

    if (opened < 0)
        return;

    struct stat info {}, named {};

    if (::fstat (opened, &info) != 0 || info.st_uid != ::geteuid() || (folderWanted ? ! S_ISDIR (info.st_mode) : ! S_ISREG (info.st_mode)))
    {
        ::close (opened);
        return;
    }

    if (! hold (opened))
    {
        // errno is read before close, which may overwrite it. A lock held elsewhere marks the item
        // live; other failures just leave it unclaimed.
        live = errno == EWOULDBLOCK;
        ::close (opened);
        return;
    }

    // Still what the name names, now that no one else may take it.
    if (::fstatat (folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ! sameItem (info, named))
    {
        ::close (opened);
        return;
    }

    // Set only after all checks have passed, so a valid `fd` means claimed and locked.
    fd = opened;
}

Claimed::~Claimed()
{
    if (fd >= 0)
        ::close (fd);
}

std::int64_t Claimed::size() const
{
    if (fd < 0)
        return 0;

    if (isFolder)
        return bytesBelow (fd);

    struct stat info {};
    return ::fstat (fd, &info) == 0 ? (std::int64_t) info.st_size : 0;
}

// The parent descriptor is borrowed, so the caller must keep it open until this has run.
bool Claimed::remove()
{
    if (fd < 0)
        return false;

    struct stat own {}, named {};

    if (::fstat (fd, &own) != 0 || ::fstatat (parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ! sameItem (own, named))
    {
        // A name that now stands for something else sets no errno by itself, and Cleared::remove
        // reports errno as the reason.
        errno = ENOENT;
        return false;
    }

    // unlinkat removes only an empty folder, so the content goes first, and a failure there leaves
    // the folder in place.
    if (isFolder)
        return Velmora::Platform::removeEverythingIn (fd) && ::unlinkat (parent, name.c_str(), AT_REMOVEDIR) == 0;

    return ::unlinkat (parent, name.c_str(), 0) == 0;
}

//==============================================================================
juce::String Cleared::describe() const
{
    if (isEmpty())
        return {};

    juce::StringArray parts;

    for (const auto& item : putBack)
        parts.add ("put " + item);

    if (! removed.isEmpty())
        parts.add ("removed what they left (" + juce::File::descriptionOfSizeInBytes (bytes) + "): " + removed.joinIntoString (", "));

    if (! kept.isEmpty())
        parts.add ("could not remove " + kept.joinIntoString (", "));

    return "An earlier export was cut short: " + parts.joinIntoString ("; ");
}

void clearWorkFiles (int folder, const char* prefix, int own, const std::vector<std::string>& stagedTargets, Cleared& cleared)
{
    struct stat ownInfo {};
    const auto hasOwn = own >= 0 && ::fstat (own, &ownInfo) == 0;
    const auto longest = Velmora::Platform::getLongestNameIn (folder);
    const Velmora::FileReplacement::TemporaryNames staged (stagedTargets, longest);

    for (const auto& name : namesIn (folder))
    {
        // Also tells Claimed which type to demand: a folder for a working folder's name, a regular
        // file for a staged one.
        const auto workFolder = isWorkFolderName (name, prefix);

        if (! workFolder && ! staged.includes (name))
            continue;

        // The caller's folder is skipped before the claim: opened a second time, its lock would
        // conflict even within this process and look like another live export.
        if (struct stat info {}; workFolder && hasOwn && ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && sameItem (info, ownInfo))
            continue;

        Claimed item (folder, name, workFolder);

        if (item.isLive())
            cleared.otherExportsLive = true;

        if (! item.isClaimed())
            continue;

        cleared.remove (item, name);
    }
}

void Cleared::remove (Claimed& item, const std::string& name)
{
    // Measured first, since nothing is left to measure after the removal.
    const auto size = item.size();

    if (item.remove())
    {
        removed.add (textOf (name));
        bytes += size;
    }
    else
    {
        kept.add (textOf (name) + " (" + Velmora::Platform::systemErrorText (errno) + ")");
    }
}

void clearWorkFiles (const juce::File& folder, const char* prefix, int own, const std::vector<std::string>& stagedTargets, Cleared& cleared)
{
    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return;

    clearWorkFiles (fd, prefix, own, stagedTargets, cleared);
    ::close (fd);
}
}
