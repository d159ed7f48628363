// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/FirstFocus.h"

namespace Velmora::FirstFocus
{
void onReturnAnswer (juce::AlertWindow& question)
{
    // The framework gives each button the explicit order 1, so the first in place comes first;
    // the others step behind this one and keep their own order among themselves.
    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    [[maybe_unused]] bool found = false;

    for (auto* child : question.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            const auto isAnswer = ! found && button->isRegisteredForShortcut (returnKey);
            button->setExplicitFocusOrder (isAnswer ? 1 : 2);
            found = found || isAnswer;
        }
    }

    jassert (found);   // no button answers Return
}
}
