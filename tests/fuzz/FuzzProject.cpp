// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a project file, opened as the program opens one: the checked document reader,
// the project checks, the instrument's wrappers over every preset, layer and sample, and the
// design's tab assignment (which does arithmetic on the coordinates the file gives).
#include "FuzzSupport.h"

#include "Parameters/EffectParamsSnapshot.h"
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectFile.h"
#include "shell/ParentTabAssignment.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseMessageThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto loaded = ProjectFile::parse (data, size, "fuzz input");

    if (! loaded.wasOk())
        return 0;

    auto project = loaded.tree;

    {
        InstrumentParameters instrument (project.getChildWithName (IDs::INSTRUMENT));
        juce::int64 sum = instrument.getNumPresets() + instrument.getInstrumentName().length();

        for (auto* preset : instrument.getAllPresets())
        {
            if (preset == nullptr)
                continue;

            const auto effects = EffectParamsSnapshot::make (preset);
            sum += (juce::int64) effects.masterGain;

            for (auto* layer : preset->getAllLayerParameters())
                if (layer != nullptr)
                    for (auto* sample : layer->getAllSampleParamters())
                        if (sample != nullptr)
                            sum += (juce::int64) sample->getRootNote() + sample->getKeyRange().getLength()
                                 + sample->getLoopRange().getEnd() + sample->getPlaybackRange().getStart()
                                 + sample->getFilePath().length();
        }

        if (instrument.getNumPresets() > 1)
            instrument.selectPreset (instrument.getNumPresets() - 1);

        FuzzSupport::deliverPostedMessages();
        juce::ignoreUnused (sum);
    }

    auto design = project.getChildWithName (IDs::GUI);
    assignParentTabs (design);
    FuzzSupport::deliverPostedMessages();
    return 0;
}
