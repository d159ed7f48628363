// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The one undo history of the desktop program.

    The same module library serves the desktop program and the plug-ins, so whether a history
    exists is decided at run time: `get` returns null, and `newTransaction`, `undoLast` and
    `redoLast` do nothing, until the desktop program calls `setHistoryEnabled (true)` at
    start-up. Module code therefore passes `VUndoManager::get()` to every undoable tree change;
    in a plug-in that is null and the tree is written directly.

    One user action is one step. A `ScopedStep` around an action opens its step, and the steps
    that code running inside it would open join it (a drop that adds several elements, a linked
    control with its caption). Edits made through property rows open theirs with `beginEdit`,
    so a slider drag or an image pick that writes several properties stays one step, while the
    next edit starts the next step.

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

    /** Starts a transaction with the given step name ("Set Key Range"); nothing in a plug-in,
        and nothing inside a ScopedStep, whose step the changes then join. */
    static void newTransaction (const juce::String& name);

    /** Opens the step of an edit made through `editor` (a property row) during the pointer
        gesture `gesture` (the time of the last mouse press), named `name`. The edit joins the
        step instead when the last step opened this way came from the same editor in the same
        gesture and no other step has begun since. Nothing in a plug-in or inside a ScopedStep. */
    static void beginEdit (const void* editor, juce::int64 gesture, const juce::String& name);

    /** True while undo or redo replays a step: changes that follow other changes must not be
        made again then (the step brings them back itself). */
    static bool isReplaying();

    /** The step of one user action (message thread). The outermost scope starts a transaction
        named `name`; transactions begun while it lives (also by nested scopes) join it. */
    class ScopedStep
    {
    public:
        explicit ScopedStep (const juce::String& name);
        ~ScopedStep();

        JUCE_DECLARE_NON_COPYABLE (ScopedStep)
        JUCE_DECLARE_NON_MOVEABLE (ScopedStep)
    };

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
