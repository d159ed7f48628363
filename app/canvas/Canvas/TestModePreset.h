// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <utility>
#include <vector>

/** The sound settings that test mode tries a face with, the trial clicks on the face, and the
    way back from both.

    On entering test mode the canvas writes a fixed set of 54 values (envelope, LFO, filter,
    effects, synth mode, 16 voices ...) into the current PRESET node, so that the face can be
    played against the engine; the preset's wrapper passes them on. The toggles clicked while
    testing (a button's state, the panels and browsers it shows) are written the same way. All
    of these are trial writes: without undo, each remembering what its node held before.

    Leaving gives back only what the user left alone: a property that still holds the value
    test mode wrote gets its earlier value again (or loses it, when it had none); one the user
    changed meanwhile (a linked knob turned, a setting edited on another page) keeps the
    user's value. `restoreInCopy` does the same to a copy of the project, so a save while
    testing writes what leaving would leave.

    An edit the user makes over a trial value takes a companion into its undo step
    (TrialEditUndo), so undoing it gives back the user's value from before test mode, never
    the trial value.

    Message thread only.
*/
class TestModePreset : private juce::ValueTree::Listener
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
    ~TestModePreset() override;

    /** Writes the settings into `preset` as trial writes. Values of another preset tried
        before are given back first. */
    void apply (juce::ValueTree preset);

    /** A trial write: `property` of `node` becomes `value`, without undo. What the node held
        before the first trial write of that property is what `restore` gives back. */
    void write (juce::ValueTree node, const juce::Identifier& property, const juce::var& value);

    /** Gives back every property that still holds the value the last trial write gave it, and
        forgets the record. Nothing happens when nothing is recorded. */
    void restore();

    /** As restore, on `copyRoot`, a deep copy of the tree whose root is `liveRoot` (the record's
        nodes live under `liveRoot`); the record and the live tree stay as they are. */
    void restoreInCopy (const juce::ValueTree& liveRoot, juce::ValueTree& copyRoot) const;

    /** True while test values are in the preset or trial clicks are recorded. */
    bool isApplied() const noexcept { return ! trials.empty(); }

private:
    struct Trial
    {
        juce::ValueTree node;
        juce::Identifier property;
        std::optional<juce::var> before;
        juce::var written;
        bool awaitingEdit = true;    // no change since the trial wrote its value
    };

    /** Whether `node` still holds what the trial wrote. */
    static bool holdsTrialValue (const juce::ValueTree& node, const Trial& trial);
    static void giveBack (juce::ValueTree node, const Trial& trial);
    void listenTo (const juce::ValueTree& node);
    void stopListening();

    /** The first change of a trial value after it was written is the user's edit. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree preset;
    std::vector<Trial> trials;
    std::vector<juce::ValueTree> listened;
    bool writing = false;

    JUCE_DECLARE_NON_COPYABLE (TestModePreset)
};
