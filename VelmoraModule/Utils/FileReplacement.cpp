// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/FileReplacement.h"

#include <sys/stat.h>

namespace Velmora::FileReplacement
{
juce::Result replace (const juce::File& file, const void* data, size_t size)
{
    const auto path = file.getFullPathName();

    if (struct stat info {}; ::stat (path.toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        return juce::Result::fail (path + " is not a regular file.");

    if (! file.getParentDirectory().isDirectory())
        return juce::Result::fail ("The folder " + file.getParentDirectory().getFullPathName() + " does not exist.");

    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);

        if (! stream.openedOk())
            return juce::Result::fail ("Could not write into the folder of " + path + ": "
                                       + stream.getStatus().getErrorMessage());

        const auto wrote = stream.write (data, size);
        stream.flush();

        if (! wrote || stream.getStatus().failed())
            return juce::Result::fail ("Could not write " + path + ": " + stream.getStatus().getErrorMessage());
    }

    if (temporary.getFile().getSize() != (juce::int64) size)
        return juce::Result::fail ("Could not write " + path + " completely (is the disk full?).");

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not replace " + path + ".");

    return juce::Result::ok();
}
}
