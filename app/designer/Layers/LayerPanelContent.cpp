// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Layers/LayerPanelContent.h"

namespace
{
    // Shares the pitch that LayerRowLayout::compute uses, so getRowAt and the drop line agree with
    // the painted rows.
    constexpr int rowHeight = LayerRowLayout::rowHeight;

    // Tells whether a drop is a real move. Groups never qualify, and neither does a layer dropped
    // on its own row.
    bool rowsHaveDifferentLayers (const LayerRow& a, const LayerRow& b)
    {
        return a.isLayer() && b.isLayer() && a.layerIndex != b.layerIndex;
    }
}

LayerPanelContent::LayerPanelContent()
{
    // Being opaque obliges paint to cover the whole area, which its opening fillAll does.
    setOpaque (true);
    // The colours are cached members, so they are filled here for a first paint that may come
    // before any theme change.
    loadColours();
    AppTheme::get().addListener (this);
}

LayerPanelContent::~LayerPanelContent()
{
    // Pairs with the constructor's addListener, so the theme is not left calling a destroyed list.
    AppTheme::get().removeListener (this);
}

void LayerPanelContent::loadColours()
{
    const auto& palette = AppTheme::get().getCurrent();
    const auto surface = palette[ThemeColour::surface];
    const auto accent = palette[ThemeColour::accent];

    backgroundColour = palette[ThemeColour::background];
    // Even rows are the surface colour with brightness raised by 0.05 and capped at 1: 0.20
    // becomes 0.25, while 0.98 becomes 1.0.
    evenRowColour = juce::Colour::fromHSV (surface.getHue(), surface.getSaturation(),
                                           juce::jmin (1.0f, surface.getBrightness() + 0.05f), surface.getFloatAlpha());
    oddRowColour = surface;
    activeRowColour = accent.withAlpha (0.25f);
    textColour = palette[ThemeColour::text];
    dropLineColour = accent.withAlpha (0.5f);
    // Slot 6 of the palette: light blue in the light theme, ff2a2a2a in the dark.
    hoverColour = palette[ThemeColour::buttonBackground];
}

void LayerPanelContent::themeChanged()
{
    // Painting reads only the cached colours, so they must be reloaded before the repaint.
    loadColours();
    repaint();
}

//==============================================================================
void LayerPanelContent::setRows (const std::vector<LayerRow>& newRows)
{
    // Replaces the whole list. Row numbers kept from before, such as pressedRow and dropRow, are
    // not adjusted, which is why they go through isValidRow before they index `rows`.
    rows = newRows;
}

// Takes a flat layer index, not a row number. If no listed row carries it, nothing is highlighted.
// Listeners are not called, so an owner pushing the active layer gets no activeLayerChanged back.
void LayerPanelContent::setActiveLayer (int layerIndex)
{
    activeLayer = layerIndex;
    repaint();
}

bool LayerPanelContent::canDeleteLayer() const
{
    const auto layerRows = std::count_if (rows.begin(), rows.end(), [] (const LayerRow& r) { return r.isLayer(); });
    return activeLayer >= 0 && layerRows > 1;
}

int LayerPanelContent::getRowAt (int y) const
{
    // Must come before the division, which rounds towards zero: y = -5 would otherwise land on row
    // 0.
    if (y < 0)
        return -1;

    // With 30 px rows, y = 65 gives row 2.
    const auto row = y / rowHeight;
    return row < (int) rows.size() ? row : -1;
}

LayerRowLayout LayerPanelContent::getRowLayout (int row) const
{
    // Computed afresh from the current width, so it follows a resize. A row number outside the
    // list gets depth 0 instead of indexing past the end.
    return LayerRowLayout::compute (row, getWidth(), isValidRow (row) ? rows[(size_t) row].depth : 0);
}

void LayerPanelContent::setHover (const juce::String& part, int row)
{
    // Mouse moves arrive constantly; leaving early while the pointer stays in one cell saves a
    // repaint for each of them.
    if (part == hoverPart && row == hoverRow)
        return;

    hoverPart = part;
    hoverRow = row;
    repaint();
}

