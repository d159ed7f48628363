// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VKnobDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/ElementBase/ElementImageFile.h"


#include "GUI/ControlImages.h"
#include "GUI/VKnob.h"
#include "Parameters/DesignCoordinates.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

#include <iostream>

namespace
{
    // Shows a knob node as a film-strip knob and keeps its link, bounds and image in step with the
    // node. An update loads the strip, installs a knob if that worked, attaches or clears the link
    // callback, and then settles the bounds whether or not there is a knob. Property changes lead
    // back to that update, except for a new value, which is only shown. Replacing the image writes
    // the node's strip name and path, and the rebuild follows from those writes.
    const juce::String knobDefaultImageName { "default_knob" };

    // Must stay below `knobDefaultImageName`: objects at namespace scope in one source file are
    // initialised in the order they are declared, and this one reads that string.
    const ElementImageFile::Names knobStripImage { IDs::stripImageName, IDs::stripImagePath, knobDefaultImageName,
                                                   "default_knob.png" };

    DesignElement::Traits knobTraits()
    {
        return { ElementKind::knob,
                 "Knob Actions:",
                 { { DesignElement::actionDuplicate, "Duplicate Knob" },
                   { DesignElement::actionDisconnect, "Disconnect" },
                   { DesignElement::actionRemove, "Remove Knob" },
                   { DesignElement::actionReplaceAsset, "Replace Image/Asset" } },
                 "Moving knob",
                 true };
    }
}

VKnobDesign::VKnobDesign (const juce::ValueTree& knobNode)
    : DesignElement (knobNode, knobTraits())
{
}

VKnobDesign::~VKnobDesign() = default;

std::unique_ptr<DesignElement> VKnobDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto knob = std::make_unique<VKnobDesign> (node);
    knob->addListener (&canvas);
    return knob;
}

VKnob* VKnobDesign::getKnob() const
{
    return dynamic_cast<VKnob*> (getInnerControl());
}

juce::String VKnobDesign::getStripImageName() const
{
    return TreeValues::getString (node, IDs::stripImageName);
}

void VKnobDesign::update()
{
    // The strip's own width sets the frame height; `frameHeight` is kept only for the face.
    const auto opacity = ControlImages::readOpacity (node);

    // An image that does not load installs nothing, so a knob from an earlier update stays in
    // place and is set up again below.
    if (const auto image = ElementImageFile::load (node, knobStripImage); image.isValid())
    {
        auto knob = std::make_unique<VKnob>();
        knob->setFilmStrip (image, opacity);
        setInnerControl (std::move (knob));
    }

    // Asked for anew, since the knob made above has been moved away and the one in place may be
    // older.
    if (auto* knob = getKnob())
    {
        if (isLinked())
        {
            // The captured pointer is the knob that stores the callback, so it cannot outlive its
            // target. The write into the node returns as a silent `setSliderValue`, which does not
            // call this again.
            knob->onValueChange = [this, knob]
            {
                const auto value = (float) knob->getValue();
                std::cout << "VKnobDesign: Knob value changed to " << value << std::endl;
                node.setProperty (IDs::componentValue, value, nullptr);
            };
        }
        else
        {
            // A knob kept from an earlier update may still carry the callback of a link that is
            // now gone.
            knob->onValueChange = nullptr;
        }

        applyInteractiveState();
        knob->setRange (0.0, 1.0, 0.01);
        resized();
    }

    const auto x = DesignCoordinates::get (node, IDs::x);
    const auto y = DesignCoordinates::get (node, IDs::y);
    // The old names serve as fallbacks. A node with only `width` 80 and `height` 90 gives w = 80
    // and h = 90 here; the test below then finds no `w` and stores both. On the next update `w`
    // reads 80 and the step is skipped.
    const auto w = DesignCoordinates::get (node, IDs::w, DesignCoordinates::get (node, IDs::width));
    const auto h = DesignCoordinates::get (node, IDs::h, DesignCoordinates::get (node, IDs::height));

    // Older designs carry `width` and `height`: they become `w` and `h` on first use.
    if (DesignCoordinates::get (node, IDs::w) == 0 && w > 0)
    {
        node.setProperty (IDs::w, w, nullptr);
        node.setProperty (IDs::h, h, nullptr);
    }

    // Runs for the placeholder too. `nodePropertyChanged` does not answer to x, y, w or h, so
    // these writes start no further update.
    writeBoundsToNode ({ x, y, w, h });
    resized();

    if (isLinked())
        std::cout << "VKnobDesign: Knob linked to " << TreeValues::getString (node, IDs::linkID) << std::endl;
    else
        std::cout << "VKnobDesign: Knob NOT linked" << std::endl;
}

void VKnobDesign::setSliderValue (float value)
{
    // Without a knob there is nothing to set, and the value stays in the node only.
    if (auto* knob = getKnob())
        knob->setValue (value, juce::dontSendNotification);
}

void VKnobDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::frameHeight || property == IDs::opacity
        || property == IDs::stripImagePath || property == IDs::stripImageName)
    {
        update();
    }
    else if (property == IDs::linkID)
    {
        // The rebuild attaches or clears the callback to suit the new link.
        update();
        repaint();
    }
    else if (property == IDs::componentValue)
    {
        setSliderValue (TreeValues::getFloat (node, IDs::componentValue));
    }
}

void VKnobDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void VKnobDesign::sendMoved (int compIndex, juce::Point<int> delta, bool commandDown)
{
    listeners.call ([&] (Listener& l) { l.componentMoved (compIndex, delta, commandDown); });
}

void VKnobDesign::paintPlaceholder (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffffa500));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    g.setColour (juce::Colour (0xff000000));
    // The last argument lets the word end in an ellipsis when the element is too narrow for it.
    g.drawText ("KNOB", getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
void VKnobDesign::replaceAsset()
{
    chooseReplacementAsset ([this] (const juce::File& chosen) { applyAsset (chosen); });
}

void VKnobDesign::applyAsset (const juce::File& file)
{
    // A true result means the replacement has been dealt with there; only on false does this knob
    // get an image of its own.
    if (replaceSharedAsset (getStripImageName(), knobDefaultImageName, file))
        return;

    // The name becomes the node type of the image under IMAGES, so it must be an XML name.
    auto* undo = VUndoManager::get();
    // Both writes use the same undo manager, and both properties are ones that
    // `nodePropertyChanged` rebuilds on. The rebuild after the name still sees the old path; the
    // one after the path sees the new pair.
    node.setProperty (IDs::stripImageName, imageNameForFile (file), undo);
    node.setProperty (IDs::stripImagePath, file.getFullPathName(), undo);
    announceAssetApplied ("this component");
}
