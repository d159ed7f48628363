// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VKeyboardDesign.h"
#include "canvas/Canvas/GUIView.h"

#include "GUI/VKeyboard.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    // Puts a playable keyboard on the canvas, built from a node's key width, note range and
    // colours. The constructor builds it at once, and each rebuild makes a new control on the same
    // shared keyboard state, installs it, and then writes key width and bounds back to the node.
    // Changes to the keyboard's own properties, or to the interactive mode, start a rebuild;
    // changes to the bounds alone do not.
    DesignElement::Traits keyboardTraits()
    {
        DesignElement::Traits traits { ElementKind::keyboard,
                                       "Keyboard Actions:",
                                       { { DesignElement::actionDuplicate, "Duplicate Keyboard" },
                                         { DesignElement::actionRemove, "Remove Keyboard" } },
                                       "Moving keyboard" };
        traits.rightPressAlsoSelects = true;
        traits.pressWhileInteractive = true;
        return traits;
    }

    // True for the properties that `update` passes to the control. The position and size are left
    // out, so writing bounds does not set off a rebuild; `keyWidth` is in the list, which matters
    // for `writeKeyboardBounds`.
    bool isKeyboardProperty (const juce::Identifier& property)
    {
        for (const auto* id : { &IDs::whiteNoteColor, &IDs::blackNoteColor, &IDs::lineColor, &IDs::keyOverColor,
                                &IDs::keyDownColor, &IDs::keyWidth, &IDs::keyRangeStart, &IDs::keyRangeEnd })
            if (property == *id)
                return true;

        return false;
    }
}

VKeyboardDesign::VKeyboardDesign (const juce::ValueTree& keyboardNode, juce::MidiKeyboardState& state)
    : DesignElement (keyboardNode, keyboardTraits()), keyboardState (state)
{
    // The state reference is already bound here, and `update` needs it to make the control.
    update();
}

VKeyboardDesign::~VKeyboardDesign() = default;

std::unique_ptr<DesignElement> VKeyboardDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto keyboard = std::make_unique<VKeyboardDesign> (node, canvas.getKeyboardState());
    keyboard->addListener (&canvas);
    return keyboard;
}

VKeyboard* VKeyboardDesign::getKeyboard() const
{
    return dynamic_cast<VKeyboard*> (getInnerControl());
}

void VKeyboardDesign::setInteractive (bool shouldBeInteractive)
{
    // A new control only when the mode changes: the canvas hands every new design its modes.
    const auto changed = shouldBeInteractive != isInteractive();
    // This call stores the new mode, so the comparison with the old one has to come before it and
    // the rebuild after it.
    DesignElement::setInteractive (shouldBeInteractive);

    if (changed)
        update();
}

void VKeyboardDesign::update()
{
    // The control works on the shared state instead of a copy, so that state must outlive this
    // element.
    auto keyboard = std::make_unique<VKeyboard> (keyboardState);

    keyboard->setRelativeKeyWidth (TreeValues::getDouble (node, IDs::keyWidth));
    keyboard->setKeyRange (TreeValues::getInt (node, IDs::keyRangeStart), TreeValues::getInt (node, IDs::keyRangeEnd));
    keyboard->setColour (juce::MidiKeyboardComponent::whiteNoteColourId, ColourText::getColour (node, IDs::whiteNoteColor));
    keyboard->setColour (juce::MidiKeyboardComponent::blackNoteColourId, ColourText::getColour (node, IDs::blackNoteColor));
    keyboard->setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, ColourText::getColour (node, IDs::lineColor));
    keyboard->setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, ColourText::getColour (node, IDs::keyOverColor));
    keyboard->setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, ColourText::getColour (node, IDs::keyDownColor));

    // Installed before the bounds are written, because `writeKeyboardBounds` finds the key width
    // through `getKeyboard`.
    setInnerControl (std::move (keyboard));
    writeKeyboardBounds (readBoundsMigratingLegacySize());
    resized();
}

void VKeyboardDesign::writeKeyboardBounds (juce::Rectangle<int> bounds)
{
    // Turns pixels back into the stored fraction: a key 24 px wide gives (24 - 5) / 95 = 0.2, and
    // one of 100 px gives 1. A changed fraction can come back through `nodePropertyChanged` and
    // replace this very control, so do not use `keyboard` after the write. The tree reports only a
    // value that differs, so the rebuilds stop once the fraction comes out the same.
    if (auto* keyboard = getKeyboard())
        node.setProperty (IDs::keyWidth, (keyboard->getKeyWidth() - 5.0f) / 95.0f, nullptr);

    writeBoundsToNode (bounds);
}

void VKeyboardDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (isKeyboardProperty (property))
        update();
}

void VKeyboardDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}
