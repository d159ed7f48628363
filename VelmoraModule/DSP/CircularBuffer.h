// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikCircularBuffer.h"

/** The effect units' delay line: a power-of-two line read back by delay in samples (0: the
    sample written last), linearly interpolated for fractional delays. It behaves exactly as the
    signal objects' line, so it is the same class. */
template <typename T>
using CircularBuffer = ASPiK::CircularBuffer<T>;
