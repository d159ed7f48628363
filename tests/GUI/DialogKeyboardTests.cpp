// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog's text box takes the keys typed into the dialog even where the framework missed the
// window manager's activation of the dialog and left the keyboard with the main window.
#include "GUI/DialogKeyboard.h"

#include "Support/MessagePump.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace DialogKeyboardTests
{
using namespace Velmora::Testing;

namespace
{
    /** A window of its own on the desktop, shown without taking the focus. */
    struct Window final : juce::Component
    {
        explicit Window (juce::Rectangle<int> bounds)
        {
            setBounds (bounds);
            addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            setVisible (true);
        }

        ~Window() override
        {
            removeFromDesktop();
        }
    };

    /** Types the text into the window, as the X server hands its keys to it. */
    void typeInto (juce::Component& window, const juce::String& text)
    {
        for (const auto c : text)
            window.getPeer()->handleKeyPress (juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (c), {}, c));
    }
}

TEST (DialogKeyboard, KeysTypedIntoTheDialogWhileTheKeyboardIsElsewhereLandInItsTextBox)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedDisplayLock display;

    Window main ({ 50, 50, 300, 200 });
    juce::TextButton other ("Other");
    main.addAndMakeVisible (other);
    other.setBounds (10, 10, 100, 30);

    Window dialog ({ 100, 300, 300, 120 });
    juce::TextEditor note ("Note"), box ("Name");
    note.setReadOnly (true);
    box.setText ("Old");
    box.setSelectAllWhenFocused (true);

    for (auto* child : { &note, &box })
        dialog.addAndMakeVisible (child);

    note.setBounds (10, 10, 200, 24);
    box.setBounds (10, 50, 200, 24);
    dialog.enterModalState (false);

    // The state such a miss leaves: the dialog is up, modal, and the main window's button
    // still has the keyboard. (The framework would hand the dialog the focus at the main
    // window's next focus event, so nothing is delivered from here on but the keys.)
    ASSERT_TRUE (pumpMessagesUntil ([&]
                                    {
                                        other.grabKeyboardFocus();
                                        return other.hasKeyboardFocus (false) && ! dialog.getPeer()->isFocused();
                                    }));
    Velmora::DialogKeyboard::giveToFirstTextBox (dialog);
    ASSERT_TRUE (other.hasKeyboardFocus (false));

    // The keys come in through the dialog's window, as the X server sends them there.
    for (const auto key : { 'P', 'a', 'd', 's' })
        dialog.getPeer()->handleKeyPress (juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key), {},
                                                          (juce::juce_wchar) key));

    EXPECT_EQ (box.getText(), "Pads") << "the first key replaces the text, as in a box that had the keyboard when it opened";
    EXPECT_TRUE (box.hasKeyboardFocus (false));
    EXPECT_EQ (note.getText(), juce::String()) << "a read-only box above it is no box to type into";

    dialog.exitModalState (0);
}

// The framework tells a text box of the text it was given only later, through the message
// queue, and then gives it that text again. Keys handled before that (typed as the dialog
// opened, while the program was busy) were put back to the old text with the caret after it,
// and the rest of what was typed was added to it: "Labelverb".
TEST (DialogKeyboard, KeysTypedAsTheDialogOpensReplaceItsTextAndAreKept)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedDisplayLock display;

    juce::AlertWindow alert ("Edit Label", "Enter new text:", juce::MessageBoxIconType::QuestionIcon);
    alert.addTextEditor ("text", "Label");
    alert.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    int result = -1;
    alert.enterModalState (true, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    Velmora::DialogKeyboard::giveToFirstTextBox (alert);

    // The first keys come in before the program's queue has been handled, the rest after.
    typeInto (alert, "Re");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    typeInto (alert, "verb");
    alert.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return result != -1; }));
    EXPECT_EQ (result, 1);
    EXPECT_EQ (alert.getTextEditorContents ("text"), "Reverb");
}
}
