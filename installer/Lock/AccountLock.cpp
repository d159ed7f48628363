// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lock/AccountLock.h"

#include "Lock/LockFolder.h"
#include "Utils/AccountHome.h"
#include "Utils/Platform.h"
#include "Utils/AccessLists.h"
#include "Worker/SafePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Installer
{
// The state starts as failed, so each early return only has to set the problem. The folder's
// descriptor is needed just for opening the file and is closed when the constructor ends; the lock
// lives on in fd.
AccountLock::AccountLock (const juce::File& file, const OtherUsers::Accounts& accounts)
{
    const auto path = file.getFullPathName();
    const LockFolder folder (file.getParentDirectory(), accounts);

    if (folder.getDescriptor() < 0)
    {
        problem = folder.getProblem();
        return;
    }

    const auto name = file.getFileName();
    const auto remedy = "remove it (rm -- " + Velmora::Platform::shellQuoted (path) + ")";
    // Without O_EXCL, a file left by an earlier run is reused. O_CLOEXEC matters for the lock
    // itself: a program started from here would otherwise inherit the descriptor and could keep
    // the lock after the installer has ended.
    fd = ::openat (folder.getDescriptor(), name.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);

    if (fd < 0)
    {
        // Saved because fstatat below may overwrite errno; it is put back before systemError words
        // the message.
        const auto reason = errno;
        struct stat info {};

        if (reason == ELOOP)
            problem = path + " is a symbolic link";
        else if (::fstatat (folder.getDescriptor(), name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_uid != ::geteuid())
            problem = LockFolder::belongsToAnother (path, info.st_uid, remedy);
        else
        {
            errno = reason;
            problem = path + " cannot be opened (" + SafePaths::systemError() + ")";
        }

        return;
    }

    struct stat info {};

    if (::fstat (fd, &info) != 0)
        problem = path + " cannot be read (" + SafePaths::systemError() + ")";
    else if (! S_ISREG (info.st_mode))
        problem = path + " is not a regular file";
    else if (info.st_uid != ::geteuid())
        problem = LockFolder::belongsToAnother (path, info.st_uid, remedy);
    else if (OtherUsers::canChange (info, AccessList::of (path.toRawUTF8()), accounts, false))
        problem = path + " can be changed by other users";

    if (problem.isNotEmpty())
        return;

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            state = State::held;
            return;
        }

        // The lock belongs to this opening of the file, so even a second AccountLock in the same
        // process would end up here.
        if (errno == EWOULDBLOCK)
        {
            state = State::running;
            return;
        }

        // Only a call interrupted by a signal is tried again.
        if (errno != EINTR)
        {
            problem = path + " cannot be locked (" + SafePaths::systemError() + ")";
            return;
        }
    }
}

AccountLock::~AccountLock()
{
    // Closing lets the lock go. The file stays, since removing it would let one process lock a new
    // file while another still held the old one.
    if (fd >= 0)
        ::close (fd);
}

juce::File AccountLock::installerLockFile()
{
    return Velmora::Platform::getFolder (Velmora::Platform::Folder::userState)
        .getChildFile ("Thornquill").getChildFile ("Velmora Installer.lock");
}
}
