// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace Velmora::Midi
{
    /** Bytes reserved for each MIDI copy made on the audio thread (about 1800 short events). */
    inline constexpr int reservedCopyBytes = 16384;

    /** Appends the events of `source`, in order, to `dest` while its data stays within
        `capacityBytes`; the rest are left out. Returns how many were left out. Never
        allocates when `dest` has `capacityBytes` reserved. Audio thread. */
    inline int appendEventsWithin (const juce::MidiBuffer& source, juce::MidiBuffer& dest, int capacityBytes) noexcept
    {
        // The framework's layout: per event a 32-bit sample position, a 16-bit length, the bytes.
        constexpr int headerBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
        const auto* data = source.data.begin();
        const int size = source.data.size();
        int dropped = 0;

        for (int offset = 0; offset + headerBytes <= size;)
        {
            juce::uint16 length = 0;
            std::memcpy (&length, data + offset + sizeof (juce::int32), sizeof (length));
            const int itemBytes = headerBytes + (int) length;

            if (dropped == 0 && dest.data.size() + itemBytes <= capacityBytes)
                dest.data.addArray (data + offset, itemBytes);
            else
                ++dropped;

            offset += itemBytes;
        }

        return dropped;
    }
}
