// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/FilesSeen.h"

// Remembers how each file looked after the program read or wrote it, and compares that with the
// disk before a save. opened() and saved() replace the entry for a path; whatChangedAt() only
// reads it and returns the text for the user.
void FilesSeen::opened (const juce::File& file, const FileOnDisk& beforeReading)
{
    const auto afterReading = FileOnDisk::of (file);
    seen[file.getFullPathName()] = { beforeReading.isSameAs (afterReading) ? afterReading : beforeReading, false };
}

void FilesSeen::saved (const juce::File& file)
{
    seen[file.getFullPathName()] = { FileOnDisk::of (file), true };
}

juce::String FilesSeen::whatChangedAt (const juce::File& file) const
{
    const auto now = FileOnDisk::of (file);
    const auto found = seen.find (file.getFullPathName());
    // An unknown path counts as "nothing there", so a free name passes and an existing file is
    // reported.
    const auto& before = found != seen.end() ? found->second.file : FileOnDisk();

    if (before.isSameAs (now))
        return {};

    const auto path = file.getFullPathName();

    if (found == seen.end())
        return "There is already a file at\n" + path + "\nthat you did not open or save in this program: "
               + before.describeChangeTo (now) + ".";

    return "The file\n" + path + "\nwas changed on disk since you " + (found->second.saved ? "last saved it" : "opened it") + ": "
           + before.describeChangeTo (now) + ".";
}
