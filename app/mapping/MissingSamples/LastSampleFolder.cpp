// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/MissingSamples/LastSampleFolder.h"

#include "Utils/Platform.h"
#include "Utils/TextFile.h"

namespace LastSampleFolder
{
namespace
{
    /** A path, nothing more: a file that is larger or not text names no folder, and a folder
        whose path is longer (thousands of folders deep) is not remembered. */
    constexpr Velmora::FileSizeLimits::Kind settingsText { 64 * 1024, "the remembered sample folder",
                                                           "The chooser starts in the folder remembered before" };
}

juce::File getSettingsFile()
{
    return Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
        .getChildFile ("Velmora")
        .getChildFile ("last_sample_folder.txt");
}

juce::File getInitialFolder()
{
    const auto documents = Velmora::Platform::getFolder (Velmora::Platform::Folder::userDocuments);
    const auto settings = getSettingsFile();

    const auto text = Velmora::TextFile::read (settings, settingsText.limit);

    if (! text)
        return documents;

    const auto path = text->trim();

    if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        return juce::File (path);

    return documents;
}

bool remember (const juce::File& folder)
{
    const auto settings = getSettingsFile();
    // A path that is not UTF-8 text, or longer than is read, would not read back: the folder
    // remembered before stays.
    return settings.getParentDirectory().createDirectory().wasOk()
        && Velmora::TextFile::write (settings, folder.getFullPathName(), "The folder path", settingsText).wasOk();
}
}
