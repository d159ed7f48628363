// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VDrumPadDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/Canvas/SnapBoundsToGrid.h"
#include "canvas/ElementBase/ElementImageFile.h"

#include "GUI/ControlImages.h"
#include "GUI/VDrumPad.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    // The last two entries are plain texts where the first two are properties of the node.
    // ElementImageFile::load() gets this set together with the node in update().
    const ElementImageFile::Names padImage { IDs::drumImageName, IDs::drumImagePath, "default_drumpad", "default_drumpad.png" };

    // Returned by value into the base constructor's argument, so kind, menu texts and undo name
    // are settled before the body of the pad's constructor runs.
    DesignElement::Traits drumPadTraits()
    {
        DesignElement::Traits traits { ElementKind::drumPad,
                                       "Drum Pad Actions:",
                                       { { DesignElement::actionDuplicate, "Duplicate Drum Pad" },
                                         { DesignElement::actionRemove, "Remove Drum Pad" } },
                                       "Moving drum pad" };
        traits.rightPressAlsoSelects = true;
        traits.pressWhileInteractive = true;
        return traits;
    }
}

VDrumPadDesign::VDrumPadDesign (const juce::ValueTree& padNode, juce::MidiKeyboardState& state)
    : DesignElement (padNode, drumPadTraits()), keyboardState (state)
{
    // The default goes in without undo, so merely making a design adds no undo step. A node that
    // already has the property keeps it, even when it is false. The fallback in update() is also
    // true, so both agree.
    if (! node.hasProperty (IDs::colorizeDrumPad))
        node.setProperty (IDs::colorizeDrumPad, true, nullptr);
}

VDrumPadDesign::~VDrumPadDesign() = default;

std::unique_ptr<DesignElement> VDrumPadDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto pad = std::make_unique<VDrumPadDesign> (node, canvas.getKeyboardState());
    // The listener list keeps a plain pointer, so the canvas has to outlive the pad.
    pad->addListener (&canvas);
    return pad;
}

VDrumPad* VDrumPadDesign::getDrumPad() const
{
    // Null until update() has run once, because the constructor builds no control. The callers in
    // this class check for that.
    return dynamic_cast<VDrumPad*> (getInnerControl());
}

juce::String VDrumPadDesign::getDrumImageName() const
{
    return TreeValues::getString (node, IDs::drumImageName);
}

void VDrumPadDesign::setInteractive (bool shouldBeInteractive)
{
    // A new control only when the mode changes: the canvas hands every new design its modes.
    const auto changed = shouldBeInteractive != isInteractive();
    // The comparison above has to come before this call. Once the base has stored the new flag the
    // two values would be equal, and a change of mode would never rebuild the pad.
    DesignElement::setInteractive (shouldBeInteractive);

    if (changed)
        update();
}

void VDrumPadDesign::update()
{
    // Built also without an image (it then draws nothing and the element shows "(Drum Pad)"),
    // always in designer mode: the element decides which half shows.
    auto pad = std::make_unique<VDrumPad> (keyboardState, ElementImageFile::load (node, padImage),
                                           TreeValues::getInt (node, IDs::midiNote), true,
                                           ControlImages::readOpacity (node),
                                           ColourText::getColour (node, IDs::drumPadOffColor, "ff000000"),
                                           ColourText::getColour (node, IDs::drumPadOnColor, "ffffff00"),
                                           TreeValues::getBool (node, IDs::colorizeDrumPad, true));

    // While the face is tried, a press shows the pad pressed until it is released (the pad
    // plays its note itself).
    auto* control = pad.get();
    // Both callbacks are stored in the pad they point to, so `control` lasts as long as they do.
    // The mode is asked at the press itself, and the node's `toggleState` is not written: the
    // pressed look is temporary.
    control->onClick = [this, control] { if (isInteractive()) control->setDesignerToggleState (true); };
    control->onMouseUp = [this, control] { if (isInteractive()) control->setDesignerToggleState (false); };

    // Ownership moves here and `pad` is null afterwards. showToggleState() looks the pad up
    // through getInnerControl(), so it can only follow this line.
    setInnerControl (std::move (pad));
    showToggleState();

    // Zone flags of 0 mean that the last press was not on a border, so the size is kept. The
    // writes do not start another update(), because nodePropertyChanged() ignores `x`, `y`, `w`
    // and `h`.
    writeSnappedBounds (readBoundsMigratingLegacySize(), getResizeZone().getZoneFlags() == 0);
    // Called by hand because the new control needs its place even when the element's own size has
    // not changed, in which case JUCE would not call it.
    resized();
}

void VDrumPadDesign::showToggleState()
{
    if (auto* pad = getDrumPad())
        pad->setDesignerToggleState (TreeValues::getBool (node, IDs::toggleState));

    repaint();
}

void VDrumPadDesign::writeSnappedBounds (juce::Rectangle<int> bounds, bool keepSize)
{
    // All four values come from one snapped rectangle. A value equal to the stored one makes no
    // undo action and no change message, so a pad already on the grid leaves the history alone.
    const auto snapped = snapBoundsToGrid (bounds, guiTree, keepSize);
    auto* undo = VUndoManager::get();
    node.setProperty (IDs::x, snapped.getX(), undo);
    node.setProperty (IDs::y, snapped.getY(), undo);
    node.setProperty (IDs::w, snapped.getWidth(), undo);
    node.setProperty (IDs::h, snapped.getHeight(), undo);
}

void VDrumPadDesign::commitDraggedBounds (juce::Rectangle<int> bounds)
{
    // Only a press away from the border keeps the size; one in any border band snaps it too.
    writeSnappedBounds (bounds, getResizeZone().getZoneFlags() == 0);
}

void VDrumPadDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // These values are passed to the VDrumPad constructor, so a change to one of them is shown by
    // building a new pad.
    if (property == IDs::drumImageName || property == IDs::drumImagePath || property == IDs::drumPadOffColor
        || property == IDs::drumPadOnColor || property == IDs::colorizeDrumPad)
    {
        update();
    }
    else if (property == IDs::opacity)
    {
        // Opacity is also a constructor value, but a change that arrives before the first update()
        // must not build the pad early. That update() reads the opacity anyway.
        if (getDrumPad() != nullptr)
            update();
    }
    else if (property == IDs::toggleState)
    {
        // The existing pad can switch its look, so nothing is rebuilt and the bounds are not
        // written.
        showToggleState();
    }
}

void VDrumPadDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void VDrumPadDesign::paint (juce::Graphics& g)
{
    // A pad without a usable image still exists as a control, so this label is tied to the image
    // and not to a missing pad.
    if (auto* pad = getDrumPad(); pad != nullptr && ! pad->hasValidImage())
    {
        g.setColour (juce::Colour (0xff808080).withAlpha (0.2f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawFittedText ("(Drum Pad)", getLocalBounds(), juce::Justification::centred, 1);
    }

    // The base paints last, so whatever it draws lies over the grey fill and the label.
    DesignElement::paint (g);
}

void VDrumPadDesign::paintPlaceholder (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff808080).withAlpha (0.3f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    g.setColour (juce::Colours::white);
    // Two lines are allowed here, against one for "(Drum Pad)", so the longer text can wrap in a
    // narrow pad.
    g.drawFittedText ("MISSING DRUM PAD IMAGE", getLocalBounds(), juce::Justification::centred, 2);
}
