// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/FileWriting.h"

#include "Worker/SafePaths.h"

#include <cerrno>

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
}

juce::Result replaceWithStream (const juce::File& target, juce::InputStream& source, bool executable)
{
    if (auto folder = createFolder (target.getParentDirectory()); folder.failed())
        return folder;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen())
            return juce::Result::fail (failureText (target, out.getStatus().getErrorMessage()));

        const auto expected = source.getTotalLength() - source.getPosition();
        const auto written = out.writeFromInputStream (source, -1);
        out.flush();

        if (out.getStatus().failed())
            return juce::Result::fail (failureText (target, out.getStatus().getErrorMessage()));

        if (expected >= 0 && written != expected)
            return juce::Result::fail (failureText (target, "only " + juce::String (written) + " of "
                                                            + juce::String (expected) + " bytes written"));
    }

    if (executable && ! temporary.getFile().setExecutePermission (true))
        return juce::Result::fail (failureText (target, "cannot make it executable"));

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail (failureText (target, "cannot replace the file"));

    return juce::Result::ok();
}

juce::Result replaceWithData (const juce::File& target, const void* data, size_t size, bool executable)
{
    juce::MemoryInputStream in (data, size, false);
    return replaceWithStream (target, in, executable);
}

juce::Result replaceWithText (const juce::File& target, const juce::String& text, bool executable)
{
    const auto* utf8 = text.toRawUTF8();
    return replaceWithData (target, utf8, text.getNumBytesAsUTF8(), executable);
}

juce::Result createFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return juce::Result::ok();

    juce::StringArray missing;
    auto existing = folder;

    for (; ! existing.isDirectory() && existing.getParentDirectory() != existing; existing = existing.getParentDirectory())
        missing.add (existing.getFileName());

    // Made one by one, each in the one made before (so that a path thousands of folders deep
    // costs its length, not its length times its depth), and so that the system's reason for
    // the one that fails is kept: a name taken by a file "exists".
    juce::String reason;
    auto parent = ::open (existing.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (parent < 0)
        reason = SafePaths::systemError();

    for (int i = missing.size(); --i >= 0 && parent >= 0;)
    {
        const auto* name = missing[i].toRawUTF8();
        const bool made = ::mkdirat (parent, name, 0777) == 0;
        const auto notMade = errno;
        auto next = -1;

        if (made || notMade == EEXIST)
            next = ::openat (parent, name, O_PATH | O_DIRECTORY | O_CLOEXEC);

        if (next < 0)
        {
            errno = made ? errno : notMade;
            reason = SafePaths::systemError();
        }

        ::close (parent);
        parent = next;
    }

    if (parent < 0)
        return juce::Result::fail ("could not create the folder " + folder.getFullPathName() + " (" + reason + ")");

    ::close (parent);
    return juce::Result::ok();
}

bool isExecutable (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}
}
