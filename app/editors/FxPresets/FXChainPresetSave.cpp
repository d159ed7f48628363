// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/FxPresets/FXChainPresetSave.h"

#include "Parameters/FXPresetFile.h"

namespace FXChainPresetSave
{
juce::File withPresetExtension (const juce::File& chosen)
{
    // Compared with case: "x.FXPRESET" becomes "x.fxpreset", as the browsers list lower case.
    if (chosen.getFileExtension() == FXPresetFile::fileExtension)
        return chosen;

    return chosen.withFileExtension (FXPresetFile::fileExtension);
}

juce::Result write (const juce::ValueTree& presetState, const juce::File& chosen)
{
    return FXPresetFile::write (presetState, withPresetExtension (chosen));
}
}
