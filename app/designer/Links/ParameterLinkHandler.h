// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

/** Keeps the designed controls and the current preset in step, both ways.

    A design element is linked to a preset parameter by its `linkID` (the parameter's
    identifier name or its display name). When the element's `componentValue` (0..1, written by
    the canvas) changes, the parameter in the preset tree is set, in the parameter's own unit and
    without undo. At once when an element's link changes, and in passes fifteen times a second
    while the preset changes, every linked element is handed the parameter's value, normalised
    to 0..1, through `onValueChanged`; the designer page shows it on the element's design. An
    element the user moved in the last 300 ms is left alone, so a pass never fights the user's
    own drag; the passes go on until every element has its value, then stop until the preset
    or the design changes again.

    The conversions use the module's parameter tables (kind, range, choice texts). Links to
    "Preset Select", "L Out", "R Out" and "Midi Monitor" name no parameter and are ignored.

    Owned by the designer page, one per current preset (ParameterLinkBinding replaces it on a
    preset switch). Message thread only: tree callbacks, the timer and the callback all run there.
*/
class ParameterLinkHandler final : private juce::ValueTree::Listener,
                                   private juce::Timer
{
public:
    /** The millisecond counter the touch rule reads; tests replace it. */
    using Clock = std::function<juce::uint32()>;

    /** Starts listening to the GUI and preset trees; the first pass follows at once. */
    ParameterLinkHandler (juce::ValueTree guiTree, juce::ValueTree presetTree, Clock clock = {});
    ~ParameterLinkHandler() override;

    /** Element, normalised parameter value. Set by the page; may stay empty. */
    std::function<void (juce::ValueTree element, float normalisedValue)> onValueChanged;

    /** One pass preset -> elements over every child of the GUI tree, in child order. */
    void sync();

    /** The same for one element; `force` ignores the 300 ms touch rule. */
    void syncComponent (const juce::ValueTree& element, bool force);

    /** The parameter number (0..178) whose identifier name equals the link, else the first
        link slot (0..183) whose display name equals it, else -1 (also for an empty link).
        Only 0..178 name a parameter. */
    static int resolveLinkIndex (const juce::String& link);

    /** A preset value of parameter n as 0..1 (0 for a number outside 0..178). */
    static float normalise (int parameterNumber, float value);

    /** A 0..1 value as the preset stores parameter n: an int for a choice, a bool for on/off,
        a double for a continuous parameter (not snapped to its interval); void for a number
        outside 0..178. */
    static juce::var denormalise (int parameterNumber, float normalisedValue);

    /** The period of the preset -> elements pass. */
    static constexpr int syncRateHz = 15;

    /** How long after the user's own change an element is not overwritten. */
    static constexpr juce::uint32 touchHoldMs = 300;

    const juce::ValueTree& getPresetTree() const noexcept { return presetTree; }

    /** The period of the passes: 1000 / syncRateHz. */
    static constexpr int getSyncIntervalMs() noexcept { return 1000 / syncRateHz; }

    /** Whether passes are due (something changed and not every element has its value yet). */
    bool isSyncPending() const noexcept { return isTimerRunning(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void timerCallback() override;
    void scheduleSync();
    bool isAnyElementHeld() const;

    bool isHeldByTouch (const juce::ValueTree& element) const;

    juce::ValueTree guiTree, presetTree;
    Clock clock;
    bool isSyncing = false;
    juce::HashMap<int, juce::uint32> lastTouched { 101 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLinkHandler)
};
