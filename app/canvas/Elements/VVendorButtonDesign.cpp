// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VVendorButtonDesign.h"
#include "canvas/Canvas/GUIView.h"

#include "GUI/VVendorButton.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    DesignElement::Traits vendorButtonTraits()
    {
        DesignElement::Traits traits { ElementKind::vendorButton,
                                       "Vendor Button Actions:",
                                       { { DesignElement::actionDuplicate, "Duplicate Button" },
                                         { DesignElement::actionRemove, "Remove Button" } },
                                       "Moving Vendor Button" };
        traits.rightPressAlsoSelects = true;
        traits.pressWhileInteractive = true;
        return traits;
    }
}

VVendorButtonDesign::VVendorButtonDesign (const juce::ValueTree& buttonNode)
    : DesignElement (buttonNode, vendorButtonTraits())
{
}

VVendorButtonDesign::~VVendorButtonDesign() = default;

std::unique_ptr<DesignElement> VVendorButtonDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto button = std::make_unique<VVendorButtonDesign> (node);
    button->addListener (&canvas);
    return button;
}

VVendorButton* VVendorButtonDesign::getButton() const
{
    // The result is null before the first update(), so callers must test it, as
    // nodePropertyChanged() does.
    return dynamic_cast<VVendorButton*> (getInnerControl());
}

void VVendorButtonDesign::setInteractive (bool shouldBeInteractive)
{
    // A new control only when the mode changes: the canvas hands every new design its modes.
    const auto changed = shouldBeInteractive != isInteractive();
    // update() reads isInteractive() to decide whether a click opens the vendor window, so the
    // flag has to be stored before the rebuild.
    DesignElement::setInteractive (shouldBeInteractive);

    if (changed)
        update();
}

void VVendorButtonDesign::applyCanvasModes (bool previewMode, bool)
{
    setInteractive (previewMode);
}

void VVendorButtonDesign::update()
{
    // Each update starts from a new button, so a click handler set for preview cannot linger after
    // the return to design mode.
    auto button = std::make_unique<VVendorButton>();
    button->setColours (ColourText::getColour (node, IDs::buttonOffColor), ColourText::getColour (node, IDs::buttonOnColor),
                        ColourText::getColour (node, IDs::textOffColor), ColourText::getColour (node, IDs::textOnColor),
                        ColourText::getColour (node, IDs::borderColor));
    button->setClickingTogglesState (true);
    // The state comes from the node. Nothing in this class writes a clicked state back, so the
    // next rebuild starts from the stored toggleState again.
    button->setToggleState (TreeValues::getBool (node, IDs::toggleState), juce::dontSendNotification);

    if (isInteractive())
    {
        // Name and address are copied only here. nodePropertyChanged() does not react to them, so
        // an edit made in design mode is picked up when preview is switched on and the button is
        // rebuilt.
        vendorUrl = TreeValues::getString (node, IDs::vendorUrl);
        vendorName = TreeValues::getString (node, IDs::vendorName);
        // Capturing this is sound because the button is handed to this element as its inner
        // control below.
        button->onClick = [this] { launchVendorInfo(); };
    }

    setInnerControl (std::move (button));
    writeBoundsToNode (readBoundsMigratingLegacySize());
    resized();
}

void VVendorButtonDesign::launchVendorInfo()
{
    // The address comes from a project file: only web links are ever opened.
    if (vendorUrl.trim().isNotEmpty() && ! VendorLink::makeTarget (vendorUrl).has_value())
        juce::Logger::writeToLog ("VVendorButtonDesign: vendor address refused (only http and https are opened): " + vendorUrl);

    // The check above only decides about the log line. The window is launched for an empty or
    // refused address as well.
    vendorInfo.launch (vendorName, vendorUrl, getParentComponent());
}

void VVendorButtonDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // Colours are applied by a full rebuild, while a new toggleState is set on the existing
    // button.
    if (property == IDs::buttonOnColor || property == IDs::buttonOffColor || property == IDs::textOffColor
        || property == IDs::textOnColor || property == IDs::borderColor)
    {
        update();
    }
    else if (property == IDs::toggleState)
    {
        // A notification would count as a click in JUCE, and in preview that would open the vendor
        // window on a mere property change.
        if (auto* button = getButton())
            button->setToggleState (TreeValues::getBool (node, IDs::toggleState), juce::dontSendNotification);
    }
}

void VVendorButtonDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}
