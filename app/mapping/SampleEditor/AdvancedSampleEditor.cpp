// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/AdvancedSampleEditor.h"

#include "mapping/SampleEditor/EditedSampleLink.h"
#include "mapping/SampleEditor/SampleAudioEdits.h"

#include "Parameters/Identifiers.h"
#include "Parameters/LayerParameters.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/SampleParameters.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

namespace
{
    // Shows one sample of the current preset and lets the user hear, loop, group and edit it.
    // selectSample stores two indices and starts a load; audioLoaded later fills audioBuffer,
    // which the edits and loop markers need. applyEdit changes a copy of that buffer, writes it to
    // a new file and points the sample there. The resulting path change, like one made by undo,
    // reaches valueTreePropertyChanged, which sets flags that handleAsyncUpdate turns into
    // reloads.
    const juce::Colour groupSharedColour { 0xffffa500 };
    const juce::Colour groupSingleColour { 0xffd3d3d3 };
}

AdvancedSampleEditor::AdvancedSampleEditor (InstrumentParameters& instrumentToEdit, SampleEditorHost* hostToUse,
                                            const juce::File& editedSamplesFolder)
    : instrument (instrumentToEdit), host (hostToUse), writer (editedSamplesFolder),
      instrumentTree (instrumentToEdit.instrumentState)
{
    formatManager.registerBasicFormats();
    thumbnail.addChangeListener (this);

    waveformViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (waveformViewport);

    setupControls();
    instrumentTree.addListener (this);
    AppTheme::get().addListener (this);
    applyColours();
}

AdvancedSampleEditor::~AdvancedSampleEditor()
{
    // The load's callback holds `this`, so the load is cancelled while the members it would touch
    // still exist.
    loader.cancel();
    AppTheme::get().removeListener (this);
    thumbnail.removeChangeListener (this);
    instrumentTree.removeListener (this);
    // Comes after the tree listener is removed, since a tree change could otherwise trigger a new
    // update after this call.
    cancelPendingUpdate();
}

