// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VisualEQDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/VisualEQ/VisualEQComponentGL.h"

#include "shell/Services/DesignerHost.h"

#include "DSP/VisualEQBandRecords.h"
#include "DSP/VisualEQProcessor.h"
#include "Parameters/DesignCoordinates.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

using Velmora::GUI::EQDisplayMode;
using Velmora::GUI::VisualEQComponentGL;

namespace
{
    // The colour texts a VisualEQ node may carry (ARGB, alpha first).
    namespace ColourIDs
    {
        const juce::Identifier backgroundColor { "backgroundColor" };
        const juce::Identifier curveColor { "curveColor" };
        const juce::Identifier glowColor { "glowColor" };
        const juce::Identifier spectrumColor { "spectrumColor" };
    }

    // These sizes stand in for a missing w or h when the display is first built. The lower limits
    // are separate and are enforced in applyBounds().
    constexpr int defaultWidth = 400, defaultHeight = 200;
    const juce::Colour visualEQHoverOutline { 0xff00ffff };

    DesignElement::Traits visualEQTraits()
    {
        // The element has its own menu, moves without undo and draws with the plain look.
        DesignElement::Traits traits { ElementKind::visualEQ, "Visual EQ Actions:", {}, {} };
        traits.plainLookAndFeel = true;
        return traits;
    }
}

VisualEQDesign::VisualEQDesign (const juce::ValueTree& eqNode)
    : DesignElement (eqNode, visualEQTraits())
{
}

// The display, deleted by the base, switches OpenGL off before it goes.
VisualEQDesign::~VisualEQDesign() = default;

std::unique_ptr<DesignElement> VisualEQDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto design = std::make_unique<VisualEQDesign> (node);
    design->addListener (&canvas);
    return design;
}

VisualEQComponentGL* VisualEQDesign::getDisplay() const
{
    return dynamic_cast<VisualEQComponentGL*> (getInnerControl());
}

//==============================================================================
void VisualEQDesign::initialiseOnCanvas()
{
    // The display is built first, so an engine found by the second call can be handed to it at
    // once. If no engine is found, processor stays null and parentHierarchyChanged() tries again
    // later.
    updateVisualEQ();
    bindProcessorFromHost();
}

void VisualEQDesign::parentHierarchyChanged()
{
    // The canvas is often built before it joins the hub, and the hub's engine may come later:
    // each new place in the hierarchy looks for the engine again.
    if (processor == nullptr)
        bindProcessorFromHost();
}

void VisualEQDesign::bindProcessorFromHost()
{
    // Without a host above this element, or without an engine in that host, nothing is called and
    // processor keeps its value.
    if (auto* host = findParentComponentOfClass<DesignerHost>())
        if (auto* engineEQ = host->getVisualEQProcessor())
            setVisualEQProcessor (engineEQ);
}

void VisualEQDesign::updateVisualEQ()
{
    // Unlike a full rebuild, a repeated call keeps the existing display and only refreshes mouse
    // routing, engine and options. The node's bounds and useOpenGL are read only on the first
    // call, further down.
    if (getDisplay() != nullptr)
    {
        applyMouseRouting();

        if (processor != nullptr)
            setVisualEQProcessor (processor);

        updateOptions();
        resized();
        return;
    }

    auto display = std::make_unique<VisualEQComponentGL>();
    // Ownership moves to the base in the next statement, so this plain pointer is kept for the
    // setup that follows.
    auto* made = display.get();
    setInnerControl (std::move (display));
    applyMouseRouting();

    // The callbacks bring edits made in the display back to this element. The changed band's
    // values are ignored here, since bandChanged() stores from the processor's EQ.
    made->onBandChanged = [this] (int bandIndex, auto) { bandChanged (bandIndex); };
    made->onDoubleClick = [this] (juce::Point<float> point) { addBandAt (point); };

    // An engine set before the display existed was only remembered. This call now hands its EQs
    // and analysers to the new display.
    if (processor != nullptr)
        setVisualEQProcessor (processor);

    // updateOptions() does not cover this switch. It is set here and by the menu's OpenGL item.
    made->setUseOpenGL (TreeValues::getBool (node, IDs::useOpenGL, false));
    updateOptions();

    // Stored bounds go through the same limits as a drag, so a node placed outside its parent is
    // moved inside and the corrected values are written back. A node with no w gets 400 before the
    // limits apply.
    applyBounds ({ DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y),
                   DesignCoordinates::get (node, IDs::w, defaultWidth), DesignCoordinates::get (node, IDs::h, defaultHeight) });
    resized();
}

