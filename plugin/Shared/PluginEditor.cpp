// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PluginEditor.h"
#include "Shared/PluginIdentity.h"
#include "Shared/PluginProcessor.h"

#include "Parameters/FileUtil.h"

VelmorAudioProcessorEditor::VelmorAudioProcessorEditor (VelmorAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    startGUI();
}

VelmorAudioProcessorEditor::~VelmorAudioProcessorEditor() = default;

void VelmorAudioProcessorEditor::startGUI()
{
    setSize (800, 600);
}

juce::String VelmorAudioProcessorEditor::getMissingDataMessage()
{
    const auto folder = FileUtil::getPluginAppDataDir (getPluginIdentityManufacturer(), getPluginIdentityName());
    return "Missing plugin data folder:\n" + folder.getFullPathName();
}

void VelmorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);

    if (processor.getInstrumentParameters() == nullptr)
    {
        g.drawFittedText (getMissingDataMessage(), getLocalBounds(), juce::Justification::centred, 4);
        return;
    }

    g.setFont (18.0f);
    g.drawFittedText (processor.getName(), getLocalBounds(), juce::Justification::centred, 1);
}

void VelmorAudioProcessorEditor::resized()
{
}
