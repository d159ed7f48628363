// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the keyboard goes when a dialog opens: into its first text box, on a bare display as
    under a window manager, so what the user types lands there, replacing the box's text, and the
    dialog's keys act on it.

    The framework leaves it elsewhere on its own. An alert window gives its buttons the first
    places in the order of the Tab key, so the window's default control is its first button,
    not its text box. And under a window manager a window comes on the screen only a moment
    after the program shows it: the focus the program takes at once goes nowhere, and when the
    window manager then activates the dialog (the framework asked it to as it showed the window,
    a request a window manager honours even where its rules keep new windows from taking the
    focus), the framework hands the keyboard to that default control. Typed text then went
    nowhere, and Return pressed the first button.

    `giveToFirstTextBox` is called once the dialog has been shown (after `enterModalState`, or
    for the content of a launched dialog window). As soon as the dialog's window holds the focus
    (at once on a bare display; under a window manager when it has mapped and activated the
    window) the keyboard goes into the dialog's first text box with its whole text selected, or
    where the framework puts it when there is none. Keys typed into the dialog before that (a
    user who types as soon as the dialog is asked for, while the program is still busy, as
    right after a drop on the design canvas) are held, in order, and typed into the box once it
    holds the keyboard, before any key that comes later; so the first of them replaces the old
    text and none is lost or lands elsewhere. While keys wait, the dialog does not rely on
    hearing of its window's showing and focus from the framework, which may read those events
    late: it asks the X server itself, and once the window is on the screen asks for the focus
    for it, as a key typed to it does. Escape is never held: it closes the dialog at once,
    and what was held goes with it. A window that takes the keyboard itself (a dialog window, a
    chooser) then no longer does, so the window manager's focus event cannot take it back from
    the box, and Escape typed into the box does what it does in the dialog (closes it, or
    presses its Escape button) where the box would keep it to itself. Once the box has the
    keyboard, or when the dialog goes, the keyboard is moved no more: no polling, no later move
    (the user may Tab on).

    The box's text is kept in step with what is typed for the dialog's life. The framework tells
    a text box of text the program set (its first text, a chooser's name after a click)
    only later, through the message queue, and then sets that text again: keys handled before
    that (typed while the program was busy) were put back to the old text, with the caret after
    it, so the rest of what was typed was added to the old text ("Labelverb").

    Message thread only. */
namespace Velmora::DialogKeyboard
{
    /** Watches `dialog` (a window on the desktop, or a component inside one) until its first text
        box has the keyboard; the watcher belongs to the dialog's window and goes with it. A second
        call for the same window replaces the first. */
    void giveToFirstTextBox (juce::Component& dialog);

    /** The dialog's first text box the user can type into, in the order of the Tab key; none
        when it has no such box. */
    juce::TextEditor* findFirstTextBox (juce::Component& dialog);
}
