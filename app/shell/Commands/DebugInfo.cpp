// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Commands/DebugInfo.h"

#include "shell/Engine/AudioModuleManager.h"

#include "Parameters/LayerParameters.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/SampleParameters.h"

namespace
{
    juce::String renderModeName (int mode)
    {
        switch (mode)
        {
            case 0:  return "Sampler";
            case 1:  return "Synth";
            case 2:  return "Hybrid";
            case 3:  return "Effects";
            // A mode outside 0 to 3 is shown as its number, so 7 gives "7" and the report still
            // tells which mode was set.
            default: return juce::String (mode);
        }
    }

    void addAudioSystem (juce::String& text, juce::AudioDeviceManager& deviceManager)
    {
        text << "=== AUDIO SYSTEM ===\n";

        // The device type and the open device are asked for separately, and either can be null. A
        // type may be selected while no device is open, so the report can name a type and still
        // say that no device is open.
        const auto* type = deviceManager.getCurrentDeviceTypeObject();
        text << "Audio Device: " << (type != nullptr ? type->getTypeName() : juce::String ("none")) << "\n";

        if (auto* device = deviceManager.getCurrentAudioDevice())
        {
            text << "Sample Rate: " << device->getCurrentSampleRate() << " Hz\n";
            text << "Buffer Size: " << device->getCurrentBufferSizeSamples() << " samples\n";
            // Counts the channels the device offers, not the ones switched on.
            text << "Output Channels: " << device->getOutputChannelNames().size() << "\n";
            text << "Input Channels: " << device->getInputChannelNames().size() << "\n";
        }
        else
        {
            text << "No audio device is open\n";
        }

        text << "\n";
    }

    void addMidiSystem (juce::String& text, juce::AudioDeviceManager& deviceManager)
    {
        text << "=== MIDI SYSTEM ===\n" << "MIDI Inputs Available:\n";

        // The enabled state is looked up by identifier, because two devices may carry the same
        // name.
        for (const auto& input : juce::MidiInput::getAvailableDevices())
            text << "  - " << input.name << " (" << input.identifier << ") "
                 << (deviceManager.isMidiInputDeviceEnabled (input.identifier) ? "[ENABLED]" : "[DISABLED]") << "\n";

        text << "\n" << "MIDI Outputs Available:\n";

        for (const auto& output : juce::MidiOutput::getAvailableDevices())
            text << "  - " << output.name << " (" << output.identifier << ")\n";
    }

    void addEngineHost (juce::String& text, AudioModuleManager* engineHost)
    {
        text << "\n" << "=== AUDIO MODULE MANAGER ===\n";

        // Both early returns in this method end only this section; `buildDebugInfo()` still adds
        // the text that follows it.
        if (engineHost == nullptr)
        {
            text << "AudioModuleManager not initialized\n";
            return;
        }

        text << "Active Module: " << renderModeName (engineHost->getRenderMode()) << "\n";

        auto* preset = engineHost->getInstrumentParameters().getCurrentPreset();

        if (preset == nullptr)
        {
            text << "No current preset loaded\n";
            return;
        }

        text << "Current Preset: " << preset->getPresetName() << "\n";
        text << "Number of Layers: " << preset->getNumLayers() << "\n";

        // The bound is the size of the parameter list, not the layer count printed above, because
        // the index goes into that list.
        for (int i = 0; i < preset->getLayerParametersSize(); ++i)
        {
            auto* layer = preset->getLayerParameters (i);

            // An empty slot is skipped but keeps its number: with slot 1 empty, the report shows
            // layers 0 and 2.
            if (layer == nullptr)
                continue;

            text << "  Layer " << i << ": " << layer->getLayerName() << " - " << layer->getSampleParametersSize() << " samples\n";

            for (int j = 0; j < layer->getSampleParametersSize(); ++j)
                if (auto* sample = layer->getSampleParameters (j))
                    text << "    Sample " << j << ": " << sample->getSampleName() << " (Root: " << sample->getRootNote() << ")\n";
        }
    }
}

juce::String buildDebugInfo (juce::AudioDeviceManager& deviceManager, AudioModuleManager* engineHost)
{
    juce::String text;
    // The sections append to one string, and their order matters for the spacing: the audio
    // section ends with a blank line, so the MIDI section starts without one, while the engine
    // section brings its own.
    addAudioSystem (text, deviceManager);
    addMidiSystem (text, deviceManager);
    addEngineHost (text, engineHost);
    text << "\n" << "=== SOFTWARE KEYBOARD ===\n" << "MIDI Keyboard State Notes: Active\n";
    return text;
}
