// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PluginProcessor.h"
#include "Shared/PluginEditor.h"
#include "Shared/PluginIdentity.h"

VelmorAudioProcessor::VelmorAudioProcessor (PluginVariant v)
    : AudioProcessor (makeBuses (v)), variant (v)
{
}

VelmorAudioProcessor::~VelmorAudioProcessor() = default;

juce::AudioProcessor::BusesProperties VelmorAudioProcessor::makeBuses (PluginVariant v)
{
    BusesProperties buses;

    if (v == PluginVariant::effect)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

const juce::String VelmorAudioProcessor::getName() const
{
    return getPluginIdentityName();
}

bool VelmorAudioProcessor::acceptsMidi() const
{
    return variant == PluginVariant::instrument;
}

void VelmorAudioProcessor::prepareToPlay (double, int)
{
}

void VelmorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The instrument has no input: whatever the host left in the buffer is not ours to play.
    if (variant == PluginVariant::instrument)
        buffer.clear();
}

juce::AudioProcessorEditor* VelmorAudioProcessor::createEditor()
{
    return new VelmorAudioProcessorEditor (*this);
}

void VelmorAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void VelmorAudioProcessor::setStateInformation (const void*, int)
{
}

bool VelmorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return variant == PluginVariant::instrument || layouts.getMainInputChannelSet() == output;
}