//==============================================================================
void AdvancedSampleEditor::setupControls()
{
    for (auto* button : { &playButton, &stopButton, &loopButton, &normalizeButton, &reverseButton, &trimButton,
                          &fadeButton, &x2Button, &x4Button, &autoLoopButton })
        addAndMakeVisible (button);

    // The button flips its state before onClick runs, so loopToggled reads the new state.
    loopButton.setClickingTogglesState (true);
    loopButton.setToggleState (false, juce::dontSendNotification);

    playButton.onClick = [this] { play(); };
    stopButton.onClick = [this] { stop(); };
    loopButton.onClick = [this] { loopToggled(); };
    normalizeButton.onClick = [this] { applyEdit (SampleAudioEdits::normalize); };
    reverseButton.onClick = [this] { applyEdit (SampleAudioEdits::reverse); };
    fadeButton.onClick = [this] { applyEdit ([this] (auto& audio) { return SampleAudioEdits::fadeIn (audio, sampleRate); }); };
    autoLoopButton.onClick = [this] { autoLoop(); };

    trimButton.onClick = [this]
    {
        // The markers are turned into sample positions at the time of the click and captured by
        // value, so the edit does not depend on the sliders.
        const int n = numSamples();
        const int s = SampleAudioEdits::fractionToSample (n, loopStartSlider.getValue());
        const int e = SampleAudioEdits::fractionToSample (n, loopEndSlider.getValue());

        // When the markers meet or cross, the edit returns false and applyEdit stops before it
        // writes a file.
        applyEdit ([s, e] (auto& audio) { return s < e && SampleAudioEdits::trim (audio, s, e); },
                   [this]
                   {
                       // The kept part is now the whole sample, so the markers go to its ends. The
                       // notification is asynchronous: loopMarkerChanged runs after applyEdit has
                       // finished and measures against the new length.
                       loopStartSlider.setValue (0.0, juce::sendNotificationAsync);
                       loopEndSlider.setValue (1.0, juce::sendNotificationAsync);
                   });
    };

    // The init-capture `times = times` is needed because a C++17 lambda cannot portably capture a
    // structured binding by name.
    for (auto [button, times] : { std::pair { &x2Button, 2 }, std::pair { &x4Button, 4 } })
        button->onClick = [this, times = times]
        {
            applyEdit ([times] (auto& audio) { return SampleAudioEdits::repeat (audio, times); },
                       [this] { loopEndSlider.setValue (1.0, juce::sendNotificationAsync); });
        };

    for (auto* slider : { &loopStartSlider, &loopEndSlider })
    {
        // Markers are fractions of the sample's length, so the step grows with it: for 100000
        // samples one step of 0.001 is 100 samples.
        slider->setRange (0.0, 1.0, 0.001);
        addAndMakeVisible (slider);
    }

    // The starting values are set without notification and before the callbacks exist, so building
    // the editor writes nothing to a sample.
    loopStartSlider.setValue (0.0, juce::dontSendNotification);
    loopEndSlider.setValue (1.0, juce::dontSendNotification);
    loopStartSlider.onValueChange = [this] { loopMarkerChanged (true); };
    loopEndSlider.onValueChange = [this] { loopMarkerChanged (false); };

    rrGroupSlider.setRange (1.0, 16.0, 1.0);
    rrGroupSlider.setValue (1.0, juce::dontSendNotification);
    rrGroupSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
    rrGroupSlider.setTooltip ("Round Robin Group: Samples with the same group number will be cycled through when playing notes. "
                              "Use different groups (1, 2, 3...) to create variation.");
    rrGroupSlider.onValueChange = [this] { roundRobinChanged(); };
    addAndMakeVisible (rrGroupSlider);

    for (auto [caption, text] : { std::pair { &loopStartCaption, "Loop Start" }, std::pair { &loopEndCaption, "Loop End" },
                                  std::pair { &rrGroupCaption, "RR Group" } })
    {
        caption->setText (text, juce::dontSendNotification);
        caption->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (caption);
    }

    rrGroupLabel.setFont (juce::Font (11.0f));
    rrGroupLabel.setText ("Group: 1", juce::dontSendNotification);
    rrGroupLabel.setColour (juce::Label::textColourId, groupSharedColour);
    addAndMakeVisible (rrGroupLabel);
}

void AdvancedSampleEditor::applyColours()
{
    // The editor keeps its own fixed colours whichever palette the program shows.
    for (auto* caption : { &loopStartCaption, &loopEndCaption, &rrGroupCaption })
        caption->setColour (juce::Label::textColourId, juce::Colours::white);
}

void AdvancedSampleEditor::themeChanged()
{
    applyColours();
    repaint();
}

//==============================================================================
PresetParameters* AdvancedSampleEditor::getSelectedPreset() const
{
    return instrument.getCurrentPreset();
}

LayerParameters* AdvancedSampleEditor::getSelectedLayer() const
{
    if (auto* preset = getSelectedPreset())
        return preset->getLayerParameters (selectedLayerIndex);

    return nullptr;
}

// Looked up afresh through preset and layer on each call instead of being kept as a pointer,
// because the current preset can change. Null at any step gives null, which callers must test for.
SampleParameters* AdvancedSampleEditor::getSelectedSample() const
{
    if (auto* layer = getSelectedLayer())
        return layer->getSampleParameters (selectedSampleIndex);

    return nullptr;
}

//==============================================================================
void AdvancedSampleEditor::selectSample (int layerIndex, int sampleIndex)
{
    selectedLayerIndex = layerIndex;
    selectedSampleIndex = sampleIndex;
    loadSelectedAudio();
    // The load has just emptied the buffer, so this fills in only the round robin group. The loop
    // sliders follow when audioLoaded calls it again with a known length.
    showSelectedSettings();
    waveformViewport.repaint();
}

