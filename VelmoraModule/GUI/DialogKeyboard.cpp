// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/DialogKeyboard.h"

namespace Velmora::DialogKeyboard
{
namespace
{
    const juce::Identifier watcherProperty ("velmoraDialogKeyboard");

    /** The showing, enabled button of `root` that the key presses, if any. */
    juce::Button* findButtonFor (juce::Component& root, const juce::KeyPress& key)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && button->isShowing() && button->isEnabled() && button->isRegisteredForShortcut (key))
                return button;

            if (auto* inner = findButtonFor (*child, key))
                return inner;
        }

        return nullptr;
    }

    /** Follows one dialog window until the keyboard is in its first text box. It wakes only on
        the framework's events: the window shown or brought to the front (the window manager
        mapped it), the keyboard moving (the window manager activated a window of the program,
        whose default control the framework then gave the keyboard), and keys. */
    class Watcher final : public juce::ReferenceCountedObject,
                          private juce::ComponentListener,
                          private juce::FocusChangeListener,
                          private juce::KeyListener
    {
    public:
        explicit Watcher (juce::Component& windowToWatch) : window (&windowToWatch)
        {
            window->addComponentListener (this);
            window->addKeyListener (this);
            juce::Desktop::getInstance().addFocusChangeListener (this);
        }

        ~Watcher() override
        {
            stopWatching();

            if (auto* box = textBox.getComponent())
                box->removeKeyListener (this);

            if (window != nullptr)
                window->removeComponentListener (this);
        }

        void update()
        {
            if (! isWatching || window == nullptr)
                return;

            auto* peer = window->getPeer();

            // Under a window manager the window holds the focus only once it has been mapped
            // and activated (the framework asked for that as it showed the window).
            if (peer == nullptr || ! window->isShowing() || ! peer->isFocused())
                return;

            if (auto* box = findFirstTextBox (*window))
            {
                takeInto (*box);
            }
            else
            {
                if (! window->hasKeyboardFocus (true))
                    window->grabKeyboardFocus();

                if (window->hasKeyboardFocus (true))
                    stopWatching();
            }
        }

    private:
        bool takeInto (juce::TextEditor& box)
        {
            if (! box.hasKeyboardFocus (false))
                box.grabKeyboardFocus();

            if (! box.hasKeyboardFocus (false))
                return false;

            // A window that takes the keyboard itself (a dialog window, a chooser) would take it
            // back from the box when the window manager's focus event comes in; it has a box to
            // hold it, and keys typed there still reach the window.
            window->setWantsKeyboardFocus (false);

            textBox = &box;
            box.addKeyListener (this);
            stopWatching();
            return true;
        }

        void stopWatching()
        {
            if (! isWatching)
                return;

            isWatching = false;
            juce::Desktop::getInstance().removeFocusChangeListener (this);

            if (window != nullptr)
                window->removeKeyListener (this);
        }

        void componentBroughtToFront (juce::Component&) override
        {
            update();
        }

        void componentVisibilityChanged (juce::Component&) override
        {
            update();
        }

        void componentBeingDeleted (juce::Component&) override
        {
            stopWatching();
            window->removeComponentListener (this);
            window = nullptr;
        }

        void globalFocusChanged (juce::Component*) override
        {
            update();
        }

        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override
        {
            if (window == nullptr)
                return false;

            if (origin == textBox.getComponent())
                return dismissOnEscape (key);

            // The framework decides whether a window has the focus when it reads the window
            // manager's focus event, by asking where the focus is then; when the focus changes
            // hands quickly (the main window's click, the dialog's activation) it can miss the
            // dialog's and leave the keyboard with the main window's control, while the window
            // manager has given the dialog the focus. The keys still reach the dialog, which is
            // modal: the first one takes the keyboard into the text box and lands there.
            auto* box = findFirstTextBox (*window);

            if (box == nullptr || box->hasKeyboardFocus (false) || ! takeInto (*box))
                return false;

            return dismissOnEscape (key) || box->keyPressed (key);
        }

        /** Escape typed into the text box does what it does in the dialog: a single-line box
            keeps it to itself otherwise, and the dialog (a form, a chooser) would no longer
            close on Escape once the box has the keyboard. */
        bool dismissOnEscape (const juce::KeyPress& key)
        {
            if (! key.isKeyCode (juce::KeyPress::escapeKey) || window == nullptr)
                return false;

            if (window->keyPressed (key))
                return true;

            if (auto* button = findButtonFor (*window, key))
            {
                button->triggerClick();
                return true;
            }

            return false;
        }

        juce::Component* window;
        juce::Component::SafePointer<juce::TextEditor> textBox;
        bool isWatching = true;

        JUCE_DECLARE_NON_COPYABLE (Watcher)
    };
}

void giveToFirstTextBox (juce::Component& dialog)
{
    auto& window = *dialog.getTopLevelComponent();
    auto* watcher = new Watcher (window);

    // The window owns its watcher: it goes with the window's properties.
    window.getProperties().set (watcherProperty, juce::var (watcher));
    watcher->update();
}

juce::TextEditor* findFirstTextBox (juce::Component& dialog)
{
    const auto traverser = dialog.createKeyboardFocusTraverser();

    if (traverser == nullptr)
        return nullptr;

    for (auto* component : traverser->getAllComponents (&dialog))
        if (auto* box = dynamic_cast<juce::TextEditor*> (component))
            if (box->isShowing() && box->isEnabled() && ! box->isReadOnly() && box->getWantsKeyboardFocus())
                return box;

    return nullptr;
}
}
