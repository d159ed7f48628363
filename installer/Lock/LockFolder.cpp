// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lock/LockFolder.h"

#include "Utils/AccountHome.h"
#include "Utils/RealPath.h"
#include "Utils/AccessLists.h"
#include "Worker/FileWriting.h"
#include "Worker/SafePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Installer
{
LockFolder::LockFolder (const juce::File& folder, const OtherUsers::Accounts& accountsToAsk)
    : accounts (accountsToAsk)
{
    // The part of the path that exists, walked along its real path (links resolved as the
    // system resolves them; each folder reached is judged), and the names below it.
    juce::StringArray missing;
    auto existing = folder;

    for (; ! existing.isDirectory() && existing.getParentDirectory() != existing; existing = existing.getParentDirectory())
        missing.insert (0, existing.getFileName());

    const auto names = SafePaths::namesOf (Velmora::Platform::realPath (existing));
    auto path = juce::File ("/");
    fd = ::open ("/", O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
    {
        problem = "the folder / cannot be opened (" + SafePaths::systemError() + ")";
        return;
    }

    if (! judge (path, names.isEmpty() && ! missing.isEmpty(), names.isEmpty() && missing.isEmpty()))
        return;

    for (int i = 0; i < names.size(); ++i)
    {
        const bool last = i == names.size() - 1;
        path = path.getChildFile (names[i]);

        if (! step (names[i], path, last && ! missing.isEmpty(), last && missing.isEmpty()))
            return;
    }

    if (missing.isEmpty())
        return;

    // Only now, in a folder judged to be this account's, is anything made.
    if (const auto made = FileWriting::createFolder (folder, FileWriting::FolderAccess::ownerOnly); made.failed())
    {
        problem = made.getErrorMessage();
        ::close (fd);
        fd = -1;
        return;
    }

    for (int i = 0; i < missing.size(); ++i)
    {
        const bool last = i == missing.size() - 1;
        path = path.getChildFile (missing[i]);

        if (! step (missing[i], path, ! last, last))
            return;
    }
}

LockFolder::~LockFolder()
{
    if (fd >= 0)
        ::close (fd);
}

bool LockFolder::step (const juce::String& name, const juce::File& path, bool makesHere, bool isTheLocksFolder)
{
    // Opened without following a link: a folder swapped for one since is refused here.
    const int next = ::openat (fd, name.toRawUTF8(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const auto reason = errno;
    ::close (fd);
    fd = next;

    if (fd < 0)
    {
        errno = reason;
        problem = "the folder " + path.getFullPathName() + " cannot be opened (" + SafePaths::systemError() + ")";
        return false;
    }

    return judge (path, makesHere, isTheLocksFolder);
}

bool LockFolder::judge (const juce::File& path, bool makesHere, bool isTheLocksFolder)
{
    struct stat info {};
    const auto shown = path.getFullPathName();

    if (::fstat (fd, &info) != 0)
        problem = "the folder " + shown + " cannot be read (" + SafePaths::systemError() + ")";
    else if (S_ISLNK (info.st_mode))
        problem = shown + " is a symbolic link";
    else if (! S_ISDIR (info.st_mode))
        problem = shown + " is not a folder";

    // A folder above may be root's; the one something is made in, and the lock's own, must be
    // this account's, except a folder for everyone's files (writable by all, its sticky bit set).
    // Root's folders in one of the account's own are what an installer run as root with the
    // account's HOME left there: given back from the first of them.
    const auto me = ::geteuid();
    const bool sharedByAll = (info.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);

    if (problem.isEmpty() && info.st_uid == 0 && me != 0 && aboveIsOwn && rootsInOwn == juce::File())
        rootsInOwn = path;

    if (problem.isEmpty() && info.st_uid != me && (info.st_uid != 0 || ((makesHere || isTheLocksFolder) && ! sharedByAll)))
    {
        const auto item = rootsInOwn != juce::File() ? rootsInOwn : path;

        if (const auto home = Velmora::Platform::judgeAccountHome(); ! home.isOwn && Velmora::Platform::isSameItem (path, home.folder))
            problem = home.whyNotOwn;
        else if (info.st_uid != 0)
            problem = belongsToAnother ("the folder " + shown, info.st_uid);
        else if (isTheLocksFolder && item == path)
            problem = belongsToAnother ("the folder " + shown, info.st_uid,
                                        "remove it" + asRoot() + " (rm -r -- " + Velmora::Platform::shellQuoted (shown) + ")");
        else
            problem = belongsToAnother ("the folder " + shown, info.st_uid,
                                        "give " + (item == path ? juce::String ("it") : item.getFullPathName()) + " back" + asRoot()
                                            + " (chown -R " + Velmora::Platform::accountName (me) + ": -- "
                                            + Velmora::Platform::shellQuoted (item.getFullPathName()) + ")");
    }

    aboveIsOwn = info.st_uid == me;

    if (problem.isEmpty() && OtherUsers::canChange (info, AccessList::of (shown.toRawUTF8()), accounts, true))
        problem = "the folder " + shown + " can be changed by other users; " + takeWriteFromOthers (shown, info)
                + ", and start the installer again";

    if (problem.isEmpty())
        return true;

    ::close (fd);
    fd = -1;
    return false;
}

juce::String LockFolder::belongsToAnother (const juce::String& item, uid_t owner, const juce::String& remedy)
{
    const auto running = Velmora::Platform::accountName (::geteuid());
    return item + " belongs to " + Velmora::Platform::accountName (owner) + ", not to " + running + ", which the installer runs as"
         + (remedy.isNotEmpty() ? "; " + remedy + ", and start the installer again" : juce::String());
}

juce::String LockFolder::asRoot()
{
    return ::geteuid() == 0 ? juce::String() : juce::String (" as root");
}

juce::String LockFolder::takeWriteFromOthers (const juce::String& folder, const struct stat& info)
{
    // Whatever else lets others in (an access list that cannot be read) no mode takes away;
    // the group's and everyone's write are what a mode can.
    juce::String whose;

    if ((info.st_mode & S_IWGRP) != 0)
        whose << "g";

    if ((info.st_mode & S_IWOTH) != 0)
        whose << "o";

    return "take their write access away" + (info.st_uid == 0 ? asRoot() : juce::String()) + " (chmod "
         + (whose.isNotEmpty() ? whose : juce::String ("go")) + "-w -- " + Velmora::Platform::shellQuoted (folder) + ")";
}
}