void AdvancedSampleEditor::loadSelectedAudio()
{
    // An empty buffer holds back the edits, the auto loop and the loop markers until the new audio
    // arrives; without this they would work on the previous sample's audio.
    audioBuffer.setSize (audioBuffer.getNumChannels(), 0);
    sampleUnreadable = false;
    statusText.clear();
    thumbnail.clear();
    // Cancelled before the selection is looked up, so an earlier load is dropped even when nothing
    // is selected now.
    loader.cancel();

    auto* sample = getSelectedSample();

    if (sample == nullptr)
        return;

    const auto file = sample->getSampleAudioFile();
    // A sample without a file name is named in the messages by its stored sample name.
    const auto name = file.getFileName().isNotEmpty() ? file.getFileName() : sample->getSampleName();

    if (! Velmora::Platform::isRegularFile (file))
    {
        sampleUnreadable = true;
        statusText = "The sample file is missing: \"" + name + "\"";
        return;
    }

    // Read off the message thread; the edits wait for the audio (they do nothing without it).
    statusText = "Reading \"" + name + "\"...";
    loader.load (file, [this] (SampleAudioLoader::Result& result) { audioLoaded (result); });
}

void AdvancedSampleEditor::audioLoaded (SampleAudioLoader::Result& result)
{
    if (! result.wasOk())
    {
        sampleUnreadable = true;
        statusText = result.error;
        waveformViewport.repaint();
        return;
    }

    sampleRate = result.sampleRate;
    // Moved, not copied, which is why the result arrives as a non-const reference.
    audioBuffer = std::move (result.audio);
    statusText.clear();

    // The path alone makes the thumbnail's hash: an edit always writes a new path.
    thumbnail.setSource (new Velmora::Platform::RegularFileSource (result.file));
    // With the length known, the stored loop points can now be placed on the sliders.
    showSelectedSettings();
    waveformViewport.repaint();
}

void AdvancedSampleEditor::showSelectedSettings()
{
    auto* sample = getSelectedSample();

    if (sample == nullptr)
        return;

    const int n = numSamples();

    if (n > 0)
    {
        // The sample stores its loop in samples, the sliders show fractions: 250 to 750 of 1000
        // becomes 0.25 and 0.75.
        const auto loop = sample->getLoopRange();
        // Shown without notification, because the slider's value is rounded to its step. A start
        // of 12345 in 100000 samples shows as 0.123, and a callback would write that rounded
        // position back to the sample.
        loopStartSlider.setValue ((double) loop.getStart() / n, juce::dontSendNotification);
        loopEndSlider.setValue ((double) loop.getEnd() / n, juce::dontSendNotification);
    }

    // The slider holds the value within 1 to 16; a stored group outside that range is shown at the
    // nearer end and stays stored as it is.
    rrGroupSlider.setValue (sample->getRRGroup(), juce::dontSendNotification);
    refreshRoundRobinLabel();
}

void AdvancedSampleEditor::refreshRoundRobinLabel()
{
    auto* sample = getSelectedSample();
    auto* layer = getSelectedLayer();

    if (sample == nullptr || layer == nullptr)
        return;

    const int group = sample->getRRGroup();
    int count = 0;

    // Counts within the selected layer only and includes the sample itself, so a count of 1 means
    // it is alone in its group.
    for (int i = 0; i < layer->getNumSamples(); ++i)
        if (auto* other = layer->getSampleParameters (i); other != nullptr && other->getRRGroup() == group)
            ++count;

    if (count > 1)
    {
        rrGroupLabel.setText ("Group " + juce::String (group) + " (" + juce::String (count) + " samples)", juce::dontSendNotification);
        rrGroupLabel.setColour (juce::Label::textColourId, groupSharedColour);
    }
    else
    {
        rrGroupLabel.setText ("Group " + juce::String (group) + " (single sample)", juce::dontSendNotification);
        rrGroupLabel.setColour (juce::Label::textColourId, groupSingleColour);
    }
}