void VisualEQDesign::setTestMode (bool shouldBeInTestMode)
{
    // The flag is stored first because both branches end in applyMouseRouting(), which reads it.
    testMode = shouldBeInTestMode;

    if (getDisplay() == nullptr)
        updateVisualEQ();
    else
        applyMouseRouting();
}

void VisualEQDesign::applyCanvasModes (bool previewMode, bool canvasTestMode)
{
    // Either mode is enough to pass the mouse to the display, so editing by mouse is available
    // only when both are off.
    setTestMode (previewMode || canvasTestMode);
}

void VisualEQDesign::setClickable (bool clickable)
{
    // A layer that is not clickable wins over test mode: applyMouseRouting() then shuts out the
    // element and its children alike.
    layerClickable = clickable;
    applyMouseRouting();
}

// The two JUCE arguments are clicks on the element itself and clicks on its children. A clickable
// layer gives true, true in design and false, true in test mode; a layer that is not clickable
// gives false, false.
void VisualEQDesign::applyMouseRouting()
{
    // In test mode the clicks pass through the element to the display.
    setInterceptsMouseClicks (layerClickable && ! testMode, layerClickable);
    applyInteractiveState();
}

void VisualEQDesign::setVisualEQProcessor (Velmora::DSP::VisualEQProcessor* newProcessor)
{
    // The pointer is kept without ownership, and bandChanged() and addBandAt() use it later, so
    // null must be passed before the processor is destroyed. Null also detaches both EQs and both
    // analysers from the display. Passing the same processor again is how a newly built display
    // gets its sources.
    processor = newProcessor;

    if (auto* display = getDisplay())
    {
        display->setParametricEQ (processor != nullptr ? &processor->getParametricEQ() : nullptr);
        display->setGraphicEQ (processor != nullptr ? &processor->getGraphicEQ() : nullptr);
        display->setSpectrumAnalyzer (processor != nullptr ? &processor->getPostAnalyzer() : nullptr);
        display->setPreEQAnalyzer (processor != nullptr ? &processor->getPreAnalyzer() : nullptr);
    }
}

//==============================================================================
void VisualEQDesign::updateOptions()
{
    auto* display = getDisplay();

    if (display == nullptr)
        return;

    // Starting from the display's current options keeps the fields that are not set below, the
    // colours among them.
    auto options = display->getOptions();
    // The limit keeps a stray number in the node from being cast to a mode outside 0 to 2: a
    // stored 7 becomes 2 and a -1 becomes 0.
    options.displayMode = static_cast<EQDisplayMode> (juce::jlimit (0, 2, TreeValues::getInt (node, IDs::displayMode, 0)));
    // The fallbacks for missing flags must agree with the defaults that the menu passes to
    // toggleFlag(). If they differed, the first toggle of a missing flag could write the value
    // already shown and seem to do nothing.
    options.showSpectrum = TreeValues::getBool (node, IDs::showSpectrum, true);
    options.showPreEQSpectrum = TreeValues::getBool (node, IDs::showPreEQ, false);
    options.showPostEQSpectrum = TreeValues::getBool (node, IDs::showPostEQ, true);
    options.spectrumOpacity = TreeValues::getFloat (node, IDs::spectrumOpacity, 0.5f);
    options.showSpectrogram = TreeValues::getBool (node, IDs::showSpectrogram, false);
    options.spectrogramOpacity = TreeValues::getFloat (node, IDs::spectrogramOpacity, 0.3f);
    options.enableGlow = TreeValues::getBool (node, IDs::enableGlow, true);
    options.glowIntensity = TreeValues::getFloat (node, IDs::glowIntensity, 0.6f);
    options.enableGradientFill = TreeValues::getBool (node, IDs::enableGradient, true);
    options.gradientOpacity = TreeValues::getFloat (node, IDs::gradientOpacity, 0.3f);
    options.enableAnimations = TreeValues::getBool (node, IDs::enableAnimations, true);
    options.animationSpeed = TreeValues::getFloat (node, IDs::animationSpeed, 1.0f);
    display->setOptions (options);

    // Colours come after setOptions() because updateColours() reads the options back from the
    // display. Run any earlier, its result would be overwritten by the copy taken above.
    updateColours();
}

