// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"

#include "mapping/ZoneMap/KeyRangeComponent.h"

#include <cmath>

namespace
{
    // Notes 0 to 127 are ten full octaves with 7 white keys each, plus C, D, E, F and G of the
    // eleventh: 70 + 5.
    constexpr int whiteKeysOnTheKeyboard = 75;
    constexpr float blackNoteWidthProportion = 0.625f;

    int roundHalfAwayFromZero (double value) { return (int) std::lround (value); }
}

/** The grid surface inside the viewport: the parent of the zones. It paints the owner's grid
    and forwards its mouse and key events to the owner, in its own coordinates. */
class KeyRangeComponent::MappingContentComponent final : public juce::Component
{
public:
    explicit MappingContentComponent (KeyRangeComponent& o) : owner (o)
    {
        // The space bar starts panning only if its key events arrive here, so the grid must be
        // able to hold the focus.
        setWantsKeyboardFocus (true);
    }

    void paint (juce::Graphics& g) override { owner.paintGrid (g); }

    void mouseDown (const juce::MouseEvent& event) override
    {
        grabKeyboardFocus();
        owner.mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override { owner.mouseDrag (event); }
    void mouseUp (const juce::MouseEvent& event) override   { owner.mouseUp (event); }
    bool keyPressed (const juce::KeyPress& key) override     { return owner.keyPressed (key); }
    bool keyStateChanged (bool isKeyDown) override          { return owner.keyStateChanged (isKeyDown); }

private:
    KeyRangeComponent& owner;
};

KeyRangeComponent::KeyRangeComponent (InstrumentParameters& instrumentToEdit, juce::MidiKeyboardState& keyboardState)
    : instrument (instrumentToEdit),
      keyboard (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    setWantsKeyboardFocus (true);
    keyboard.setBlackNoteWidthProportion (blackNoteWidthProportion);

    // Every key always fits, so the keyboard never scrolls: its key positions start at note 0.
    keyboard.setScrollButtonsVisible (false);

    // The grid must exist before the viewport gets its callback, because placeKeyboard reads the
    // grid's width. The unique_ptr keeps ownership, hence the `false` passed to
    // setViewedComponent.
    content = std::make_unique<MappingContentComponent> (*this);
    viewport.onVisibleAreaChanged = [this] { placeKeyboard(); };
    viewport.setViewedComponent (content.get(), false);
    // No horizontal bar, and no horizontal scrolling without one: sideways moves go through
    // scrollHorizontallyTo.
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setWantsKeyboardFocus (false);

    addAndMakeVisible (viewport);
    addAndMakeVisible (keyboard);

    keyboard.addListener (this);
    instrument.addListener (this);
    registerWithCurrentPreset();
}

KeyRangeComponent::~KeyRangeComponent()
{
    // The zones go first, while the grid that parents them and the cells they were given still
    // exist.
    overlays.clear();
    instrument.removeListener (this);
    unregisterFromPresets();
    keyboard.removeListener (this);
    // Cleared before the grid is detached, so that a change of the visible area during teardown
    // cannot call placeKeyboard.
    viewport.onVisibleAreaChanged = nullptr;
    viewport.setViewedComponent (nullptr, false);
}

juce::Component& KeyRangeComponent::getGrid() noexcept
{
    return *content;
}

void KeyRangeComponent::setLayerIndex (int newLayerIndex)
{
    // From here on getShownLayer answers for the new layer while the overlays still show the old
    // one, so a call of rebuildOverlays has to follow.
    layerIndex = newLayerIndex;
}

LayerParameters* KeyRangeComponent::getShownLayer() const
{
    if (auto* preset = instrument.getCurrentPreset())
        return preset->getLayerParameters (layerIndex);

    return nullptr;
}

SampleParameters* KeyRangeComponent::getSampleInLayer (int sampleIndex) const
{
    // A negative index, such as the -1 of "nothing selected", gives null without asking the layer.
    if (auto* layer = getShownLayer(); layer != nullptr && sampleIndex >= 0)
        return layer->getSampleParameters (sampleIndex);

    return nullptr;
}

juce::Range<float> KeyRangeComponent::getZoomedKeyColumn (int midiNote) const
{
    // The keyboard is stretched with the grid: its keys are the grid's columns.
    return cells.columnOf (midiNote);
}

juce::Range<float> KeyRangeComponent::getVelocityRow (int velocity) const
{
    return cells.rowOf (velocity);
}

juce::Range<float> KeyRangeComponent::getKeyColumn (int midiNote) const
{
    const auto zoomed = getZoomedKeyColumn (midiNote);
    // Undoes the stretch: at zoom 2.0 a column from 200 to 220 becomes 100 to 110. The zoom never
    // falls below minZoom, so the division is always defined.
    return { zoomed.getStart() / zoom, zoomed.getEnd() / zoom };
}

//==============================================================================
void KeyRangeComponent::registerWithCurrentPreset()
{
    // Off every preset first, so that no preset ever holds this map twice or after a switch.
    unregisterFromPresets();

    if (auto* preset = instrument.getCurrentPreset())
        preset->addListener (this);
}

void KeyRangeComponent::unregisterFromPresets()
{
    // Goes through all presets because the map does not remember which one it was registered with
    // before a switch.
    for (auto* preset : instrument.getAllPresets())
        preset->removeListener (this);
}

void KeyRangeComponent::rebuildOverlays()
{
    overlays.clear();
    unregisterFromPresets();

    if (auto* layer = getShownLayer())
    {
        int zoneIndex = 0;

        for (int i = 0; i < layer->getSampleParametersSize(); ++i)
        {
            if (auto* sample = layer->getSampleParameters (i))
            {
                // Zones are numbered in layer order; updateLimits, resized and selectSample look
                // them up by sample index as overlays[i].
                auto* zone = overlays.add (new KeyRangeOverlay (sample, zoneIndex++));
                content->addAndMakeVisible (zone);
                zone->addListener (this);
            }
        }
    }

    registerWithCurrentPreset();
    updateLimits();
    // Gives the new zones their grid and bounds, which they do not have until now.
    resized();
}

void KeyRangeComponent::updateLimits()
{
    auto* layer = getShownLayer();

    if (layer == nullptr)
        return;

    const auto limits = layer->getKeyRange();

    for (int i = 0; i < layer->getSampleParametersSize(); ++i)
    {
        auto* sample = layer->getSampleParameters (i);
        // OwnedArray returns null for an index out of range, so a layer with more samples than
        // there are zones is handled by the check below.
        auto* zone = overlays[i];

        if (sample == nullptr || zone == nullptr)
            continue;

        zone->setLimits (limits);

        // Written to the layer's own sample: after a preset switch the zones may still belong
        // to the previous preset until the page rebuilds them.
        const auto range = limits.constrainRange (sample->getKeyRange());

        if (zone->getSampleParameters() == sample)
            zone->writeKeyRange (range);
        else
            sample->setKeyRange (range);
    }
}

//==============================================================================
void KeyRangeComponent::selectSample (int sampleIndex)
{
    // Stored first because refreshRootHighlight reads it below.
    selectedSample = sampleIndex;
    auto* zone = overlays[sampleIndex];

    // In front, the selected zone is drawn over those it overlaps and gets their shared clicks;
    // `true` also gives it the keyboard focus.
    if (zone != nullptr)
        zone->toFront (true);

    if (auto* sample = getSampleInLayer (sampleIndex))
        keyboard.setHighlightedNote (sample->getRootNote());

    refreshRootHighlight();

    if (zone != nullptr)
        zone->toFront (true);

    // Compares every zone, so the previous selection is cleared in the same pass, and an index
    // without a zone leaves none selected.
    for (auto* each : overlays)
        each->setSelected (each->getIndex() == sampleIndex);
}

void KeyRangeComponent::clearSelection()
{
    // With -1 no sample is found, so a right-click on a key changes no root note and centring
    // falls back to note 60.
    selectedSample = -1;
    keyboard.setHighlightedNote (-1);

    for (auto* each : overlays)
        each->setSelected (false);
}

void KeyRangeComponent::refreshRootHighlight()
{
    // An empty or absent layer has no root to show, so a highlight left from an earlier layer or
    // preset is removed.
    auto* layer = getShownLayer();

    if (layer == nullptr || layer->getNumSamples() == 0)
    {
        keyboard.setHighlightedNote (-1);
        return;
    }

    if (auto* sample = getSampleInLayer (selectedSample))
        keyboard.setHighlightedNote (sample->getRootNote());
}

//==============================================================================
void KeyRangeComponent::setZoom (float factor)
{
    const auto oldZoom = zoom;
    const auto contentWidth = content->getWidth();
    const auto viewWidth = viewport.getViewWidth();

    // The middle of the view as a fraction of the grid's width, taken before the layout changes.
    // With a 400 pixel view at 100 on an 800 pixel grid it is 300 / 800 = 0.375; if the grid grows
    // to 1200, the view moves to 450 - 200 = 250. Before the first layout the width is 0, and 0.5
    // avoids dividing by it.
    const auto centre = contentWidth < 1 ? 0.5
                                         : ((double) viewport.getViewPositionX() + (double) viewWidth / 2.0) / (double) contentWidth;

    zoom = juce::jlimit (minZoom, maxZoom, factor);
    resized();

    if (viewport.getWidth() > 0)
        scrollHorizontallyTo (roundHalfAwayFromZero ((double) content->getWidth() * centre) - viewWidth / 2);

    // Comes after the scroll above and so overrides it, but only on leaving 1.0: going from 2.0 to
    // 3.0 keeps the old centre.
    if (oldZoom == 1.0f && zoom != 1.0f)
        centreOnSelectedSample();
}

void KeyRangeComponent::centreOnSelectedSample()
{
    auto note = 60;

    if (auto* sample = getSampleInLayer (selectedSample))
        note = juce::jlimit (0, 127, sample->getRootNote());

    if (viewport.getWidth() <= 0)
        return;

    const auto column = getZoomedKeyColumn (note);
    const auto middle = roundHalfAwayFromZero ((double) (column.getStart() + column.getEnd()) / 2.0);
    // For a column from 470 to 490 in a 400 pixel view, the middle is 480 and the view scrolls to
    // 280.
    scrollHorizontallyTo (middle - viewport.getViewWidth() / 2);
}

void KeyRangeComponent::scrollHorizontallyTo (int x)
{
    // At a zoom below 1.0 the grid is narrower than the view; the maximum is then 0 and the grid
    // stays at the left.
    const auto maxX = juce::jmax (0, content->getWidth() - viewport.getViewWidth());
    viewport.setViewPosition (juce::jlimit (0, maxX, x), viewport.getViewPositionY());
}

//==============================================================================
void KeyRangeComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void KeyRangeComponent::paintGrid (juce::Graphics& g)
{
    const auto width = (float) content->getWidth(), height = (float) content->getHeight();

    if (width <= 0.0f || height <= 0.0f)
        return;

    // The lines are drawn round the cells that the zones and the drags go by: black notes and
    // C and F are outlined, E and B end in a line, and D, G and A lie between those.
    juce::Path lines;

    for (int note = 0; note < 128; ++note)
    {
        const auto column = cells.columnOf (note);

        switch (note % 12)
        {
            // These need no line of their own: the outlines of the neighbouring black notes
            // already draw their edges.
            case 2: case 7: case 9:
                break;

            case 4: case 11:
                lines.startNewSubPath (column.getEnd(), 0.0f);
                lines.lineTo (column.getEnd(), height);
                break;

            default:
                lines.addRectangle (column.getStart(), 0.0f, column.getLength(), height);
                break;
        }
    }

    g.setColour (juce::Colour (gridLineColourArgb));
    g.strokePath (lines, juce::PathStrokeType (0.5f, juce::PathStrokeType::curved, juce::PathStrokeType::square));

    if (selecting && ! marquee.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRect (marquee);
        g.setColour (juce::Colours::white);
        g.drawRect (marquee, 1);
    }
}

void KeyRangeComponent::resized()
{
    // The order matters: the key width fixes the columns and the grid's height fixes the rows, and
    // both must be current before the zones are placed from the cells.
    auto area = getLocalBounds();
    keyboardArea = {};

    if (getWidth() > 0)
        keyboardArea = area.removeFromBottom (juce::jmin (area.getHeight(), keyboardHeight));

    viewport.setBounds (area);
    // Rounded up so the grid is never narrower than its keys: 333 pixels at zoom 1.5 are 499.5,
    // which gives 500.
    content->setSize ((int) std::ceil ((float) area.getWidth() * zoom), area.getHeight());

    // The keyboard is as wide as the zoomed grid, its white keys filling it.
    if (getWidth() > 0)
        keyboard.setKeyWidth ((float) getWidth() * zoom / (float) whiteKeysOnTheKeyboard);

    placeKeyboard();

    cells.setHeight ((float) content->getHeight());

    // Done for every zone, ahead of the early return below, so zones have their grid even when no
    // layer is shown.
    for (auto* zone : overlays)
        zone->setGrid (&cells);

    auto* layer = getShownLayer();

    if (layer == nullptr)
        return;

    for (int i = 0; i < layer->getSampleParametersSize(); ++i)
    {
        auto* sample = layer->getSampleParameters (i);
        auto* zone = overlays[i];

        if (sample == nullptr || zone == nullptr)
            continue;

        const auto keys = sample->getKeyRange();
        const auto velocities = sample->getVelRange();
        // Both ends of a range are included, so a zone runs to the far edge of its last key. Rows
        // count downwards, so the highest velocity gives the top: on a grid 512 high, velocities
        // 100 to 127 span 0 to 28 * 4 = 112.
        const auto left = (double) cells.columnOf (keys.getStart()).getStart();
        const auto right = (double) cells.columnOf (keys.getEnd()).getEnd();
        const auto top = (double) cells.rowOf (velocities.getEnd()).getStart();
        const auto bottom = (double) cells.rowOf (velocities.getStart()).getEnd();

        // Width and height are rounded from the exact differences, not from rounded edges: 10.4 to
        // 20.6 gives x 10 and width 10.
        zone->setBounds (roundHalfAwayFromZero (left), roundHalfAwayFromZero (top),
                         roundHalfAwayFromZero (right - left), roundHalfAwayFromZero (bottom - top));
    }
}

void KeyRangeComponent::placeKeyboard()
{
    // Empty until the first layout with a width; scroll callbacks that arrive before then have
    // nothing to place.
    if (keyboardArea.isEmpty())
        return;

    // Under the grid's view: the keyboard scrolls with the grid.
    keyboard.setBounds (keyboardArea.getX() - viewport.getViewPositionX(), keyboardArea.getY(),
                        content->getWidth(), keyboardArea.getHeight());
}

//==============================================================================
void KeyRangeComponent::mouseDown (const juce::MouseEvent& event)
{
    // Checked before ctrl: with both held, the drag pans and no marquee starts.
    if (spaceHeld)
    {
        // Measured on this map, which stays put while the grid scrolls beneath the mouse.
        panning = true;
        panStartMouse = event.getEventRelativeTo (this).getPosition();
        panStartViewX = viewport.getViewPositionX();
        content->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return;
    }

    if (event.mods.isCtrlDown())
    {
        selecting = true;
        // Kept in grid coordinates, the same as the bounds of the zones, so mouseUp can compare
        // the two directly.
        marqueeStart = event.getPosition();
        marquee = {};
        content->repaint();
    }
}

void KeyRangeComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (panning)
    {
        const auto mouse = event.getEventRelativeTo (this).getPosition();
        // Computed from the start of the drag each time, so no error builds up. A view that began
        // at 100 with the mouse moved from 300 to 250 goes to 150.
        scrollHorizontallyTo (panStartViewX + (panStartMouse.x - mouse.x));
        return;
    }

