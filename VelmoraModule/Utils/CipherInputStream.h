// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/StatefulXOR.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Crypto
{
/** Deciphers a wrapped stream on the fly.

    The keystream advances one step per byte read, so the stream only stays in step while
    every byte passes through it. Seeking therefore always needs the state valid at the new
    position: `setPosition (position, state)`; the one-argument form is refused. Plain fields
    (such as the state stored at the head of each container chunk) are read through
    `getStream()`, followed by `setState`.

    Used by one thread at a time; separate streams over the same file share nothing.
*/
class InputStream : public juce::InputStream
{
public:
    class Subregion;

    /** `stream` must not be null; it is deleted with this object when `deleteStreamWhenDestroyed`. */
    InputStream (juce::InputStream* stream, std::uint32_t state, bool deleteStreamWhenDestroyed = true);
    ~InputStream() override;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;

    /** Reads from the wrapped stream and deciphers, in the caller's buffer, the bytes that
        actually arrived. */
    int read (void* destination, int maxBytes) override;

    juce::int64 getPosition() override;

    /** Refused (returns false, moves nothing): the state at an arbitrary position is unknown. */
    bool setPosition (juce::int64 position) override;

    /** Moves the wrapped stream and, only when that succeeds, takes `state` as the keystream
        state for the new position. */
    bool setPosition (juce::int64 position, std::uint32_t state);

    void setState (std::uint32_t state) noexcept { cipher.init (state); }
    std::uint32_t getState() const noexcept { return cipher.getState(); }

    /** The wrapped stream, for reading and seeking in plain. */
    juce::InputStream* getStream() const noexcept { return stream.get(); }

    /** A window of `length` bytes starting at the current position and state; the caller
        owns it. With `deleteStreamWhenDestroyed` the window owns this stream. */
    Subregion* subregion (juce::int64 length, bool deleteStreamWhenDestroyed = true);

private:
    StatefulXOR cipher;
    juce::OptionalScopedPointer<juce::InputStream> stream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputStream)
};

/** A window of `length` bytes over a cipher input stream: one chunk of a data container.

    Positions are relative to the window's first byte. Reads never go outside the window, and
    positions outside 0..length are clamped to it. Seeking derives the state from the state at
    the window's first byte, so it works in any direction and stays correct even when someone
    else moved the cipher stream in between.
*/
class InputStream::Subregion : public juce::InputStream
{
public:
    /** Starts at the current position and state of `source`, which must not be null. A
        negative length gives an empty window. */
    Subregion (Crypto::InputStream* source, juce::int64 length, bool deleteStreamWhenDestroyed = true);
    ~Subregion() override;

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override;
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 position) override;

    /** A seek rather than reading through the bytes. */
    void skipNextBytes (juce::int64 numBytesToSkip) override;

private:
    juce::OptionalScopedPointer<Crypto::InputStream> source;
    juce::int64 start, length;
    std::uint32_t startState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Subregion)
};
}
