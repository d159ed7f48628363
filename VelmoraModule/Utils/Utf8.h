// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Checks on UTF-8 bytes before anything else reads them as text: the framework's string
    functions assume valid UTF-8 and read past the end of sequences that are cut short. */
namespace Velmora::Utf8
{
    /** The offset of the first byte that does not belong to a valid UTF-8 sequence (overlong
        forms, surrogates and code points above U+10FFFF count as invalid), or -1. */
    juce::int64 findInvalid (const char* data, size_t size) noexcept;

    inline bool isValid (const char* data, size_t size) noexcept { return findInvalid (data, size) < 0; }
}
