// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Services/DesignerHost.h"

namespace Velmora::DSP { class SpectrumAnalyzer; }

/** A Spectrum over one of the engine's analysers (which must outlive the reads); without an
    analyser it has no bins and nothing ready. The hub hands it to the designer. Message thread. */
class AnalyserSpectrum final : public DesignerHost::Spectrum
{
public:
    void setAnalyser (Velmora::DSP::SpectrumAnalyzer* newAnalyser) noexcept { analyser = newAnalyser; }

    int getFFTSize() const override;
    bool isNextBlockReady() const override;
    void fetchNextBlock() override;
    void getMagnitudes (float* out, int numValues) const override;

private:
    Velmora::DSP::SpectrumAnalyzer* analyser = nullptr;
};