void VisualEQDesign::updateColours()
{
    auto* display = getDisplay();

    if (display == nullptr)
        return;

    auto options = display->getOptions();

    // Each entry pairs a property with a pointer into the local options copy, so writing through
    // the pointer changes what is handed to the display at the end.
    const std::pair<const juce::Identifier*, juce::Colour*> colours[] = {
        { &ColourIDs::backgroundColor, &options.backgroundColour },
        { &ColourIDs::curveColor, &options.curveColour },
        { &ColourIDs::glowColor, &options.curveGlowColour },
        { &ColourIDs::spectrumColor, &options.spectrumColour },
    };

    // A missing or empty text leaves the colour the display already has, so a node without colour
    // properties keeps the display's own colours.
    for (const auto& [property, colour] : colours)
        if (const auto text = TreeValues::getString (node, *property); text.isNotEmpty())
            *colour = ColourText::toColour (text);

    display->setOptions (options);
}

void VisualEQDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // Colour edits take the shorter path, and the listed switches reread all options. Bounds are
    // not listed, so the writes made by applyBounds() during a drag do not refresh the options.
    if (property == ColourIDs::backgroundColor || property == ColourIDs::curveColor || property == ColourIDs::glowColor
        || property == ColourIDs::spectrumColor)
        updateColours();
    else if (property == IDs::displayMode || property == IDs::showSpectrum || property == IDs::showSpectrogram
             || property == IDs::enableGlow || property == IDs::enableGradient)
        updateOptions();
}

//==============================================================================
void VisualEQDesign::applyBounds (juce::Rectangle<int> r, juce::UndoManager* undo)
{
    auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // Without a parent there is no area to stay inside, so only the minimum size below applies.
    if (auto* parent = getParentComponent())
    {
        const auto parentWidth = parent->getWidth(), parentHeight = parent->getHeight();
        // The inner jmax keeps the upper limit from going below zero when the element is wider
        // than its parent. In a parent 800 wide, a width of 400 at x 500 is moved to x 400; a
        // width of 1000 gives x 0 and is then cut to 800.
        x = juce::jlimit (0, juce::jmax (0, parentWidth - w), x);
        y = juce::jlimit (0, juce::jmax (0, parentHeight - h), y);
        w = juce::jmin (w, parentWidth);
        h = juce::jmin (h, parentHeight);
    }

    // The minimum is applied last and so wins over the parent's size. In a parent smaller than the
    // minimum the element extends past the edge.
    w = juce::jmax (w, minimumWidth);
    h = juce::jmax (h, minimumHeight);

    // Node and component get the same limited values. With an undo manager the four writes join
    // its current transaction; with null they leave no undo step.
    node.setProperty (IDs::x, x, undo);
    node.setProperty (IDs::y, y, undo);
    node.setProperty (IDs::w, w, undo);
    node.setProperty (IDs::h, h, undo);
    setBounds (x, y, w, h);
}

//==============================================================================
void VisualEQDesign::bandChanged (int)
{
    // Every band the user touches keeps a record, so the edit survives a save and reload.
    if (processor != nullptr)
        Velmora::DSP::VisualEQBandRecords::store (node, processor->getParametricEQ());
}

