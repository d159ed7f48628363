// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/ElementKind.h"

#include <functional>
#include <memory>

class DesignElement;
class GUIView;

/** The registry of design-element makers, one per element kind.

    A maker builds the design of one node (already a child of the GUI tree) and registers the
    canvas as a listener of it; the canvas does the rest (list, name, child, update). Each kind's
    file offers its maker and the table in ElementMakers.cpp names it, so the canvas never
    branches on the kind. A kind without a maker has no design yet: its nodes stay in the tree
    and are numbered, but nothing is drawn for them.

    Message thread only.
*/
using ElementMaker = std::function<std::unique_ptr<DesignElement> (const juce::ValueTree& node, GUIView& canvas)>;

namespace ElementMakers
{
    /** The kind's maker; an empty function for a kind whose design is not built. */
    const ElementMaker& get (ElementKind kind);

    /** Puts another maker in place of a kind's for the life of the object (tests use it for
        kinds whose designs come later). */
    class ScopedOverride
    {
    public:
        ScopedOverride (ElementKind kind, ElementMaker maker);
        ~ScopedOverride();

    private:
        ElementKind kind;
        ElementMaker previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
}
