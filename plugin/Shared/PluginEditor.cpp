// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PluginEditor.h"
#include "Shared/PluginIdentity.h"
#include "Shared/PluginProcessor.h"

#include "Parameters/FileUtil.h"

// Shows either the rendered face or a text naming the data folder, depending on whether the
// processor has instrument parameters. That choice is made once, during construction; painting and
// resizing then go by whether a view exists.
VelmorAudioProcessorEditor::VelmorAudioProcessorEditor (VelmorAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    startGUI();
}

VelmorAudioProcessorEditor::~VelmorAudioProcessorEditor() = default;

void VelmorAudioProcessorEditor::startGUI()
{
    if (view != nullptr)
    {
        // The old view is detached while it still exists, then destroyed before another is built.
        removeChildComponent (view.get());
        view.reset();
    }

    if (processor.getInstrumentParameters() != nullptr)
    {
        view = std::make_unique<VView> (processor);
        addAndMakeVisible (*view);
        view->toFront (false);
        // The view's own size is read first; the `resized` call that follows gives the view those
        // same bounds back.
        setSize (view->getWidth(), view->getHeight());
        return;
    }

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

    if (view == nullptr)
    {
        g.setColour (juce::Colours::white);
        g.drawFittedText (getMissingDataMessage(), getLocalBounds(), juce::Justification::centred, 4);
    }
}

void VelmorAudioProcessorEditor::resized()
{
    if (view != nullptr)
        view->setBounds (getLocalBounds());
}
