// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MainComponent;

/** The program's way out: quits at once when nothing is unsaved, otherwise asks
    "Save current instrument?" with "Don't save", "Save" (the Return key) and "Cancel"
    (Escape). "Save" asks for a file and writes the project through a temporary file; the
    program quits only once the file is written. When writing fails it says why and stays open.

    Owned by the application; at most one dialog and one chooser are pending. Message thread.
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

    /** The folder the save-on-quit chooser starts in: install prefix / Thornquill / Velmora /
        Instruments (created when missing). */
    static juce::File getInstrumentsFolder();

    /** The pending question or error message, if any (for tests and for the key handling). */
    juce::AlertWindow* getPendingAlert() noexcept { return quitAlert.get(); }

    enum Result : int { cancelled = 0, save = 1, dontSave = 2 };

private:
    void quitDialogFinished (int result);
    void writeProjectAndQuit (const juce::File& file);
    void showSaveFailure (const juce::String& reason);

    std::function<MainComponent*()> findHub;
    std::function<void()> quit;
    std::unique_ptr<juce::AlertWindow> quitAlert;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QuitController)
    JUCE_DECLARE_NON_COPYABLE (QuitController)
};
