// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <utility>
#include <vector>

/** The sound settings that test mode tries a face with, and the way back from them.

    On entering test mode the canvas writes a fixed set of 54 values (envelope, LFO, filter,
    effects, synth mode, 16 voices ...) into the current PRESET node, without undo, so that the
    face can be played against the engine; the preset's wrapper passes them on. What the preset
    held before (each value, or that it had none) is kept here and written back, again without
    undo, when test mode ends, so trying a face never changes the project.

    Message thread only.
*/
class TestModePreset
{
public:
    /** One property and the value test mode gives it. */
    struct Setting
    {
        juce::Identifier property;
        juce::var value;
    };

    /** The 54 settings in writing order. Whole numbers and switches are stored as such; every
        other value as the double nearest to its single-precision constant. */
    static const std::vector<Setting>& getSettings();

    TestModePreset() = default;
    ~TestModePreset() = default;

    /** Keeps what `preset` holds of the settings (once: a second apply to the same preset keeps
        the first record) and writes the settings, without undo. A record of another preset is
        put back first. */
    void apply (juce::ValueTree preset);

    /** Puts back what the preset held before the first apply, without undo, and forgets it.
        Nothing happens when nothing is recorded. */
    void restore();

    bool isApplied() const noexcept { return preset.isValid(); }

private:
    juce::ValueTree preset;
    std::vector<std::pair<juce::Identifier, std::optional<juce::var>>> before;

    JUCE_DECLARE_NON_COPYABLE (TestModePreset)
};
