// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/ElementBase/ElementKind.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    // Each pairing of word and property becomes a plain function of its own, which the table can
    // store as a pointer. The number follows the word directly: a knob whose `knobIndex` is 3 is
    // named "Knob3".
    template <const char* prefix, const juce::Identifier& indexProperty>
    juce::String numberedName (const juce::ValueTree& node)
    {
        return juce::String (prefix) + juce::String (TreeValues::getInt (node, indexProperty));
    }

    // Kinds without a generated name still get a callable function, so the name column has no null
    // entries.
    juce::String noName (const juce::ValueTree&) { return {}; }

    // A missing `browserMode` counts as "expansion", and so does every value other than exactly
    // "preset".
    juce::String browserName (const juce::ValueTree& node)
    {
        return TreeValues::getString (node, IDs::browserMode, "expansion") == "preset" ? "Preset Browser"
                                                                                       : "Expansion Browser";
    }

    // Named arrays are needed because a string literal cannot be a template argument, while the
    // address of an array with static storage can.
    constexpr char knobWord[] = "Knob", faderWord[] = "Fader", buttonWord[] = "Button", dropDownWord[] = "DropDown",
                   labelWord[] = "Label", meterWord[] = "Meter", vuMeterWord[] = "VU Meter",
                   analyzerWord[] = "Spectrum Analyzer", keyboardWord[] = "Keyboard", drumPadWord[] = "Drum Pad",
                   midiMeterWord[] = "MidiMeter", ledWord[] = "LED";

    // The table is built on the first call, not at program start, and the language guarantees that
    // this happens once. References and pointers into it stay valid until the program ends.
    const std::array<ElementKindInfo, numElementKinds>& table()
    {
        using K = ElementKind;
        using P = ElementPlacement;

        // Row order is part of the contract: `get` uses a kind's index as the row number and does
        // not compare the row's kind, so a new row must sit at the position `toIndex` gives. Some
        // kinds list two spellings of their node type, and both lead to the same row. LEDs take
        // their displayed number from `compIndex`, not from their index property: `compIndex` 7
        // with `ledIndex` 2 reads "LED7".
        static const std::array<ElementKindInfo, numElementKinds> kinds { {
            { K::knob,            { IDs::KNOB },        IDs::knobIndex,         true,  P::nodeBounds, false, numberedName<knobWord, IDs::knobIndex> },
            { K::fader,           { IDs::FADER },       IDs::faderIndex,        true,  P::nodeBounds, false, numberedName<faderWord, IDs::faderIndex> },
            { K::button,          { IDs::BUTTON },      IDs::buttonIndex,       true,  P::nodeBounds, false, numberedName<buttonWord, IDs::buttonIndex> },
            { K::dropDown,        { IDs::DROPDOWN },    IDs::dropDownIndex,     true,  P::nodeBounds, false, numberedName<dropDownWord, IDs::dropDownIndex> },
            { K::label,           { IDs::LABEL },       IDs::labelIndex,        true,  P::nodeBounds, false, numberedName<labelWord, IDs::labelIndex> },
            { K::meter,           { IDs::METER },       IDs::meterIndex,        true,  P::nodeBounds, false, numberedName<meterWord, IDs::meterIndex> },
            { K::browser,         { IDs::ASSETBROWSER }, IDs::browserIndex,     false, P::selfPlaced, false, browserName },
            { K::vuMeter,         { IDs::VUMETER },     IDs::vuMeterIndex,      true,  P::nodeBounds, false, numberedName<vuMeterWord, IDs::vuMeterIndex> },
            { K::analyzer,        { IDs::ANALYZER },    IDs::analyzerIndex,     true,  P::nodeBounds, false, numberedName<analyzerWord, IDs::analyzerIndex> },
            { K::keyboard,        { IDs::KEYBOARD },    IDs::keyboardIndex,     true,  P::nodeBounds, false, numberedName<keyboardWord, IDs::keyboardIndex> },
            { K::drumPad,         { IDs::DRUMPAD },     IDs::drumIndex,         true,  P::nodeBounds, false, numberedName<drumPadWord, IDs::drumIndex> },
            { K::midiMeter,       { IDs::MIDIMETER },   IDs::midiMeterIndex,    true,  P::nodeBounds, false, numberedName<midiMeterWord, IDs::midiMeterIndex> },
            { K::vendorButton,    { IDs::VENDORBUTTON }, IDs::vendorButtonIndex, true, P::nodeBounds, false, noName },
            { K::staticImage,     { IDs::STATICIMAGE }, IDs::staticImageIndex,  true,  P::nodeBounds, false, noName },
            { K::visualEQ,        { IDs::VisualEQ },    IDs::visualEQIndex,     false, P::selfPlaced, false, noName },
            { K::tabbedContainer, { IDs::TABBEDCONTAINER, IDs::TabbedContainer }, IDs::tabbedContainerIndex, true, P::nodeBounds, true, noName },
            { K::panelContainer,  { IDs::PanelContainer, IDs::PANELCONTAINER },   IDs::index,               true, P::nodeBounds, true, noName },
            { K::led,             { IDs::LED, IDs::Led }, IDs::ledIndex,        false, P::ledBounds,  false, numberedName<ledWord, IDs::compIndex> },
        } };

        return kinds;
    }
}

namespace ElementKinds
{
const std::array<ElementKindInfo, numElementKinds>& all()
{
    return table();
}

const ElementKindInfo& get (ElementKind kind)
{
    // There is no bounds check, so `kind` must be one of the real enumerators.
    return table()[(size_t) toIndex (kind)];
}

// A linear search over each row and each of its node types. Identifiers compare case-sensitively,
// so "LED" and "Led" match only because both are listed. A type that is not in the table gives
// null, which the caller has to test for.
const ElementKindInfo* find (const juce::Identifier& nodeType)
{
    for (const auto& info : table())
        for (const auto& type : info.nodeTypes)
            if (type == nodeType)
                return &info;

    return nullptr;
}

const std::vector<ImagePool>& imagePools()
{
    using K = ElementKind;

    // Each row ties one image name property to the kinds that use it. Knobs and VU meters share
    // `stripImageName`, so they form one pool. Buttons, meters and MIDI meters appear twice, since
    // their on and off images are separate properties; code looking up a kind must therefore not
    // stop at the first match.
    static const std::vector<ImagePool> pools {
        { { K::knob, K::vuMeter },                IDs::stripImageName },
        { { K::button, K::meter, K::midiMeter },  IDs::onImageName },
        { { K::button, K::meter, K::midiMeter },  IDs::offImageName },
        { { K::fader },                           IDs::faderImageName },
        { { K::drumPad },                         IDs::drumImageName },
    };

    return pools;
}
}
