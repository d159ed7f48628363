// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Services/ChooserFolders.h"

#include "Parameters/VelmoraAppParameters.h"

// Maps a chooser's purpose to a start folder through the settings: what remember stores is what a
// later startFolder looks up, and an invalid File stands for nothing remembered.
ChooserFolders::ChooserFolders (VelmoraAppParameters& settingsToUse)
    : settings (settingsToUse)
{
}

juce::File ChooserFolders::startFolder (const char* purpose, const juce::File& fallback) const
{
    if (const auto remembered = settings.getChooserFolder (purpose); remembered != juce::File())
        return remembered;

    return fallback;
}

void ChooserFolders::remember (const char* purpose, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // Choosing D/kick.wav stores D; a name not yet on disk is no directory either, so its parent
    // is stored.
    settings.setChooserFolder (purpose, chosen.isDirectory() ? chosen : chosen.getParentDirectory());
}

juce::File ChooserFolders::homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