void LayerPanelContent::clearHover()
{
    setHover ({}, -1);
}

//==============================================================================
void LayerPanelContent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    for (int r = 0; r < (int) rows.size(); ++r)
        paintRow (g, r, rows[(size_t) r]);

    // Drawn after the rows so that it lies on top of them. The line straddles the upper edge of
    // the drop row: for row 2 it covers y 58 to 61. With dropRow at -1 there is no line.
    if (dragging && isValidRow (dropRow))
    {
        g.setColour (dropLineColour);
        g.fillRect (0, rowHeight * dropRow - 2, getWidth(), 4);
    }
}

void LayerPanelContent::paintRow (juce::Graphics& g, int r, const LayerRow& row)
{
    const auto layout = getRowLayout (r);
    const auto hovered = [&] (const char* part) { return hoverRow == r && hoverPart == part; };

    // The isLayer test matters: groups have layerIndex -1, which would equal activeLayer whenever
    // no layer is active. The active colour is translucent and blends with the background,
    // replacing the stripe.
    if (row.isLayer() && row.layerIndex == activeLayer)
        g.setColour (activeRowColour);
    else
        g.setColour (r % 2 == 0 ? evenRowColour : oddRowColour);

    g.fillRect (layout.row);

    if (row.isLayer())
    {
        const auto hover = hovered ("drag");

        if (hover)
        {
            g.setColour (hoverColour);
            g.fillRect (layout.dragHandle);
        }

        g.setColour (hover ? textColour : textColour.withAlpha (0.7f));
        g.setFont (16.0f);
        g.drawText ("#", layout.dragHandle, juce::Justification::centred, false);
    }
    else
    {
        g.setColour (textColour.withAlpha (0.7f));
        g.setFont (14.0f);
        g.drawText (row.expanded ? "v" : ">", layout.expandArrow, juce::Justification::centred, false);
    }

    g.setColour (textColour);
    g.setFont (14.0f);
    g.drawText (row.name, layout.name, juce::Justification::centredLeft, true);

    // The eye: an outline with a filled pupil.
    if (hovered ("visibility"))
    {
        g.setColour (hoverColour);
        g.fillRect (layout.visibility);
    }

    g.setColour (row.visible ? textColour : textColour.withAlpha (0.5f));
    // The 20 px cell leaves a 12 px outline; taking 32 % off each side of that gives a pupil about
    // 4.3 px across.
    const auto eye = layout.visibility.toFloat().reduced (4.0f);
    g.drawEllipse (eye, 1.6f);
    g.fillEllipse (eye.reduced (eye.getWidth() * 0.32f, eye.getHeight() * 0.32f));

    // The padlock: a body below a shackle.
    if (hovered ("lock"))
    {
        g.setColour (hoverColour);
        g.fillRect (layout.lock);
    }

    g.setColour (row.locked ? textColour : textColour.withAlpha (0.5f));
    const auto lockArea = layout.lock.toFloat().reduced (5.0f);
    // The body starts a third of the way down: in the 10 px square left of a 20 px cell, it is
    // about 6.7 px high.
    const auto bodyTop = lockArea.getY() + lockArea.getHeight() / 3.0f;
    g.drawRoundedRectangle (lockArea.withTop (bodyTop), 2.0f, 1.6f);

    juce::Path shackle;
    shackle.addArc (lockArea.getX(), lockArea.getY(), lockArea.getWidth(), lockArea.getHeight() / 2.0f,
                    juce::MathConstants<float>::pi, juce::MathConstants<float>::twoPi, true);
    g.strokePath (shackle, juce::PathStrokeType (1.6f));

    // The opacity bar.
    g.setColour (hovered ("opacity") ? hoverColour.withAlpha (0.3f) : juce::Colours::black.withAlpha (0.2f));
    g.fillRect (layout.opacity);

    // This 2 px inset must match the one in opacityAt, or the fill would not end under the
    // pointer. A 50 px bar has 46 px inside, so opacity 0.5 fills 23 px.
    const auto inner = layout.opacity.reduced (2);
    g.setColour (textColour);
    g.drawRect (inner, 1);
    g.fillRect (inner.withWidth (juce::jmax (0, (int) ((float) inner.getWidth() * row.opacity))));
}

