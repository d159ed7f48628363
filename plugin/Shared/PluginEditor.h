// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VelmorAudioProcessor;

/** The window content the host shows for one plug-in instance (message thread only).

    Without an instrument it shows, on 800 x 600, the folder where the plug-in looks for its
    data container outside the bundle, and creates that folder so the user can put the file
    there.
*/
class VelmorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VelmorAudioProcessorEditor (VelmorAudioProcessor& processor);
    ~VelmorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The text drawn when the plug-in has no instrument. */
    static juce::String getMissingDataMessage();

private:
    void startGUI();

    VelmorAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorAudioProcessorEditor)
};
