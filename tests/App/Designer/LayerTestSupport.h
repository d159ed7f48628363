// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the tests of the layer list and the layer manager.

#include "designer/Layers/LayerRow.h"

#include "Parameters/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

namespace LayerTests
{
    /** Writes every listener call as one line of text, in order. */
    struct RecordingListener final : LayerPanelListener
    {
        // The list grows until takeAll() empties it, so calls left over from one step show up in
        // the text of the next.
        juce::StringArray calls;

        static juce::String flag (bool b) { return b ? "true" : "false"; }

        // Names stand in quotes so that an empty one can still be seen: renaming layer 2 to
        // nothing gives "layerRenamed 2 ''".
        void layerRenamed (int i, const juce::String& n) override              { calls.add ("layerRenamed " + juce::String (i) + " '" + n + "'"); }
        void layerMoved (int from, int to) override                            { calls.add ("layerMoved " + juce::String (from) + " " + juce::String (to)); }
        void layerMovedToGroup (int i, const juce::String& g) override         { calls.add ("layerMovedToGroup " + juce::String (i) + " '" + g + "'"); }
        void activeLayerChanged (int i) override                               { calls.add ("activeLayerChanged " + juce::String (i)); }
        void layerVisibilityChanged (int i, bool v) override                   { calls.add ("layerVisibilityChanged " + juce::String (i) + " " + flag (v)); }
        void layerLockChanged (int i, bool l) override                         { calls.add ("layerLockChanged " + juce::String (i) + " " + flag (l)); }
        // Three decimals keep the text predictable: an opacity of 0.5 is always written "0.500".
        // Values that differ only beyond the third decimal read the same.
        void layerOpacityChanged (int i, float o) override                     { calls.add ("layerOpacityChanged " + juce::String (i) + " " + juce::String (o, 3)); }
        void addLayerRequested() override                                      { calls.add ("addLayerRequested"); }
        void deleteLayerRequested (int i) override                             { calls.add ("deleteLayerRequested " + juce::String (i)); }
        void addGroupRequested() override                                      { calls.add ("addGroupRequested"); }
        void deleteGroupRequested (const juce::String& g) override             { calls.add ("deleteGroupRequested " + g); }
        // The group's id goes in bare and only the name is quoted, so id g1 and name Pads give
        // "groupRenamed g1 'Pads'".
        void groupRenamed (const juce::String& g, const juce::String& n) override { calls.add ("groupRenamed " + g + " '" + n + "'"); }
        void groupExpandedChanged (const juce::String& g, bool e) override     { calls.add ("groupExpandedChanged " + g + " " + flag (e)); }
        void groupVisibilityChanged (const juce::String& g, bool v) override   { calls.add ("groupVisibilityChanged " + g + " " + flag (v)); }
        void groupLockChanged (const juce::String& g, bool l) override         { calls.add ("groupLockChanged " + g + " " + flag (l)); }
        void groupOpacityChanged (const juce::String& g, float o) override     { calls.add ("groupOpacityChanged " + g + " " + juce::String (o, 3)); }

        // Joins the lines recorded since the last take and clears them, so each check covers one
        // step only. Two calls read "addLayerRequested | layerMoved 0 2"; no calls give an empty
        // string.
        juce::String takeAll()
        {
            const auto all = calls.joinIntoString (" | ");
            calls.clear();
            return all;
        }
    };

    // Leaves kind, groupId and expanded as LayerRow itself sets them. The layer index is passed
    // in, since it need not equal the row's place in the list.
    inline LayerRow layerRow (const juce::String& name, int layerIndex, int depth = 0, bool visible = true, bool locked = false)
    {
        LayerRow row;
        row.name = name;
        row.layerIndex = layerIndex;
        row.depth = depth;
        row.visible = visible;
        row.locked = locked;
        return row;
    }

    // Kind 1 is what sets a group row apart from the rows of layerRow(). Visibility, lock and
    // layer index keep LayerRow's own defaults, so a test that needs a hidden or locked group sets
    // that on the result.
    inline LayerRow groupRow (const juce::String& name, const juce::String& id, int depth = 0, bool expanded = true)
    {
        LayerRow row;
        row.kind = 1;
        row.name = name;
        row.groupId = id;
        row.depth = depth;
        row.expanded = expanded;
        return row;
    }

    // A visible, unlocked, fully opaque layer without a parent; the caller appends it where it
    // belongs. The null undo manager keeps this set-up out of any undo history.
    inline juce::ValueTree layerNode (const juce::String& name, const juce::String& id)
    {
        juce::ValueTree node (IDs::LAYER);
        node.setProperty (IDs::layerName, name, nullptr);
        node.setProperty (IDs::layerVisible, true, nullptr);
        node.setProperty (IDs::layerLocked, false, nullptr);
        node.setProperty (IDs::opacity, 1.0, nullptr);
        node.setProperty (IDs::layerID, id, nullptr);
        return node;
    }

    // The name goes under layerName, the same property a layer uses. Unlike layerNode(), no
    // visibility, lock or opacity is written, so those properties are absent until a test adds
    // them.
    inline juce::ValueTree groupNode (const juce::String& name, const juce::String& id, bool expanded = true)
    {
        juce::ValueTree node (IDs::LAYERGROUP);
        node.setProperty (IDs::layerName, name, nullptr);
        node.setProperty (IDs::layerGroupID, id, nullptr);
        node.setProperty (IDs::layerGroupExpanded, expanded, nullptr);
        return node;
    }
}
