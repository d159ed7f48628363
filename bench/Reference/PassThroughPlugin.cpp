// SPDX-License-Identifier: GPL-3.0-or-later
// The idle benchmark's reference: the plainest plug-in the framework makes. Stereo in, stereo
// out, audio passed through untouched, no parameters, and an editor that paints one fill and
// one line of text when asked to and owns no timer. Hosted the same way as the exported
// plug-ins, it shows what a VST3 plug-in built on this framework costs at rest at all.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    class PassThroughEditor final : public juce::AudioProcessorEditor
    {
    public:
        explicit PassThroughEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (1000, 600); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff5ca47e));
            g.setColour (juce::Colours::white);
            g.drawText ("Pass-through", getLocalBounds(), juce::Justification::centred);
        }
    };

    class PassThroughProcessor final : public juce::AudioProcessor
    {
    public:
        PassThroughProcessor()
            : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        {
        }

        const juce::String getName() const override { return JucePlugin_Name; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return new PassThroughEditor (*this); }
        bool hasEditor() const override { return true; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return "Default"; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PassThroughProcessor();
}
