// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Layers/LayerPanel.h"

// Draws the layer list's header with its three buttons and hosts the scrolling rows below it. Rows
// and the active layer come in through `setLayers` and `setActiveLayer` and are kept by `content`,
// which also holds the listeners, so header clicks reach the same listeners that are registered
// through the panel. The panel changes no layer itself: a click only sends a request, and the
// header's delete button follows whether `content` can delete a layer. Colours are copied from the
// theme and loaded again when it changes.
LayerPanel::LayerPanel()
{
    setOpaque (true);
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    AppTheme::get().addListener (this);
    loadColours();
}

LayerPanel::~LayerPanel()
{
    // The theme object is reached through a global accessor and must not keep a pointer to a
    // destroyed panel.
    AppTheme::get().removeListener (this);
}

void LayerPanel::addListener (Listener* listener)
{
    content.addListener (listener);
}

void LayerPanel::removeListener (Listener* listener)
{
    content.removeListener (listener);
}

void LayerPanel::setLayers (const std::vector<LayerRow>& rows)
{
    content.setRows (rows);
    // Sets the height of the rows alone; `layOutContent` then stretches the content if that is
    // less than the visible area.
    content.setSize (content.getWidth(), LayerRowLayout::rowHeight * (int) rows.size());
    content.repaint();
    // The list never gets shorter than the viewport; the header's "-" follows the row count.
    layOutContent();
    repaint (getLocalBounds().withHeight (headerHeight));
}

void LayerPanel::setActiveLayer (int layerIndex)
{
    content.setActiveLayer (layerIndex);
    // The header is repainted too, because the "-" is dimmed or not depending on the active layer.
    repaint (getLocalBounds().withHeight (headerHeight));
}

void LayerPanel::loadColours()
{
    const auto& palette = AppTheme::get().getCurrent();
    backgroundColour = palette[ThemeColour::background];
    // Slot 10 of the palette: near-white in the light theme, black in the dark.
    headerColour = palette[ThemeColour::inputBackground];
    headerTextColour = palette[ThemeColour::text];
}

void LayerPanel::themeChanged()
{
    loadColours();
    // The content keeps colours of its own, so both sets are loaded before either component is
    // repainted.
    content.loadColours();
    repaint();
    content.repaint();
}

//==============================================================================
juce::Rectangle<int> LayerPanel::getAddGroupButtonArea() const { return { getWidth() - 90, 0, 30, headerHeight }; }
// The three areas lie side by side at the right edge, 30 pixels each. In a panel 200 wide they
// start at x 110, 140 and 170. Painting, clicks and tooltips all use these rectangles, so a change
// here moves them together.
juce::Rectangle<int> LayerPanel::getAddButtonArea() const      { return { getWidth() - 60, 0, 30, headerHeight }; }
juce::Rectangle<int> LayerPanel::getDeleteButtonArea() const   { return { getWidth() - 30, 0, 30, headerHeight }; }

void LayerPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    g.fillAll (backgroundColour);
    g.setColour (headerColour);
    g.fillRect (0, 0, w, headerHeight);

    g.setColour (headerTextColour);
    g.setFont (16.0f);
    g.drawText ("LAYERS", 10, 0, w - 20, headerHeight, juce::Justification::centredLeft, true);

    for (const auto& square : { getAddGroupButtonArea(), getAddButtonArea(), getDeleteButtonArea() })
    {
        // While nothing is hovered the position is (-1, -1), which lies outside all three areas in
        // a panel at least 90 wide.
        if (square.contains (hoverPosition))
        {
            g.setColour (content.getHoverColour());
            g.fillRect (square);
        }
    }

    // A folder with a plus.
    const auto x0 = (float) (w - 83);
    // The outline is 16 wide and starts 83 from the right edge, which centres it in its 30 pixel
    // area: at width 200 it spans 117 to 133 within 110 to 140. These offsets have to follow any
    // change of that area.
    juce::Path folder;
    folder.startNewSubPath (x0, 12.9f);
    folder.lineTo (x0 + 8.8f, 12.9f);
    folder.lineTo (x0 + 10.8f, 8.0f);
    folder.lineTo (x0 + 16.0f, 8.0f);
    folder.lineTo (x0 + 16.0f, 22.0f);
    folder.lineTo (x0, 22.0f);
    folder.closeSubPath();

    g.setColour (headerTextColour);
    g.strokePath (folder, juce::PathStrokeType (1.5f));
    g.drawLine (x0 + 4.92f, 16.0f, x0 + 11.08f, 16.0f, 1.5f);
    g.drawLine (x0 + 8.0f, 12.92f, x0 + 8.0f, 19.08f, 1.5f);

    g.setFont (16.0f);
    g.drawText ("+", getAddButtonArea(), juce::Justification::centred, false);
    g.setColour (content.canDeleteLayer() ? headerTextColour : headerTextColour.withAlpha (0.3f));
    g.drawText ("-", getDeleteButtonArea(), juce::Justification::centred, false);
}

