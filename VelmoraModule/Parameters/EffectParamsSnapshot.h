// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/PresetParameters.h"
#include "Parameters/PresetRecords.h"

/** The per-block effect snapshot both sound engines build from the current preset.

    The preset keeps mixes, depths and reverb amounts in percent and the phaser and flanger
    feedback in -100 .. 100; the snapshot carries them as proportions (feedback -1 .. 1), so
    the engines convert exactly once, here. Delay feedback, the convolution and compressor
    mixes stay in percent, as their stages take them. The envelope is carried as stored. The
    LFO, arpeggiator and synth fields are left at their defaults: an engine that needs them
    fills them itself after this call.

    Any thread: only the wrapper's atomic copies are read; nothing allocates or locks.
*/
namespace EffectParamsSnapshot
{
    /** Overwrites every effect field of `params` from the preset. */
    void fill (const PresetParameters& preset, EffectParams& params) noexcept;

    /** The defaults, filled from the preset when there is one. */
    EffectParams make (const PresetParameters* preset) noexcept;
}
