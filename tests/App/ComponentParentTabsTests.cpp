// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Shell/ComponentParentTabs.h"

#include <gtest/gtest.h>

namespace
{
    juce::ValueTree element (const juce::Identifier& type, int x, int y, const juce::String& parentTab = {})
    {
        juce::ValueTree node (type);
        node.setProperty (IDs::x, x, nullptr);
        node.setProperty (IDs::y, y, nullptr);
        node.setProperty (IDs::w, 20, nullptr);
        node.setProperty (IDs::h, 20, nullptr);

        if (parentTab.isNotEmpty())
            node.setProperty (IDs::parentTabId, parentTab, nullptr);

        return node;
    }

    juce::String tabOf (const juce::ValueTree& node) { return node[IDs::parentTabId].toString(); }
}

TEST (ComponentParentTabs, ElementsOnATabbedContainerJoinATab)
{
    auto project = createProjectState (createBlankGUIState());
    auto gui = project.getChildWithName (IDs::GUI);

    auto container = createTabbedContainerState (0, 1, 0, 0, 300, 200);
    container.setProperty (IDs::activeTabIndex, 7, nullptr);   // limited to the last tab
    const auto tabs = container.getChildWithName (IDs::TABS);
    ASSERT_EQ (tabs.getNumChildren(), 3);
    const auto first = tabs.getChild (0)[IDs::tabId].toString();
    const auto last = tabs.getChild (2)[IDs::tabId].toString();

    gui.appendChild (container, nullptr);
    gui.appendChild (element (IDs::KNOB, 10, 10, first), nullptr);
    auto follower = element (IDs::KNOB, 100, 100);
    gui.appendChild (follower, nullptr);
    auto outside = element (IDs::LABEL, 500, 500);
    gui.appendChild (outside, nullptr);
    auto stillFollowing = element (IDs::BUTTON, 150, 50);
    gui.appendChild (stillFollowing, nullptr);
    gui.appendChild (createPanelContainerState (0, 600, 0, {}), nullptr);
    auto afterPanel = element (IDs::KNOB, 40, 40);
    gui.appendChild (afterPanel, nullptr);
    auto edge = element (IDs::KNOB, 290, 190);   // centre at (300, 200): just outside
    gui.appendChild (edge, nullptr);

    assignComponentParentTabs (project);

    EXPECT_EQ (tabOf (follower), first) << "follows the tab of the element before it";
    EXPECT_EQ (tabOf (outside), "");
    EXPECT_EQ (tabOf (stillFollowing), first) << "an element outside leaves the last tab as it was";
    EXPECT_EQ (tabOf (afterPanel), last) << "after a panel the active tab is taken again";
    EXPECT_EQ (tabOf (edge), "");
}

TEST (ComponentParentTabs, ADesignWithoutTabbedContainersKeepsItsElements)
{
    auto project = createProjectState (createBlankGUIState());
    auto gui = project.getChildWithName (IDs::GUI);
    auto knob = element (IDs::KNOB, 10, 10);
    gui.appendChild (knob, nullptr);
    const auto before = knob.createCopy();

    assignComponentParentTabs (project);
    EXPECT_TRUE (knob.isEquivalentTo (before));
}
