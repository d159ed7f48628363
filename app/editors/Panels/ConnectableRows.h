// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The hooks by which the dock's editor panels report a parameter row to the connect mode:
    a press on the row, the start of a slider drag, or a change of a choice row raises the
    panel's "parameter clicked" callback with the row's property identifier. Message thread. */

using ParameterClickedCallback = std::function<void (const juce::Identifier&)>;

/** Registered on a row (for the row and all its children), so any press on the row raises
    the panel's callback, when the callback holds a function at that time. */
class ClickToConnectMouseListener : public juce::MouseListener
{
public:
    ClickToConnectMouseListener (const ParameterClickedCallback* target, const juce::Identifier& parameterID);

    void mouseDown (const juce::MouseEvent&) override;

    const ParameterClickedCallback* target;
    juce::Identifier parameterID;
};

/** Gives the row's combo box (its first child, when that is one) a change handler that raises
    the callback with the identifier and then runs the handler the box had before. */
void attachChoiceCallback (juce::PropertyComponent& choiceRow, const ParameterClickedCallback& callback,
                           const juce::Identifier& parameterID);