//==============================================================================
void LayerPanelContent::mouseMove (const juce::MouseEvent& e)
{
    const auto r = getRowAt (e.y);

    if (r < 0)
    {
        clearHover();
        return;
    }

    const auto& row = rows[(size_t) r];
    const auto layout = getRowLayout (r);
    const auto p = e.getPosition();

    // The first matching cell wins. The handle counts only on layers and the arrow only on groups,
    // as in paintRow; the name and the gaps clear the hover.
    if (row.isLayer() && layout.dragHandle.contains (p))
        setHover ("drag", r);
    else if (row.isGroup() && layout.expandArrow.contains (p))
        setHover ("expand", r);
    else if (layout.visibility.contains (p))
        setHover ("visibility", r);
    else if (layout.lock.contains (p))
        setHover ("lock", r);
    else if (layout.opacity.contains (p))
        setHover ("opacity", r);
    else
        clearHover();
}

// Turns a mouse x into 0..1 along the inside of the bar, clamped at both ends. In a list 300 px
// wide the bar starts at 248 and its inside at 250, 46 px long, so x = 273 gives 23 / 46 = 0.5.
float LayerPanelContent::opacityAt (int r, int mouseX) const
{
    const auto bar = getRowLayout (r).opacity;
    const auto offset = (float) (mouseX - bar.getX() - 2);
    const auto span = (float) juce::jmax (0, bar.getWidth() - 4);

    // A bar with no inner width only tells left from right.
    if (span <= 0.0f)
        return offset > 0.0f ? 1.0f : 0.0f;

    return juce::jlimit (0.0f, 1.0f, offset / span);
}

void LayerPanelContent::sendOpacity (const LayerRow& row, float value)
{
    if (row.isGroup())
        callListeners ([&] (LayerPanelListener& l) { l.groupOpacityChanged (row.groupId, value); });
    else
        callListeners ([&] (LayerPanelListener& l) { l.layerOpacityChanged (row.layerIndex, value); });
}

void LayerPanelContent::mouseDown (const juce::MouseEvent& e)
{
    const auto r = getRowAt (e.y);

    if (r < 0)
        return;

    // Tested before the cells, so a context click on the eye or lock opens the menu without
    // toggling anything.
    if (e.mods.isPopupMenu())
    {
        showLayerContextMenu (r, e.getScreenPosition());
        return;
    }

    // A copy: a listener may push new rows before this handler is done.
    const auto row = rows[(size_t) r];
    const auto layout = getRowLayout (r);
    const auto p = e.getPosition();

    // The arrow uses up the click even when the group has no id; in that case no listener is
    // called.
    if (row.isGroup() && layout.expandArrow.contains (p))
    {
        if (row.groupId.isNotEmpty())
            callListeners ([&] (LayerPanelListener& l) { l.groupExpandedChanged (row.groupId, ! row.expanded); });

        return;
    }

    if (layout.visibility.contains (p))
    {
        if (row.isGroup())
            callListeners ([&] (LayerPanelListener& l) { l.groupVisibilityChanged (row.groupId, ! row.visible); });
        else
            callListeners ([&] (LayerPanelListener& l) { l.layerVisibilityChanged (row.layerIndex, ! row.visible); });

        return;
    }

    if (layout.lock.contains (p))
    {
        if (row.isGroup())
            callListeners ([&] (LayerPanelListener& l) { l.groupLockChanged (row.groupId, ! row.locked); });
        else
            callListeners ([&] (LayerPanelListener& l) { l.layerLockChanged (row.layerIndex, ! row.locked); });

        return;
    }

    // The press itself already sends a value, so a plain click sets the opacity without a drag.
    if (layout.opacity.contains (p))
    {
        sendOpacity (row, opacityAt (r, e.x));
        repaint();
        pressedRow = r;
        // Marks the gesture as an opacity drag for mouseDrag and mouseUp. It is set here as well
        // because a press need not follow a mouseMove over the bar.
        hoverPart = "opacity";
        hoverRow = r;
        return;
    }

    // From here on only layers react: a press elsewhere on a group row neither selects nor drags.
    if (! row.isLayer())
        return;

    if (row.layerIndex != activeLayer)
    {
        // Stored before the call, so a listener asking getActiveLayer sees the new layer. Pressing
        // the layer that is already active sends nothing.
        activeLayer = row.layerIndex;
        callListeners ([&] (LayerPanelListener& l) { l.activeLayerChanged (row.layerIndex); });
    }

    if (e.mods.isLeftButtonDown())
    {
        // Arms a reorder from anywhere left on the row, not just the handle. dropRow is still -1,
        // so releasing without a drag moves nothing.
        pressedRow = r;
        dragging = true;
        repaint();
    }
}

