// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the tests of the desktop program's panels and rows.

#include "Parameters/VUndoManager.h"
#include "Support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace AppTests
{
    /** The desktop program's undo history, switched on and empty for the life of the object. */
    struct ScopedUndoHistory
    {
        ScopedUndoHistory() : previous (VUndoManager::isHistoryEnabled())
        {
            VUndoManager::getInstance()->clearUndoHistory();
            VUndoManager::setHistoryEnabled (true);
        }

        ~ScopedUndoHistory()
        {
            VUndoManager::setHistoryEnabled (previous);
            VUndoManager::getInstance()->clearUndoHistory();
        }

        bool previous;
    };

    /** Pumps the message loop until the condition holds or the time is up; true when it held.
        The limit only bounds a hang: a loaded machine may take seconds over what is quick here. */
    inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return Velmora::Testing::pumpMessagesUntil (condition, timeoutMs);
    }

    /** Delivers what is pending now (value listeners, async updaters). */
    inline void pumpMessages (int milliseconds = 20)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Chooses the entry at `index` of a framework choice row, as a pick in its combo box. */
    inline void selectChoice (juce::PropertyComponent& row, int index)
    {
        auto* box = dynamic_cast<juce::ComboBox*> (row.getChildComponent (0));
        jassert (box != nullptr);

        if (box != nullptr)
            box->setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    /** Every row inside a component, in child order. */
    inline juce::Array<juce::PropertyComponent*> findRows (juce::Component& root)
    {
        juce::Array<juce::PropertyComponent*> rows;

        for (auto* child : root.getChildren())
        {
            if (auto* row = dynamic_cast<juce::PropertyComponent*> (child))
                rows.add (row);
            else
                rows.addArray (findRows (*child));
        }

        return rows;
    }

    /** The component and every one inside it that takes file drops, in child order. */
    inline juce::Array<juce::FileDragAndDropTarget*> findFileDropTargets (juce::Component& root)
    {
        juce::Array<juce::FileDragAndDropTarget*> targets;

        if (auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (&root))
            targets.add (target);

        for (auto* child : root.getChildren())
            targets.addArray (findFileDropTargets (*child));

        return targets;
    }

    /** Rows made by a builder, owned here as a property panel section would own them. */
    struct OwnedRows
    {
        explicit OwnedRows (const juce::Array<juce::PropertyComponent*>& made)
        {
            for (auto* row : made)
                rows.add (row);
        }

        int size() const { return rows.size(); }
        juce::PropertyComponent* operator[] (int index) const { return rows[index]; }

        juce::PropertyComponent* find (const juce::String& name) const
        {
            for (auto* row : rows)
                if (row->getName() == name)
                    return row;

            return nullptr;
        }

        template <typename RowType>
        RowType* get (const juce::String& name) const { return dynamic_cast<RowType*> (find (name)); }

        juce::StringArray names() const
        {
            juce::StringArray result;

            for (auto* row : rows)
                result.add (row->getName());

            return result;
        }

        juce::OwnedArray<juce::PropertyComponent> rows;
    };

    /** Every item of a menu and its submenus, found by text, with the path of menus to it. */
    inline const juce::PopupMenu::Item* findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().subMenu == nullptr)
                return &it.getItem();

        return nullptr;
    }

    /** The texts of a menu's own items (not of its submenus), separators left out. */
    inline juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (! it.getItem().isSeparator)
                texts.add (it.getItem().text);

        return texts;
    }

    /** The submenu of a menu's own item with the given text, or null. */
    inline const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (it.getItem().text == text)
                return it.getItem().subMenu.get();

        return nullptr;
    }
    /** The first component of type Wanted below `parent`, depth first; null when there is none. */
    template <typename Wanted>
    Wanted* firstChildOfType (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* wanted = dynamic_cast<Wanted*> (child))
                return wanted;

            if (auto* found = firstChildOfType<Wanted> (*child))
                return found;
        }

        return nullptr;
    }

    /** The file chooser window titled `title` that is showing, the one shown last first; null
        when there is none. */
    inline juce::FileChooserDialogBox* showingChooserNamed (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                if (box->isShowing() && box->getName() == title)
                    return box;

        return nullptr;
    }
}
