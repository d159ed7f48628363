// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace Velmora::Vst3Factory
{
    /** Writes a UTF-8 text into a fixed 8-bit text field of the VST3 class or factory
        information (64 bytes), zero-filled. The identity's texts come cut to fit such a
        field with its terminator (`cutToVst3TextField`), so they are copied whole. */
    template <std::size_t size>
    void writeUtf8Field (char (&field)[size], const char* utf8) noexcept
    {
        static_assert (size >= 64);

        std::fill (std::begin (field), std::end (field), '\0');
        const auto* text = utf8 != nullptr ? utf8 : "";
        std::copy (text, text + std::min (std::strlen (text), size - 1), field);
    }

    /** Writes a UTF-8 text into a fixed UTF-16 text field of the VST3 class information (a
        name or a vendor), zero-filled and terminated. What does not fit is left out by whole
        characters, so a character outside the Basic Multilingual Plane keeps both halves of
        its surrogate pair or is left out whole. */
    template <typename Unit, std::size_t size>
    void writeUtf16Field (Unit (&field)[size], const char* utf8) noexcept
    {
        static_assert (sizeof (Unit) == 2 && size > 1);

        std::fill (std::begin (field), std::end (field), Unit {});
        std::size_t used = 0;

        for (juce::CharPointer_UTF8 text (utf8 != nullptr ? utf8 : ""); ! text.isEmpty();)
        {
            const auto c = static_cast<std::uint32_t> (text.getAndAdvance());
            const std::size_t units = c >= 0x10000u ? 2 : 1;

            if (used + units > size - 1)
                break;

            if (units == 2)
            {
                field[used++] = static_cast<Unit> (0xd800u + ((c - 0x10000u) >> 10));
                field[used++] = static_cast<Unit> (0xdc00u + ((c - 0x10000u) & 0x3ffu));
            }
            else
            {
                field[used++] = static_cast<Unit> (c);
            }
        }
    }
}
