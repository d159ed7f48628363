// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include <juce_core/juce_core.h>

namespace Crypto
{
/** The keystream of the container cipher: a 32-bit linear congruential state, one step per
    data byte, each byte XORed with one byte of the new state (constants in CipherSettings.h).
    The same calls encipher and decipher.

    Owned by one stream and used by one thread at a time. The state hides the data from a
    casual look only: every chunk header carries the state its chunk starts with, so a reader
    needs no key.
*/
class StatefulXOR
{
public:
    StatefulXOR() = default;

    void init (std::uint32_t newState) noexcept { state = newState; }
    std::uint32_t getState() const noexcept { return state; }

    /** One cipher step; returns its keystream byte. */
    std::uint8_t advance() noexcept;

    /** XORs each byte in place with the next keystream byte. */
    void process (void* data, std::size_t length) noexcept;

    /** Writes each source byte XORed with the next keystream byte to the destination (which
        may be the source itself, but not overlap it partially). */
    void process (const void* source, void* destination, std::size_t length) noexcept;

    /** Moves the state `steps` bytes ahead without producing keystream: O(log steps). */
    void skip (std::uint64_t steps) noexcept { state = stateAfter (state, steps); }

    /** The state reached from `start` after `steps` cipher steps, O(log steps). */
    static std::uint32_t stateAfter (std::uint32_t start, std::uint64_t steps) noexcept;

private:
    std::uint32_t state = 0;

    JUCE_DECLARE_NON_COPYABLE (StatefulXOR)
};
}
