// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/FaceContainers.h"
#include "Shared/VView.h"

#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <set>

//==============================================================================
PanelComponent::PanelComponent (juce::Colour colour, const juce::String& id)
    : bgColour (colour), panelId (id)
{
}

PanelComponent::~PanelComponent() = default;

void PanelComponent::paint (juce::Graphics& g)
{
    g.setColour (bgColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}

//==============================================================================
VViewTabbedComponent::VViewTabbedComponent (VView& o, int index)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), owner (o), containerIndex (index)
{
}

VViewTabbedComponent::~VViewTabbedComponent() = default;

void VViewTabbedComponent::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    // An index without a page, such as -1 for no tab, yields null and leaves the panels alone.
    if (getTabContentComponent (newCurrentTabIndex) != nullptr)
        owner.updatePanelVisibility();
}

//==============================================================================
TabContentComponent::TabContentComponent (juce::Colour colour, const juce::ValueTree& node)
    : bgColour (colour), tabNode (node)
{
    // JUCE skips painting what lies behind an opaque component, so only a colour with full alpha
    // may claim it; a translucent page needs its parent drawn first.
    setOpaque (bgColour.getAlpha() == 0xff);

    // JUCE ties listeners to the ValueTree object, not to the node it refers to, so the listener
    // sits on the member that lives as long as the page.
    if (tabNode.isValid())
        tabNode.addListener (this);
}

TabContentComponent::~TabContentComponent()
{
    tabNode.removeListener (this);
}

void TabContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (bgColour);
}

void TabContentComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Listeners also hear of changes in nodes below their own, hence the check of the tree as well
    // as the property.
    if (tree != tabNode || property != IDs::tabContentColor)
        return;

    bgColour = ColourText::getColour (tabNode, IDs::tabContentColor, "ff1a1a1a");
    // The new colour can gain or lose transparency, so the opaque flag is worked out again before
    // the repaint.
    setOpaque (bgColour.getAlpha() == 0xff);
    repaint();
}

//==============================================================================
void VView::loadPanel (const juce::ValueTree& node)
{
    const auto bounds = getNodeBounds (node);
    const auto id = TreeValues::getString (node, IDs::panelId);

    auto panel = std::make_unique<PanelComponent> (ColourText::getColour (node, IDs::bgColor, "ff2a2a2a"), id);
    panel->setBounds (bounds);
    panel->setName ("Panel:" + id);

    // The map holds a plain pointer, and a second panel with the same id takes over the entry.
    // Panels without an id are not entered.
    if (id.isNotEmpty())
        containersById[id] = panel.get();

    addToFace (*panel);
    registerNode (node, panel.get());
    placeComponent (panel.get(), node);
    // Ownership moves last, because the calls above still need the pointer. The panel keeps its
    // address, so the pointers already registered stay valid.
    otherComponents.push_back (std::move (panel));
}

void VView::loadTabbedContainer (const juce::ValueTree& node)
{
    constexpr int tabBarDepth = 30;

    const auto bounds = getNodeBounds (node);
    const auto activeTabIndex = TreeValues::getInt (node, IDs::activeTabIndex);
    // This is the position the container will take in tabbedContainers, so it must be read before
    // the push_back at the end.
    const auto containerIndex = (int) tabbedContainers.size();
    const auto tabsNode = node.getChildWithName (IDs::TABS);

    if (! tabsNode.isValid())
        return;

    auto tabs = std::make_unique<VViewTabbedComponent> (*this, containerIndex);
    tabs->setBounds (bounds);
    tabs->setTabBarDepth (tabBarDepth);
    tabs->setOutline (0);

    for (int i = 0; i < tabsNode.getNumChildren(); ++i)
    {
        const auto tab = tabsNode.getChild (i);
        const auto name = TreeValues::getString (tab, IDs::tabName, "Tab " + juce::String (i + 1));
        const auto tabColourText = TreeValues::getString (tab, IDs::tabColor, "ff263238");
        const auto tabId = TreeValues::getString (tab, IDs::tabId);
        // The page colour falls back to the tab's colour, and through that to ff263238 when
        // neither is given.
        const auto pageColourText = TreeValues::getString (tab, IDs::tabContentColor, tabColourText);

        // Created with plain new because the tabbed component takes ownership: the true passed to
        // addTab makes it delete the page.
        auto* page = new TabContentComponent (ColourText::toColour (pageColourText), tab);
        page->setName (tabId);

        if (tabId.isNotEmpty())
            containersById[tabId] = page;

        tabs->addTab (name, ColourText::toColour (tabColourText), page, true);
        // The page fills what the tab bar leaves: a 400 by 300 container gives a page of 400 by
        // 270 at y 30.
        page->setBounds (0, tabBarDepth, bounds.getWidth(), bounds.getHeight() - tabBarDepth);
    }

    // A stored index outside the tabs, such as 3 with three tabs, is ignored.
    if (juce::isPositiveAndBelow (activeTabIndex, tabs->getNumTabs()))
        tabs->setCurrentTabIndex (activeTabIndex, false);

    addToFace (*tabs);
    registerNode (node, tabs.get());
    tabbedContainers.push_back (std::move (tabs));
}

