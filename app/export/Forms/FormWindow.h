// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The export's secondary forms (export form, installer builder, EULA builder, build output)
    live in dialog windows that own them and report outcomes in alert windows. Message
    thread only.
*/
namespace FormWindow
{
    /** Launches `content`, already at its size, asynchronously in a modal dialog window titled
        `title` that owns it: Escape closes it, the title bar is drawn by the framework, it can
        be resized, and it is centred on the screen. The window deletes itself (and the form)
        when it is closed. */
    juce::DialogWindow* launch (std::unique_ptr<juce::Component> content, const juce::String& title);

    /** The same window without the modal state, for a form that opens modal forms of its own:
        the framework (7.0.5) restacks the older of two modal windows above the newer one on
        X11 whenever a popup, chooser or alert over them closes, hiding the newer form while
        it still blocks the older one. */
    juce::DialogWindow* open (std::unique_ptr<juce::Component> content, const juce::String& title);

    /** Closes the dialog window that holds `content`; nothing happens when there is none. */
    void closeHolder (juce::Component& content);

    /** An outcome a form reports: info icon for success, warning icon for a failure. */
    struct Alert
    {
        juce::MessageBoxIconType icon;
        juce::String title, message;
    };

    using AlertHandler = std::function<void (const Alert&)>;

    /** Shows an alert in an asynchronous alert window with the framework's default button. */
    void showAlert (const Alert& alert);

    /** The paint of every form: the look-and-feel's window background and a 1-pixel grey frame. */
    void paintFormBackground (juce::Component& form, juce::Graphics& g);

    /** The rows of a form: a label's height, a field's height and the gap between rows. */
    constexpr int labelHeight = 24;
    constexpr int fieldHeight = 30;
    constexpr int gap = 10;

    /** A bold, centred title label of height 18. */
    void styleTitle (juce::Label& title, const juce::String& text);
}
