// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Links/ParameterLinkHandler.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"

namespace
{
    // Carries values both ways between the design elements and the preset tree. A changed
    // `componentValue` is stamped in `lastTouched`, turned into the parameter's own unit and
    // written to the preset. That write comes back as a preset change, which starts the timer, and
    // each pass hands normalised values to `onValueChanged`. `isSyncing` keeps a value shown by a
    // pass from being written back, and `lastTouched` keeps a pass from overwriting a fresh user
    // change.
    bool namesParameter (int number) noexcept { return number >= 0 && number < lNumParams; }

    float clampUnit (float value) noexcept
    {
        // NaN (a damaged value) reads as 0 rather than travelling on into the preset.
        return value > 0.0f ? juce::jmin (value, 1.0f) : 0.0f;
    }

    // Indexes the table unchecked, so callers test the number with `namesParameter` first.
    int numChoices (int number) { return lChoices[(size_t) number].size(); }
}

ParameterLinkHandler::ParameterLinkHandler (juce::ValueTree gui, juce::ValueTree preset, Clock clockToUse)
    : guiTree (std::move (gui)),
      presetTree (std::move (preset)),
      clock (clockToUse ? std::move (clockToUse) : Clock ([] { return juce::Time::getMillisecondCounter(); }))
{
    // JUCE ties a listener to this ValueTree object rather than to the shared data, so the
    // callbacks last only as long as these two members do.
    guiTree.addListener (this);
    presetTree.addListener (this);
    scheduleSync();
}

ParameterLinkHandler::~ParameterLinkHandler()
{
    stopTimer();
    presetTree.removeListener (this);
    guiTree.removeListener (this);
}

//==============================================================================
int ParameterLinkHandler::resolveLinkIndex (const juce::String& link)
{
    if (link.isEmpty())
        return -1;

    // Identifier names are tried before display names, so a link matching one parameter's
    // identifier and another's display name goes to the first.
    for (int n = 0; n < lNumParams; ++n)
        if (instIDs[(size_t) n].toString() == link)
            return n;

    // May return a slot at or above `lNumParams`, which is why callers check the result with
    // `namesParameter` before indexing a table.
    return getLinkIDIndex (link);
}

float ParameterLinkHandler::normalise (int number, float value)
{
    if (! namesParameter (number))
        return 0.0f;

    switch (lTypes[(size_t) number])
    {
        case paramChoice:
        {
            const auto count = numChoices (number);
            // With four choices, value 2 gives 2 / 3 = 0.667. A single choice would divide by
            // zero, so it reads as 0.
            return count > 1 ? clampUnit (value / (float) (count - 1)) : 0.0f;
        }

        case paramOnOff:
            return value > 0.5f ? 1.0f : 0.0f;

        case paramFloat:
            return clampUnit (lParamRanges[(size_t) number].convertTo0to1 (value));
    }

    return 0.0f;
}

juce::var ParameterLinkHandler::denormalise (int number, float normalisedValue)
{
    if (! namesParameter (number))
        return {};

    const auto a = clampUnit (normalisedValue);

    switch (lTypes[(size_t) number])
    {
        case paramChoice:
        {
            const auto count = numChoices (number);

            if (count <= 1)
                return 0;

            // Halves away from zero: 1.5 of 3 steps is choice 2.
            const auto nearest = (int) std::floor ((float) (count - 1) * a + 0.5f);
            return juce::jlimit (0, count - 1, nearest);
        }

        case paramOnOff:
            return a > 0.5f;

        case paramFloat:
            return (double) lParamRanges[(size_t) number].convertFrom0to1 (a);
    }

    return {};
}

//==============================================================================
void ParameterLinkHandler::sync()
{
    // By index: the page's handling of a value may change the tree.
    for (int i = 0; i < guiTree.getNumChildren(); ++i)
        syncComponent (guiTree.getChild (i), false);
}

bool ParameterLinkHandler::isHeldByTouch (const juce::ValueTree& element) const
{
    const auto ci = TreeValues::getInt (element, IDs::compIndex, -1);

    // A missing key would read as time 0 from the map, which looks like a touch while the clock is
    // still below 300, hence the `contains` test.
    if (ci < 0 || ! lastTouched.contains (ci))
        return false;

    // Unsigned difference: right across the counter's wrap-around too.
    return clock() - lastTouched[ci] < touchHoldMs;
}

void ParameterLinkHandler::syncComponent (const juce::ValueTree& element, bool force)
{
    const auto link = TreeValues::getString (element, IDs::linkID);

    if (link.isEmpty())
        return;

    if (! force && isHeldByTouch (element))
        return;

    const auto number = resolveLinkIndex (link);

    if (! namesParameter (number))
        return;

    const auto value = (float) TreeValues::toDouble (presetTree[instIDs[(size_t) number]], 0.0);
    const auto normalised = normalise (number, value);

    // Set only around the callback: a `componentValue` written inside it re-enters
    // `valueTreePropertyChanged`, which then returns before stamping a touch or writing the
    // preset.
    const juce::ScopedValueSetter<bool> syncing (isSyncing, true);

    if (onValueChanged)
        onValueChanged (element, normalised);
}

//==============================================================================
void ParameterLinkHandler::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == presetTree)
    {
        scheduleSync();
        return;
    }

    if (property == IDs::linkID)
    {
        syncComponent (tree, false);
        return;
    }

    // A value the page shows while syncing comes back here; it is the preset's own.
    if (property != IDs::componentValue || isSyncing)
        return;

    const auto ci = TreeValues::getInt (tree, IDs::compIndex, -1);

    // Stamped before the preset is written, so the pass that write schedules already finds this
    // element held.
    if (ci >= 0)
        lastTouched.set (ci, clock());

    const auto number = resolveLinkIndex (TreeValues::getString (tree, IDs::linkID));

    if (! namesParameter (number))
        return;

    const auto x = TreeValues::getFloat (tree, IDs::componentValue, 0.5f);
    // Notifies this same listener through its preset branch, so other elements linked to the
    // parameter follow in the next pass.
    presetTree.setProperty (instIDs[(size_t) number], denormalise (number, x), nullptr);
}

void ParameterLinkHandler::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == guiTree)
        scheduleSync();
}

void ParameterLinkHandler::scheduleSync()
{
    // Restarting a running timer would reset its countdown, and changes arriving faster than every
    // 66 ms would put the pass off for as long as they kept coming.
    if (! isTimerRunning())
        startTimer (getSyncIntervalMs());
}

bool ParameterLinkHandler::isAnyElementHeld() const
{
    const auto now = clock();

    for (juce::HashMap<int, juce::uint32>::Iterator i (lastTouched); i.next();)
        if (now - i.getValue() < touchHoldMs)
            return true;

    return false;
}

void ParameterLinkHandler::timerCallback()
{
    // Runs before the check for held elements: after a touch at 0 ms, the pass at about 330 ms is
    // the first to deliver the value, and the timer then stops.
    sync();

    // An element held by the user's own change gets its value from a later pass.
    if (! isAnyElementHeld())
        stopTimer();
}
