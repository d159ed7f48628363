// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Where FX chain presets (".fxpreset") are kept: a folder shipped beside the program, else a
    folder under the user's documents. The FX editor's save dialog starts there and the designed
    FX preset browsers list it. Message thread (it may create a folder). */

/** Searches the program's own folder and up to six of its ancestors, never above the user's
    and the install folder (FileUtil::findFolderUpwards), for "FX Presets", "Presets/FX
    Chains", "Presets/FX" and "Assets/FX Presets", in that order in each folder. Without a match: Documents/productName[/subFolder]/Presets/FX Chains
    when it exists, else Documents/Velmora/Presets/FX Chains when that exists, else the first of
    the two, created (the folder is returned even when it could not be created). */
juce::File getFXPresetsFolder (const juce::String& productName, const juce::String& subFolder);

/** The same search from `startFolder`, stopping at `stops`, with `documentsFolder` standing for
    the user's documents. */
juce::File findFXPresetsFolder (const juce::File& startFolder, const juce::Array<juce::File>& stops,
                                const juce::File& documentsFolder, const juce::String& productName,
                                const juce::String& subFolder);

/** The same search with the file system's root as the only stop. */
juce::File findFXPresetsFolder (const juce::File& startFolder, const juce::File& documentsFolder,
                                const juce::String& productName, const juce::String& subFolder);
