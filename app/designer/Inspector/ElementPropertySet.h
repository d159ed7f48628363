// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What an element page builder returns: new rows in three ordered lists, shown by the
    inspector as the sections "<kind> - General", " - Style" and " - Control" (an empty list
    gives no section).

    The record does not own its rows: the inspector's panel takes them when it adds a list as a
    section. A record whose rows are never handed to a panel must have them deleted by whoever
    holds it (`deleteRows`). Moving a record moves its lists. */
struct ElementPropertySet
{
    juce::Array<juce::PropertyComponent*> general, style, control;

    int size() const noexcept { return general.size() + style.size() + control.size(); }

    /** Deletes every row and empties the lists; for rows no panel took. */
    void deleteRows()
    {
        for (auto* list : { &general, &style, &control })
        {
            for (auto* row : *list)
                delete row;

            list->clear();
        }
    }
};

/** The same record under the name the inspector's page builders also use. */
using PropertySections = ElementPropertySet;
