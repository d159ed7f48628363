// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/DialogKeyboard.h"

namespace Velmora::DialogKeyboard
{
namespace
{
    const juce::Identifier watcherProperty ("velmoraDialogKeyboard");

    /** Follows one dialog window until the keyboard is in its first text box. It wakes only on
        the framework's events: the window shown or brought to the front (the window manager
        mapped it), and the keyboard moving (the window manager activated a window of the
        program, whose default control the framework then gave the keyboard). */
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
            stop();
        }

        void update()
        {
            if (window == nullptr)
                return;

            auto* peer = window->getPeer();

            if (peer == nullptr || ! window->isShowing())
                return;

            // Under a window manager the window holds the focus only once it has been mapped
            // and activated (the framework asked for that as it showed the window).
            if (! peer->isFocused())
                return;

            if (auto* box = findFirstTextBox (*window))
            {
                if (! box->hasKeyboardFocus (false))
                    box->grabKeyboardFocus();

                if (box->hasKeyboardFocus (false))
                    stop();
            }
            else
            {
                if (! window->hasKeyboardFocus (true))
                    window->grabKeyboardFocus();

                if (window->hasKeyboardFocus (true))
                    stop();
            }
        }

    private:
        void stop()
        {
            if (! isListening)
                return;

            isListening = false;
            juce::Desktop::getInstance().removeFocusChangeListener (this);

            if (window != nullptr)
            {
                window->removeComponentListener (this);
                window->removeKeyListener (this);
            }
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
            stop();
            window = nullptr;
        }

        void globalFocusChanged (juce::Component*) override
        {
            update();
        }

        /** The framework decides whether a window has the focus when it reads the window
            manager's focus event, by asking where the focus is then; when the focus changes
            hands quickly (the main window's click, the dialog's activation) it can miss the
            dialog's, and leave the keyboard with the main window's control while the window
            manager has given the dialog the focus. The keys still reach the dialog, which is
            modal: the first one takes the keyboard into the text box and lands there. */
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            auto* box = window != nullptr ? findFirstTextBox (*window) : nullptr;

            if (box == nullptr || box->hasKeyboardFocus (false))
                return false;

            box->grabKeyboardFocus();

            if (! box->hasKeyboardFocus (false))
                return false;

            stop();
            return box->keyPressed (key);
        }

        juce::Component* window;
        bool isListening = true;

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
