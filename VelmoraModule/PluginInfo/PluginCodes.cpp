// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginInfo/PluginCodes.h"
#include "PluginInfo/PluginInfo.h"

#include <array>

namespace VelmoraPluginInfo
{
namespace
{
    constexpr char upperCase[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr std::uint32_t numUpperCase = 26, numLetters = 52;

    std::array<std::uint8_t, 4> bytesOf (std::int32_t code) noexcept
    {
        const auto value = static_cast<std::uint32_t> (code);
        return { std::uint8_t (value), std::uint8_t (value >> 8), std::uint8_t (value >> 16), std::uint8_t (value >> 24) };
    }

    std::int32_t codeOf (const std::array<std::uint8_t, 4>& bytes) noexcept
    {
        return static_cast<std::int32_t> (std::uint32_t (bytes[0]) | (std::uint32_t (bytes[1]) << 8)
                                          | (std::uint32_t (bytes[2]) << 16) | (std::uint32_t (bytes[3]) << 24));
    }

    /** FNV-1a over a fixed prefix and the instrument's four bytes, then the finishing mix of
        MurmurHash3 (FNV's low bits alone, which pick the letters, spread poorly). */
    std::uint32_t effectHash (const std::array<std::uint8_t, 4>& instrument) noexcept
    {
        std::uint32_t hash = 0x811c9dc5u;
        const auto add = [&hash] (std::uint8_t byte) { hash = (hash ^ byte) * 0x01000193u; };

        for (const char* p = "Velmora effect"; *p != 0; ++p)
            add (static_cast<std::uint8_t> (*p));

        for (const auto byte : instrument)
            add (byte);

        hash ^= hash >> 16;
        hash *= 0x85ebca6bu;
        hash ^= hash >> 13;
        hash *= 0xc2b2ae35u;
        hash ^= hash >> 16;
        return hash;
    }

    std::int32_t effectCodeFor (std::int32_t instrumentCode) noexcept
    {
        const auto instrument = bytesOf (instrumentCode);
        auto hash = effectHash (instrument);

        // An upper-case first letter: a code of lower-case letters only is reserved for the
        // system's own plug-ins on macOS, where the web service builds the same plug-in.
        auto first = hash % numUpperCase;
        hash /= numUpperCase;
        std::array<std::uint8_t, 4> effect { static_cast<std::uint8_t> (upperCase[first]) };

        for (size_t i = 1; i < effect.size(); ++i)
        {
            effect[i] = static_cast<std::uint8_t> (letters[hash % numLetters]);
            hash /= numLetters;
        }

        // Rarely ("Wpkt") the letters come out as the instrument's own: the next first letter.
        if (effect == instrument)
        {
            first = (first + 1) % numUpperCase;
            effect[0] = static_cast<std::uint8_t> (upperCase[first]);
        }

        return codeOf (effect);
    }
}

std::int32_t pluginCodeFor (const juce::String& uniqueCode, PluginKind kind) noexcept
{
    const auto instrumentCode = Data::codeFromText (uniqueCode);
    return kind == PluginKind::effect ? effectCodeFor (instrumentCode) : instrumentCode;
}

juce::String codeText (std::int32_t code)
{
    juce::String text;

    for (const auto byte : bytesOf (code))
        text << juce::String::charToString (byte >= 0x20 && byte <= 0x7e ? static_cast<juce::juce_wchar> (byte) : '?');

    return text;
}
}
