// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lock/AccountLock.h"

#include "Utils/Platform.h"
#include "Worker/FileWriting.h"
#include "Worker/SafePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Installer
{
AccountLock::AccountLock (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (const auto folder = FileWriting::createFolder (file.getParentDirectory()); folder.failed())
    {
        problem = folder.getErrorMessage();
        return;
    }

    fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);

    if (fd < 0)
    {
        problem = errno == ELOOP ? path + " is a symbolic link" : path + " cannot be opened (" + SafePaths::systemError() + ")";
        return;
    }

    struct stat info {};

    if (::fstat (fd, &info) != 0)
        problem = path + " cannot be read (" + SafePaths::systemError() + ")";
    else if (! S_ISREG (info.st_mode))
        problem = path + " is not a regular file";
    else if (info.st_uid != ::geteuid())
        problem = path + " belongs to another user";
    else if (const auto trusted = SafePaths::checkNotWritableByOthers (file); trusted.failed())
        problem = trusted.getErrorMessage();

    if (problem.isNotEmpty())
        return;

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            state = State::held;
            return;
        }

        if (errno == EWOULDBLOCK)
        {
            state = State::running;
            return;
        }

        if (errno != EINTR)
        {
            problem = path + " cannot be locked (" + SafePaths::systemError() + ")";
            return;
        }
    }
}

AccountLock::~AccountLock()
{
    if (fd >= 0)
        ::close (fd);
}

juce::File AccountLock::installerLockFile()
{
    return Velmora::Platform::getFolder (Velmora::Platform::Folder::userState)
        .getChildFile ("Thornquill").getChildFile ("Velmora Installer.lock");
}
}
