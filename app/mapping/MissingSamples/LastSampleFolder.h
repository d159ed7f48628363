// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** "last_sample_folder.txt": the folder the user scanned last for missing samples, kept as its
    full path in plain text in the program's folder of the per-user application data. Any
    thread but the audio thread. */
namespace LastSampleFolder
{
    juce::File getSettingsFile();

    /** The folder to start the next scan in: the remembered folder when it is still a folder,
        else the user's documents. */
    juce::File getInitialFolder();

    /** Remembers the folder (`Velmora::TextFile::write`); false, with the folder remembered
        before kept, when the file cannot be written or the path is not UTF-8 text. */
    bool remember (const juce::File& folder);
}
