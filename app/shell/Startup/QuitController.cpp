// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Startup/QuitController.h"

#include "shell/ComponentParentTabs.h"
#include "shell/MainComponent.h"
#include "shell/Project/ProjectFileIO.h"

#include "Parameters/ProjectFile.h"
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

juce::File QuitController::getInstrumentsFolder()
{
    const auto folder = Velmora::Platform::getFolder (Velmora::Platform::Folder::programFiles)
                            .getChildFile ("Thornquill").getChildFile ("Velmora").getChildFile ("Instruments");
    folder.createDirectory();
    return folder;
}

void QuitController::systemRequestedQuit()
{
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
    quitAlert = makeAlert ("Save current instrument?",
                           "If you close the Velmora without saving your current instrument, the changes you made will be lost");
    quitAlert->addButton ("Don't save", dontSave);
    // Return answers "Save": a key that throws the work away must not be the easy one.
    quitAlert->addButton ("Save", save, juce::KeyPress (juce::KeyPress::returnKey));
    quitAlert->addButton ("Cancel", cancelled, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<QuitController> safe (this);
    quitAlert->enterModalState (true, juce::ModalCallbackFunction::create ([safe] (int result)
                                {
                                    if (safe != nullptr)
                                        safe->quitDialogFinished (result);
                                }),
                                false);
}

void QuitController::quitDialogFinished (int result)
{
    if (quitAlert != nullptr)
        quitAlert->setVisible (false);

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

    const auto initialFile = getInstrumentsFolder().getNonexistentChildFile ("Instrument", ".vlmra", false);
    juce::WeakReference<QuitController> safe (this);

    hub->getFileChooser().chooseFileToSave ("Choose a location to save your Velmora instrument...", initialFile, "*.vlmra",
                                            [safe] (const juce::File& chosen)
                                            {
                                                if (safe != nullptr && chosen != juce::File())
                                                    safe->writeProjectAndQuit (chosen);
                                            });
}

void QuitController::writeProjectAndQuit (const juce::File& file)
{
    auto* hub = findHub != nullptr ? findHub() : nullptr;

    if (hub == nullptr)
        return;

    // Files the design names but that cannot be read are left out and logged; the program is
    // closing, so there is no one to show them to.
    assignComponentParentTabs (hub->getState());

    // No save writes a sample key in the clear, this one included.
    ProjectFileIO::resetSampleKeyFields (hub->getState());
    const auto result = ProjectFile::save (hub->getState(), file);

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
