// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

/** Copies of element nodes for duplicate and paste, and the container ids a copy must not
    share with its original.

    Membership of panels and tab pages is by reference (`parentPanelId` = a panel's `panelId`,
    `parentTabId` = a page's `tabId`), so a container copy that kept its original's ids would
    share the original's members: moving either container would move them. A tabbed container
    copy therefore gets fresh tab ids, and the elements copied together with it are moved onto
    the matching pages of the copy. Pure tree work; message thread only.
*/
namespace ElementCopies
{
    /** A new random id: 32 lower-case hexadecimal digits. */
    juce::String makeFreshId();

    /** A deep copy of an element node: same type, properties and descendants. */
    juce::ValueTree copyOf (const juce::ValueTree& element);

    /** Old tab id -> new tab id, over one duplicate or paste. */
    using RenamedTabs = std::map<juce::String, juce::String>;

    /** Gives every page (TABS/TAB) of a tabbed container copy a fresh `tabId` and records the
        renaming; nothing for other nodes. */
    void renewTabIds (juce::ValueTree copy, RenamedTabs& renamed);

    /** Moves a copy onto the renamed page when its `parentTabId` was renamed. */
    void followRenamedTabs (juce::ValueTree copy, const RenamedTabs& renamed);
}
