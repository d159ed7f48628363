// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/FileWriting.h"

#include "Worker/SafePaths.h"

#include "Utils/Platform.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Installer::FileWriting
{
namespace
{
    juce::String failureText (const juce::File& target, const juce::String& reason)
    {
        return "could not write " + target.getFullPathName() + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String());
    }

    // The staged file's failure, which names the file and the system's reason, as one of the
    // installer's clauses (they start lower-case and end without a full stop).
    juce::Result asClause (const juce::Result& failure)
    {
        auto text = failure.getErrorMessage();

        if (text.endsWithChar ('.'))
            text = text.dropLastCharacters (1);

        return juce::Result::fail (text.substring (0, 1).toLowerCase() + text.substring (1));
    }

    // A program's own file, staged beside its target in a folder made for it.
    juce::Result stage (std::unique_ptr<FileReplacement::StagedFile>& staged, const juce::File& target, bool executable)
    {
        if (auto folder = createFolder (target.getParentDirectory()); folder.failed())
            return folder;

        staged = std::make_unique<FileReplacement::StagedFile> (target, executable ? FileReplacement::Replacing::ownProgram
                                                                                   : FileReplacement::Replacing::ownFile);
        return staged->getStatus().wasOk() ? juce::Result::ok() : asClause (staged->getStatus());
    }

    juce::Result commit (FileReplacement::StagedFile& staged)
    {
        const auto committed = staged.commit();
        return committed.wasOk() ? committed : asClause (committed);
    }
}

juce::Result replaceWithStream (const juce::File& target, juce::InputStream& source, bool executable)
{
    std::unique_ptr<FileReplacement::StagedFile> staged;

    if (auto made = stage (staged, target, executable); made.failed())
        return made;

    // Through the descriptor that made the file, each block checked whole as it goes.
    constexpr int blockSize = 65536;
    juce::HeapBlock<char> block (blockSize);
    const auto expected = source.getTotalLength() - source.getPosition();
    juce::int64 written = 0;

    for (;;)
    {
        const auto read = source.read (block, blockSize);

        if (read <= 0)
            break;

        if (auto stored = staged->write (block, (size_t) read); stored.failed())
            return asClause (stored);

        written += read;
    }

    if (expected >= 0 && written != expected)
        return juce::Result::fail (failureText (target, "only " + juce::String (written) + " of " + juce::String (expected)
                                                        + " bytes written"));

    return commit (*staged);
}

juce::Result replaceWithData (const juce::File& target, const void* data, size_t size, bool executable)
{
    std::unique_ptr<FileReplacement::StagedFile> staged;

    if (auto made = stage (staged, target, executable); made.failed())
        return made;

    // In one write, checked whole.
    if (auto stored = staged->write (data, size); stored.failed())
        return asClause (stored);

    return commit (*staged);
}

juce::Result replaceWithText (const juce::File& target, const juce::String& text, bool executable)
{
    const auto* utf8 = text.toRawUTF8();
    return replaceWithData (target, utf8, text.getNumBytesAsUTF8(), executable);
}

juce::Result createFolder (const juce::File& folder, FolderAccess access)
{
    if (folder.isDirectory())
        return juce::Result::ok();

    juce::StringArray missing;
    auto existing = folder;

    for (; ! existing.isDirectory() && existing.getParentDirectory() != existing; existing = existing.getParentDirectory())
        missing.add (existing.getFileName());

    // The paths of the account's base folders, each with a "/" at its end: a folder made on the
    // way to one of them is spelled as its start (both are built from the same folders), and
    // only a path no longer than the longest of them is compared, so that a path thousands of
    // folders deep is not spelled out once per folder.
    juce::StringArray baseFolders;
    int longestBase = 0;

    for (const auto kind : { Velmora::Platform::Folder::userApplicationData, Velmora::Platform::Folder::commonApplicationData,
                             Velmora::Platform::Folder::userState })
    {
        const auto base = Velmora::Platform::getFolder (kind).getFullPathName() + "/";
        baseFolders.add (base);
        longestBase = std::max (longestBase, base.length());
    }

    auto madePath = existing.getFullPathName();

    if (madePath == "/")
        madePath.clear();

    auto modeOf = [&] (const juce::String& name)
    {
        if (madePath.length() <= longestBase)
        {
            madePath << "/" << name;

            for (const auto& base : baseFolders)
                if (base.startsWith (madePath + "/"))
                    return (mode_t) 0700;
        }

        return access == FolderAccess::ownerOnly ? (mode_t) 0700 : (mode_t) 0755;
    };

    // Made one by one, each in the one made before (so that a path thousands of folders deep
    // costs its length, not its length times its depth), and so that the system's reason for
    // the one that fails is kept: a name taken by a file "exists". A folder made here gets its
    // mode from the descriptor it was opened by, never through a link; where its file system
    // holds no modes (a FAT stick: ENOSYS, or EPERM), it keeps those it was given, as every
    // writer's file does.
    juce::String reason;
    auto parent = ::open (existing.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::vector<bool> madeHere ((size_t) missing.size(), false);

    if (parent < 0)
        reason = SafePaths::systemError();

    for (int i = missing.size(); --i >= 0 && parent >= 0;)
    {
        const auto* name = missing[i].toRawUTF8();
        const auto mode = modeOf (missing[i]);
        const bool made = ::mkdirat (parent, name, mode) == 0;
        const auto notMade = errno;
        auto next = -1;

        if (made)
        {
            madeHere[(size_t) i] = true;
            next = ::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

            if (next >= 0 && ::fchmod (next, mode) != 0 && ! Velmora::FileReplacement::fileSystemHoldsNone (errno))
            {
                const auto notChanged = errno;
                ::close (next);
                next = -1;
                errno = notChanged;
            }
        }
        else if (notMade == EEXIST)
        {
            next = ::openat (parent, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
        }

        if (next < 0)
        {
            errno = made ? errno : notMade;
            reason = SafePaths::systemError();
        }

        ::close (parent);
        parent = next;
    }

    if (parent < 0)
    {
        // What this call made (empty, each in the one before) goes again, the deepest first: a
        // failed install leaves no folder behind it. The path is spelled once and cut back a
        // name at a time, so that a path thousands of folders deep costs its length.
        if (std::find (madeHere.begin(), madeHere.end(), true) != madeHere.end())
        {
            std::string path (existing.getFullPathName() == "/" ? std::string() : existing.getFullPathName().toStdString());

            for (int i = missing.size(); --i >= 0;)
                path += "/" + missing[i].toStdString();

            for (int i = 0; i < missing.size(); ++i)
            {
                if (madeHere[(size_t) i])
                    ::rmdir (path.c_str());

                path.resize (path.rfind ('/'));
            }
        }

        return juce::Result::fail ("could not create the folder " + folder.getFullPathName() + " (" + reason + ")");
    }

    ::close (parent);
    return juce::Result::ok();
}

bool isExecutable (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}
}
