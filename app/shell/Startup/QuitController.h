// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MainComponent;

/** The program's way out: quits at once when nothing is unsaved, otherwise asks
    "Save current instrument?" with "Don't save", "Save" (the Return key) and "Cancel"
    (Escape). "Save" writes the project to its own file; only a project that has none (or
    whose folder is gone) asks for a file, starting in the projects folder, and gets ".vlmra"
    when the name has no such extension. The file is written through a temporary file and the
    program quits only once it is written; when writing fails it says why and stays open. As
    every save, it asks before it writes over a file that changed on disk since the program
    opened or saved it there (ProjectFiles::checkBeforeWriting): "Save As..." asks for a file
    as above, "Cancel" leaves the program open.

    While the question or an error message is up, further quit requests (a second click on the
    window's close button) do nothing, so an answer always reaches the dialog it belongs to.

    Owned by the application; at most one dialog is pending. Message thread.
*/
class QuitController
{
public:
    /** `findHub` gives the running hub (null when there is none); `quit` ends the program. */
    QuitController (std::function<MainComponent*()> findHub, std::function<void()> quit);
    ~QuitController();

    /** The framework's quit request and the window's close button. */
    void systemRequestedQuit();

    void askForSave();
    void saveOnQuit();

    /** The pending question or error message, if any (for tests and for the key handling). */
    juce::AlertWindow* getPendingAlert() noexcept { return quitAlert.get(); }

    /** True while the question or an error message waits for an answer. */
    bool isAsking() const noexcept { return quitAlert != nullptr && quitAlert->isCurrentlyModal(); }

    enum Result : int { cancelled = 0, save = 1, dontSave = 2 };

private:
    void quitDialogFinished (int result);
    void chooseFileAndQuit();
    void writeProjectAndQuit (const juce::File& file);
    void writeCheckedProjectAndQuit (const juce::File& file);
    void showSaveFailure (const juce::String& reason);

    std::function<MainComponent*()> findHub;
    std::function<void()> quit;
    std::unique_ptr<juce::AlertWindow> quitAlert;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QuitController)
    JUCE_DECLARE_NON_COPYABLE (QuitController)
};
