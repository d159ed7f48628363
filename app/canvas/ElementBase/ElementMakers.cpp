// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/ElementBase/ElementMakers.h"
#include "canvas/ElementBase/DesignElement.h"
#include "canvas/Elements/VKnobDesign.h"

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
            {},                     // fader
            {},                     // button
            {},                     // drop-down
            {},                     // label
            {},                     // meter
            {},                     // browser
            {},                     // VU meter
            {},                     // analyzer
            {},                     // keyboard
            {},                     // drum pad
            {},                     // MIDI meter
            {},                     // vendor button
            {},                     // static image
            {},                     // visual EQ
            {},                     // tabbed container
            {},                     // panel container
            {},                     // LED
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