//==============================================================================
void AdvancedSampleEditor::loopMarkerChanged (bool startMarker)
{
    auto* sample = getSelectedSample();
    const int n = numSamples();

    // Without audio there is no length to place the loop in: the stored points stay.
    if (sample == nullptr || n == 0)
        return;

    const int s = SampleAudioEdits::fractionToSample (n, loopStartSlider.getValue());
    const int e = SampleAudioEdits::fractionToSample (n, loopEndSlider.getValue());
    // Crossed markers give an empty loop at the start: 600 and 400 are stored as 600 to 600, never
    // as a reversed range.
    sample->setLoopRange ({ s, juce::jmax (s, e) });

    // The playback range follows the marker that moved.
    const auto playback = sample->getPlaybackRange();
    // The other end stays unless it would be passed. With playback 0 to 800, a start marker at 900
    // gives 900 to 900, while an end marker at 500 gives 0 to 500.
    sample->setPlaybackRange (startMarker ? juce::Range<int> { s, juce::jmax (s, playback.getEnd()) }
                                          : juce::Range<int> { playback.getStart(), juce::jmax (playback.getStart(), e) });
    waveformViewport.repaint();
}

void AdvancedSampleEditor::roundRobinChanged()
{
    if (auto* sample = getSelectedSample())
    {
        sample->setRRGroup ((int) rrGroupSlider.getValue());
        refreshRoundRobinLabel();
    }
}

void AdvancedSampleEditor::loopToggled()
{
    if (auto* sample = getSelectedSample())
        sample->setLoopMode (loopButton.getToggleState() ? LoopMode::forward : LoopMode::no_loop);
}

void AdvancedSampleEditor::play()
{
    auto* sample = getSelectedSample();

    if (sample == nullptr)
        return;

    // The preview plays the file, not audioBuffer, so it does not wait for the load.
    const auto file = sample->getSampleAudioFile();

    if (Velmora::Platform::isRegularFile (file))
        if (host != nullptr)
            host->playSamplePreview (file);
}

void AdvancedSampleEditor::stop()
{
    if (host != nullptr)
        host->stopSamplePreview();
}

void AdvancedSampleEditor::autoLoop()
{
    auto* sample = getSelectedSample();
    const int n = numSamples();

    // Besides needing audio to search, this keeps n from being zero in the divisions below.
    if (sample == nullptr || n == 0 || sampleUnreadable)
        return;

    const auto loop = SampleAudioEdits::autoLoopRange (audioBuffer);
    loopStartSlider.setValue ((double) loop.getStart() / n, juce::sendNotificationAsync);
    loopEndSlider.setValue ((double) loop.getEnd() / n, juce::sendNotificationAsync);
    sample->setLoopRange ({ loop.getStart(), juce::jmax (loop.getStart(), loop.getEnd()) });
    waveformViewport.repaint();
}

void AdvancedSampleEditor::snapMarkerToZeroCrossing (bool startMarker)
{
    const int n = numSamples();

    if (n == 0 || getSelectedSample() == nullptr)
        return;

    auto& slider = startMarker ? loopStartSlider : loopEndSlider;
    const int index = SampleAudioEdits::fractionToSample (n, slider.getValue());
    // The crossing is a sample index and the markers are fractions: index 441 of 1000 becomes
    // 0.441. moveMarker may still hold it back from the other marker.
    moveMarker (startMarker, (double) SampleAudioEdits::nearestZeroCrossing (audioBuffer, index) / n);
}

// The sample is not written here; the slider's notification runs loopMarkerChanged, which stores
// the new range. With the end marker at 0.5, a start fraction of 0.8 is held at 0.5 less
// minimumMarkerGap, and a negative one at 0.
void AdvancedSampleEditor::moveMarker (bool startMarker, double fraction)
{
    // A marker stops short of the other one: the loop never closes up.
    if (startMarker)
        loopStartSlider.setValue (juce::jlimit (0.0, loopEndSlider.getValue() - minimumMarkerGap, fraction), juce::sendNotificationAsync);
    else
        loopEndSlider.setValue (juce::jlimit (loopStartSlider.getValue() + minimumMarkerGap, 1.0, fraction), juce::sendNotificationAsync);
}