//==============================================================================
PanelComponent* VView::findPanel (const juce::String& panelId) const
{
    // The list also holds components of other kinds, which the cast filters out. The first panel
    // with the id wins.
    for (const auto& component : otherComponents)
        if (auto* panel = dynamic_cast<PanelComponent*> (component.get()); panel != nullptr && panel->panelId == panelId)
            return panel;

    return nullptr;
}

void VView::setButtonsOfPanel (const juce::String& panelId, bool on)
{
    for (const auto& button : buttons)
    {
        // Buttons do not know their nodes, so the node is found by looking for the button's
        // pointer among the registered pairs; the break ends the search at the first match.
        for (const auto& [node, component] : nodeComponents)
        {
            if (component != button.get())
                continue;

            // Set without notification, so that switching a button here does not set off its
            // listeners. The node's isOn is not written.
            if (node.hasType (IDs::BUTTON) && TreeValues::getString (node, IDs::panelId) == panelId)
                button->setToggleState (on, juce::dontSendNotification);

            break;
        }
    }
}

void VView::setPanelVisible (const juce::String& panelId, bool visible)
{
    // An empty id would match a panel that has none.
    if (panelId.isEmpty())
        return;

    if (auto* panel = findPanel (panelId))
        panel->setVisible (visible);

    // The controls assigned to the panel are switched one by one, even if no panel component
    // carries the id.
    if (const auto found = childrenByContainer.find (panelId); found != childrenByContainer.end())
        for (auto* component : found->second)
            component->setVisible (visible);
}

void VView::togglePanel (const juce::String& panelId, bool show)
{
    if (panelId.isEmpty())
        return;

    juce::String group;

    for (const auto& node : guiState)
    {
        if (node.hasType (IDs::PanelContainer) && TreeValues::getString (node, IDs::panelId) == panelId)
        {
            group = TreeValues::getString (node, IDs::panelToggleGroup);
            break;
        }
    }

    // Only showing is exclusive. With panels A, B and C in one group, showing B hides A and C and
    // turns their buttons off, while hiding B leaves the others as they are.
    if (show && group.isNotEmpty())
    {
        for (const auto& node : guiState)
        {
            if (! node.hasType (IDs::PanelContainer))
                continue;

            const auto otherId = TreeValues::getString (node, IDs::panelId);

            if (otherId != panelId && TreeValues::getString (node, IDs::panelToggleGroup) == group)
            {
                setPanelVisible (otherId, false);
                setButtonsOfPanel (otherId, false);
            }
        }
    }

    setPanelVisible (panelId, show);
}

// Works out visibility afresh from the GUI nodes and not from what is on screen, so panels opened
// by togglePanel return to the state their buttons' isOn values give.
void VView::updatePanelVisibility()
{
    std::map<juce::String, juce::StringArray> panelsOfGroup;
    std::map<juce::String, juce::String> groupOfPanel;
    std::set<juce::String> shownPanels, groupsWithShownPanel;

    for (const auto& node : guiState)
    {
        if (! node.hasType (IDs::PanelContainer))
            continue;

        const auto id = TreeValues::getString (node, IDs::panelId);
        const auto group = TreeValues::getString (node, IDs::panelToggleGroup);

        // Panels without an id or a group stay out of both maps, so this method does not touch
        // their visibility.
        if (id.isNotEmpty() && group.isNotEmpty())
        {
            panelsOfGroup[group].add (id);
            groupOfPanel[id] = group;
        }
    }

    // A second pass, because a button may come before its panel in the tree and the group lookup
    // needs the finished map.
    for (const auto& node : guiState)
    {
        if (! node.hasType (IDs::BUTTON))
            continue;

        const auto id = TreeValues::getString (node, IDs::panelId);

        if (id.isNotEmpty() && TreeValues::getBool (node, IDs::isOn))
        {
            shownPanels.insert (id);

            if (const auto found = groupOfPanel.find (id); found != groupOfPanel.end())
                groupsWithShownPanel.insert (found->second);
        }
    }

    // A group with no lit button shows its first panel in tree order: with "eq" before "comp" and
    // both buttons off, "eq" is shown.
    for (const auto& [group, ids] : panelsOfGroup)
        if (groupsWithShownPanel.count (group) == 0 && ! ids.isEmpty())
            shownPanels.insert (ids[0]);

    // groupOfPanel is ordered by id: the text order of the panel ids.
    for (const auto& [id, group] : groupOfPanel)
    {
        // If two buttons of one group are on, both of their panels are shown. Ids of ungrouped
        // panels may be in shownPanels too, but this loop does not reach them.
        const auto shown = shownPanels.count (id) > 0;
        setPanelVisible (id, shown);
        setButtonsOfPanel (id, shown);
    }

    repaint();
}
