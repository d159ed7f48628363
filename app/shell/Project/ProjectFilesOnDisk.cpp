// SPDX-License-Identifier: GPL-3.0-or-later
// What the project files note of each file they read or write, and the check every save makes
// with it before it writes (FilesSeen, ChangedOnDiskQuestion).
#include "shell/Project/ProjectFiles.h"

ProjectFile::LoadResult ProjectFiles::loadAndNote (const juce::File& file)
{
    // The reader keeps its descriptor to itself: a look just before and one just after tell
    // whether what was read is the file that stood there. Where the user chose to open the
    // whole copy of a save of it that was cut short, the project is still this file's: what
    // stands at its name now is what its next save replaces.
    const auto beforeReading = FileOnDisk::of (file);
    auto loaded = ProjectFile::load (readFrom (file), readingNow());

    if (loaded.wasOk())
        filesSeen.opened (file, beforeReading);

    return loaded;
}

void ProjectFiles::checkBeforeWriting (const juce::File& file, std::function<void()> write, std::function<void()> saveAs,
                                       std::function<void()> cancelled)
{
    const auto whatChanged = filesSeen.whatChangedAt (file);

    if (whatChanged.isEmpty())
    {
        if (write)
            write();

        return;
    }

    changedOnDisk.ask (whatChanged, [write, saveAs, cancelled] (ChangedOnDiskQuestion::Answer answer)
                       {
                           const auto& then = answer == ChangedOnDiskQuestion::overwrite ? write
                                              : answer == ChangedOnDiskQuestion::saveAs  ? saveAs
                                                                                         : cancelled;
                           if (then)
                               then();
                       });
}

void ProjectFiles::writeProjectChecked (const juce::File& file, std::function<void (bool)> done, std::function<void()> whenWritten)
{
    const juce::WeakReference<ProjectFiles> weakThis (this);

    checkBeforeWriting (file,
                        [weakThis, file, done, whenWritten]
                        {
                            const auto written = weakThis != nullptr && weakThis->writeProject (file);

                            if (written && whenWritten)
                                whenWritten();

                            if (done)
                                done (written);
                        },
                        [weakThis, done]
                        {
                            if (weakThis != nullptr)
                                weakThis->saveProjectAs (done);
                            else if (done)
                                done (false);
                        },
                        [done]
                        {
                            if (done)
                                done (false);
                        });
}