void LayerPanel::layOutContent()
{
    // The content is at least as tall as the visible area, so short lists still fill the viewport,
    // and grows past it only when the rows need more room.
    const auto rowsHeight = LayerRowLayout::rowHeight * (int) content.getRows().size();
    content.setSize (viewport.getMaximumVisibleWidth(), juce::jmax (viewport.getMaximumVisibleHeight(), rowsHeight));
}

void LayerPanel::resized()
{
    // In a panel shorter than its header the height would be negative, so it stops at 0.
    viewport.setBounds (0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight));
    layOutContent();
}

//==============================================================================
void LayerPanel::mouseMove (const juce::MouseEvent& e)
{
    if (e.y < headerHeight)
    {
        hoverPosition = e.getPosition();
        repaint (getLocalBounds().withHeight (headerHeight));
    }
    else if (hoverPosition.y >= 0)
    {
        // Resetting the position makes the test above fail next time, so the header is repainted
        // once on leaving it and not at each further move.
        hoverPosition = { -1, -1 };
        repaint (getLocalBounds().withHeight (headerHeight));
    }
}

void LayerPanel::mouseExit (const juce::MouseEvent&)
{
    hoverPosition = { -1, -1 };
    repaint (getLocalBounds().withHeight (headerHeight));
}

void LayerPanel::handleAddMenuResult (int result)
{
    // The numbers match the item ids given to the menu in `mouseDown`. A menu closed without a
    // choice returns 0 and sends nothing.
    if (result == 1)
        content.callListeners ([] (Listener& l) { l.addLayerRequested(); });
    else if (result == 2)
        content.callListeners ([] (Listener& l) { l.addGroupRequested(); });
}

void LayerPanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.y < 0 || e.y >= headerHeight)
        return;

    const auto p = e.getPosition();

    if (getAddGroupButtonArea().contains (p))
    {
        content.callListeners ([] (Listener& l) { l.addGroupRequested(); });
    }
    else if (getAddButtonArea().contains (p))
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&getLookAndFeel());
        menu.addItem (1, "Add Layer");
        menu.addItem (2, "Add Group");

        const auto screen = e.getScreenPosition();
        // The menu returns at once and reports later, when the panel may already be deleted; the
        // SafePointer is null by then and the callback does nothing.
        juce::Component::SafePointer<LayerPanel> safeThis (this);

        // A target of one pixel at the mouse position opens the menu at the click instead of along
        // the whole panel.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }),
                            [safeThis] (int result)
                            {
                                if (safeThis != nullptr)
                                    safeThis->handleAddMenuResult (result);
                            });
    }
    else if (getDeleteButtonArea().contains (p))
    {
        if (content.canDeleteLayer())
        {
            // Copied before the listeners are called, since a listener may refresh the list and
            // change the active layer while the request is still being handed round.
            const auto active = content.getActiveLayer();
            content.callListeners ([active] (Listener& l) { l.deleteLayerRequested (active); });
        }
    }
}

juce::String LayerPanel::getTooltip()
{
    // The mouse position is asked for directly, as this call carries no event. An empty string
    // means no tooltip, which is the case below the header and over the title.
    const auto p = getMouseXYRelative();

    if (p.y < 0 || p.y >= headerHeight)
        return {};

    if (getAddGroupButtonArea().contains (p))
        return "Add Group";
    if (getAddButtonArea().contains (p))
        return "Add (Layer/Group)";
    if (getDeleteButtonArea().contains (p))
        return content.canDeleteLayer() ? "Delete selected layer" : "Select a layer to delete";

    return {};
}
