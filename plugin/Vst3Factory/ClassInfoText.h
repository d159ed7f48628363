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
        field with its terminator (`Velmora::cutToVst3TextField`), so they are copied whole. */
    template <std::size_t size>
    void writeUtf8Field (char (&field)[size], const char* utf8) noexcept
    {
        static_assert (size >= 64);

        std::fill (std::begin (field), std::end (field), '\0');
        const auto* text = utf8 != nullptr ? utf8 : "";
        std::copy (text, text + std::min (std::strlen (text), size - 1), field);
    }

    /** Writes a UTF-8 text into a fixed UTF-16 text field of the VST3 class information (a
        name or a vendor), zero-filled and terminated, cut by whole characters where it does not
        fit. A character beyond U+FFFF is written as U+FFFD: the VST3 standard's hosting library
        converts these fields one UTF-16 unit at a time and throws on either half of a surrogate
        pair, which ends every host built on it while it lists the classes. The 8-bit forms keep
        such a character. (A lone surrogate, which valid UTF-8 never holds, is written so too.) */
    template <typename Unit, std::size_t size>
    void writeUtf16Field (Unit (&field)[size], const char* utf8) noexcept
    {
        static_assert (sizeof (Unit) == 2 && size > 1);
        constexpr std::uint32_t replacement = 0xfffdu;

        std::fill (std::begin (field), std::end (field), Unit {});
        std::size_t used = 0;

        for (juce::CharPointer_UTF8 text (utf8 != nullptr ? utf8 : ""); ! text.isEmpty() && used < size - 1;)
        {
            const auto c = static_cast<std::uint32_t> (text.getAndAdvance());
            const bool isOneUnit = c <= 0xffffu && (c < 0xd800u || c > 0xdfffu);
            field[used++] = static_cast<Unit> (isOneUnit ? c : replacement);
        }
    }
}
