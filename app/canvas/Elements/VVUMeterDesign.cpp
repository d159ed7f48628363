// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VVUMeterDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/ElementBase/ElementImageFile.h"
#include "canvas/ElementBase/Placeholder.h"

#include "GUI/ControlImages.h"
#include "GUI/VMeter.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    using ElementImageFile::Folder;

    // A moved strip is looked for in the assets folder, and found there it becomes the path.
    const ElementImageFile::Names vuMeterStripImage { IDs::stripImageName, IDs::stripImagePath, "default_vumeter",
                                                      "default_vumeter.png", Folder::images,
                                                      { { Folder::assets, true } } };

    DesignElement::Traits vuMeterTraits()
    {
        DesignElement::Traits traits { ElementKind::vuMeter,
                                       "VU Meter Actions:",
                                       { { DesignElement::actionDuplicate, "Duplicate VU Meter" },
                                         { DesignElement::actionRemove, "Remove VU Meter" } },
                                       "Move VU Meter" };
        traits.rightPressAlsoSelects = true;
        traits.pressWhileInteractive = true;
        return traits;
    }
}

VVUMeterDesign::VVUMeterDesign (const juce::ValueTree& meterNode)
    : DesignElement (meterNode, vuMeterTraits())
{
}

VVUMeterDesign::~VVUMeterDesign() = default;

std::unique_ptr<DesignElement> VVUMeterDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    // The canvas is registered before the element is handed out, so a duplicate request from the
    // menu has a receiver from the start.
    auto meter = std::make_unique<VVUMeterDesign> (node);
    meter->addListener (&canvas);
    return meter;
}

VVUMeter* VVUMeterDesign::getMeter() const
{
    return dynamic_cast<VVUMeter*> (getInnerControl());
}

void VVUMeterDesign::setInteractive (bool shouldBeInteractive)
{
    // A new control only when the mode changes: the canvas hands every new design its modes.
    const auto changed = shouldBeInteractive != isInteractive();
    // The flag is compared before this call and stored before update() runs, because update()
    // reads isInteractive() to build the meter for the right mode. Calling update() first would
    // build the meter for the old mode.
    DesignElement::setInteractive (shouldBeInteractive);

    if (changed)
        update();
}

void VVUMeterDesign::applyCanvasModes (bool previewMode, bool)
{
    setInteractive (previewMode);
}

void VVUMeterDesign::update()
{
    // maxDb is used twice below: as the constant level fed to the meter and as the top of its
    // scale. With readings of -60 and 6 the level is a steady 6 dB on a scale from -60 to 6.
    const auto minDb = TreeValues::getFloat (node, IDs::minReading);
    const auto maxDb = TreeValues::getFloat (node, IDs::maxReading);

    // The meter takes a frame height below one pixel as one pixel.
    setInnerControl (std::make_unique<VVUMeter> (MeterLevels::constant (maxDb), ElementImageFile::load (node, vuMeterStripImage),
                                                 TreeValues::getInt (node, IDs::frameHeight), minDb, maxDb,
                                                 ! isInteractive(), ControlImages::readOpacity (node)));

    writeBoundsToNode (readBoundsMigratingLegacySize());
    // JUCE calls resized() by itself only when the size changes. A rebuild often keeps the size,
    // so the call is made here for the new control.
    resized();
    repaint();
}

void VVUMeterDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // These are the values the meter receives in its constructor, so a change to one of them needs
    // a new meter. Position and size are not in the list, so moving the element does not rebuild
    // it.
    for (const auto* id : { &IDs::minReading, &IDs::maxReading, &IDs::frameHeight, &IDs::opacity,
                            &IDs::stripImagePath, &IDs::stripImageName })
    {
        if (property == *id)
        {
            update();
            return;
        }
    }
}

void VVUMeterDesign::sendDuplicateRequest (int compIndex)
{
    // The index is captured by value and passed on unchanged, so the listener can tell which
    // element to duplicate.
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void VVUMeterDesign::paintPlaceholder (juce::Graphics& g)
{
    Placeholder::paintMissing (g, getLocalBounds(), "Missing VU Meter Image");
}
