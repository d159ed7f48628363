// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of an FX chain preset, read and applied to a preset as both engines do, then
// turned into the per-block snapshot of effect values the engines read.
#include "FuzzSupport.h"

#include "Parameters/EffectParamsSnapshot.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/ProjectTree.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseMessageThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto fxPreset = FXPresetFile::parse (data, size);

    if (! fxPreset.isValid())
        return 0;

    auto presetState = createPresetState ("Fuzz");

    {
        PresetParameters preset (presetState, 0);
        FXPresetFile::apply (fxPreset, presetState, nullptr);
        const auto effects = EffectParamsSnapshot::make (&preset);
        juce::ignoreUnused (effects);
        FuzzSupport::deliverPostedMessages();
    }

    FuzzSupport::deliverPostedMessages();
    return 0;
}
