// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VLabelDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/Canvas/SnapBoundsToGrid.h"

#include "GUI/DialogKeyboard.h"
#include "GUI/FontLibrary.h"
#include "GUI/VLabel.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    // Shows a label node as text, lets the user edit that text in a window, and makes the label a
    // panel switch in interactive mode. An update builds a new control from text, colour and font
    // and then writes grid-snapped bounds, the same write that ends a drag. A double click opens
    // the edit window, whose result comes back later through a modal callback; accepting it writes
    // the text to the node, and that change rebuilds the label.
    constexpr float defaultFontHeight = 24.0f;

    DesignElement::Traits labelTraits()
    {
        return { ElementKind::label,
                 "Label Actions:",
                 { { DesignElement::actionDuplicate, "Duplicate Label" },
                   { DesignElement::actionRemove, "Remove Label" } },
                 "Move label" };
    }
}

VLabelDesign::VLabelDesign (const juce::ValueTree& labelNode)
    : DesignElement (labelNode, labelTraits())
{
}

VLabelDesign::~VLabelDesign()
{
    // Closes a window that is still open before the rest of the element is taken down.
    editWindow.reset();
}

std::unique_ptr<DesignElement> VLabelDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto label = std::make_unique<VLabelDesign> (node);
    label->addListener (&canvas);
    return label;
}

VLabel* VLabelDesign::getLabel() const
{
    return dynamic_cast<VLabel*> (getInnerControl());
}

juce::Font VLabelDesign::fontFor (const juce::ValueTree& node)
{
    auto typeface = TreeValues::getString (node, IDs::labelTypeface);
    auto height = TreeValues::getFloat (node, IDs::fontHeight, defaultFontHeight);

    if (typeface.isEmpty())
        typeface = "Roboto-Regular";

    // Written as a negation so that a height that is not a number falls back as well: 0, -3 and
    // NaN all give 24, while `height <= 0` would let NaN through.
    if (! (height > 0.0f))
        height = defaultFontHeight;

    return FontLibrary::getFont (typeface, height);
}

void VLabelDesign::update()
{
    auto label = std::make_unique<VLabel>();
    label->setText (TreeValues::getString (node, IDs::text), juce::dontSendNotification);
    // A label without a colour has transparent black text, as on the face.
    label->setColour (juce::Label::textColourId, ColourText::getColour (node, IDs::textColor));
    label->setFont (fontFor (node));

    setInnerControl (std::move (label));

    // Size is kept here, so a rebuild can move a label onto the grid but does not resize it.
    writeSnappedBounds (readBoundsMigratingLegacySize(), true);
    resized();
}

void VLabelDesign::writeSnappedBounds (juce::Rectangle<int> bounds, bool keepSize)
{
    const auto snapped = snapBoundsToGrid (bounds, guiTree, keepSize);
    // Setting a property to the value it already has records no undo action, so a label already on
    // the grid adds nothing when it is rebuilt.
    auto* undo = VUndoManager::get();
    node.setProperty (IDs::x, snapped.getX(), undo);
    node.setProperty (IDs::y, snapped.getY(), undo);
    node.setProperty (IDs::w, snapped.getWidth(), undo);
    node.setProperty (IDs::h, snapped.getHeight(), undo);
}

void VLabelDesign::commitDraggedBounds (juce::Rectangle<int> bounds)
{
    // Only a press away from the border keeps the size; one in any border band snaps it too.
    writeSnappedBounds (bounds, getResizeZone().getZoneFlags() == 0);
}

//==============================================================================
void VLabelDesign::mouseDown (const juce::MouseEvent& event)
{
    if (! isInteractive())
    {
        DesignElement::mouseDown (event);
        return;
    }

    // On the tried face a label with a panel is a toggle; the flips are no undo steps.
    if (TreeValues::getString (node, IDs::panelId).isEmpty())
        return;

    // Index and new state are taken once, before the flip. Working the state out again after the
    // write would give the old one: a stored false becomes true here, and negating it again would
    // report false.
    const auto compIndex = getCompIndex();
    const auto state = ! TreeValues::getBool (node, IDs::toggleState);

    // The canvas makes the switch when the label sits on one; otherwise the label stores the flag
    // itself. The listeners are told in both cases.
    if (auto* canvas = findCanvas())
        canvas->switchToggle (node, state);
    else
        node.setProperty (IDs::toggleState, state, nullptr);

    listeners.call ([compIndex, state] (Listener& l) { l.toggleClicked (compIndex, state); });
}

void VLabelDesign::mouseDoubleClick (const juce::MouseEvent&)
{
    // In interactive mode clicks belong to the toggle, so the text can be edited only while
    // designing.
    if (isInteractive())
        return;

    editWindow = std::make_unique<juce::AlertWindow> ("Edit Label", "Enter new text:", juce::MessageBoxIconType::QuestionIcon);
    editWindow->addTextEditor ("text", TreeValues::getString (node, IDs::text));
    editWindow->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    editWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The callback may run after the label has been deleted, hence the safe pointer instead of a
    // plain `this`. The final false leaves deleting the window to `editWindow`, not to the modal
    // manager.
    editWindow->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = juce::Component::SafePointer<VLabelDesign> (this)] (int result)
        {
            if (safe != nullptr)
                safe->editFinished (result);
        }), false);

    Velmora::DialogKeyboard::giveToFirstTextBox (*editWindow);
}

void VLabelDesign::editFinished (int result)
{
    // The pointer is empty once a result has been handled, so a second call does nothing.
    if (editWindow == nullptr)
        return;

    // Copied out before the window is moved into the queued call below. That call does nothing but
    // hold the window, which is therefore destroyed on a later message, not inside its own modal
    // callback. The pointer is shared because the stored function has to be copyable.
    const auto text = editWindow->getTextEditorContents ("text");

    // The window goes first: writing the text may rebuild this label.
    juce::MessageManager::callAsync ([window = std::shared_ptr<juce::AlertWindow> (std::move (editWindow))] {});

    // Only OK returns 1; Cancel returns 0 and leaves the node as it was. An empty text is
    // accepted.
    if (result == 1)
    {
        // Stays alive to the end of the block, so the rebuild set off by the text write, with its
        // snapped bounds, falls within the same step.
        const VUndoManager::ScopedStep step ("Edit Label Text");
        node.setProperty (IDs::text, text, VUndoManager::get());
    }
}

//==============================================================================
void VLabelDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // Bounds are deliberately absent: `update` writes them itself, and reacting to them would make
    // it call itself.
    if (property == IDs::text || property == IDs::fontHeight || property == IDs::textColor || property == IDs::labelTypeface)
        update();
}

void VLabelDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}
