// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/FirstFocus.h"

namespace FirstFocus
{
void onAnswer (juce::AlertWindow& question, const juce::String& answer)
{
    // The framework gives each button the explicit order 1, so the first in place comes first;
    // the others step behind this one and keep their own order among themselves.
    [[maybe_unused]] bool found = false;

    for (auto* child : question.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            const auto isAnswer = button->getButtonText() == answer;
            button->setExplicitFocusOrder (isAnswer ? 1 : 2);
            found = found || isAnswer;
        }
    }

    jassert (found);   // no such answer
}
}
