// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/StatefulXOR.h"

#include <juce_core/juce_core.h>

namespace Crypto
{
/** Enciphers everything written through it into a wrapped stream.

    Data goes through a fixed 16384-byte work buffer allocated at construction, so writing
    allocates nothing. Plain fields are written through `getStream()`. The keystream advances
    one step per byte written; seeking needs the state valid at the new position, so the
    one-argument `setPosition` is refused.

    Used by one thread at a time.
*/
class OutputStream : public juce::OutputStream
{
public:
    static constexpr int bufferSize = 1 << 14;

    /** `stream` must not be null; it is deleted with this object when `deleteStreamWhenDestroyed`. */
    OutputStream (juce::OutputStream* stream, std::uint32_t state, bool deleteStreamWhenDestroyed = true);
    ~OutputStream() override;

    void flush() override;

    /** Refused (returns false, moves nothing). */
    bool setPosition (juce::int64 position) override;

    /** Moves the wrapped stream and, only when that succeeds, takes `state` for the new position. */
    bool setPosition (juce::int64 position, std::uint32_t state);

    juce::int64 getPosition() override;

    /** Enciphers and writes in slices of at most `bufferSize` bytes. On a failed slice it
        returns false; earlier slices stay written and the state stays past the failed slice. */
    bool write (const void* data, size_t count) override;

    void setState (std::uint32_t state) noexcept { cipher.init (state); }
    std::uint32_t getState() const noexcept { return cipher.getState(); }

    /** The wrapped stream, for writing in plain. */
    juce::OutputStream* getStream() const noexcept { return stream.get(); }

private:
    juce::HeapBlock<char> buffer;
    StatefulXOR cipher;
    juce::OptionalScopedPointer<juce::OutputStream> stream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputStream)
};
}
