// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Which template a processor runs in. The two templates share one processor and editor;
    the effect takes stereo input and runs the effects engine instead of the sampler. */
enum class PluginVariant
{
    instrument,
    effect
};
