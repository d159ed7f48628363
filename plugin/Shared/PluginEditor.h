// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Shared/VView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VelmorAudioProcessor;

/** The window content the host shows for one plug-in instance (message thread only).

    With an instrument it holds the rendered face and takes the face's design size, so the
    plug-in window is exactly as large as the face the sound designer laid out. Without one it
    shows, on 800 x 600, the folder where the plug-in looks for its data container outside the
    bundle, and creates that folder so the user can put the file there.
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

    /** The rendered face, or null when the plug-in has no instrument. */
    VView* getView() const noexcept { return view.get(); }

private:
    void startGUI();

    VelmorAudioProcessor& processor;
    std::unique_ptr<VView> view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorAudioProcessorEditor)
};
