// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/VisualEQProcessor.h"

#include "Parameters/TreeValues.h"

namespace Velmora::DSP
{
namespace
{
    // The visual EQ node's own switch; no other property of the node is read here.
    const juce::Identifier enabledProperty { "enabled" };
}

// Every processor is prepared whatever the mode and the switches say, so one that is switched on
// later already has the current rate.
void VisualEQProcessor::prepare (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    blockSize = samplesPerBlock;

    parametricEQ.prepare (newSampleRate, samplesPerBlock);
    graphicEQ.prepare (newSampleRate, samplesPerBlock);
    dynamicEQ.prepare (newSampleRate, samplesPerBlock);
    multibandDynamics.prepare (newSampleRate, samplesPerBlock);
    transientShaper.prepare (newSampleRate, samplesPerBlock);
    preAnalyzer.prepare (newSampleRate);
    postAnalyzer.prepare (newSampleRate);
}

// The limit matters because the switch in processBlock has no default case: a value outside the
// enum would run no processor at all.
void VisualEQProcessor::setMode (VisualEQMode newMode) noexcept
{
    mode = static_cast<int> (ASPiK::clampEnum (newMode, VisualEQMode::ParametricEQ, VisualEQMode::Full));
}

void VisualEQProcessor::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // The main switch also stops both analysers, and the buffer passes unchanged.
    if (! enabled.load())
        return;

    // Read once per block: if the switch flips while the block runs, the analysers still get both
    // the signal before and the signal after processing, or neither.
    const auto analyse = analyzerEnabled.load();

    if (analyse)
        preAnalyzer.pushBuffer (buffer);

    // A mode selects a processor but does not switch it on. In GraphicEQ mode with graphicEnabled
    // at its initial false, the block passes unprocessed.
    switch (getMode())
    {
        case VisualEQMode::ParametricEQ:
            if (parametricEnabled.load()) parametricEQ.processBlock (buffer);
            break;

        case VisualEQMode::GraphicEQ:
            if (graphicEnabled.load()) graphicEQ.processBlock (buffer);
            break;

        case VisualEQMode::DynamicEQ:
            if (dynamicEnabled.load()) dynamicEQ.processBlock (buffer);
            break;

        case VisualEQMode::MultibandDynamics:
            if (multibandEnabled.load()) multibandDynamics.processBlock (buffer);
            break;

        case VisualEQMode::TransientShaper:
            if (transientEnabled.load()) transientShaper.processBlock (buffer);
            break;

        // The processors run in series on the same buffer, so the order shapes the sound: the
        // dynamics stages detect levels that the EQs before them have already changed. With the
        // initial switches only the parametric EQ runs.
        case VisualEQMode::Full:
            if (parametricEnabled.load()) parametricEQ.processBlock (buffer);
            if (graphicEnabled.load()) graphicEQ.processBlock (buffer);
            if (dynamicEnabled.load()) dynamicEQ.processBlock (buffer);
            if (multibandEnabled.load()) multibandDynamics.processBlock (buffer);
            if (transientEnabled.load()) transientShaper.processBlock (buffer);
            break;
    }

    if (analyse)
        postAnalyzer.pushBuffer (buffer);
}

void VisualEQProcessor::loadState (const juce::ValueTree& state)
{
    // The mode and the switches of the single processors keep their values; a load changes only
    // the main switch.
    enabled = TreeValues::getBool (state, enabledProperty, true);
}
}
