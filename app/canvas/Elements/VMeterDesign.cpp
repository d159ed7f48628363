// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VMeterDesign.h"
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

    // A meter looks for a moved image in the images folder only and never rewrites its paths.
    const ElementImageFile::Names meterOnImage { IDs::onImageName, IDs::onImagePath, "default_onmeter",
                                                 "default_onmeter.png", Folder::images,
                                                 { { Folder::images, false } } };
    const ElementImageFile::Names meterOffImage { IDs::offImageName, IDs::offImagePath, "default_offmeter",
                                                  "default_offmeter.png", Folder::images,
                                                  { { Folder::images, false } } };

    DesignElement::Traits meterTraits()
    {
        DesignElement::Traits traits { ElementKind::meter,
                                       "Meter Actions:",
                                       { { DesignElement::actionDuplicate, "Duplicate Meter" },
                                         { DesignElement::actionRemove, "Remove Meter" } },
                                       "Move meter" };
        traits.rightPressAlsoSelects = true;
        traits.pressWhileInteractive = true;
        return traits;
    }
}

VMeterDesign::VMeterDesign (const juce::ValueTree& meterNode)
    : DesignElement (meterNode, meterTraits())
{
}

VMeterDesign::~VMeterDesign() = default;

std::unique_ptr<DesignElement> VMeterDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto meter = std::make_unique<VMeterDesign> (node);
    // The listener is added here, while the concrete type is still known; the caller only receives
    // a DesignElement. The list keeps a plain pointer, so the canvas has to outlive the meter or
    // be removed from it first.
    meter->addListener (&canvas);
    return meter;
}

VMeter* VMeterDesign::getMeter() const
{
    // The cast also gives null when there is no inner control, so callers must check the result.
    return dynamic_cast<VMeter*> (getInnerControl());
}

void VMeterDesign::setInteractive (bool shouldBeInteractive)
{
    // A new control only when the mode changes: the canvas hands every new design its modes.
    const auto changed = shouldBeInteractive != isInteractive();
    // The flag is stored before update runs, because update reads isInteractive() when it builds
    // the new meter. The comparison above has to come before this call, or it would never see a
    // change.
    DesignElement::setInteractive (shouldBeInteractive);

    if (changed)
        update();
}

void VMeterDesign::applyCanvasModes (bool previewMode, bool)
{
    // The second flag, test mode, is ignored on purpose: only the preview makes a meter
    // interactive.
    setInteractive (previewMode);
}

// Builds a complete new VMeter each time instead of changing the present one, since the images,
// range, mode and opacity are all handed to its constructor. A pointer from getMeter must
// therefore not be kept across this call; ask for it again afterwards.
void VMeterDesign::update()
{
    // The upper limit serves both as the end of the scale and as the constant level: with a range
    // of -60 to 6 the meter is fed 6 and so stands at the top.
    const auto minDb = TreeValues::getFloat (node, IDs::minReading);
    const auto maxDb = TreeValues::getFloat (node, IDs::maxReading);

    // No live level while designing: the meter shows full scale.
    setInnerControl (std::make_unique<VMeter> (MeterLevels::constant (maxDb),
                                               ElementImageFile::load (node, meterOffImage),
                                               ElementImageFile::load (node, meterOnImage),
                                               minDb, maxDb, ! isInteractive(), ControlImages::readOpacity (node)));

    writeBoundsToNode (readBoundsMigratingLegacySize());
    // Called by hand because JUCE calls resized only when the size changes, and a rebuild can
    // leave the size as it was.
    resized();
    repaint();
}

void VMeterDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // The list must hold the properties that update hands to the meter's constructor; one that is
    // left out would leave the old picture standing until another rebuild. A match rebuilds once
    // and returns, while a property outside the list causes nothing here.
    for (const auto* id : { &IDs::minReading, &IDs::maxReading, &IDs::frameHeight, &IDs::opacity, &IDs::onImagePath,
                            &IDs::offImagePath, &IDs::onImageName, &IDs::offImageName })
    {
        if (property == *id)
        {
            update();
            return;
        }
    }
}

void VMeterDesign::sendDuplicateRequest (int compIndex)
{
    // The index is captured by value and passed on as it is; the duplicate itself is left to the
    // listeners.
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void VMeterDesign::paintPlaceholder (juce::Graphics& g)
{
    Placeholder::paintMissing (g, getLocalBounds(), "Missing Meter Images");
}
