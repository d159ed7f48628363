// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Sections/FXModuleSections.h"

#include "editors/Sections/ComponentRows.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/VUndoManager.h"

namespace FXModuleSections
{
namespace
{
    using Row = PropertyRowRecipe;

    // Describes the rows of each effect module as recipes and turns them into property components
    // on request. The recipes are built once, kept in a table indexed by the `Module` value and
    // shared by later calls. The public builders go through `build`, which looks up the module's
    // recipes and binds fresh rows to the given tree with the shared undo history. Canvas and GUI
    // elements skip the table and use the common element rows with a link filter.
    std::vector<PropertyRowRecipe> buildRows (Module module)
    {
        // There is no default case, so a compiler that warns about unhandled enum values can point
        // out a module added without rows. Row order here is display order.
        switch (module)
        {
            case Module::compressor:
                return { Row::slider ("Threshold", IDs::compressorThreshold, -50.0, 0.0, 0.1, 1.0, "dB"),
                         Row::slider ("Ratio", IDs::compressorRatio, 1.0, 30.0, 0.1, 1.0, ":1"),
                         Row::slider ("Attack", IDs::compressorAttack, 0.0, 200.0, 0.1, 1.0, "ms"),
                         Row::slider ("Release", IDs::compressorRelease, 5.0, 5000.0, 0.1, 1.0, "ms"),
                         Row::slider ("Makeup", IDs::compressorMakeup, -20.0, 50.0, 0.1, 1.0, "dB"),
                         Row::slider ("Mix", IDs::compressorMix, 0.0, 100.0, 0.1, 1.0, "%") };

            case Module::limiter:
                return { Row::onOff ("Limiter", IDs::limiterOnOff) };

            // Two groups share this section. The header recipe takes only a title and no property,
            // so it separates the rows without binding to the tree.
            case Module::drive:
                return { Row::onOff ("Drive Enabled", IDs::driveOnOff),
                         Row::slider ("Drive Amount", IDs::drive, 0.0, 24.0, 0.1, 1.0, "dB"),
                         Row::header ("Distortion"),
                         Row::slider ("Input Gain", IDs::distInputGain, -60.0, 40.0, 0.1, 1.0, "dB"),
                         Row::slider ("Output Gain", IDs::distOutputGain, -60.0, 40.0, 0.1, 1.0, "dB") };

            // The choice texts come from the shared parameter table, indexed by the parameter's
            // own id, so the row follows that table. The slider limits are literals written here.
            case Module::filter:
                return { Row::choice ("Filter Type", IDs::filterType, lChoices[lFilterType]),
                         Row::slider ("Cutoff", IDs::filterCutoff, 20.0, 20000.0, 1.0, 0.4, "Hz") };

            case Module::equalizer:
                return { Row::slider ("Low Gain", IDs::eqLowGain, -60.0, 12.0, 0.1, 1.0, "dB"),
                         Row::slider ("Mid Gain", IDs::eqMidGain, -60.0, 12.0, 0.1, 1.0, "dB"),
                         Row::slider ("High Gain", IDs::eqHighGain, -60.0, 12.0, 0.1, 1.0, "dB") };

            case Module::chorus:
                return { Row::slider ("Mix", IDs::chorusMix, 0.0, 100.0, 0.1, 1.0, "%"),
                         Row::slider ("Rate", IDs::chorusRate, 0.0, 20.0, 0.01, 0.4, "Hz"),
                         Row::slider ("Depth", IDs::chorusDepth, 0.0, 100.0, 0.1, 1.0, "%") };

            case Module::phaser:
                return { Row::slider ("Mix", IDs::phaserMix, 0.0, 100.0, 0.1, 1.0, "%"),
                         Row::slider ("Rate", IDs::phaserRate, 0.0, 20.0, 0.01, 0.4, "Hz") };

            // "Sync" and "Division" are ordinary rows: nothing here hides or disables "Time" when
            // "Sync" is on.
            case Module::delay:
                return { Row::slider ("Mix", IDs::delayMix, 0.0, 100.0, 0.1, 1.0, "%"),
                         Row::slider ("Time", IDs::delayTimeMSec, 0.0, 3000.0, 1.0, 1.0, "ms"),
                         Row::slider ("Feedback", IDs::delayFeedbackPct, 0.0, 100.0, 0.1, 1.0, "%"),
                         Row::onOff ("Sync", IDs::delaySync),
                         Row::choice ("Division", IDs::delayDivision, lChoices[lDelayDivision]) };

            case Module::reverb:
                return { Row::slider ("Mix", IDs::reverbMix, 0.0, 100.0, 0.1, 1.0, "%"),
                         Row::slider ("Size", IDs::reverbSize, 0.0, 100.0, 0.1, 1.0, "%"),
                         Row::slider ("Damping", IDs::reverbDamping, 0.0, 100.0, 0.1, 1.0, "%") };

            case Module::visualEQ:
                return { Row::onOff ("Enabled", IDs::visualEQEnabled) };

            case Module::master:
                return { Row::slider ("Master Gain", IDs::gain, -60.0, 12.0, 0.1, 1.0, "dB") };
        }

        // Reached only by a value outside the enum, which gets an empty row list.
        return {};
    }

