// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/Keyboard/MidiKeyboard.h"
#include "mapping/ZoneMap/GridCells.h"
#include "mapping/ZoneMap/KeyRangeOverlay.h"

#include "Parameters/InstrumentParameters.h"

#include <functional>
#include <memory>

/** The key and velocity zone map of the sample mapping page: a grid of the 128 notes across
    by the 128 velocities up, above an on-screen keyboard, with one zone per sample of the
    shown layer of the current preset.

    A click on a zone reports `zoneSelected` to the listeners (the page selects the sample);
    ctrl-clicks and ctrl-drag marquees over zones ask `onToggleSampleSelection` to toggle
    samples in the page's multi-selection. Zone drags write the samples' key and velocity
    ranges (undoable, "Set Key Range"); a right-click on a key sets the selected sample's
    root note ("Set Root Note"). The space bar held down turns drags on the grid into
    horizontal panning; `setZoom` stretches the grid horizontally. The keyboard is stretched
    and scrolled with the grid, so every zone stays over its keys at every zoom and scroll.

    The zones are built by `rebuildOverlays`, which the page calls whenever the layer's
    samples change. The instrument and the keyboard state must outlive the map.
    Message thread only.
*/
class KeyRangeComponent : public juce::Component,
                          private KeyRangeOverlay::Listener,
                          private MidiKeyboard::Listener,
                          private InstrumentParameters::Listener,
                          private PresetParameters::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void zoneSelected (int sampleIndex) = 0;
    };

    static constexpr float minZoom = 0.5f, maxZoom = 3.0f;
    static constexpr int keyboardHeight = 70;
    static constexpr juce::uint32 gridLineColourArgb = 0xff3a3a3a;

    KeyRangeComponent (InstrumentParameters& instrument, juce::MidiKeyboardState& keyboardState);
    ~KeyRangeComponent() override;

    /** Shows another layer of the current preset; the zones follow at the next `rebuildOverlays`. */
    void setLayerIndex (int newLayerIndex);
    int getLayerIndex() const noexcept { return layerIndex; }

    /** Deletes the zones and builds one per sample of the shown layer, moves samples into the
        layer's key range, and lays the map out. */
    void rebuildOverlays();

    /** Highlights the zone of a sample and its root key; `clearSelection` highlights none. */
    void selectSample (int sampleIndex);
    void clearSelection();
    int getSelectedSample() const noexcept { return selectedSample; }

    /** Horizontal zoom of the grid, limited to 0.5 to 3.0, keeping the view's relative centre;
        leaving zoom 1.0 centres the selected sample's root note instead. */
    void setZoom (float factor);
    float getZoom() const noexcept { return zoom; }

    /** Scrolls the selected sample's root note (or note 60) to the middle of the view. */
    void centreOnSelectedSample();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Called with a zone's sample index for a ctrl-click on the zone and for every zone a
        ctrl-drag marquee touches; the page toggles it in its multi-selection. */
    std::function<void (int sampleIndex)> onToggleSampleSelection;

    // The parts, for the page's layout and for tests.
    MidiKeyboard& getKeyboard() noexcept             { return keyboard; }
    juce::Viewport& getViewport() noexcept           { return viewport; }
    juce::Component& getGrid() noexcept;
    int getNumOverlays() const noexcept              { return overlays.size(); }
    KeyRangeOverlay* getOverlay (int zoneIndex) const { return overlays[zoneIndex]; }

    /** The horizontal extent of a note's column on the grid at zoom 1.0, in grid pixels. */
    juce::Range<float> getKeyColumn (int midiNote) const;

    /** The same at the current zoom: where the note's zone and key lie on the grid. */
    juce::Range<float> getZoomedKeyColumn (int midiNote) const;

    /** The vertical extent of a velocity's row on the grid, in grid pixels (127 at the top). */
    juce::Range<float> getVelocityRow (int velocity) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Mouse and key events of the grid, which forwards them here in its own coordinates.
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

private:
    class MappingContentComponent;

    /** The grid's view: when it scrolls, the keyboard moves along. */
    struct GridViewport final : juce::Viewport
    {
        std::function<void()> onVisibleAreaChanged;

        void visibleAreaChanged (const juce::Rectangle<int>&) override
        {
            if (onVisibleAreaChanged != nullptr)
                onVisibleAreaChanged();
        }
    };

    void placeKeyboard();

    void paintGrid (juce::Graphics& g);
    void updateLimits();
    void refreshRootHighlight();
    void registerWithCurrentPreset();
    void unregisterFromPresets();
    void scrollHorizontallyTo (int x);

    LayerParameters* getShownLayer() const;
    SampleParameters* getSampleInLayer (int sampleIndex) const;

    // KeyRangeOverlay::Listener
    void zoneClicked (int zoneIndex) override;
    void zoneCtrlClicked (int zoneIndex) override;

    // MidiKeyboard::Listener
    void noteRightClicked (int midiNote) override;

    // InstrumentParameters::Listener
    void presetSelected (int presetIndex) override;
    void presetAdded (int presetIndex) override;
    void presetRemoved (int presetIndex) override;

    // PresetParameters::Listener
    void sampleKeyRangeChanged() override;
    void sampleVelRangeChanged() override;
    void sampleRootChanged() override;
    void layerKeyRangeChanged() override;

    InstrumentParameters& instrument;
    MidiKeyboard keyboard;
    GridCells cells { keyboard };
    juce::ListenerList<Listener> listeners;
    GridViewport viewport;
    std::unique_ptr<MappingContentComponent> content;
    juce::Rectangle<int> keyboardArea;
    juce::OwnedArray<KeyRangeOverlay> overlays;

    int selectedSample = -1;
    int layerIndex = 0;
    float zoom = 1.0f;

    bool selecting = false;
    juce::Point<int> marqueeStart;
    juce::Rectangle<int> marquee;

    bool spaceHeld = false;
    bool panning = false;
    juce::Point<int> panStartMouse;
    int panStartViewX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyRangeComponent)
};
