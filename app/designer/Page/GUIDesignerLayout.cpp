// SPDX-License-Identifier: GPL-3.0-or-later
// The designer page's layout, zoom, keys and commands.
#include "designer/Page/GUIDesigner.h"

#include "shell/Commands/CommandTable.h"

#include "Parameters/DesignCoordinates.h"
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

    // The canvas is as large as the face; centred where it fits, scrollable both ways where
    // it does not.
    const auto faceW = DesignCoordinates::get (guiTree, IDs::guiW), faceH = DesignCoordinates::get (guiTree, IDs::guiH);

    if (faceW > 0 && faceH > 0)
        canvas->setSize (faceW, faceH);

    canvasView.setBounds (canvasArea);
    canvasView.place (zoomScale);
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
    // The face's size as the GUI tree gives it; without one there is nothing to fit.
    const auto faceW = DesignCoordinates::get (guiTree, IDs::guiW), faceH = DesignCoordinates::get (guiTree, IDs::guiH);

    if (canvas == nullptr || faceW <= 0 || faceH <= 0)
        return;

    // Before the first layout the page's own bounds stand in for the canvas area.
    const auto area = canvasArea.isEmpty() ? getLocalBounds() : canvasArea;
    const auto fit = juce::jmin ((float) juce::jmax (1, area.getWidth()) / (float) faceW,
                                 (float) juce::jmax (1, area.getHeight()) / (float) faceH);
    const auto newScale = juce::jlimit (minZoom, maxZoom, fit);

    if (std::abs (newScale - zoomScale) < 1.0e-4f)
        return;

    zoomScale = newScale;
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
    // Compared as key presses: Ctrl alone, no other modifier.
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    if (key == juce::KeyPress ('0', ctrl, 0))
    {
        zoomToFit();
        return true;
    }

    if (key == juce::KeyPress ('=', ctrl, 0))
    {
        zoomBy (1.1f);
        return true;
    }

    if (key == juce::KeyPress ('-', ctrl, 0))
    {
        zoomBy (0.9090909f);
        return true;
    }

    return false;
}

//==============================================================================
// The page's own commands: undo, redo and the four one-pixel nudges of the selected element.

namespace
{
    struct PageCommand
    {
        juce::CommandID id;
        const char* shortName;
        const char* description;
        const char* category;
        int keyCode;
        juce::ModifierKeys modifiers;
    };

    const PageCommand* findPageCommand (juce::CommandID id)
    {
        static const PageCommand pageCommands[] = {
            { CommandIDs::nudgeUp,    "NudgeUp",    "Nudge the selected component up by 1 pixel", "Nudges", juce::KeyPress::upKey, {} },
            { CommandIDs::nudgeDown,  "NudgeDown",  "Nudge the selected component down by 1 pixel", "Nudges", juce::KeyPress::downKey, {} },
            { CommandIDs::nudgeLeft,  "NudgeLeft",  "Nudge the selected component left by 1 pixel", "Nudges", juce::KeyPress::leftKey, {} },
            { CommandIDs::nudgeRight, "NudgeRight", "Nudge the selected component right by 1 pixel", "Nudges", juce::KeyPress::rightKey, {} },
        };

        for (const auto& command : pageCommands)
            if (command.id == id)
                return &command;

        return nullptr;
    }
}

void GUIDesigner::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ CommandIDs::undo, CommandIDs::redo, CommandIDs::nudgeUp, CommandIDs::nudgeDown,
                         CommandIDs::nudgeLeft, CommandIDs::nudgeRight });
}

void GUIDesigner::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Undo and redo are the program's commands too: their names and keys come from the
    // program's table, so the page never registers other keys than the menus show.
    if (commandID == CommandIDs::undo || commandID == CommandIDs::redo)
    {
        CommandTable::fillCommandInfo (commandID, result, false);
        result.setActive (true);
        return;
    }

    const auto* command = findPageCommand (commandID);

    if (command == nullptr)
        return;

    result.setInfo (command->shortName, command->description, command->category, 0);
    result.addDefaultKeypress (command->keyCode, command->modifiers);
}

bool GUIDesigner::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case CommandIDs::undo:       VUndoManager::undoLast(); return true;
        case CommandIDs::redo:       VUndoManager::redoLast(); return true;
        case CommandIDs::nudgeUp:    return nudgeSelected (0, -1);
        case CommandIDs::nudgeDown:  return nudgeSelected (0, 1);
        case CommandIDs::nudgeLeft:  return nudgeSelected (-1, 0);
        case CommandIDs::nudgeRight: return nudgeSelected (1, 0);
        default:                     return false;
    }
}

bool GUIDesigner::nudgeSelected (int dx, int dy)
{
    const auto selected = TreeValues::getInt (guiTree, IDs::selectedComp);

    if (selected < 1 || selected > guiTree.getNumChildren())
        return false;

    VUndoManager::newTransaction ("Nudging component");

    // The element's position and the limit are both in canvas coordinates: the position stays
    // on the face (0 .. size - 1); a step that would leave it keeps the old value.
    auto node = guiTree.getChild (selected - 1);
    const auto limit = juce::Rectangle<int> (DesignCoordinates::get (guiTree, IDs::guiW), DesignCoordinates::get (guiTree, IDs::guiH));
    const auto& coordinate = dx != 0 ? IDs::x : IDs::y;
    const auto moved = DesignCoordinates::get (node, coordinate) + dx + dy;
    const auto edge = dx != 0 ? limit.getWidth() : limit.getHeight();

    if (moved >= 0 && moved < edge)
        node.setProperty (coordinate, moved, VUndoManager::get());

    return true;
}