void VisualEQDesign::addBandAt (juce::Point<float> frequencyAndGain)
{
    // Without an engine there is no EQ to hold the band, so the double click is ignored.
    if (processor == nullptr)
        return;

    auto& eq = processor->getParametricEQ();
    Velmora::DSP::EQBandParameters band;
    band.enabled = true;
    band.type = Velmora::DSP::EQBandType::Bell;
    // The point carries frequency in x and gain in y, and both are limited before the EQ sees
    // them. A click at 12 Hz and +30 dB gives a band at 20 Hz and +24 dB.
    band.frequency = juce::jlimit (20.0, 20000.0, (double) frequencyAndGain.x);
    band.gain = juce::jlimit (-24.0, 24.0, (double) frequencyAndGain.y);
    band.q = 1.0;

    // The EQ hands the new list to the audio thread whole; a full EQ takes no more bands.
    if (eq.addBand (band) < 0)
        return;

    // Storing only after the EQ has accepted the band keeps a refused one out of the node's
    // records.
    Velmora::DSP::VisualEQBandRecords::store (node, eq);

    if (auto* display = getDisplay())
    {
        // It is the same EQ object with a longer band list. The curve is invalidated before the
        // repaint is requested, so the old curve is not reused for it.
        display->setParametricEQ (&eq);
        display->invalidateCurve();
        display->repaint();
    }
}

//==============================================================================
juce::PopupMenu VisualEQDesign::createVisualEQMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Visual EQ Actions:");
    menu.addItem (itemDuplicate, "Duplicate Visual EQ");
    menu.addItem (itemRemove, "Remove Visual EQ");
    menu.addSeparator();
    menu.addItem (itemToggleOpenGL, "Toggle OpenGL Rendering");
    menu.addItem (itemToggleSpectrum, "Toggle Spectrum Display");
    menu.addItem (itemToggleSpectrogram, "Toggle Spectrogram");
    menu.addItem (itemToggleGlow, "Toggle Glow Effect");
    menu.addItem (itemToggleGradient, "Toggle Gradient Fill");
    menu.addSeparator();
    // The ids of these three items must be consecutive and in this order, because the handler
    // computes displayMode by subtracting the first id.
    menu.addItem (itemParametricMode, "Parametric Mode");
    menu.addItem (itemGraphicMode, "Graphic Mode");
    menu.addItem (itemBothModes, "Both Modes");
    return menu;
}

void VisualEQDesign::toggleFlag (const juce::Identifier& property, bool defaultValue)
{
    // A missing property counts as its default, so the first toggle of an absent showSpectrum,
    // default true, writes false. The null undo manager keeps display switches out of the undo
    // history.
    node.setProperty (property, ! TreeValues::getBool (node, property, defaultValue), nullptr);
    updateOptions();
}

void VisualEQDesign::handleVisualEQMenuResult (int result, int compIndex)
{
    // JUCE reports 0 when the menu is dismissed without a choice, which ends in the default
    // branch.
    switch (result)
    {
        case itemDuplicate:
            listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
            break;

        case itemRemove:
        {
            // The canvas deletes this design while the node leaves the tree: touch nothing after.
            const VUndoManager::ScopedStep step ("Remove Visual EQ");
            // Both local trees are reference-counted handles, so the node's data outlives this
            // design and its node member. The menu is asynchronous, so the node may already have
            // left its parent; removeChild on an invalid tree does nothing.
            auto removed = node;
            auto parent = removed.getParent();
            parent.removeChild (removed, VUndoManager::get());
            return;
        }

        case itemToggleOpenGL:
        {
            // nodePropertyChanged() does not react to useOpenGL, so the new value is stored and
            // also given to the display directly.
            const auto useOpenGL = ! TreeValues::getBool (node, IDs::useOpenGL, false);
            node.setProperty (IDs::useOpenGL, useOpenGL, nullptr);

            if (auto* display = getDisplay())
                display->setUseOpenGL (useOpenGL);

            break;
        }

        case itemToggleSpectrum:    toggleFlag (IDs::showSpectrum, true); break;
        case itemToggleSpectrogram: toggleFlag (IDs::showSpectrogram, false); break;
        case itemToggleGlow:        toggleFlag (IDs::enableGlow, true); break;
        case itemToggleGradient:    toggleFlag (IDs::enableGradient, true); break;

        case itemParametricMode:
        case itemGraphicMode:
        case itemBothModes:
            // The subtraction turns the chosen id into the stored mode, with Parametric as 0.
            // updateOptions() reads the number back and limits it to 0 to 2.
            node.setProperty (IDs::displayMode, result - itemParametricMode, nullptr);
            updateOptions();
            break;

        default:
            break;
    }
}

void VisualEQDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

//==============================================================================
void VisualEQDesign::mouseMove (const juce::MouseEvent& event)
{
    // Resize zones belong to editing, so they are not tracked while the display has the mouse.
    if (! testMode)
        updateResizeZone (event);
}

