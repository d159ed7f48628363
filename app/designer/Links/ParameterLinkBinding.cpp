// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Links/ParameterLinkBinding.h"

#include "Parameters/Identifiers.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/TreeValues.h"

// Carries values from linked parameters to the controls of the GUI tree. ParameterLinkBinding
// keeps one ParameterLinkHandler for the current preset; its onValueChanged callback leads here,
// where the element's type picks the kind of control and its index property the one to set.
// Elements of other types, and indices that are missing or out of range, are ignored.
void showLinkedValue (LinkedDesigns& designs, const juce::ValueTree& element, float value)
{
    using Kind = LinkedDesigns::Kind;

    const auto show = [&] (Kind kind, const juce::Identifier& indexProperty)
    {
        const auto index = TreeValues::getInt (element, indexProperty, -1);

        if (index < 0 || index >= designs.getNumDesigns (kind))
            return;

        if (kind == Kind::dropDown)
            designs.setDropDownNormalisedValue (index, value);
        else
            designs.setSliderValue (kind, index, value);
    };

    if (element.hasType (IDs::KNOB))
        show (Kind::knob, IDs::knobIndex);
    else if (element.hasType (IDs::FADER))
        show (Kind::fader, IDs::faderIndex);
    else if (element.hasType (IDs::DROPDOWN))
        show (Kind::dropDown, IDs::dropDownIndex);
}

//==============================================================================
ParameterLinkBinding::ParameterLinkBinding (juce::ValueTree gui, ParameterLinkHandler::Clock clockToUse)
    : guiTree (std::move (gui)), clock (std::move (clockToUse))
{
}

void ParameterLinkBinding::setCurrentPreset (PresetParameters* preset)
{
    // A null preset changes nothing: the handler of the previous one stays in place.
    if (preset != nullptr)
        setCurrentPresetTree (preset->getPresetState());
}

void ParameterLinkBinding::setCurrentPresetTree (const juce::ValueTree& presetTree)
{
    // The old handler goes first, so only one handler ever listens to the GUI tree.
    handler.reset();
    handler = std::make_unique<ParameterLinkHandler> (guiTree, presetTree, clock);

    handler->onValueChanged = [this] (juce::ValueTree element, float value)
    {
        // Checked at each call, so values that arrive while no designs are set are dropped.
        if (designs != nullptr)
            showLinkedValue (*designs, element, value);
    };

    // Comes last, so the callback is already in place for anything the sync reports.
    handler->sync();
}
