// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/FileReplacement.h"

#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::FileReplacement
{
namespace
{
    /** The error the system last gave, as its text. */
    juce::String systemError()
    {
        return juce::String (std::strerror (errno));
    }

    /** A new empty file beside `target` for one write alone, never one that was there: "."
        followed by as much of the target's name as the folder's longest name leaves room for,
        then "." and eight random hex digits and ".tmp". So a target whose name is as long as
        the system allows still has one. An invalid File, with `error` set, when none can be
        made. */
    juce::File createTemporaryBeside (const juce::File& target, juce::String& error)
    {
        const auto folder = target.getParentDirectory();
        const auto longest = Platform::getLongestNameIn (folder);

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto tag = "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8) + ".tmp";
            const auto tagBytes = tag.getNumBytesAsUTF8() + 1;
            const auto name = "." + Platform::firstBytesOf (target.getFileName(), longest > tagBytes ? longest - tagBytes : 0) + tag;
            const juce::File candidate (folder.getFullPathName().trimCharactersAtEnd ("/") + "/" + name);

            if (const auto fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); fd >= 0)
            {
                ::close (fd);
                return candidate;
            }

            if (errno != EEXIST)
            {
                error = systemError();
                return {};
            }
        }

        error = "every temporary name tried was taken";
        return {};
    }

    /** Deletes the temporary file unless it was renamed over its target. */
    struct TemporaryRemoval
    {
        juce::File file;
        bool renamed = false;

        ~TemporaryRemoval()
        {
            if (! renamed && file != juce::File())
                Platform::deleteItem (file);
        }
    };
}

juce::Result replace (const juce::File& file, const void* data, size_t size)
{
    const auto path = file.getFullPathName();

    if (struct stat info {}; ::stat (path.toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        return juce::Result::fail (path + " is not a regular file.");

    if (! file.getParentDirectory().isDirectory())
        return juce::Result::fail ("The folder " + file.getParentDirectory().getFullPathName() + " does not exist.");

    juce::String why;
    TemporaryRemoval temporary { createTemporaryBeside (file, why) };

    if (temporary.file == juce::File())
        return juce::Result::fail ("Could not write into the folder of " + path + ": " + why);

    {
        juce::FileOutputStream stream (temporary.file, 16384);

        if (! stream.openedOk())
            return juce::Result::fail ("Could not write into the folder of " + path + ": "
                                       + stream.getStatus().getErrorMessage());

        const auto wrote = stream.write (data, size);
        stream.flush();

        if (! wrote || stream.getStatus().failed())
            return juce::Result::fail ("Could not write " + path + ": " + stream.getStatus().getErrorMessage());
    }

    if (temporary.file.getSize() != (juce::int64) size)
        return juce::Result::fail ("Could not write " + path + " completely (is the disk full?).");

    if (::rename (temporary.file.getFullPathName().toRawUTF8(), path.toRawUTF8()) != 0)
        return juce::Result::fail ("Could not replace " + path + ": " + systemError());

    temporary.renamed = true;
    return juce::Result::ok();
}
}