//==============================================================================
void AdvancedSampleEditor::applyEdit (const std::function<bool (juce::AudioBuffer<float>&)>& edit,
                                      const std::function<void()>& afterWrite)
{
    auto* sample = getSelectedSample();

    // An unreadable sample has no audio: an edit would write silence in its place.
    if (sample == nullptr || sampleUnreadable || numSamples() == 0)
        return;

    // Working on a copy leaves audioBuffer matching the sample's file when the edit declines or
    // the write fails.
    juce::AudioBuffer<float> edited (audioBuffer);

    // False means there was nothing to change: no file is written and the sample keeps its path.
    if (! edit (edited))
        return;

    const auto source = sample->getSampleAudioFile();
    juce::File written;
    const auto result = writer.write (edited, sampleRate, source, written);

    // `written` is read only after success; on failure the sample still points at its old file.
    if (result.failed())
    {
        showStatus ("The edit was not saved. " + result.getErrorMessage());
        return;
    }

    // Must come before pointAt below, because numSamples() has to give the edited length there.
    audioBuffer = std::move (edited);
    statusText.clear();
    // Added before the path changes: valueTreePropertyChanged ignores samples not in this list, so
    // a sample's first edit would otherwise never reach the engine. The entry stays, so a later
    // undo or redo of the path is noticed too.
    editedSamples.addIfNotAlreadyThere (sample->sampleState);

    {
        // Set only while pointAt changes the sample, which tells the tree listener that
        // audioBuffer already holds this audio and need not be read again.
        const juce::ScopedValueSetter<bool> writing (writingEdit, true);
        EditedSampleLink::pointAt (*sample, written, numSamples());
    }

    thumbnail.setSource (new Velmora::Platform::RegularFileSource (written));

    // Empty for edits that leave the markers alone, such as normalize and reverse.
    if (afterWrite)
        afterWrite();

    if (auto* preset = getSelectedPreset())
        preset->notifySampleParametersChanged();

    waveformViewport.repaint();
}

void AdvancedSampleEditor::showStatus (const juce::String& text)
{
    statusText = text;
    waveformViewport.repaint();
}

void AdvancedSampleEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Paths of samples never edited here are left alone, so assigning a file elsewhere does not
    // start a reload from this editor.
    if (property != IDs::sampleFilePath || ! editedSamples.contains (tree))
        return;

    engineReloadPending = true;

    // A path change from elsewhere, such as undo, leaves audioBuffer holding the wrong audio. It
    // is read again only if the changed sample is the selected one.
    if (! writingEdit)
        if (auto* sample = getSelectedSample(); sample != nullptr && sample->sampleState == tree)
            selectionReloadPending = true;

    // Several changes before the next message are merged into one update, so the engine reloads
    // once for all of them.
    triggerAsyncUpdate();
}

void AdvancedSampleEditor::handleAsyncUpdate()
{
    // Undo and redo restore the file, the length and the ranges together: by now all of them.
    if (std::exchange (selectionReloadPending, false))
    {
        loadSelectedAudio();
        showSelectedSettings();
        waveformViewport.repaint();
    }

    // exchange clears the flag before the reload starts, so a change that arrives during it can
    // ask for another.
    if (std::exchange (engineReloadPending, false))
        if (host != nullptr)
            host->reloadSamples();
}

void AdvancedSampleEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The thumbnail reports progress as it reads the file, so the waveform fills in step by step.
    if (source == &thumbnail)
        waveformViewport.repaint();
}

