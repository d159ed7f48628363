// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Project/FileOnDisk.h"

#include <map>

/** The files this program opened its project from or saved it to, each as it was on disk
    once the program had read or written it (FileOnDisk): what a save looks at before it writes,
    so that it never silently replaces what someone else saved there meanwhile.

    Message thread. */
class FilesSeen
{
public:
    /** After a read of `file` that succeeded: `beforeReading` is the file as it was looked at
        just before. Where it changed during the read, which of the two was read cannot be told,
        so the earlier is kept and the next save asks. */
    void opened (const juce::File& file, const FileOnDisk& beforeReading);

    /** After a write of `file` that completed (the new file renamed into place, or the bytes
        written into it): the file as it is now. */
    void saved (const juce::File& file);

    /** Empty when a save may write `file` without asking: it is as this program last opened or
        saved it there, or the program never had a file there and nothing stands there. Else
        what the user is told before anything is written: the file, and what changed since
        ("… was changed on disk since you opened it: it was changed where it stands (…)"). */
    juce::String whatChangedAt (const juce::File& file) const;

private:
    struct Seen
    {
        FileOnDisk file;
        bool saved = false;   ///< last written by this program, else last opened
    };

    std::map<juce::String, Seen> seen;   ///< by full path, as the save is given it
};
