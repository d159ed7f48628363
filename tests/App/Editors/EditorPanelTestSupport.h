// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the tests of the dock's editor panels.

#include "App/AppTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>

namespace AppTests
{
    /** The titles of the open sections of a property panel. */
    inline juce::StringArray openSections (const juce::PropertyPanel& panel)
    {
        juce::StringArray open;
        const auto titles = panel.getSectionNames();

        for (int i = 0; i < titles.size(); ++i)
            if (panel.isSectionOpen (i))
                open.add (titles[i]);

        return open;
    }

    inline bool isOpen (const juce::PropertyPanel& panel, const juce::String& title)
    {
        const auto index = panel.getSectionNames().indexOf (title);
        return index >= 0 && panel.isSectionOpen (index);
    }

    /** The first row with that label whose section has that title. Sections are the row's
        parent; their names are the titles. */
    inline juce::PropertyComponent* findRow (juce::Component& root, const juce::String& section, const juce::String& label)
    {
        for (auto* row : findRows (root))
            if (row->getName() == label && row->getParentComponent() != nullptr
                && row->getParentComponent()->getName() == section)
                return row;

        return nullptr;
    }

    /** The row labels of one section, in order. */
    inline juce::StringArray rowLabels (juce::Component& root, const juce::String& section)
    {
        juce::StringArray labels;

        for (auto* row : findRows (root))
            if (row->getParentComponent() != nullptr && row->getParentComponent()->getName() == section)
                labels.add (row->getName());

        return labels;
    }

    /** Writes a section-state file as a user (or a damaged disk) might have left it. */
    inline void writeSectionState (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }
}
