// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/ChangedOnDiskQuestion.h"

#include "GUI/FirstFocus.h"

// Puts up one modal dialog and passes the user's choice to a callback. ask() builds the window,
// keeps it in `dialog` and returns at once; the modal callback hides it later and reports the
// answer. The window outlives its answer, hidden, until the next ask() replaces it or the question
// is destroyed, so isAsking() goes by the modal state and not by the pointer alone.
ChangedOnDiskQuestion::ChangedOnDiskQuestion (juce::Component* parentComponent) : parent (parentComponent)
{
}

ChangedOnDiskQuestion::~ChangedOnDiskQuestion() = default;

void ChangedOnDiskQuestion::ask (const juce::String& whatChanged, std::function<void (Answer)> answered)
{
    if (isAsking())
    {
        if (answered)
            answered (cancelled);

        return;
    }

    dialog = std::make_unique<juce::AlertWindow> ("Project Changed on Disk",
                                                  whatChanged + "\n\nOverwrite saves the open project to this file; Save As... leaves the "
                                                                    "file as it is and saves the project under another name.",
                                                  juce::MessageBoxIconType::WarningIcon, parent);
    // The button values are the Answer values, so the number the modal callback receives can be
    // compared with them directly.
    dialog->addButton ("Overwrite", overwrite);
    // Return keeps both: a key that throws someone's work away must not be the easy one.
    dialog->addButton ("Save As...", saveAs, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", cancelled, juce::KeyPress (juce::KeyPress::escapeKey));
    Velmora::FirstFocus::onReturnAnswer (*dialog);
    dialog->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    dialog->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));

    juce::WeakReference<ChangedOnDiskQuestion> safeThis (this);
    // Both weak pointers are needed: the callback can run after the question, or only its window,
    // has been destroyed.
    juce::Component::SafePointer<juce::AlertWindow> shown (dialog.get());

    // The last argument, false, keeps the modal manager from deleting the window, which `dialog`
    // owns.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, shown, answered] (int answer)
                             {
                                 if (shown != nullptr)
                                     shown->setVisible (false);

                                 // Only the dialog that is still this question's answers it.
                                 if (safeThis == nullptr || shown == nullptr || shown.getComponent() != safeThis->dialog.get())
                                     return;

                                 if (answered)
                                     answered (answer == overwrite ? overwrite : answer == saveAs ? saveAs : cancelled);
                             }),
                             false);
}
