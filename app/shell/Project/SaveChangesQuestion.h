// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ProjectFiles;
class VelmoraAppParameters;

/** Asks whether to save the open project before something replaces it (New, Open, Open
    Recent, a project opened from the home page, Close, New From Template), as the quit request
    does: "Save current instrument?" with "Don't save", "Save" (the Return key) and "Cancel"
    (Escape).

    Nothing unsaved: the action runs at once. "Save" writes the project first (to its own file,
    or through Save As when it has none) and runs the action only once the file is written;
    "Don't save" runs it; "Cancel", a cancelled Save As or a failed save leave everything as it
    was. While the question is up, further requests are ignored.

    Owned by the hub; message thread.
*/
class SaveChangesQuestion
{
public:
    enum Answer : int { cancelled = 0, save = 1, dontSave = 2 };

    /** The dialog of this question and of the quit request, with its three buttons. */
    static std::unique_ptr<juce::AlertWindow> createDialog (const juce::String& message, juce::Component* associated);

    SaveChangesQuestion (ProjectFiles& files, VelmoraAppParameters& settings, juce::Component* parent);
    ~SaveChangesQuestion();

    /** Runs `action` now, or after the question has been answered so that it may. */
    void thenRun (std::function<void()> action);

    /** The question while it is up (null otherwise). */
    juce::AlertWindow* getDialog() const noexcept { return dialog.get(); }
    bool isAsking() const noexcept { return dialog != nullptr && dialog->isCurrentlyModal(); }

private:
    void answered (int answer, std::function<void()> action);

    ProjectFiles& files;
    VelmoraAppParameters& settings;
    juce::Component* const parent;
    std::unique_ptr<juce::AlertWindow> dialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SaveChangesQuestion)
    JUCE_DECLARE_NON_COPYABLE (SaveChangesQuestion)
};
