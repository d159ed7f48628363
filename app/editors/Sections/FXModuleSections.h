// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Rows/PropertyRowRecipe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ParameterConnectionManager;

/** The row builders of the FX editor page, one per effect module: each takes a tree (the
    current PRESET) and returns new rows bound to its properties with the program's undo
    history; the caller's property panel section owns them. No state is kept. */
namespace FXModuleSections
{
    /** The effect modules, in the order the page lists them. */
    enum class Module
    {
        compressor,
        limiter,
        drive,
        filter,
        equalizer,
        chorus,
        phaser,
        delay,
        reverb,
        visualEQ,
        master
    };

    const std::vector<PropertyRowRecipe>& getRows (Module module);

    juce::Array<juce::PropertyComponent*> createCompressorProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createLimiterProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createDriveProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createFilterProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createEqualizerProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createChorusProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createPhaserProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createDelayProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createReverbProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createVisualEQProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createMasterProperties (const juce::ValueTree& tree);

    /** Element rows whose link offers only choice parameters (with "Preset Select" and
        "No Link"), for a canvas element or the page's temporary "CanvasComponent" node. */
    juce::Array<juce::PropertyComponent*> createCanvasComponentProperties (const juce::ValueTree& element,
                                                                          ParameterConnectionManager* connectionManager);
    juce::Array<juce::PropertyComponent*> createGUIComponentProperties (const juce::ValueTree& element,
                                                                       ParameterConnectionManager* connectionManager);
}
