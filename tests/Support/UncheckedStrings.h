// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace Velmora::Testing
{
    /** A string holding exactly `bytes`, valid UTF-8 or not, as the framework's core makes one
        of outside bytes without a check (the path of a file dropped from another program).
        Not juce::String::fromUTF8: every binary reads bytes through that strictly now. */
    inline juce::String uncheckedString (const std::string& bytes)
    {
        return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
    }
}
