// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VMidiMeterDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/ElementBase/ElementImageFile.h"

#include "GUI/ControlImages.h"
#include "GUI/VMidiMeter.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    using ElementImageFile::Folder;

    // The lamp's default images lie in the assets folder itself; a moved image is looked for
    // in the images folder, and the stored path stays as it is.
    const ElementImageFile::Names midiMeterOnImage { IDs::onImageName, IDs::onImagePath, "default_onButton",
                                                     "default_onButton.png", Folder::assets,
                                                     { { Folder::images, false } } };
    const ElementImageFile::Names midiMeterOffImage { IDs::offImageName, IDs::offImagePath, "default_offButton",
                                                      "default_offButton.png", Folder::assets,
                                                      { { Folder::images, false } } };

    DesignElement::Traits midiMeterTraits()
    {
        DesignElement::Traits traits { ElementKind::midiMeter,
                                       "Midi Meter Actions:",
                                       { { DesignElement::actionDuplicate, "Duplicate Midi Meter" },
                                         { DesignElement::actionRemove, "Remove Midi Meter" } },
                                       "Moving MIDI meter" };
        traits.rightPressAlsoSelects = true;
        traits.pressWhileInteractive = true;
        return traits;
    }
}

// Only a reference to the keyboard state is kept, and every rebuilt lamp is given it again, so the
// state must live longer than this element.
VMidiMeterDesign::VMidiMeterDesign (const juce::ValueTree& meterNode, juce::MidiKeyboardState& state)
    : DesignElement (meterNode, midiMeterTraits()), keyboardState (state)
{
}

VMidiMeterDesign::~VMidiMeterDesign() = default;

std::unique_ptr<DesignElement> VMidiMeterDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    // The canvas plays two parts here: it supplies the keyboard state that the lamp watches, and
    // it becomes the listener that receives the duplicate requests.
    auto meter = std::make_unique<VMidiMeterDesign> (node, canvas.getKeyboardState());
    meter->addListener (&canvas);
    return meter;
}

VMidiMeter* VMidiMeterDesign::getLamp() const
{
    // Null before the first update, which is why updateToggleState tests the result.
    return dynamic_cast<VMidiMeter*> (getInnerControl());
}

void VMidiMeterDesign::setInteractive (bool shouldBeInteractive)
{
    // A new control only when the mode changes: the canvas hands every new design its modes.
    const auto changed = shouldBeInteractive != isInteractive();
    // Must come after the comparison and before update: the new lamp takes its design or live mode
    // from the flag stored here.
    DesignElement::setInteractive (shouldBeInteractive);

    if (changed)
        update();
}

void VMidiMeterDesign::applyCanvasModes (bool previewMode, bool)
{
    // Test mode, the unnamed second flag, has no effect on the lamp.
    setInteractive (previewMode);
}

void VMidiMeterDesign::update()
{
    // The lamp takes its images, mode and opacity at construction, so a change to one of them
    // means a new lamp. The negated flag makes it a design lamp whenever the element is not
    // interactive.
    setInnerControl (std::make_unique<VMidiMeter> (keyboardState, ElementImageFile::load (node, midiMeterOnImage),
                                                   ElementImageFile::load (node, midiMeterOffImage), ! isInteractive(),
                                                   ControlImages::readOpacity (node)));
    // Comes after setInnerControl because updateToggleState finds the lamp through getLamp.
    // Without this call a rebuilt lamp would not be given the node's toggleState until that
    // property next changed.
    updateToggleState();

    writeBoundsToNode (readBoundsMigratingLegacySize());
    // The new lamp needs a layout pass even when the element keeps its size, in which case JUCE
    // would not call resized by itself.
    resized();
}

void VMidiMeterDesign::updateToggleState()
{
    // The property can change before there is a lamp. Nothing is lost then, as update reads the
    // value again when it builds one.
    if (auto* lamp = getLamp())
        lamp->setDesignerToggleState (TreeValues::getBool (node, IDs::toggleState));
}

void VMidiMeterDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // Two costs are kept apart: the image and opacity properties need a full rebuild that loads
    // both images again, while toggleState is only passed to the lamp already in place.
    if (property == IDs::opacity || property == IDs::onImagePath || property == IDs::offImagePath
        || property == IDs::onImageName || property == IDs::offImageName)
        update();
    else if (property == IDs::toggleState)
        updateToggleState();
}

void VMidiMeterDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}
