// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Utils/InterruptedSaves.h"
#include "Utils/RegularFile.h"

#include <functional>
#include <memory>

/** What to open when a document (a project, a GUI template, an FX chain preset) is opened whose
    last save was cut short as it wrote into the file, so that the file may hold part of the new
    content and part of the old while the whole new content stands beside it
    (FileReplacement::findInterruptedSave), as editors that keep a recovery file beside a
    document ask: "Open the Copy" (the Return key), "Open This File As It Is", or "Cancel"
    (Escape). The message names both files and says that the copy may be deleted once the work
    is safe, and that the next save of the file that completes ends it in any case.

    A document without such a copy opens at once, never asked about. Opening the copy reads its
    content in place of the file's; where a later save goes is the opener's to say (a project
    opened so stays the file's, unsaved: its next Save writes the file whole). The copy is
    never removed here.

    The dialog is asynchronous, in the program's style (SaveChangesQuestion); a test may answer
    the dialog itself (getDialog) or put an asker of its own in its place (setAsker). Message
    thread.
*/
class InterruptedSaveQuestion
{
public:
    enum Answer : int { cancelled = 0, openCopy = 1, openAsItIs = 2 };

    /** What opening reads, once answered: the file to read and how (the copy as a document;
        the file itself `asItIs`). */
    using Open = std::function<void (const juce::File& readFrom, Velmora::Platform::Reading reading, bool fromCopy)>;

    /** Asks `message` under `title`, and calls `answered` once with the answer. */
    using Asker = std::function<void (const juce::String& title, const juce::String& message, std::function<void (Answer)> answered)>;

    explicit InterruptedSaveQuestion (juce::Component* parent);
    ~InterruptedSaveQuestion();

    /** Runs `open` with `file` at once when no copy of an interrupted save of it counts;
        otherwise asks, and runs it with the copy or with the file as it is, or not at all
        (Cancel). `kind` names the document: "project", "template", "FX chain preset". */
    void thenOpen (const juce::String& kind, const juce::File& file, Open open);

    /** The title and the message for a document of `kind` at `file` with the copy `found`. */
    static juce::String titleFor (const juce::String& kind);
    static juce::String messageFor (const juce::String& kind, const juce::File& file, const Velmora::FileReplacement::InterruptedSave& found);

    /** The question while it is up (null otherwise). */
    juce::AlertWindow* getDialog() const noexcept { return dialog.get(); }

    /** Asks through `asker` in place of the dialog (for tests); an empty one brings it back. */
    void setAsker (Asker asker) { customAsker = std::move (asker); }

private:
    void askWithDialog (const juce::String& title, const juce::String& message, std::function<void (Answer)> answered);

    juce::Component* const parent;
    std::unique_ptr<juce::AlertWindow> dialog;
    Asker customAsker;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InterruptedSaveQuestion)
    JUCE_DECLARE_NON_COPYABLE (InterruptedSaveQuestion)
};
