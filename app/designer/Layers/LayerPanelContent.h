// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Layers/LayerRow.h"

#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The rows of the layer list, shown in the layer panel's viewport: one 30 px row per layer or
    group, with a drag handle, an expand arrow (groups), the eye, the lock, the name and an
    opacity bar. It turns clicks, drags, menu choices and renames into listener calls and holds
    no tree; its owner pushes the rows (`LayerPanel::setLayers`).

    The context menu and the rename popup are asynchronous; their results act on a copy of the
    row taken when they opened and do nothing once the list is gone. Message thread only.
*/
class LayerPanelContent : public juce::Component,
                          public ThemeChangeListener,
                          public juce::TooltipClient
{
public:
    LayerPanelContent();
    ~LayerPanelContent() override;

    struct GroupChoice
    {
        juce::String groupId, name;
    };

    /** Menu ids of the row menu; the "Move to Group" choices start at `moveToRoot`. */
    enum MenuId : int { rename = 1, toggleVisible, toggleLocked, deleteRow, moveToTop, moveToBottom,
                        moveToRoot = 7000 };

    /** Adds a listener (once). */
    void addListener (LayerPanelListener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (LayerPanelListener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** Calls every listener in order; one removed by an earlier call is skipped. */
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        for (auto* listener : juce::Array<LayerPanelListener*> (listeners))
            if (listeners.contains (listener))
                callback (*listener);
    }

    void setRows (const std::vector<LayerRow>& newRows);
    const std::vector<LayerRow>& getRows() const noexcept { return rows; }
    void setActiveLayer (int layerIndex);
    int getActiveLayer() const noexcept { return activeLayer; }

    /** True when a layer is active and more than one listed row is a layer. */
    bool canDeleteLayer() const;

    /** The row at a y position; -1 above the first or below the last row. */
    int getRowAt (int y) const;
    LayerRowLayout getRowLayout (int row) const;

    void setHover (const juce::String& part, int row);
    void clearHover();
    juce::String getHoverPart() const { return hoverPart; }

    bool isDragging() const noexcept { return dragging; }
    int getDropRow() const noexcept { return dropRow; }

    /** The groups "Move to Group" offers: listed group rows with an id, in list order. */
    std::vector<GroupChoice> getGroupChoices() const;
    juce::PopupMenu buildContextMenu (const LayerRow& row) const;
    /** Carries out a menu choice for `row` (a copy taken when the menu opened). */
    void handleContextMenuResult (int result, const LayerRow& row, int rowNumber,
                                  const std::vector<GroupChoice>& groupChoices);

    void showLayerContextMenu (int row, juce::Point<int> position);
    void showRenamePopup (int row);

    juce::Colour getHoverColour() const noexcept { return hoverColour; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;
    void themeChanged() override;

    /** Reads the row colours from the theme in use. */
    void loadColours();

private:
    bool isValidRow (int row) const noexcept { return row >= 0 && row < (int) rows.size(); }
    float opacityAt (int row, int mouseX) const;
    void sendOpacity (const LayerRow& row, float value);
    void paintRow (juce::Graphics&, int rowNumber, const LayerRow&);

    std::vector<LayerRow> rows;
    int activeLayer = -1;
    int pressedRow = -1;
    int dropRow = -1;
    bool dragging = false;
    juce::String hoverPart;
    int hoverRow = -1;
    juce::Array<LayerPanelListener*> listeners;

    juce::Colour backgroundColour, evenRowColour, oddRowColour, activeRowColour, textColour, dropLineColour,
                 hoverColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerPanelContent)
};
