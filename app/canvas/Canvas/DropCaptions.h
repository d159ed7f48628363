// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The caption a module drop puts under each control: the module's short prefix ("Dly"), a
    colon and the control's short name ("FB"), e.g. "Dly:FB" for delayFeedbackPct. A short
    name that only appears across the end of the module word ("tremolo" + "Waveform" holds
    "low") does not count. Without a short name the caption keeps the whole component name.
    Constant data; any thread. */
namespace DropCaptions
{
    juce::String captionFor (const juce::String& componentName);
}
