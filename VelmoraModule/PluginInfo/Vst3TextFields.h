// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The texts a plug-in hands a VST3 host in the standard's fixed-size fields, cut to fit by
    whole characters. The plug-ins' factory and the export's module information cut the same
    way, so both name the same. Pure functions; any thread but the audio thread. */
namespace Velmora
{
    /** Cuts a text to at most 63 UTF-8 bytes without splitting a character, so it fits a
        64-byte VST3 text field (a class name or a vendor) with its terminator. */
    std::string cutToVst3TextField (const juce::String& text);

    /** Cuts a text to at most 127 UTF-16 units without splitting a character (a character
        beyond U+FFFF takes two, and is left out whole where only one is left), so it fits a
        VST3 String128 (a program name) with its terminator. */
    juce::String cutToVst3String128 (const juce::String& text);
}