    // The recipes are shared but the components are new on each call, so the same module can be
    // shown in two panels at once.
    juce::Array<juce::PropertyComponent*> build (Module module, const juce::ValueTree& tree)
    {
        return createPropertyRows (getRows (module), tree, VUndoManager::get());
    }
}

// The reference stays valid until the program's statics are destroyed, so callers need no copy
// unless they want to alter a recipe.
const std::vector<PropertyRowRecipe>& getRows (Module module)
{
    // Filled on the first call, which also delays reading `lChoices` until then instead of during
    // start-up of this source file.
    static const std::vector<std::vector<PropertyRowRecipe>> tables = []
    {
        std::vector<std::vector<PropertyRowRecipe>> all;

        // The loop needs the enum to run without gaps from `compressor` to `master`. A module
        // declared after `master` would get no table, and one inserted between them is picked up
        // without a change here.
        for (int m = (int) Module::compressor; m <= (int) Module::master; ++m)
            all.push_back (buildRows ((Module) m));

        return all;
    }();

    // Works without an offset because `compressor` is 0: `drive` is 2 and reads the third table.
    // The index is not range-checked, so only declared modules may be passed.
    return tables[(size_t) module];
}

// These eleven builders differ only in the module they name. Their common signature lets a caller
// store any of them as a callback that takes a tree.
juce::Array<juce::PropertyComponent*> createCompressorProperties (const juce::ValueTree& tree) { return build (Module::compressor, tree); }
juce::Array<juce::PropertyComponent*> createLimiterProperties (const juce::ValueTree& tree)    { return build (Module::limiter, tree); }
juce::Array<juce::PropertyComponent*> createDriveProperties (const juce::ValueTree& tree)      { return build (Module::drive, tree); }
juce::Array<juce::PropertyComponent*> createFilterProperties (const juce::ValueTree& tree)     { return build (Module::filter, tree); }
juce::Array<juce::PropertyComponent*> createEqualizerProperties (const juce::ValueTree& tree)  { return build (Module::equalizer, tree); }
juce::Array<juce::PropertyComponent*> createChorusProperties (const juce::ValueTree& tree)     { return build (Module::chorus, tree); }
juce::Array<juce::PropertyComponent*> createPhaserProperties (const juce::ValueTree& tree)     { return build (Module::phaser, tree); }
juce::Array<juce::PropertyComponent*> createDelayProperties (const juce::ValueTree& tree)      { return build (Module::delay, tree); }
juce::Array<juce::PropertyComponent*> createReverbProperties (const juce::ValueTree& tree)     { return build (Module::reverb, tree); }
juce::Array<juce::PropertyComponent*> createVisualEQProperties (const juce::ValueTree& tree)   { return build (Module::visualEQ, tree); }
juce::Array<juce::PropertyComponent*> createMasterProperties (const juce::ValueTree& tree)     { return build (Module::master, tree); }

// The filter `paramChoice` limits the link row to choice parameters. No dynamic layers are passed,
// so the default empty list applies.
juce::Array<juce::PropertyComponent*> createCanvasComponentProperties (const juce::ValueTree& element,
                                                                      ParameterConnectionManager* connectionManager)
{
    return createComponentRows (element, paramChoice, connectionManager);
}

// Gives the same rows as `createCanvasComponentProperties`; a change meant for both kinds of
// element has to be made in both.
juce::Array<juce::PropertyComponent*> createGUIComponentProperties (const juce::ValueTree& element,
                                                                   ParameterConnectionManager* connectionManager)
{
    return createComponentRows (element, paramChoice, connectionManager);
}
}
