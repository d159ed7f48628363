// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/PrivateFolder.h"

#include "Utils/AccessLists.h"
#include "Utils/DescriptorWrites.h"
#include "Utils/FolderListing.h"
#include "Utils/OtherUsers.h"
#include "Utils/RegularFile.h"
#include "Utils/SystemError.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Platform
{
namespace
{

    /** Six letters and digits drawn from the system's random source, as mkdtemp draws them. */
    std::string randomLetters()
    {
        static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        unsigned char bytes[6] {};

        if (::getrandom (bytes, sizeof (bytes), 0) != (ssize_t) sizeof (bytes))
            for (auto& byte : bytes)
                byte = (unsigned char) juce::Random::getSystemRandom().nextInt (256);

        std::string text;

        for (const auto byte : bytes)
            text += letters[byte % (sizeof (letters) - 1)];

        return text;
    }

    /** A name of one entry, as a folder's own calls take it: not empty, no separator, neither
        "." nor "..". */
    bool isOneName (const std::string& name)
    {
        return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos;
    }

    bool sameItem (const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

}

juce::Result judgeWorkingPlace (int folder, const juce::String& shown, PlaceOwner owner)
{
    struct stat info {};

    if (::fstat (folder, &info) != 0)
        return juce::Result::fail ("the folder " + shown + " cannot be examined: " + systemErrorText (errno));

    if (! S_ISDIR (info.st_mode))
        return juce::Result::fail (shown + " is not a folder");

    if (info.st_uid != ::geteuid() && (info.st_uid != 0 || owner == PlaceOwner::thisAccount))
        return juce::Result::fail ("the folder " + shown + " belongs to another account (user id "
                                   + juce::String ((juce::int64) info.st_uid) + ")");

    const auto accessListPath = "/proc/self/fd/" + std::to_string (folder) + "/.";

    if (OtherUsers::canChange (info, AccessList::of (accessListPath.c_str()), OtherUsers::Accounts::ofThisSystem(), true))
        return juce::Result::fail ("the folder " + shown + " can be changed by other accounts");

    return juce::Result::ok();
}

//==============================================================================
PrivateFolder::~PrivateFolder()
{
    release();
}

PrivateFolder::PrivateFolder (PrivateFolder&& other) noexcept
    : descriptor (std::exchange (other.descriptor, -1)),
      parentDescriptor (std::exchange (other.parentDescriptor, -1)),
      name (std::move (other.name)),
      madeAt (std::move (other.madeAt)),
      reachedThroughDescriptor (other.reachedThroughDescriptor),
      removed (std::exchange (other.removed, false))
{
}

PrivateFolder& PrivateFolder::operator= (PrivateFolder&& other) noexcept
{
    if (this != &other)
    {
        release();
        descriptor = std::exchange (other.descriptor, -1);
        parentDescriptor = std::exchange (other.parentDescriptor, -1);
        name = std::move (other.name);
        madeAt = std::move (other.madeAt);
        reachedThroughDescriptor = other.reachedThroughDescriptor;
        removed = std::exchange (other.removed, false);
    }

    return *this;
}

void PrivateFolder::remove()
{
    if (descriptor < 0 || removed)
        return;

    removed = true;
    removeEverythingIn (descriptor);

    // Only the folder made here: one put under its name since stays.
    struct stat own {}, named {};

    if (parentDescriptor >= 0 && ::fstat (descriptor, &own) == 0
        && ::fstatat (parentDescriptor, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameItem (own, named))
        ::unlinkat (parentDescriptor, name.c_str(), AT_REMOVEDIR);
}

void PrivateFolder::release()
{
    remove();

    if (descriptor >= 0)
        ::close (descriptor);

    if (parentDescriptor >= 0)
        ::close (parentDescriptor);

    descriptor = parentDescriptor = -1;
    name.clear();
    madeAt = juce::File();
    removed = false;
}

PrivateFolder PrivateFolder::makeIn (const juce::File& parent, const juce::String& prefix, juce::String* error)
{
    const auto fail = [error] (const juce::String& why)
    {
        if (error != nullptr)
            *error = why;

        return PrivateFolder();
    };

    const auto shownParent = parent.getFullPathName();

    if (! parent.isDirectory())
        if (const auto made = parent.createDirectory(); made.failed())
            return fail ("the folder " + shownParent + " could not be made: " + made.getErrorMessage());

    PrivateFolder folder;
    folder.parentDescriptor = ::open (shownParent.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folder.parentDescriptor < 0)
        return fail ("the folder " + shownParent + " cannot be opened: " + systemErrorText (errno));

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = prefix.toStdString() + randomLetters();

        if (::mkdirat (folder.parentDescriptor, candidate.c_str(), 0700) != 0)
        {
            if (errno == EEXIST)
                continue;

            return fail ("no folder could be made in " + shownParent + ": " + systemErrorText (errno));
        }

        const auto made = ::openat (folder.parentDescriptor, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (made < 0)
        {
            // Moved away since it was made, by whoever may rename within the parent: another name.
            if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
                continue;

            return fail ("the folder made in " + shownParent + " cannot be opened: " + systemErrorText (errno));
        }

        // Where another account may rename within the parent, the folder opened may be one it
        // put in the place of the one made (that one moved away, empty): this account's own
        // folders are its own. A root-owned folder in a root-owned parent is one a file system
        // that holds no owners made (it gives every item one owner): no account but root
        // could have put one there.
        struct stat info {}, parentInfo {};

        if (::fstat (made, &info) != 0 || ::fstat (folder.parentDescriptor, &parentInfo) != 0 || ! S_ISDIR (info.st_mode))
        {
            ::close (made);
            return fail ("the folder made in " + shownParent + " cannot be examined: " + systemErrorText (errno));
        }

        if (info.st_uid != ::geteuid() && ! (info.st_uid == 0 && parentInfo.st_uid == 0))
        {
            ::close (made);
            continue;
        }

        // Held (flock, exclusive) for as long as this object lives: whoever finds it later
        // unlocked knows the job that made it has ended, whichever way. Where the file system
        // takes no such lock, no one can take it, and no one takes the folder for unlocked.
        if (::flock (made, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        {
            ::close (made);
            continue;
        }

        // A job clearing what an ended one left may have taken it away before the lock.
        if (struct stat named {}; ::fstatat (folder.parentDescriptor, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ! sameItem (info, named))
        {
            ::close (made);
            continue;
        }

        folder.descriptor = made;
        folder.name = candidate;
        folder.madeAt = parent.getChildFile (juce::String::fromUTF8 (candidate.data(), (int) candidate.size()));

        // The umask may have left the owner without some of its bits; a file system that holds
        // no modes keeps those it gives.
        if ((info.st_mode & 0777) != 0700)
            ::fchmod (made, 0700);

        const auto throughProc = "/proc/self/fd/" + std::to_string (made);
        struct stat reached {};
        folder.reachedThroughDescriptor = ::stat (throughProc.c_str(), &reached) == 0 && sameItem (info, reached);
        return folder;
    }

    return fail ("no folder could be made in " + shownParent + ": every name tried was taken, or each folder made there was moved away");
}

juce::File PrivateFolder::getPathOf (const juce::String& entry) const
{
    if (! isValid())
        return {};

    if (! reachedThroughDescriptor)
        return entry.isEmpty() ? madeAt : madeAt.getChildFile (entry);

    const auto folder = "/proc/self/fd/" + juce::String (descriptor);
    return juce::File (entry.isEmpty() ? folder : folder + "/" + entry);
}

bool PrivateFolder::holds (const juce::File& file) const
{
    return isValid() && file.getParentDirectory() == getPathOf();
}

int PrivateFolder::createFile (const juce::String& entry, int mode) const
{
    const auto bytes = entry.toStdString();

    if (! isValid() || ! isOneName (bytes))
    {
        errno = EINVAL;
        return -1;
    }

    auto fd = ::openat (descriptor, bytes.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode_t) mode);

    while (fd < 0 && errno == EINTR)
        fd = ::openat (descriptor, bytes.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode_t) mode);

    return fd;
}

std::unique_ptr<juce::OutputStream> PrivateFolder::createOutputStream (const juce::String& entry, juce::String* error, int mode) const
{
    const auto fd = createFile (entry, mode);

    if (fd < 0)
    {
        if (error != nullptr)
            *error = "could not make " + madeAt.getChildFile (entry).getFullPathName() + ": " + systemErrorText (errno);

        return nullptr;
    }

    return std::make_unique<DescriptorOutputStream> (fd);
}

std::unique_ptr<RegularFileStream> PrivateFolder::openForReading (const juce::String& entry, juce::String* error) const
{
    const auto bytes = entry.toStdString();
    const auto shown = madeAt.getChildFile (entry).getFullPathName();
    const auto fail = [&] (const juce::String& why) -> std::unique_ptr<RegularFileStream>
    {
        if (error != nullptr)
            *error = "could not read " + shown + ": " + why;

        return nullptr;
    };

    if (! isValid() || ! isOneName (bytes))
        return fail (systemErrorText (EINVAL));

    const auto fd = ::openat (descriptor, bytes.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return fail (systemErrorText (errno));

    if (struct stat info {}; ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return fail ("it is not a regular file");
    }

    return std::make_unique<RegularFileStream> (fd);
}

bool PrivateFolder::removeFile (const juce::String& entry) const
{
    const auto bytes = entry.toStdString();
    return isValid() && isOneName (bytes) && (::unlinkat (descriptor, bytes.c_str(), 0) == 0 || errno == ENOENT);
}

bool PrivateFolder::removeContents() const
{
    return isValid() && removeEverythingIn (descriptor);
}
}