    if (selecting)
    {
        marquee = juce::Rectangle<int> (marqueeStart, event.getPosition());
        content->repaint();
    }
}

void KeyRangeComponent::mouseUp (const juce::MouseEvent&)
{
    if (panning)
    {
        panning = false;
        // The space bar may have been released during the pan, which goes on until the button is
        // released; the cursor follows the key's present state.
        content->setMouseCursor (spaceHeld ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        return;
    }

    if (! selecting)
        return;

    selecting = false;

    // A ctrl-click without a drag leaves the marquee empty and toggles nothing. The callback must
    // not rebuild the zones, since the loop is still walking them.
    for (auto* zone : overlays)
        if (! marquee.isEmpty() && ! zone->getBounds().isEmpty() && zone->getBounds().intersects (marquee))
            if (onToggleSampleSelection != nullptr)
                onToggleSampleSelection (zone->getIndex());

    marquee = {};
    content->repaint();
}

bool KeyRangeComponent::keyPressed (const juce::KeyPress& key)
{
    // Only the key code is compared, so space counts with any modifier held. Other keys return
    // false and pass on to the parent components.
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;

    spaceHeld = true;
    content->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    return true;
}

bool KeyRangeComponent::keyStateChanged (bool)
{
    // The callback does not say which key changed, so the real state of the space bar is asked
    // for. Only its release is reported as handled.
    if (spaceHeld && ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
    {
        spaceHeld = false;
        content->setMouseCursor (juce::MouseCursor::NormalCursor);
        return true;
    }

    return false;
}

//==============================================================================
void KeyRangeComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void KeyRangeComponent::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void KeyRangeComponent::zoneClicked (int zoneIndex)
{
    listeners.call ([zoneIndex] (Listener& l) { l.zoneSelected (zoneIndex); });
}

void KeyRangeComponent::zoneCtrlClicked (int zoneIndex)
{
    if (onToggleSampleSelection != nullptr)
        onToggleSampleSelection (zoneIndex);
}

void KeyRangeComponent::noteRightClicked (int midiNote)
{
    if (midiNote < 0 || midiNote > 127)
        return;

    // Without a selected sample nothing happens. The highlight is not set here but in
    // sampleRootChanged.
    if (auto* sample = getSampleInLayer (selectedSample))
        sample->setRootNote (midiNote);
}

void KeyRangeComponent::presetSelected (int)
{
    if (instrument.getCurrentPreset() == nullptr)
        return;

    // The zones are not rebuilt here: only the registration, limits, root highlight and layout
    // move to the new preset. Registering comes first, so changes that updateLimits makes to the
    // samples can already be heard.
    registerWithCurrentPreset();
    updateLimits();
    refreshRootHighlight();
    resized();
}

void KeyRangeComponent::presetAdded (int)   { refreshRootHighlight(); }
void KeyRangeComponent::presetRemoved (int) { refreshRootHighlight(); }

// A range change only moves zones, so laying out again from the samples is enough and the overlays
// are kept.
void KeyRangeComponent::sampleKeyRangeChanged() { resized(); }
void KeyRangeComponent::sampleVelRangeChanged() { resized(); }
void KeyRangeComponent::sampleRootChanged()     { refreshRootHighlight(); }
void KeyRangeComponent::layerKeyRangeChanged()  { updateLimits(); }
