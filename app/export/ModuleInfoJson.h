// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The VST3 module information file (Contents/Resources/moduleinfo.json) of an exported
    bundle: what a host may read instead of loading the module. Its class identifiers are the
    ones the exported plug-in's factory reports, which the template derives from the two codes
    of the identity record in the same bundle.

    Pure functions; any thread.
*/
namespace ModuleInfoJson
{
    /** The identifier words of the processor component and of the edit controller; the last
        two words are the manufacturer code and the plug-in code. */
    constexpr std::uint32_t componentWords[2] { 0xABCDEF01u, 0x9182FAEBu };
    constexpr std::uint32_t controllerWords[2] { 0xABCDEF01u, 0x1234ABCDu };

    /** The 32 upper-case hexadecimal digits of a class identifier made of four 32-bit words. */
    juce::String classIdString (std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t w4);

    /** The whole file: "\n" line ends, two spaces per level. `pluginType` 0 is an instrument
        ("Instrument", "Synth", class flags 2), 1 an effect ("Fx", class flags 0). The module
        and both classes carry `version`, the one the plug-in reports to hosts. The module is
        named `pluginName`, as its bundle is; the vendor and the classes' names and vendors are
        what the plug-in's factory names: the names cut by whole characters to its 63-byte
        fields (`Velmora::cutToVst3TextField`). */
    juce::String create (const juce::String& pluginName, const juce::String& companyName,
                         std::int32_t manufacturerCode, std::int32_t pluginCode, int pluginType,
                         const juce::String& version);

    /** Escapes a text for a JSON string: \b \t \n \f \r, \" and \\; any other character below
        32 or above 126 as \uXXXX of its UTF-16 code units (a surrogate pair above U+FFFF). */
    juce::String escape (const juce::String& text);
}
