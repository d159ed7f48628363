// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The eighteen kinds of element a face holds, and what the design canvas needs to know about
    each: which node types select it, which property numbers it among its own kind, how the
    canvas names and places its design, and which of its images it shares with other kinds.

    The canvas keeps one list of designs per kind, in the order below; a design's place in its
    list is the node's per-kind index (`knobIndex` ...). Everything here is constant data; any
    thread may read it.
*/
enum class ElementKind
{
    knob, fader, button, dropDown, label, meter, browser, vuMeter, analyzer, keyboard, drumPad,
    midiMeter, vendorButton, staticImage, visualEQ, tabbedContainer, panelContainer, led
};

inline constexpr int numElementKinds = 18;

inline constexpr int toIndex (ElementKind kind) noexcept { return static_cast<int> (kind); }

/** Where the canvas puts the design of a node. */
enum class ElementPlacement
{
    nodeBounds,     ///< at the node's `x`, `y`, `w`/`width`, `h`/`height`
    ledBounds,      ///< at `x`, `y`, `w`, `h` with a 24 x 24 default, then the design updates itself
    selfPlaced      ///< the design places itself from its node
};

struct ElementKindInfo
{
    ElementKind kind;

    /** The node types of the kind; the first is the one new nodes get. */
    std::vector<juce::Identifier> nodeTypes;

    /** The property holding the node's index among its own kind. */
    juce::Identifier indexProperty;

    /** True when the canvas finds the design by that index (false: by the node itself). */
    bool addressedByIndex;

    ElementPlacement placement;

    /** Panel and tabbed containers: elements can be members of them. */
    bool isContainer;

    /** The component name of the design of `node` (empty for kinds that get none). */
    juce::String (*componentName) (const juce::ValueTree& node);
};

namespace ElementKinds
{
    const ElementKindInfo& get (ElementKind kind);

    /** The kind a node type selects, or null for a node that is no element (LAYERS, IMAGES ...). */
    const ElementKindInfo* find (const juce::Identifier& nodeType);

    const std::array<ElementKindInfo, numElementKinds>& all();

    /** Names of images that designs of several kinds share. When a design leaves the canvas,
        each image it names is dropped from the face's IMAGES unless a design of one of the
        pool's kinds still names it. */
    struct ImagePool
    {
        std::vector<ElementKind> kinds;
        juce::Identifier nameProperty;
    };

    const std::vector<ImagePool>& imagePools();
}
