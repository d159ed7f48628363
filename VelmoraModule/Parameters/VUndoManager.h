// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The one undo history of the desktop program.

    The same module library serves the desktop program and the plug-ins, so whether a history
    exists is decided at run time: `get` returns null, and `newTransaction`, `undoLast` and
    `redoLast` do nothing, until the desktop program calls `setHistoryEnabled (true)` at
    start-up. Module code therefore passes `VUndoManager::get()` to every undoable tree change;
    in a plug-in that is null and the tree is written directly.

    `getInstance` creates the singleton on first use from any thread; transactions, undo and
    redo belong to the message thread like every edit of the project tree. The instance is
    deleted with the framework's other shutdown objects when the process ends.
*/
class VUndoManager final : public juce::UndoManager,
                           private juce::DeletedAtShutdown
{
public:
    ~VUndoManager() override;

    /** The singleton, created on first use. Null only when called from inside its own
        construction. Desktop-only code may use it directly. */
    static VUndoManager* getInstance();

    /** The history to pass to tree setters: the singleton in the desktop program, else null. */
    static VUndoManager* get();

    /** Starts a transaction with the given step name ("Set Key Range"); nothing in a plug-in. */
    static void newTransaction (const juce::String& name);

    /** Undo and redo of the last step; nothing when there is none or in a plug-in. */
    static void undoLast();
    static void redoLast();

    /** Called once by the desktop program before any edit; plug-ins never call it. */
    static void setHistoryEnabled (bool shouldKeepHistory) noexcept;
    static bool isHistoryEnabled() noexcept;

private:
    VUndoManager();

    JUCE_DECLARE_NON_COPYABLE (VUndoManager)
    JUCE_DECLARE_NON_MOVEABLE (VUndoManager)
};
