// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What the face's level meters poll: the plug-in's processor, or the desktop program's engine
    host. Called on the message thread by the meters' timers, so the implementation must be safe
    against its own audio thread (a lock-free read of recent output). */
class MeterLevelSource
{
public:
    virtual ~MeterLevelSource() = default;

    /** The displayed level of an output channel in dB; something at or below the meter's
        range (for example -61) for a channel that does not exist or before audio started. */
    virtual float getMeterLevel (int channel) = 0;
};

/** Level suppliers for VMeter and VVUMeter, and the mapping of a level onto a meter's range.
    A supplier holds a reference to its source: the source must outlive the meters using it. */
namespace MeterLevels
{
    /** Returns a level in dB each time it is called; called on the message thread. */
    using PeakSupplier = std::function<float()>;

    PeakSupplier channel (MeterLevelSource& source, int channelIndex);

    PeakSupplier constant (float levelDb);

    /** The supplier a meter's link id selects, compared exactly: "R Out" reads channel 0,
        "Midi Monitor" channel 1 (the link-name table's output-meter slots); any other id, an
        empty one, or no source gives the constant `minimumDb`. */
    PeakSupplier forLinkId (MeterLevelSource* source, const juce::String& linkId, float minimumDb);

    /** The channel a link id reads, or -1. */
    int channelForLinkId (const juce::String& linkId);

    /** The lit share of a meter, 0 to 1: the level clamped to [min, max] as a share of the
        range. A range without width (max not above min) is a threshold: 1 at or above max,
        else 0. A level that is not a number reads as the minimum. */
    float proportion (float levelDb, float minDb, float maxDb) noexcept;
}