void LayerPanelContent::mouseDrag (const juce::MouseEvent& e)
{
    // Presses on the eye, lock or arrow and context clicks leave pressedRow at -1, so dragging
    // from them does nothing. The check also covers a list that has become shorter since the
    // press.
    if (! isValidRow (pressedRow))
        return;

    // Copied because sendOpacity hands parts of the row to listeners, which may replace `rows`
    // meanwhile.
    const auto row = rows[(size_t) pressedRow];

    if (hoverPart == "opacity")
    {
        // Stays with the pressed row and ignores the pointer's y, so the drag goes on when the
        // pointer strays above or below the bar.
        sendOpacity (row, opacityAt (pressedRow, e.x));
        return;
    }

    if (row.isLayer())
    {
        dragging = true;
        // Outside the list this becomes -1, which hides the line and makes a release there cancel
        // the move.
        dropRow = getRowAt (e.y);
        repaint();
    }
}

void LayerPanelContent::mouseUp (const juce::MouseEvent&)
{
    // Ends an opacity drag. Nothing is sent, since the press and each drag step have already
    // reported their values.
    if (hoverPart == "opacity" && pressedRow >= 0)
    {
        pressedRow = -1;
        return;
    }

    if (dragging && isValidRow (pressedRow) && isValidRow (dropRow))
    {
        // Both rows are copied before the call, as a listener may push new rows from within
        // layerMoved.
        const auto from = rows[(size_t) pressedRow];
        const auto to = rows[(size_t) dropRow];

        // Sends layer indices, not row numbers: dropping layer 3 on the row of layer 1 sends
        // layerMoved (3, 1).
        if (rowsHaveDifferentLayers (from, to))
            callListeners ([&] (LayerPanelListener& l) { l.layerMoved (from.layerIndex, to.layerIndex); });
    }

    // Reached whether or not a move was sent, so a cancelled drop leaves no line or armed row
    // behind.
    dragging = false;
    pressedRow = -1;
    dropRow = -1;
    repaint();
}

void LayerPanelContent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto r = getRowAt (e.y);

    if (r >= 0)
        showRenamePopup (r);
}

juce::String LayerPanelContent::getTooltip()
{
    // No mouse event is passed in here, so the position is asked for. The cells are tested in the
    // same order as in mouseMove and must stay in step with it.
    const auto p = getMouseXYRelative();
    const auto r = getRowAt (p.y);

    if (r < 0)
        return {};

    const auto& row = rows[(size_t) r];
    const auto layout = getRowLayout (r);

    if (row.isGroup() && layout.expandArrow.contains (p))
        return row.expanded ? "Collapse group" : "Expand group";
    if (row.isLayer() && layout.dragHandle.contains (p))
        return "Drag to reorder layers";
    if (layout.visibility.contains (p))
        return "Show/hide";
    if (layout.lock.contains (p))
        return "Lock/unlock (prevents editing)";
    if (layout.opacity.contains (p))
        return "Opacity";
    if (layout.name.contains (p))
        return "Double-click to rename. Right-click for options.";

    return {};
}
