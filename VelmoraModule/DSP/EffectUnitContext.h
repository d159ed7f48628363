// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

namespace Velmora::DSP
{
    /** The effect units always process their output block in place. For a context with separate
        blocks this first copies the input into the output, so a bypassed unit passes its input
        through bit for bit. Returns true when the unit still has to process the output block,
        false when the context is bypassed. */
    template <typename ProcessContext>
    bool routeInputToOutput (const ProcessContext& context) noexcept
    {
        if (context.usesSeparateInputAndOutputBlocks())
            context.getOutputBlock().copyFrom (context.getInputBlock());

        return ! context.isBypassed;
    }

    /** The per-channel units keep state for at most two channels. */
    constexpr size_t maxUnitChannels = 2;
}
