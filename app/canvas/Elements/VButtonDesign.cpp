// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VButtonDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/ElementBase/ElementImageFile.h"
#include "canvas/ElementBase/Placeholder.h"


#include "GUI/ControlImages.h"
#include "GUI/VButton.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    using ElementImageFile::Folder;

    // The button reads its images where the face would and never rewrites its stored paths.
    const ElementImageFile::Names buttonOnImage { IDs::onImageName, IDs::onImagePath, "default_onButton",
                                                  "default_onButton.png", Folder::images,
                                                  { { Folder::images, false }, { Folder::assets, false } } };
    // Follows the on image in everything but its two properties and its default names, so both
    // images are looked for in the same folders.
    const ElementImageFile::Names buttonOffImage { IDs::offImageName, IDs::offImagePath, "default_offButton",
                                                   "default_offButton.png", Folder::images,
                                                   { { Folder::images, false }, { Folder::assets, false } } };

    // Fixed data handed to the base class: the kind, the menu's title and entries, and the name of
    // the undo step for a move.
    DesignElement::Traits buttonTraits()
    {
        return { ElementKind::button,
                 "Button Actions:",
                 { { DesignElement::actionDuplicate, "Duplicate Button" },
                   { DesignElement::actionDisconnect, "Disconnect" },
                   { DesignElement::actionRemove, "Remove Button" },
                   { DesignElement::actionReplaceAsset, "Replace Image/Asset" } },
                 "Moving button" };
    }
}

VButtonDesign::VButtonDesign (const juce::ValueTree& buttonNode)
    : DesignElement (buttonNode, buttonTraits())
{
}

VButtonDesign::~VButtonDesign() = default;

std::unique_ptr<DesignElement> VButtonDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto button = std::make_unique<VButtonDesign> (node);
    // The listener list keeps a plain pointer and does not own the canvas. Registering here means
    // the button can already report to the canvas when the caller receives it.
    button->addListener (&canvas);
    return button;
}

VButton* VButtonDesign::getButton() const
{
    // Null covers both cases: no inner control at all, and one of another type.
    return dynamic_cast<VButton*> (getInnerControl());
}

juce::String VButtonDesign::getOnImageName() const  { return TreeValues::getString (node, IDs::onImageName); }
juce::String VButtonDesign::getOffImageName() const { return TreeValues::getString (node, IDs::offImageName); }

// Makes a new control on every call instead of changing the old one, so a `VButton` pointer taken
// earlier must not be used after it.
void VButtonDesign::update()
{
    const auto on = ElementImageFile::load (node, buttonOnImage);
    const auto off = ElementImageFile::load (node, buttonOffImage);

    // A button that loses an image loses its control, so the placeholder shows.
    std::unique_ptr<VButton> button;

    // One valid image is not enough; with either missing, `button` stays null and is still handed
    // on below.
    if (on.isValid() && off.isValid())
    {
        button = std::make_unique<VButton>();
        button->setImages (on, off, ControlImages::readOpacity (node));
        button->setToggleMode (TreeValues::getBool (node, IDs::toggle));
        // Capturing `this` holds because the design takes ownership of the button just below.
        button->onClick = [this] { buttonClicked(); };
    }

    // Has to come before the state is set: `updateToggleState` reaches the button through
    // `getButton`, which finds only the installed control.
    setInnerControl (std::move (button));
    updateToggleState();

    // Reading comes first, so that bounds under the legacy names are picked up before they are
    // written under the current ones. `nodePropertyChanged` below does not react to bounds, so
    // this write does not start another rebuild from there.
    writeBoundsToNode (readBoundsMigratingLegacySize());
    resized();
    repaint();
}

void VButtonDesign::updateToggleState()
{
    // Without a control there is nothing to show; the state stays in the node and the next
    // `update` applies it. No notification is sent, so showing a state is not taken for a click.
    if (auto* button = getButton())
        button->setToggleState (TreeValues::getBool (node, IDs::toggleState), juce::dontSendNotification);
}

// Runs after the control has taken its new state, so the handler either records that state in the
// node or puts the node's state back.
void VButtonDesign::buttonClicked()
{
    auto* button = getButton();

    if (button == nullptr)
        return;

    // Only the tried face is clicked; otherwise the button keeps showing its node.
    if (! isInteractive())
    {
        updateToggleState();
        return;
    }

    // Index and state are copied before the node is written. Tree listeners run inside that write
    // and may rebuild the control, so `button` is not used again after this point.
    const auto compIndex = getCompIndex();
    const auto state = button->getToggleState();

    // On a canvas the click is a trial in test mode and an undo step of its own in preview.
    if (auto* canvas = findCanvas())
        canvas->switchToggle (node, state);
    else
        node.setProperty (IDs::toggleState, state, VUndoManager::get());

    // The listeners come last, so one that reads the node finds the same state it is given here.
    listeners.call ([compIndex, state] (Listener& l) { l.toggleClicked (compIndex, state); });
}

void VButtonDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // These properties decide what the images look like, so they need a rebuild; a change of state
    // only needs the existing control.
    if (property == IDs::opacity || property == IDs::onImagePath || property == IDs::offImagePath
        || property == IDs::onImageName || property == IDs::offImageName)
    {
        update();
    }
    else if (property == IDs::toggleState)
    {
        updateToggleState();
    }
    else if (property == IDs::componentValue)
    {
        // Exactly 0.5 counts as off. No undo manager is passed, so a parameter's movement leaves
        // no undo step.
        node.setProperty (IDs::toggleState, TreeValues::getFloat (node, IDs::componentValue) > 0.5f, nullptr);
        // Called even though the write above may already have led here: a tree sends no change
        // when the value is the same, and the button could then keep showing another state than
        // the node.
        updateToggleState();
    }
}

void VButtonDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void VButtonDesign::paintPlaceholder (juce::Graphics& g)
{
    Placeholder::paintMissing (g, getLocalBounds(), "Missing Button Images");
}

//==============================================================================
void VButtonDesign::replaceAsset()
{
    chooseReplacementAsset ([this] (const juce::File& chosen) { applyAsset (chosen); });
}

void VButtonDesign::applyAsset (const juce::File& file)
{
    // When this returns true, the node's own image names and paths stay as they are.
    if (replaceSharedAsset (getOnImageName(), "default_onButton", file))
        return;

    // Both states show the new image. Its name becomes the node type of the image under
    // IMAGES, so it must be an XML name.
    auto* undo = VUndoManager::get();
    const auto imageName = imageNameForFile (file);
    // All four writes use the same undo manager, so undo can bring back names and paths together.
    // On and off get equal values, which leaves the button looking the same in both states.
    node.setProperty (IDs::onImageName, imageName, undo);
    node.setProperty (IDs::onImagePath, file.getFullPathName(), undo);
    node.setProperty (IDs::offImageName, imageName, undo);
    node.setProperty (IDs::offImagePath, file.getFullPathName(), undo);
    // Follows the writes, so the node already holds the new image when the change is announced.
    announceAssetApplied ("both button states");
}
