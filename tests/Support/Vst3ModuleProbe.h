// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::Testing
{
    /** What a VST3 module's factory publishes, read straight from its GetPluginFactory the way
        a host's scanner does, without creating any instance. */
    struct Vst3FactoryReport
    {
        struct ClassEntry
        {
            std::array<std::uint8_t, 16> classId {};
            juce::String category;
            juce::String name;
            std::int32_t cardinality = 0;

            /** Each form of the class information as stored, up to its terminator: the 8-bit
                forms' bytes, the UTF-16 form's units (empty where the factory has no such form). */
            std::string nameBytes, name2Bytes, vendor2Bytes;
            std::u16string nameUtf16, vendorUtf16;
        };

        bool loaded = false;
        int instancesMade = 0;   ///< audio components made and released, when asked for
        juce::String error;
        juce::String vendor;
        std::string vendorBytes;
        std::int32_t factoryFlags = 0;
        std::vector<ClassEntry> classes;
    };

    Vst3FactoryReport probeVst3Module (const juce::File& moduleFile);

    /** The same for a module named by its path's bytes, as a host that lists folders itself
        may load one whose path is not UTF-8 (which no juce::String can hold). With
        `makeInstances`, one instance of each audio component class is made, as a host makes
        one to play it (the plug-in's processor is built), and released. */
    Vst3FactoryReport probeVst3ModuleAt (const std::string& modulePath, bool makeInstances = false);

    /** The last eight bytes of a class identifier as the codes make them: the manufacturer
        code, then the plug-in code, each with its highest byte first. */
    inline std::array<std::uint8_t, 8> codesTail (std::int32_t manufacturer, std::int32_t plugin)
    {
        const auto m = static_cast<std::uint32_t> (manufacturer), p = static_cast<std::uint32_t> (plugin);
        return { std::uint8_t (m >> 24), std::uint8_t (m >> 16), std::uint8_t (m >> 8), std::uint8_t (m),
                 std::uint8_t (p >> 24), std::uint8_t (p >> 16), std::uint8_t (p >> 8), std::uint8_t (p) };
    }

    /** The last eight bytes of a class identifier. */
    inline std::array<std::uint8_t, 8> tailOf (const std::array<std::uint8_t, 16>& classId)
    {
        std::array<std::uint8_t, 8> tail {};
        std::copy (classId.begin() + 8, classId.end(), tail.begin());
        return tail;
    }

    /** The names a module's dynamic symbol table exports (defined symbols only). */
    juce::StringArray exportedSymbols (const juce::File& moduleFile);
}