//==============================================================================
juce::Colour AdvancedSampleEditor::getFillColour() const
{
    // Darkens the background colour: a component of 0.6 becomes 0.5. Alpha is kept.
    const auto c = backgroundColour;
    return juce::Colour::fromFloatRGBA (c.getFloatRed() / 1.2f, c.getFloatGreen() / 1.2f, c.getFloatBlue() / 1.2f,
                                        c.getFloatAlpha());
}

void AdvancedSampleEditor::paint (juce::Graphics& g)
{
    g.fillAll (getFillColour());
    g.setColour (waveformColour.withAlpha (0.3f));
    g.drawRect (getLocalBounds(), 1);
}

void AdvancedSampleEditor::resized()
{
    auto area = getLocalBounds();

    // One band of buttons; where the editor is too narrow for them all (beside the sample
    // list) they continue on further bands instead of being cut off.
    struct Placed { juce::Component* button; int width; int gapBefore; };
    // With the 4-pixel spacing and the 16-pixel gap before Normalize, all ten buttons fit on one
    // band from an editor width of 661 pixels.
    const Placed buttons[] = { { &playButton, 65, 0 }, { &stopButton, 65, 0 }, { &loopButton, 65, 0 },
                               { &normalizeButton, 80, 16 }, { &reverseButton, 65, 0 }, { &trimButton, 50, 0 },
                               { &fadeButton, 50, 0 }, { &x2Button, 45, 0 }, { &x4Button, 45, 0 },
                               { &autoLoopButton, 75, 0 } };

    const auto newBand = [&area]
    {
        // A band uses 36 pixels of height: 4 above the buttons, 28 for them and 4 below.
        return area.removeFromTop (juce::jmin (36, area.getHeight())).withTrimmedTop (4).withHeight (28).withTrimmedLeft (4);
    };
    auto buttonRow = newBand();
    bool rowEmpty = true;

    for (const auto& placed : buttons)
    {
        // A button never wraps from an empty band, so one wider than the band is still placed and
        // narrowed. Without 36 pixels left for another band, the remaining buttons share what is
        // left of this one, down to zero width.
        if (! rowEmpty && placed.gapBefore + placed.width > buttonRow.getWidth() && area.getHeight() >= 36)
        {
            buttonRow = newBand();
            rowEmpty = true;
        }

        // The group gap separates neighbours, so it is dropped for the first button of a band.
        buttonRow.removeFromLeft (juce::jmin (rowEmpty ? 0 : placed.gapBefore, buttonRow.getWidth()));
        placed.button->setBounds (buttonRow.removeFromLeft (juce::jmin (placed.width, buttonRow.getWidth())));
        buttonRow.removeFromLeft (juce::jmin (4, buttonRow.getWidth()));
        rowEmpty = false;
    }

    // The 16 pixels are four gaps of 4, outer edges included: a width of 316 gives three columns
    // of 100 at x = 4, 108 and 212.
    const int columnWidth = juce::jmax (0, (getWidth() - 16) / 3);
    const auto captions = area.removeFromTop (12);
    const auto sliders = area.removeFromTop (32);
    juce::Label* captionLabels[] = { &loopStartCaption, &loopEndCaption, &rrGroupCaption };
    juce::Slider* sliderControls[] = { &loopStartSlider, &loopEndSlider, &rrGroupSlider };

    for (int i = 0; i < 3; ++i)
    {
        const int x = 4 + i * (columnWidth + 4);
        captionLabels[i]->setBounds (x, captions.getY(), columnWidth, captions.getHeight());
        sliderControls[i]->setBounds (x, sliders.getY() + 2, columnWidth, 28);
    }

    const auto labelRow = area.removeFromTop (16);
    rrGroupLabel.setBounds (4, labelRow.getY(), juce::jmin (100, juce::jmax (0, getWidth() - 4)), labelRow.getHeight());

    // The waveform gets the height that the bands and rows above have left, so each extra button
    // band makes it 36 pixels shorter.
    waveformViewport.setBounds (area);
    waveformViewport.setViewOffset (waveformViewport.getViewOffset());
}
