// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/SaveChangesQuestion.h"

#include "shell/Project/ProjectFiles.h"

#include "GUI/FirstFocus.h"
#include "Parameters/VelmoraAppParameters.h"

// Holds back an action that would replace the project until the user has decided about unsaved
// changes. thenRun runs the action at once when nothing is unsaved; otherwise it opens a modal
// dialog and returns, and the modal callback later passes the button's number to answered, which
// runs the action, saves first or drops it. createDialog gives the buttons the Answer values that
// answered compares with. The dialog stays owned by the question after the answer, until the next
// question replaces it or the question is destroyed.
std::unique_ptr<juce::AlertWindow> SaveChangesQuestion::createDialog (const juce::String& message, juce::Component* associated)
{
    auto alert = std::make_unique<juce::AlertWindow> ("Save current instrument?", message, juce::MessageBoxIconType::NoIcon,
                                                      associated);
    alert->addButton ("Don't save", dontSave);
    // Return answers "Save": a key that throws the work away must not be the easy one.
    alert->addButton ("Save", save, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", cancelled, juce::KeyPress (juce::KeyPress::escapeKey));
    Velmora::FirstFocus::onReturnAnswer (*alert);
    alert->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    alert->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));
    return alert;
}

SaveChangesQuestion::SaveChangesQuestion (ProjectFiles& projectFiles, VelmoraAppParameters& appSettings,
                                          juce::Component* parentComponent)
    : files (projectFiles), settings (appSettings), parent (parentComponent)
{
}

SaveChangesQuestion::~SaveChangesQuestion() = default;

void SaveChangesQuestion::thenRun (std::function<void()> action)
{
    if (isAsking())
        return;

    if (! settings.hasUnsavedChanges())
    {
        if (action)
            action();

        return;
    }

    dialog = createDialog ("If you go on without saving your current instrument, the changes you made will be lost",
                           parent);

    // The callback may run after the question or its dialog has been deleted; the pointer to it
    // then reads null.
    juce::WeakReference<SaveChangesQuestion> safeThis (this);
    juce::Component::SafePointer<juce::AlertWindow> shown (dialog.get());

    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, shown, action] (int answer)
                             {
                                 // Hidden by hand, because the unique_ptr still owns the window:
                                 // the final false of enterModalState keeps JUCE from deleting it.
                                 if (shown != nullptr)
                                     shown->setVisible (false);

                                 // Only the dialog that is still this question's answers it.
                                 if (safeThis == nullptr || shown == nullptr || shown.getComponent() != safeThis->dialog.get())
                                     return;

                                 safeThis->answered (answer, action);
                             }),
                             false);
}

void SaveChangesQuestion::answered (int answer, std::function<void()> action)
{
    if (answer == dontSave)
    {
        if (action)
            action();

        return;
    }

    // Anything else, so Cancel or an unknown value, drops the action.
    if (answer != save)
        return;

    files.saveProject ([action] (bool written)
                       {
                           if (written && action)
                               action();
                       });
}