void VisualEQDesign::mouseEnter (const juce::MouseEvent& event)
{
    DesignElement::mouseEnter (event);
}

void VisualEQDesign::mouseExit (const juce::MouseEvent& event)
{
    DesignElement::mouseExit (event);
}

void VisualEQDesign::mouseDown (const juce::MouseEvent& event)
{
    if (testMode)
        return;

    // The index is read at the press and travels with the asynchronous menu, so the choice applies
    // to the index the element had when the menu opened. A node without one gives -1.
    const auto compIndex = TreeValues::getInt (node, IDs::compIndex, -1);

    if (event.mods.isPopupMenu())
    {
        // Also within a multiple selection the element shows its own menu, and selects nothing.
        createVisualEQMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                            [safe = juce::Component::SafePointer<VisualEQDesign> (this), compIndex] (int result)
                                            {
                                                // The element may have been deleted while the menu
                                                // was open. The safe pointer is then null and the
                                                // choice is dropped.
                                                if (safe != nullptr)
                                                    safe->handleVisualEQMenuResult (result, compIndex);
                                            });
        return;
    }

    if (! event.mods.isLeftButtonDown())
        return;

    auto gui = node.getParent();
    // The selection is a property of the parent node and is written without undo, so undoing a
    // move does not change what is selected.
    gui.setProperty (IDs::selectedComp, compIndex, nullptr);

    // A drag that follows is one undo step.
    VUndoManager::newTransaction ("Moving visual EQ");
    updateResizeZone (event);
    // The zone and bounds are frozen at the press, so the whole drag keeps working on the same
    // edge even when the pointer moves off it.
    zoneAtPress = getResizeZone();
    boundsAtPress = getBounds();
    pressPosition = event.getEventRelativeTo (this).getPosition();
}

void VisualEQDesign::mouseDrag (const juce::MouseEvent& event)
{
    if (testMode || ! event.mods.isLeftButtonDown())
        return;

    const auto local = event.getEventRelativeTo (this);

    if (zoneAtPress.getZoneFlags() != 0)
    {
        // The offset is the total since the press and is therefore added to the bounds at the
        // press, not the current ones. Offsets of 10 and then 25 on the right edge of a 400 wide
        // element give 410 and 425, not 435.
        const auto offset = local.getOffsetFromDragStart();
        auto left = boundsAtPress.getX(), top = boundsAtPress.getY();
        auto right = boundsAtPress.getRight(), bottom = boundsAtPress.getBottom();
        auto width = boundsAtPress.getWidth(), height = boundsAtPress.getHeight();

        if (zoneAtPress.isDraggingLeftEdge())
        {
            // The left edge moves while the right one stays, and it cannot pass it. For an element
            // from 100 to 500, an offset of -30 gives left 70 and width 430; an offset of 450
            // stops at 500 with width 0, which applyBounds() raises to the minimum.
            left = juce::jmin (left + offset.x, right);
            width = right - left;
        }
        else if (zoneAtPress.isDraggingRightEdge())
        {
            width = juce::jmax (0, width + offset.x);
        }

        // Vertical edges are tested separately from horizontal ones, so dragging a corner changes
        // both width and height.
        if (zoneAtPress.isDraggingTopEdge())
        {
            top = juce::jmin (top + offset.y, bottom);
            height = bottom - top;
        }
        else if (zoneAtPress.isDraggingBottomEdge())
        {
            height = juce::jmax (0, height + offset.y);
        }

        applyBounds ({ left, top, width, height }, VUndoManager::get());
        return;
    }

    // A move adds the pointer's drift from the pressed spot to the current bounds. Pressed at x 20
    // and now at 25, the element moves 5 to the right, which puts the pointer back over 20. At the
    // parent's edge the drift remains, so the element waits until the pointer comes back.
    applyBounds (getBounds() + (local.getPosition() - pressPosition), VUndoManager::get());
}

void VisualEQDesign::paint (juce::Graphics& g)
{
    if (isHovered())
    {
        // Only the hover outline is drawn here; the display is a separate component and paints
        // itself.
        g.setColour (visualEQHoverOutline);
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 2.0f);
    }
}
