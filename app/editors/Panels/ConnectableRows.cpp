// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Panels/ConnectableRows.h"

ClickToConnectMouseListener::ClickToConnectMouseListener (const ParameterClickedCallback* callback,
                                                          const juce::Identifier& parameter)
    : target (callback), parameterID (parameter)
{
}

void ClickToConnectMouseListener::mouseDown (const juce::MouseEvent&)
{
    // Both checks are needed: the pointer may be null, and calling an empty std::function throws.
    if (target != nullptr && *target)
        (*target) (parameterID);
}

void attachChoiceCallback (juce::PropertyComponent& choiceRow, const ParameterClickedCallback& callback,
                           const juce::Identifier& parameterID)
{
    // Null when the row has no children or its first child is of another kind; the row then stays
    // as it was.
    auto* box = dynamic_cast<juce::ComboBox*> (choiceRow.getChildComponent (0));

    if (box == nullptr)
        return;

    // The callback is the panel's member: it is read when the box changes, not copied now.
    box->onChange = [previous = box->onChange, &callback, parameterID]
    {
        if (callback)
            callback (parameterID);

        // Empty when the box had no handler before, and calling it then would throw.
        if (previous)
            previous();
    };
}
