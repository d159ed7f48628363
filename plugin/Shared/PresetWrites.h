// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Shared/PluginParameters.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

/** What a change of one host parameter writes into the current preset.

    A parameter of a group (the envelope, the LFO, an effect) writes its whole group from the
    parameters' current values, in the order and with the kinds the preset's record setter
    writes them (enumerations as integers, switches as booleans). A change of the delay's mix,
    time or feedback also turns delay sync off and sets the division to 4. The parameters that
    name no group (`pitchBendRange`, `delaySync`, `delayDivision`, everything from `arpMode`
    on, the link-only slots 179 to 183) write nothing; the layer parameters are written by
    their layer wrapper, not here.

    Pure functions; message thread (the writes are applied to trees there).
*/
namespace PresetWrites
{
    struct Write
    {
        const juce::Identifier* property;
        juce::var value;
    };

    /** The value in its own units of parameter `index` (0 to 178). */
    using ParameterValue = std::function<float (int index)>;

    /** Whether a change of parameter `index` (0 to 239) writes anything into the preset or
        its layers. Any thread. */
    bool changesThePreset (int index) noexcept;

    /** The writes a change of parameter `index` makes, in order; empty when it makes none
        (and for the layer parameters). With `keepDelaySync` the delay's group leaves sync and
        division as they are: a preset selection takes its values back without changing how
        the selected preset's delay follows the tempo. */
    std::vector<Write> forParameter (int index, const ParameterValue& valueOf, bool keepDelaySync = false);

    /** Applies the writes to a PRESET tree, without undo. */
    void apply (const std::vector<Write>& writes, juce::ValueTree& preset);
}
