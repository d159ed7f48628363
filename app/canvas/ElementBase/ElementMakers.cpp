// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/ElementBase/ElementMakers.h"
#include "canvas/ElementBase/DesignElement.h"
#include "canvas/Containers/VPanelContainerDesign.h"
#include "canvas/Containers/VTabbedContainerDesign.h"
#include "canvas/Elements/VButtonDesign.h"
#include "canvas/Elements/VDropDownDesign.h"
#include "canvas/Elements/VDrumPadDesign.h"
#include "canvas/Elements/VExpansionBrowserDesign.h"
#include "canvas/Elements/VFaderDesign.h"
#include "canvas/Elements/VKeyboardDesign.h"
#include "canvas/Elements/VKnobDesign.h"
#include "canvas/Elements/VLabelDesign.h"
#include "canvas/Elements/VLedDesign.h"
#include "canvas/Elements/VMeterDesign.h"
#include "canvas/Elements/VMidiMeterDesign.h"
#include "canvas/Elements/VSpectrumAnalyzerDesign.h"
#include "canvas/Elements/VStaticImageDesign.h"
#include "canvas/Elements/VVUMeterDesign.h"
#include "canvas/Elements/VVendorButtonDesign.h"
#include "canvas/Elements/VisualEQDesign.h"

#include <array>
#include <utility>

namespace
{
    /** One entry per kind, in the order of ElementKind. Kinds whose designs are not built yet
        have none. */
    std::array<ElementMaker, numElementKinds>& makers()
    {
        static std::array<ElementMaker, numElementKinds> table {
            &VKnobDesign::make,     // knob
            &VFaderDesign::make,    // fader
            &VButtonDesign::make,   // button
            &VDropDownDesign::make, // drop-down
            &VLabelDesign::make,    // label
            &VMeterDesign::make,    // meter
            &VExpansionBrowserDesign::make, // browser
            &VVUMeterDesign::make,  // VU meter
            &VSpectrumAnalyzerDesign::make, // analyzer
            &VKeyboardDesign::make, // keyboard
            &VDrumPadDesign::make,  // drum pad
            &VMidiMeterDesign::make, // MIDI meter
            &VVendorButtonDesign::make, // vendor button
            &VStaticImageDesign::make, // static image
            &VisualEQDesign::make,  // visual EQ
            &VTabbedContainerDesign::make, // tabbed container
            &VPanelContainerDesign::make,  // panel container
            &VLedDesign::make,      // LED
        };

        return table;
    }
}

namespace ElementMakers
{
const ElementMaker& get (ElementKind kind)
{
    return makers()[(size_t) toIndex (kind)];
}

ScopedOverride::ScopedOverride (ElementKind k, ElementMaker maker)
    : kind (k), previous (std::exchange (makers()[(size_t) toIndex (k)], std::move (maker)))
{
}

ScopedOverride::~ScopedOverride()
{
    makers()[(size_t) toIndex (kind)] = std::move (previous);
}
}
