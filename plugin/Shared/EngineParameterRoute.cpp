// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/EngineParameterRoute.h"

#include "Shared/PresetWrites.h"

#include "EffectsProcessor.h"
#include "Parameters/Identifiers.h"
#include "Sampler/SamplerProcessor.h"

// Carries parameter changes to the engines as one bit per parameter: mark and unmark set and clear
// bits, applyMarked drains them, and apply converts each value and sets the copies. The
// constructor looks up the copy targets in advance, so apply only indexes them. The parameter
// array is held by reference and not read here, so it must outlive this object, and its entries
// can be filled in later.
EngineParameterRoute::EngineParameterRoute (const HostParameters& hostParameters)
    : parameters (hostParameters)
{
    for (int i = 0; i < lNumParams; ++i)
        presetTargets[(size_t) i] = PresetParameters::findCopy (instIDs[(size_t) i]);

    delaySyncTarget = PresetParameters::findCopy (IDs::delaySync);
    delayDivisionTarget = PresetParameters::findCopy (IDs::delayDivision);

    for (auto& word : marked)
        word.store (0);
}

// Index 70 falls in word 1, bit 6 (70 / 64 and 70 % 64). The release pairs with the exchange in
// applyMarked, so what this thread wrote before marking is visible when the value is read.
void EngineParameterRoute::mark (int index) noexcept
{
    if (juce::isPositiveAndBelow (index, PluginParameters::numParameters))
        marked[(size_t) (index / bitsPerWord)].fetch_or (std::uint64_t { 1 } << (index % bitsPerWord), std::memory_order_release);
}

void EngineParameterRoute::unmark (int index) noexcept
{
    if (juce::isPositiveAndBelow (index, PluginParameters::numParameters))
        marked[(size_t) (index / bitsPerWord)].fetch_and (~(std::uint64_t { 1 } << (index % bitsPerWord)), std::memory_order_release);
}

void EngineParameterRoute::applyMarked (SamplerProcessor* sampler, EffectsProcessor* effects) noexcept
{
    for (int word = 0; word < numWords; ++word)
    {
        // Taken whole: a mark that arrives meanwhile waits for the next block.
        auto bits = marked[(size_t) word].exchange (0, std::memory_order_acq_rel);

        // Bits are taken from the lowest up and the loop ends once none are left, so marked
        // parameters apply in ascending index order.
        for (int bit = 0; bits != 0; ++bit, bits >>= 1)
            if ((bits & 1) != 0)
                apply (word * bitsPerWord + bit, sampler, effects);
    }
}

void EngineParameterRoute::apply (int index, SamplerProcessor* sampler, EffectsProcessor* effects) noexcept
{
    auto* parameter = parameters[(size_t) index];

    if (parameter == nullptr || ! PresetWrites::changesThePreset (index))
        return;

    const auto value = parameter->convertFrom0to1 (parameter->getValue());

    // A NaN or infinity must not reach the engines' copies.
    if (! std::isfinite (value))
        return;

    if (PluginParameters::isPresetProperty (index))
    {
        const auto& target = presetTargets[(size_t) index];

        // A negative index means this parameter has no copy to set.
        if (target.index < 0)
            return;

        const auto setCopy = [sampler, effects] (const PresetParameters::CopyTarget& copyTarget, float copy) noexcept
        {
            if (sampler != nullptr)
                sampler->applyPresetValue (copyTarget, copy);

            if (effects != nullptr)
                effects->applyPresetValue (copyTarget, copy);
        };

        // The number the tree write will hold, as its copy reads it.
        setCopy (target, (float) PluginParameters::toPresetNumber (index, value));

        // These follow the parameter's own copy and go to both engines through the same lambda.
        if (index == lDelayMix || index == lDelayTimeMSec || index == lDelayFeedbackPct)
        {
            setCopy (delaySyncTarget, 0.0f);
            setCopy (delayDivisionTarget, 4.0f);
        }

        return;
    }

    // Layer values exist only in the sampler, so without one the change sets nothing here.
    if (PluginParameters::isLayerParameter (index) && sampler != nullptr)
    {
        const auto info = PluginParameters::getLayerInfo (index);
        sampler->applyLayerValue (info.layerIndex, info.ID, value);
    }
}
