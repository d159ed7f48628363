// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VFaderDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/ElementBase/ElementImageFile.h"
#include "canvas/ElementBase/Placeholder.h"

#include "GUI/ControlImages.h"
#include "GUI/VFader.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    // Shows a fader node on the canvas and keeps the control and the node in step. The maker
    // creates the element and adds the canvas as listener; an update then reads the node and
    // installs a newly built fader. Later property changes either repeat that rebuild or, for a
    // new value alone, only move the thumb. On a linked fader the user's moves travel the other
    // way, from the control into the node.
    const ElementImageFile::Names capImage { IDs::faderImageName, IDs::faderImagePath, "default_vertfader", "default_vertfader.png" };

    DesignElement::Traits faderTraits()
    {
        return { ElementKind::fader,
                 "Fader Actions:",
                 { { DesignElement::actionDuplicate, "Duplicate Fader" },
                   { DesignElement::actionDisconnect, "Disconnect" },
                   { DesignElement::actionRemove, "Remove Fader" } },
                 "Moving fader" };
    }
}

VFaderDesign::VFaderDesign (const juce::ValueTree& faderNode)
    : DesignElement (faderNode, faderTraits())
{
}

VFaderDesign::~VFaderDesign() = default;

std::unique_ptr<DesignElement> VFaderDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto fader = std::make_unique<VFaderDesign> (node);
    fader->addListener (&canvas);
    return fader;
}

VFader* VFaderDesign::getFader() const
{
    return dynamic_cast<VFader*> (getInnerControl());
}

juce::String VFaderDesign::getFaderImageName() const
{
    return TreeValues::getString (node, IDs::faderImageName);
}

void VFaderDesign::update()
{
    // Built also without an image: the fader then draws its own plain track and thumb, as the
    // face would for an image it cannot show.
    auto fader = std::make_unique<VFader>();
    fader->setCapImage (ElementImageFile::load (node, capImage), ControlImages::readOpacity (node));
    fader->setRange (0.0, 1.0, 0.01);
    // Set without notification and before the callback below exists, so a rebuild never writes the
    // value back to the node.
    fader->setValue (TreeValues::getFloat (node, IDs::componentValue), juce::dontSendNotification);

    if (isLinked())
    {
        auto* control = fader.get();
        // The callback needs a raw pointer because `fader` is moved away below; it is stored in
        // the control itself, so it lasts no longer than the control. The write returns through
        // `nodePropertyChanged`, where the silent `setSliderValue` ends the round trip.
        control->onValueChange = [this, control]
        {
            node.setProperty (IDs::componentValue, (float) control->getValue(), nullptr);
        };
    }

    setInnerControl (std::move (fader));
    resized();
}

void VFaderDesign::setSliderValue (float value)
{
    // Before the first update there is no fader and the value is dropped here; `update` reads
    // `componentValue` itself.
    if (auto* fader = getFader())
        fader->setValue (value, juce::dontSendNotification);
}

void VFaderDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::opacity || property == IDs::faderImagePath || property == IDs::faderImageName)
    {
        update();
    }
    else if (property == IDs::linkID)
    {
        // The callback is attached only while building, so gaining or losing a link takes a new
        // fader.
        update();
        repaint();
    }
    else if (property == IDs::componentValue)
    {
        setSliderValue (TreeValues::getFloat (node, IDs::componentValue));
    }
}

void VFaderDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void VFaderDesign::sendMoved (int compIndex, juce::Point<int> delta, bool commandDown)
{
    listeners.call ([&] (Listener& l) { l.componentMoved (compIndex, delta, commandDown); });
}

void VFaderDesign::paintPlaceholder (juce::Graphics& g)
{
    Placeholder::paintMissing (g, getLocalBounds(), "Missing Fader Image");
}
