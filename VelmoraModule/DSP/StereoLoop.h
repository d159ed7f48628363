// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace Velmora::DSP
{
    /** Runs `processSample (channel, sample)`, which returns the new sample, over `left` and,
        unless it is null, `right`, in place. Both channels go through one loop: their chains
        are independent, so the CPU overlaps them. */
    template <typename SampleType, typename ProcessSample>
    void processStereoInPlace (SampleType* left, SampleType* right, size_t numSamples,
                               ProcessSample&& processSample) noexcept
    {
        if (right == nullptr)
        {
            for (size_t i = 0; i < numSamples; ++i)
                left[i] = processSample (size_t { 0 }, left[i]);

            return;
        }

        for (size_t i = 0; i < numSamples; ++i)
        {
            left[i] = processSample (size_t { 0 }, left[i]);
            right[i] = processSample (size_t { 1 }, right[i]);
        }
    }

    /** The same over channels 0 and 1 of an audio block (channel 0 alone in a one-channel
        block; nothing in an empty one). Further channels are left alone. */
    template <typename Block, typename ProcessSample>
    void processStereoInPlace (const Block& block, ProcessSample&& processSample) noexcept
    {
        if (block.getNumChannels() == 0)
            return;

        processStereoInPlace (block.getChannelPointer (0),
                              block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr,
                              block.getNumSamples(), processSample);
    }
}
