// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PluginEditor.h"
#include "Shared/PluginProcessor.h"

VelmorAudioProcessorEditor::VelmorAudioProcessorEditor (VelmorAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setSize (800, 600);
}

VelmorAudioProcessorEditor::~VelmorAudioProcessorEditor() = default;

void VelmorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawFittedText (processor.getName(), getLocalBounds(), juce::Justification::centred, 1);
}

void VelmorAudioProcessorEditor::resized()
{
}
