// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VView;

/** A panel of the face: a filled rounded rectangle that holds its controls. LED and toggle
    elements are drawn as panels without an id. It takes clicks for itself and its children. */
class PanelComponent : public juce::Component
{
public:
    PanelComponent (juce::Colour bgColour, const juce::String& panelId = {});
    ~PanelComponent() override;

    juce::Colour bgColour;
    juce::String panelId;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelComponent)
};

/** A tabbed container of the face (tabs at the top). A change of tab puts the face's grouped
    panels back into their design visibility. */
class VViewTabbedComponent : public juce::TabbedComponent
{
public:
    VViewTabbedComponent (VView& owner, int containerIndex);
    ~VViewTabbedComponent() override;

    VView& owner;
    int containerIndex;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VViewTabbedComponent)
};

/** One page of a tabbed container, named by its tab id; follows its TAB node's
    `tabContentColor` while the face lives. */
class TabContentComponent : public juce::Component,
                            private juce::ValueTree::Listener
{
public:
    TabContentComponent (juce::Colour bgColour, const juce::ValueTree& tabNode);
    ~TabContentComponent() override;

    juce::Colour bgColour;
    juce::ValueTree tabNode;

    void paint (juce::Graphics& g) override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabContentComponent)
};
