// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/SampleEditor/EditedSampleWriter.h"
#include "mapping/SampleEditor/SampleAudioLoader.h"
#include "mapping/SampleEditor/SampleEditorHost.h"
#include "shell/Theme/AppTheme.h"

#include "Parameters/InstrumentParameters.h"

#include <juce_audio_utils/juce_audio_utils.h>

class LayerParameters;
class PresetParameters;
class SampleParameters;

/** The waveform editor of the mapping page: the selected sample's audio with its loop markers,
    loop and round-robin settings, preview, and audio edits (normalise, reverse, trim to the
    loop, fade in, repeat twice or four times, loop placed on zero crossings).

    An audio edit never writes over a file: it writes a new 24-bit WAV into the edited-samples
    folder and points the SAMPLE node at it in one undo step (EditedSampleLink), so undo points
    the node back at the previous file and the engine, reloaded, plays the previous audio. A
    sample whose file cannot be read shows that, and the edits do nothing for it.

    The sample is always looked up afresh through the instrument's current preset, the layer
    index and the sample index given to `selectSample`; when any is missing, handlers do nothing.

    Message thread; the framework's thumbnail reads the file on its cache's thread and reports
    through change messages.
*/
class AdvancedSampleEditor : public juce::Component,
                             public juce::ChangeListener,
                             public ThemeChangeListener,
                             private juce::ValueTree::Listener,
                             private juce::AsyncUpdater
{
public:
    /** `host` (may be null: then nothing is previewed or reloaded) plays previews and reloads
        the engine; edits are written into `editedSamplesFolder`. */
    explicit AdvancedSampleEditor (InstrumentParameters& instrument, SampleEditorHost* host = nullptr,
                                   const juce::File& editedSamplesFolder = EditedSampleWriter::defaultFolder());
    ~AdvancedSampleEditor() override;

    /** Shows that sample of the current preset; changes nothing on the sample. Its audio is
        read on a thread of its own (`isLoadingAudio` meanwhile), and a file too large to edit
        is refused with a message instead of being read. */
    void selectSample (int layerIndex, int sampleIndex);

    /** True while the selected sample's audio is being read. */
    bool isLoadingAudio() const noexcept { return loader.isLoading(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void themeChanged() override;

    /** The waveform area: waveform, loop region, markers and second lines; takes the mouse. */
    class WaveformViewport : public juce::Viewport
    {
    public:
        explicit WaveformViewport (AdvancedSampleEditor& owner);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

        float getZoomFactor() const noexcept { return zoomFactor; }

        /** How far the zoomed waveform is scrolled, in pixels (0 shows its start). */
        int getViewOffset() const noexcept { return viewOffset; }

        /** Zooms to `factor` (kept within the limits) keeping the point at `anchorX` in place. */
        void setZoom (float factor, int anchorX = 0);

        /** Scrolls the zoomed waveform; kept within its width. */
        void setViewOffset (int offset);

        /** Where a fraction of the sample lies, and back: the waveform, the markers, the loop
            region and the second lines all use this, so zoom and scrolling move them together. */
        int fractionToX (double fraction) const;
        double xToFraction (int x) const;

        /** The seconds at which grid lines are drawn between `firstSecond` and `lastSecond`
            (within 0 to the duration): every second, or every 2, 5, 10, ... seconds so that
            lines stay at least `minGridSpacing` pixels apart, so a sample lasting for days (a
            header with a tiny sample rate) still draws a handful of lines. */
        static juce::Array<double> gridSeconds (double durationSeconds, double pixelsPerSecond,
                                                double firstSecond, double lastSecond);

        static constexpr float minZoom = 0.1f, maxZoom = 10.0f;
        static constexpr int markerGrabDistance = 12;
        static constexpr double minGridSpacing = 8.0;

    private:
        void paintMarkers (juce::Graphics&, int startX, int endX);
        double zoomedWidth() const noexcept { return (double) getWidth() * zoomFactor; }

        AdvancedSampleEditor* editor;
        float zoomFactor = 1.0f;
        int viewOffset = 0;
        bool panning = false;
        int lastMouseX = 0, lastMouseY = 0;
    };

    // Read access for the page and for tests.
    const juce::AudioBuffer<float>& getAudio() const noexcept { return audioBuffer; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isSampleUnreadable() const noexcept { return sampleUnreadable; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    int getSelectedSampleIndex() const noexcept { return selectedSampleIndex; }
    WaveformViewport& getWaveformArea() noexcept { return waveformViewport; }
    /** True once the waveform picture of the shown file has been read completely. */
    bool isWaveformReady() const { return thumbnail.getNumChannels() > 0 && thumbnail.isFullyLoaded(); }

    static constexpr double initialSampleRate = 44100.0;
    static constexpr int thumbnailSamplesPerPixel = 512;
    static constexpr double minimumMarkerGap = 0.001;

    juce::TextButton playButton { "Play" }, stopButton { "Stop" }, loopButton { "Loop" },
                     normalizeButton { "Normalize" }, reverseButton { "Reverse" }, trimButton { "Trim" },
                     fadeButton { "Fade" }, x2Button { "x2" }, x4Button { "x4" }, autoLoopButton { "Auto Loop" };
    juce::Slider loopStartSlider, loopEndSlider;
    juce::Slider rrGroupSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft };
    juce::Label loopStartCaption, loopEndCaption, rrGroupCaption, rrGroupLabel;

    const juce::Colour waveformColour { 100, 200, 255 };
    const juce::Colour backgroundColour { 30, 30, 40 };
    const juce::Colour regionColour { 0, 200, 100 };
    const juce::Colour startMarkerColour { 0, 220, 100 };
    const juce::Colour endMarkerColour { 255, 100, 100 };

    /** What the editor and its waveform are filled with: `backgroundColour` with red, green and
        blue divided by 1.2, alpha kept. */
    juce::Colour getFillColour() const;

private:
    friend class WaveformViewport;

    void setupControls();
    void applyColours();

    SampleParameters* getSelectedSample() const;
    LayerParameters* getSelectedLayer() const;
    PresetParameters* getSelectedPreset() const;

    void loadSelectedAudio();
    void audioLoaded (SampleAudioLoader::Result& result);
    void showSelectedSettings();
    void refreshRoundRobinLabel();
    int numSamples() const noexcept { return audioBuffer.getNumSamples(); }

    // Handlers.
    void loopMarkerChanged (bool startMarker);
    void roundRobinChanged();
    void loopToggled();
    void play();
    void stop();
    void autoLoop();
    void snapMarkerToZeroCrossing (bool startMarker);
    /** Puts a loop marker at `fraction`, kept at least minimumMarkerGap from the other one. */
    void moveMarker (bool startMarker, double fraction);

    /** Runs `edit` on a copy of the audio; when it changed something, writes the copy as a new
        file and points the sample at it. The shown audio changes only once that succeeded. */
    void applyEdit (const std::function<bool (juce::AudioBuffer<float>&)>& edit,
                    const std::function<void()>& afterWrite = {});

    void showStatus (const juce::String& text);

    // juce::ValueTree::Listener: follows the file of edited samples (undo, redo).
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;

    InstrumentParameters& instrument;
    SampleEditorHost* host;
    EditedSampleWriter writer;
    juce::ValueTree instrumentTree;

    int selectedLayerIndex = -1, selectedSampleIndex = -1;
    juce::AudioBuffer<float> audioBuffer;
    double sampleRate = initialSampleRate;
    bool sampleUnreadable = false;
    juce::String statusText;

    SampleAudioLoader loader;
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 10 };
    juce::AudioThumbnail thumbnail { thumbnailSamplesPerPixel, formatManager, thumbnailCache };

    bool draggingStart = false, draggingEnd = false;

    juce::Array<juce::ValueTree> editedSamples; // SAMPLE nodes whose file this editor replaced
    bool writingEdit = false;
    bool engineReloadPending = false, selectionReloadPending = false;

    WaveformViewport waveformViewport { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedSampleEditor)
};
