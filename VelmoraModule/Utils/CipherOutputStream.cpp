// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/CipherOutputStream.h"

namespace Crypto
{
// Enciphers outgoing bytes into the work buffer and passes that on, so the caller's data is never
// altered. Position and flush go straight to the wrapped stream, while the cipher state moves on
// with each slice written or is set afresh by a seek.
OutputStream::OutputStream (juce::OutputStream* wrapped, std::uint32_t state, bool deleteStreamWhenDestroyed)
    : buffer ((size_t) bufferSize, true),
      stream (wrapped, deleteStreamWhenDestroyed)
{
    jassert (wrapped != nullptr);
    cipher.init (state);
}

OutputStream::~OutputStream() = default;

void OutputStream::flush() { stream->flush(); }
juce::int64 OutputStream::getPosition() { return stream->getPosition(); }

bool OutputStream::setPosition (juce::int64)
{
    return false;
}

bool OutputStream::setPosition (juce::int64 position, std::uint32_t state)
{
    if (! stream->setPosition (position))
        return false;

    cipher.init (state);
    return true;
}

bool OutputStream::write (const void* data, size_t count)
{
    const auto* source = static_cast<const char*> (data);

    while (count > 0)
    {
        const auto slice = juce::jmin (count, (size_t) bufferSize);
        // The state carries over between slices: 40000 bytes go out as 16384, 16384 and 7232,
        // enciphered as one run.
        cipher.process (source, buffer.get(), slice);

        if (! stream->write (buffer.get(), slice))
            return false;

        source += slice;
        count -= slice;
    }

    return true;
}
}
