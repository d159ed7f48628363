// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ImageReferences.h"

#include "Parameters/Identifiers.h"

namespace ImageReferences
{
namespace
{
    // Holds references, not copies: the identifiers must outlive the table, and each Reference
    // built from a row binds to the same objects.
    struct ImageProperty
    {
        const juce::Identifier& file;
        const juce::Identifier& name;
    };

    // One row per element type; both flags are copied unchanged into each Reference the row
    // yields.
    struct ElementImages
    {
        const juce::Identifier& type;
        std::vector<ImageProperty> properties;
        bool scaleStrip;
        bool fitHeight;
    };

    const std::vector<ElementImages>& imageTable()
    {
        // Built on the first call and constant afterwards, so later calls only read it.
        static const std::vector<ElementImages> table {
            { IDs::KNOB,        { { IDs::stripImagePath, IDs::stripImageName } }, true, false },
            { IDs::FADER,       { { IDs::faderImagePath, IDs::faderImageName } }, false, false },
            { IDs::BUTTON,      { { IDs::onImagePath, IDs::onImageName }, { IDs::offImagePath, IDs::offImageName } }, false, false },
            { IDs::METER,       { { IDs::onImagePath, IDs::onImageName }, { IDs::offImagePath, IDs::offImageName } }, false, false },
            { IDs::VUMETER,     { { IDs::stripImagePath, IDs::stripImageName } }, true, false },
            { IDs::DRUMPAD,     { { IDs::drumImagePath, IDs::drumImageName } }, false, true },
            { IDs::MIDIMETER,   { { IDs::onImagePath, IDs::onImageName }, { IDs::offImagePath, IDs::offImageName } }, false, false },
            { IDs::STATICIMAGE, { { IDs::staticImagePath, IDs::staticImageName } }, false, false },
        };
        return table;
    }

    // Adds a node's own images before those of its children, which gives tree order. A BUTTON
    // yields two entries, the on image and then the off image, even when the properties are unset;
    // their names and paths then read as empty strings.
    void collectElementReferences (const juce::ValueTree& node, std::vector<Reference>& references)
    {
        for (const auto& row : imageTable())
            if (node.hasType (row.type))
                for (const auto& property : row.properties)
                    references.push_back ({ node, property.file, property.name, false, row.scaleStrip, row.fitHeight });

        // A node without a row is still searched for children. Skipping IMAGES or LAYERS leaves
        // out the whole subtree beneath it.
        for (const auto& child : node)
            if (! child.hasType (IDs::IMAGES) && ! child.hasType (IDs::LAYERS))
                collectElementReferences (child, references);
    }
}

std::vector<Reference> of (const juce::ValueTree& design, bool withBackground)
{
    std::vector<Reference> references;

    // The background belongs to the design node itself and has no row in the table, so it is added
    // here.
    if (withBackground)
        references.push_back ({ design, IDs::bgImagePath, IDs::bgImageName, true, false, false });

    // The design node is matched against the table too, so a single element can be passed as the
    // root.
    collectElementReferences (design, references);
    return references;
}
}
