// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/MissingSamples/LastSampleFolder.h"

#include "Utils/Platform.h"
#include "Utils/TextFile.h"

namespace LastSampleFolder
{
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

    // A path, nothing more: a file that is larger or not text names no folder.
    const auto text = Velmora::TextFile::read (settings, 64 * 1024);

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
    // A path that is not UTF-8 text would not read back: the folder remembered before stays.
    return settings.getParentDirectory().createDirectory().wasOk()
        && Velmora::TextFile::write (settings, folder.getFullPathName(), "The folder path").wasOk();
}
}
