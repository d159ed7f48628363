// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Asks before a save writes over a file that changed on disk since the program opened or
    saved it there (FilesSeen), as editors ask when a file changed since they read it: the
    title "Project Changed on Disk", what changed, and "Overwrite", "Save As..." (Return) and
    "Cancel" (Escape). Asynchronous: the answer comes once the user gives it. A request while
    the question is up is answered "Cancel" at once, so two saves never wait on one dialog.

    Owned by the project files; message thread. */
class ChangedOnDiskQuestion
{
public:
    enum Answer : int { cancelled = 0, overwrite = 1, saveAs = 2 };

    explicit ChangedOnDiskQuestion (juce::Component* parent);
    ~ChangedOnDiskQuestion();

    /** Shows `whatChanged` (FilesSeen::whatChangedAt) and the three answers; `answered` hears
        the one given. */
    void ask (const juce::String& whatChanged, std::function<void (Answer)> answered);

    /** The question while it is up (null otherwise). */
    juce::AlertWindow* getDialog() const noexcept { return dialog.get(); }
    bool isAsking() const noexcept { return dialog != nullptr && dialog->isCurrentlyModal(); }

private:
    juce::Component* const parent;
    std::unique_ptr<juce::AlertWindow> dialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChangedOnDiskQuestion)
    JUCE_DECLARE_NON_COPYABLE (ChangedOnDiskQuestion)
};
