// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/CipherInputStream.h"

namespace Crypto
{
InputStream::InputStream (juce::InputStream* wrapped, std::uint32_t state, bool deleteStreamWhenDestroyed)
    : stream (wrapped, deleteStreamWhenDestroyed)
{
    jassert (wrapped != nullptr);
    cipher.init (state);
}

InputStream::~InputStream() = default;

juce::int64 InputStream::getTotalLength() { return stream->getTotalLength(); }
bool InputStream::isExhausted() { return stream->isExhausted(); }
juce::int64 InputStream::getPosition() { return stream->getPosition(); }

int InputStream::read (void* destination, int maxBytes)
{
    if (maxBytes <= 0)
        return 0;

    const auto got = stream->read (destination, maxBytes);

    if (got <= 0)
        return 0;

    // A short read deciphers only what arrived, so the state stays in step with the data.
    cipher.process (destination, (std::size_t) got);
    return got;
}

bool InputStream::setPosition (juce::int64)
{
    return false;
}

bool InputStream::setPosition (juce::int64 position, std::uint32_t state)
{
    if (! stream->setPosition (position))
        return false;

    cipher.init (state);
    return true;
}

InputStream::Subregion* InputStream::subregion (juce::int64 length, bool deleteStreamWhenDestroyed)
{
    return new Subregion (this, length, deleteStreamWhenDestroyed);
}

//==============================================================================
InputStream::Subregion::Subregion (Crypto::InputStream* cipherStream, juce::int64 windowLength, bool deleteStreamWhenDestroyed)
    : source (cipherStream, deleteStreamWhenDestroyed),
      start (cipherStream->getPosition()),
      length (juce::jmax ((juce::int64) 0, windowLength)),
      startState (cipherStream->getState())
{
}

InputStream::Subregion::~Subregion() = default;

juce::int64 InputStream::Subregion::getPosition()
{
    return source->getPosition() - start;
}

bool InputStream::Subregion::isExhausted()
{
    // Also true whenever read() would deliver nothing, so loops that wait for it (such as
    // the framework's skipNextBytes) always end.
    const auto position = getPosition();
    return position < 0 || position >= length || source->isExhausted();
}

int InputStream::Subregion::read (void* destination, int maxBytes)
{
    const auto position = getPosition();

    if (maxBytes <= 0 || position < 0 || position >= length)
        return 0;

    const auto count = (int) juce::jmin ((juce::int64) maxBytes, length - position);
    return source->read (destination, count);
}

bool InputStream::Subregion::setPosition (juce::int64 position)
{
    position = juce::jlimit ((juce::int64) 0, length, position);

    // Derived from the window's own start state rather than the stream's current one: the
    // same result whenever the stream is in step, and still right when it is not.
    const auto state = StatefulXOR::stateAfter (startState, (std::uint64_t) position);
    return source->setPosition (start + position, state);
}

void InputStream::Subregion::skipNextBytes (juce::int64 numBytesToSkip)
{
    if (numBytesToSkip > 0)
        setPosition (juce::jlimit ((juce::int64) 0, length, getPosition()) + juce::jmin (numBytesToSkip, length));
}
}
