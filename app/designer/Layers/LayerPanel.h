// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Layers/LayerPanelContent.h"

/** The "Layers" list of the designer's layer side panel: a 30 px header ("LAYERS" and the
    add-group, add and delete buttons) over a scrolling list of layer and group rows.

    The panel owns no tree: its owner (the layer manager) pushes rows and the active layer in,
    listens for requests and carries them out. Colours follow the program's theme. Message
    thread only.
*/
class LayerPanel : public juce::Component,
                   public ThemeChangeListener,
                   public juce::TooltipClient
{
public:
    using Listener = LayerPanelListener;

    static constexpr int headerHeight = 30;

    LayerPanel();
    ~LayerPanel() override;

    /** Adds a listener (once). */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void setLayers (const std::vector<LayerRow>& rows);
    void setActiveLayer (int layerIndex);

    LayerPanelContent& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The header's squares, in this panel's coordinates. */
    juce::Rectangle<int> getAddGroupButtonArea() const;
    juce::Rectangle<int> getAddButtonArea() const;
    juce::Rectangle<int> getDeleteButtonArea() const;

    /** Carries out a choice of the add button's menu (1 "Add Layer", 2 "Add Group"). */
    void handleAddMenuResult (int result);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    juce::String getTooltip() override;
    void themeChanged() override;

private:
    void loadColours();
    void layOutContent();

    LayerPanelContent content;
    juce::Viewport viewport;
    juce::Point<int> hoverPosition { -1, -1 };
    juce::Colour backgroundColour, headerColour, headerTextColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerPanel)
};
