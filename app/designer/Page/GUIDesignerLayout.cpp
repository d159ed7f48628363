// SPDX-License-Identifier: GPL-3.0-or-later
// The designer page's layout, zoom, keys and commands.
#include "designer/Page/GUIDesigner.h"

#include "shell/Commands/CommandTable.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

void GUIDesigner::paint (juce::Graphics& g)
{
    g.fillAll (AppTheme::get().getColour (ThemeColour::background));
}

void GUIDesigner::resized()
{
    auto area = getLocalBounds();
    juce::Component* column[] = { inspector.get(), &presetManager, &previewToggle, &testModeToggle, &sendButton };
    const auto inspectorIsMine = inspector != nullptr && inspector->getParentComponent() == this;

    if (inspectorIsMine)
    {
        for (auto* child : column)
            if (child->getParentComponent() == this)
                child->setVisible (sideColumn);

        if (sideColumn)
        {
            auto right = area.removeFromRight (juce::jmin (sideColumnWidth, area.getWidth()));

            const auto take = [&right] (juce::Component& child, int height)
            {
                child.setBounds (right.removeFromTop (juce::jmin (height, right.getHeight())));
            };

            if (presetManager.getParentComponent() == this)
                take (presetManager, 75);

            take (previewToggle, 35);
            take (testModeToggle, 35);
            take (sendButton, 35);
            inspector->setBounds (right);
        }
    }

    canvasArea = area;
    applyZoom();
}

void GUIDesigner::setOwnInspectorShown (bool shown)
{
    if (sideColumn == shown)
        return;

    sideColumn = shown;

    // Taking the column back from wherever the hub had put it.
    if (shown && inspector != nullptr)
        for (juce::Component* child : { static_cast<juce::Component*> (inspector.get()), static_cast<juce::Component*> (&presetManager) })
            if (child->getParentComponent() != this)
                addChildComponent (child);

    resized();
}

void GUIDesigner::applyZoom()
{
    if (canvas == nullptr)
        return;

    canvas->setTopLeftPosition (0, 0);

    // Centred where it fits, from the area's top left where it does not.
    const auto scaledW = (float) canvas->getWidth() * zoomScale;
    const auto scaledH = (float) canvas->getHeight() * zoomScale;
    const auto x = (float) canvasArea.getX() + juce::jmax (0.0f, ((float) canvasArea.getWidth() - scaledW) * 0.5f);
    const auto y = (float) canvasArea.getY() + juce::jmax (0.0f, ((float) canvasArea.getHeight() - scaledH) * 0.5f);

    canvas->setTransform (juce::AffineTransform::scale (zoomScale).translated (std::round (x), std::round (y)));
    repaint();
}

void GUIDesigner::zoomBy (float factor)
{
    const auto newScale = juce::jlimit (minZoom, maxZoom, zoomScale * factor);

    if (std::abs (newScale - zoomScale) < 1.0e-4f)
        return;

    zoomScale = newScale;
    applyZoom();
}

void GUIDesigner::zoomToFit()
{
    if (canvas == nullptr || canvas->getWidth() <= 0 || canvas->getHeight() <= 0 || canvasArea.isEmpty())
        return;

    const auto fit = juce::jmin ((float) canvasArea.getWidth() / (float) canvas->getWidth(),
                                 (float) canvasArea.getHeight() / (float) canvas->getHeight());
    zoomScale = juce::jlimit (minZoom, maxZoom, fit);
    applyZoom();
}

void GUIDesigner::CanvasWheelListener::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (page == nullptr || ! e.mods.isCtrlDown() || std::abs (wheel.deltaY) < 1.0e-4f)
        return;

    page->zoomBy (wheel.deltaY > 0.0f ? 1.1f : 0.9090909f);
}

bool GUIDesigner::keyPressed (const juce::KeyPress& key)
{
    if (! key.getModifiers().isCtrlDown())
        return false;

    const auto character = key.getTextCharacter();
    const auto code = key.getKeyCode();

    if (code == '0' || character == '0')
    {
        zoomToFit();
        return true;
    }

    if (code == '=' || character == '=' || character == '+')
    {
        zoomBy (1.1f);
        return true;
    }

    if (code == '-' || character == '-')
    {
        zoomBy (0.9090909f);
        return true;
    }

    return false;
}

//==============================================================================
// The page answers the same undo, redo and nudge commands the hub lists, under the hub's names
// and keys, so registering the page after the hub changes none of them.

void GUIDesigner::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ CommandIDs::undo, CommandIDs::redo, CommandIDs::nudgeUp, CommandIDs::nudgeDown,
                         CommandIDs::nudgeLeft, CommandIDs::nudgeRight });
}

void GUIDesigner::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    CommandTable::fillCommandInfo (commandID, result, AppTheme::get().isDark());
}

bool GUIDesigner::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case CommandIDs::undo:       VUndoManager::undoLast(); return true;
        case CommandIDs::redo:       VUndoManager::redoLast(); return true;
        case CommandIDs::nudgeUp:    nudgeSelected (0, -1); return true;
        case CommandIDs::nudgeDown:  nudgeSelected (0, 1); return true;
        case CommandIDs::nudgeLeft:  nudgeSelected (-1, 0); return true;
        case CommandIDs::nudgeRight: nudgeSelected (1, 0); return true;
        default:                     return false;
    }
}

void GUIDesigner::nudgeSelected (int dx, int dy)
{
    const auto selected = TreeValues::getInt (guiTree, IDs::selectedComp);

    if (canvas == nullptr || selected < 1 || selected > guiTree.getNumChildren())
        return;

    auto node = guiTree.getChild (selected - 1);
    const auto bounds = GUIView::getNodeBounds (node);
    const auto x = juce::jlimit (0, juce::jmax (0, canvas->getWidth() - bounds.getWidth()), bounds.getX() + dx);
    const auto y = juce::jlimit (0, juce::jmax (0, canvas->getHeight() - bounds.getHeight()), bounds.getY() + dy);

    if (x == bounds.getX() && y == bounds.getY())
        return;

    VUndoManager::newTransaction ("Nudging component");
    node.setProperty (IDs::x, x, VUndoManager::get());
    node.setProperty (IDs::y, y, VUndoManager::get());
}
