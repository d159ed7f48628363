// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Startup/QuitController.h"

#include "shell/MainComponent.h"
#include "shell/Project/ProjectFiles.h"
#include "shell/Project/SaveChangesQuestion.h"

#include "Utils/Platform.h"

namespace
{
    const juce::Colour alertTextColour (0xffffffff);
    const juce::Colour alertOutlineColour (0xff00807d);

    std::unique_ptr<juce::AlertWindow> makeAlert (const juce::String& title, const juce::String& message)
    {
        auto alert = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
        alert->setColour (juce::AlertWindow::textColourId, alertTextColour);
        alert->setColour (juce::AlertWindow::outlineColourId, alertOutlineColour);
        return alert;
    }
}

QuitController::QuitController (std::function<MainComponent*()> hubFinder, std::function<void()> quitFunction)
    : findHub (std::move (hubFinder)), quit (std::move (quitFunction))
{
}

QuitController::~QuitController() = default;

void QuitController::systemRequestedQuit()
{
    // A second request while the question is up would replace the dialog under its own
    // answer; the question already asks what the user wants.
    if (isAsking())
        return;

    auto* hub = findHub != nullptr ? findHub() : nullptr;

    if (hub != nullptr && ! hub->getAppParameters().hasUnsavedChanges())
    {
        quit();
        return;
    }

    askForSave();
}

void QuitController::askForSave()
{
    quitAlert = SaveChangesQuestion::createDialog (
        "If you close the Velmora without saving your current instrument, the changes you made will be lost", nullptr);

    juce::WeakReference<QuitController> safe (this);
    juce::Component::SafePointer<juce::AlertWindow> shown (quitAlert.get());

    quitAlert->enterModalState (true, juce::ModalCallbackFunction::create ([safe, shown] (int result)
                                {
                                    // The dialog that finished is hidden, never another one.
                                    if (shown != nullptr)
                                        shown->setVisible (false);

                                    if (safe != nullptr && shown != nullptr && shown.getComponent() == safe->quitAlert.get())
                                        safe->quitDialogFinished (result);
                                }),
                                false);
}

void QuitController::quitDialogFinished (int result)
{
    if (result == save)
        saveOnQuit();
    else if (result == dontSave)
        quit();
}

void QuitController::saveOnQuit()
{
    auto* hub = findHub != nullptr ? findHub() : nullptr;

    if (hub == nullptr)
        return;

    // A project with a file is saved there: the next start opens that file again.
    if (const auto ownFile = hub->getProjectFiles().getUsableProjectFile(); ownFile != juce::File())
    {
        writeProjectAndQuit (ownFile);
        return;
    }

    chooseFileAndQuit();
}

void QuitController::chooseFileAndQuit()
{
    auto* hub = findHub != nullptr ? findHub() : nullptr;

    if (hub == nullptr)
        return;

    // The project's name, where the project choosers were last answered.
    const auto initialFile = hub->getProjectFiles().suggestProjectFile();
    juce::WeakReference<QuitController> safe (this);
    juce::Component::SafePointer<MainComponent> safeHub (hub);

    hub->getFileChooser().chooseFileToSave ("Choose a location to save your Velmora instrument...", initialFile, "*.vlmra",
                                            [safe, safeHub] (const juce::File& chosen)
                                            {
                                                if (safe == nullptr || chosen == juce::File())
                                                    return;

                                                if (safeHub != nullptr)
                                                    safeHub->getProjectFiles().getChooserFolders().remember (ChooserFolders::projects, chosen);

                                                safe->writeProjectAndQuit (ProjectFiles::withProjectExtension (chosen));
                                            });
}

void QuitController::writeProjectAndQuit (const juce::File& file)
{
    auto* hub = findHub != nullptr ? findHub() : nullptr;

    if (hub == nullptr)
        return;

    // As every save: a file that changed on disk since the program opened or saved it there
    // is not written over without asking; "Cancel" leaves the program open.
    juce::WeakReference<QuitController> safe (this);
    hub->getProjectFiles().checkBeforeWriting (file,
                                               [safe, file]
                                               {
                                                   if (safe != nullptr)
                                                       safe->writeCheckedProjectAndQuit (file);
                                               },
                                               [safe]
                                               {
                                                   if (safe != nullptr)
                                                       safe->chooseFileAndQuit();
                                               },
                                               {});
}

void QuitController::writeCheckedProjectAndQuit (const juce::File& file)
{
    auto* hub = findHub != nullptr ? findHub() : nullptr;

    if (hub == nullptr)
        return;

    // The same write as every other save: the project as saved (never test mode's trial
    // values), prepared, with no sample key in the clear. Files the design names but that
    // cannot be read are left out and logged; the program is closing, so there is no one to
    // show them to.
    const auto result = hub->getProjectFiles().writeProjectFile (file);

    if (result.failed())
    {
        showSaveFailure (result.getErrorMessage());
        return;
    }

    hub->getAppParameters().projectSaved (file);
    quit();
}

void QuitController::showSaveFailure (const juce::String& reason)
{
    quitAlert = makeAlert ("Could not save", "The instrument was not saved, so Velmora stays open.\n\n" + reason);
    quitAlert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    quitAlert->enterModalState (true, nullptr, false);
}
