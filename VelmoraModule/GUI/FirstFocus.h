// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the keyboard is when a question opens. The framework gives it to the question's first
    button, and a button with the keyboard answers Return itself, before the question looks at
    the key it gave another answer: so Return would give the first answer ("Don't save",
    "Overwrite", "Cancel"), whatever the question says Return does. Every question whose Return
    answer is not its first makes that answer the first the keyboard reaches (and Tab goes on
    from it to the others in their order). Message thread. */
namespace Velmora::FirstFocus
{
    /** Makes the button of `question` that Return presses the one the keyboard is on when it
        opens; call it once the buttons are added. */
    void onReturnAnswer (juce::AlertWindow& question);
}
