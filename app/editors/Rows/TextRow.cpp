// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/TextRow.h"

namespace TextRow
{
juce::TextPropertyComponent* create (const juce::Value& value, const juce::String& label, int maxChars, bool multiLine)
{
    auto* row = new juce::TextPropertyComponent (value, label, maxChars, multiLine, true);
    // The framework's row accepts file drops by default, so this is switched off before the caller
    // receives it.
    row->setInterestedInFileDrag (false);
    return row;
}
}
