// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/InterruptedSaveQuestion.h"

#include "Utils/Utf8.h"

// Decides which file an open should read when an earlier save of it was cut short. thenOpen()
// looks for the copy; without one it runs the caller's `open` at once, otherwise it asks through
// the custom asker or the dialog and turns the answer into a file and a way of reading. The dialog
// path is asynchronous, so the callbacks carry copies of what they need.
InterruptedSaveQuestion::InterruptedSaveQuestion (juce::Component* parentComponent)
    : parent (parentComponent)
{
}

InterruptedSaveQuestion::~InterruptedSaveQuestion() = default;

juce::String InterruptedSaveQuestion::titleFor (const juce::String& kind)
{
    return "A save of this " + kind + " was interrupted";
}

// Static and built from its arguments alone, so the custom asker and the dialog are given the same
// words.
juce::String InterruptedSaveQuestion::messageFor (const juce::String& kind, const juce::File& file,
                                                  const Velmora::FileReplacement::InterruptedSave& found)
{
    const auto copy = Velmora::Utf8::forMessage (found.copyPath);
    return "A save of the " + kind + ":\n" + file.getFullPathName() + "\nby " + found.describeSaver() + " was interrupted, so the file may hold part of "
           "the new content and part of the old. The whole new content is in:\n" + copy + "\n\n"
           "Open the copy to go on from it (a save then writes this " + kind + " whole), or open the file as it is.\n\n"
           "The copy may be deleted once the work is safe; the next save of this " + kind + " that completes ends it in any case.";
}

void InterruptedSaveQuestion::thenOpen (const juce::String& kind, const juce::File& file, Open open)
{
    const auto found = Velmora::FileReplacement::findInterruptedSave (file);

    if (! found.has_value())
    {
        // The last argument tells the opener whether the content comes from the copy; here it is
        // the file itself, read as an ordinary document.
        if (open)
            open (file, Velmora::Platform::Reading::document, false);

        return;
    }

    const auto copy = juce::File (Velmora::Utf8::forMessage (found->copyPath));
    // Captures by value, because the answer may come after thenOpen() has returned and its locals
    // are gone.
    auto answered = [file, copy, open] (Answer answer)
    {
        if (! open || answer == cancelled)
            return;

        // Choosing the file itself passes `asItIs`, which tells the reader that the user knows of
        // the interrupted save. The copy is read as a normal document.
        if (answer == openCopy)
            open (copy, Velmora::Platform::Reading::document, true);
        else
            open (file, Velmora::Platform::Reading::asItIs, false);
    };

    if (customAsker)
        customAsker (titleFor (kind), messageFor (kind, file, *found), std::move (answered));
    else
        askWithDialog (titleFor (kind), messageFor (kind, file, *found), std::move (answered));
}

void InterruptedSaveQuestion::askWithDialog (const juce::String& title, const juce::String& message, std::function<void (Answer)> answered)
{
    // Replacing `dialog` destroys the window of an earlier question; that one's callback then
    // finds `shown` null and opens nothing.
    dialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon, parent);
    // Return takes the copy, which holds the whole new content.
    dialog->addButton ("Open the Copy", openCopy, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Open This File As It Is", openAsItIs);
    dialog->addButton ("Cancel", cancelled, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    dialog->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));

    juce::WeakReference<InterruptedSaveQuestion> safeThis (this);
    juce::Component::SafePointer<juce::AlertWindow> shown (dialog.get());

    // The window stays owned by `dialog`, so the modal manager is told (false) not to delete it.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, shown, answered] (int answer)
                             {
                                 if (shown != nullptr)
                                     shown->setVisible (false);

                                 // Only the dialog that is still this question's answers it.
                                 if (safeThis == nullptr || shown == nullptr || shown.getComponent() != safeThis->dialog.get())
                                     return;

                                 // A value that is neither of the two opening answers counts as
                                 // cancelled, so a dialog dismissed in another way opens nothing.
                                 answered (answer == openCopy ? openCopy : answer == openAsItIs ? openAsItIs : cancelled);
                             }),
                             false);
}
