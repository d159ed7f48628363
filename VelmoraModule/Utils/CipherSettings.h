// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

/** The constants of the container cipher, shared by the writer and every reader.

    Every data container ever shipped was enciphered with these values: changing one makes
    all existing containers unreadable. They are build settings so that a vendor can pick its
    own; to do so, define the macros below for the WHOLE build (add_compile_definitions or
    CMAKE_CXX_FLAGS), never for a single target, or the program that writes containers and
    the plug-ins that read them would disagree.

    One cipher step: state = state * multiplier + addend (mod 2^32); the keystream byte is byte
    `keystreamByte` (2 or 3, i.e. from the upper half) of the new state.
*/
#ifndef VELMORA_CIPHER_MULTIPLIER
 #define VELMORA_CIPHER_MULTIPLIER 1664525u
#endif

#ifndef VELMORA_CIPHER_ADDEND
 #define VELMORA_CIPHER_ADDEND 1013904223u
#endif

#ifndef VELMORA_CIPHER_KEYSTREAM_BYTE
 #define VELMORA_CIPHER_KEYSTREAM_BYTE 3
#endif

namespace Crypto::CipherSettings
{
    constexpr std::uint32_t multiplier = (std::uint32_t) (VELMORA_CIPHER_MULTIPLIER);
    constexpr std::uint32_t addend = (std::uint32_t) (VELMORA_CIPHER_ADDEND);
    constexpr int keystreamByte = (VELMORA_CIPHER_KEYSTREAM_BYTE);
    constexpr int keystreamShift = keystreamByte * 8;

    /** True when the build uses the values every Velmora container so far was written with. */
    constexpr bool usesDefaults = multiplier == 1664525u && addend == 1013904223u && keystreamByte == 3;

    // An even multiplier would collapse the state space; a lower-half byte repeats quickly.
    static_assert ((multiplier & 1u) == 1u, "the cipher multiplier must be odd");
    static_assert (keystreamByte == 2 || keystreamByte == 3, "the keystream byte comes from the upper half of the state");
}
