// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Engine/AnalyserSpectrum.h"

#include "DSP/SpectrumAnalyzer.h"

// Forwards spectrum reads to the attached analyser after a null check in each call.
int AnalyserSpectrum::getFFTSize() const
{
    return analyser != nullptr ? analyser->getFFTSize() : 0;
}

bool AnalyserSpectrum::isNextBlockReady() const
{
    return analyser != nullptr && analyser->isNextBlockReady();
}

void AnalyserSpectrum::fetchNextBlock()
{
    if (analyser != nullptr)
        analyser->fetchNextBlock();
}

// Without an analyser `out` is left as it was, so a caller must not count on zeros.
void AnalyserSpectrum::getMagnitudes (float* out, int numValues) const
{
    if (analyser != nullptr)
        analyser->getMagnitudes (out, numValues);
}
