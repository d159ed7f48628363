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

    /** Follows one dialog window until the keyboard is in its first text box. It wakes on the
        framework's events: the window shown or brought to the front (the window manager mapped
        it), the keyboard moving (the window manager activated a window of the program, whose
        default control the framework then gave the keyboard), and keys; and, while keys typed
        for the dialog wait, on a short timer too (see `timerCallback`). */
    class Watcher final : public juce::ReferenceCountedObject,
                          private juce::ComponentListener,
                          private juce::FocusChangeListener,
                          private juce::KeyListener,
                          private juce::Timer
    {
    public:
        explicit Watcher (juce::Component& windowToWatch) : window (&windowToWatch)
        {
            window->addComponentListener (this);
            juce::Desktop::getInstance().addFocusChangeListener (this);

            // The keys of the window and of every control in it come here first while the box
            // does not hold the keyboard (a control the framework gave it would use them).
            listenTo (*window);

            if (const auto traverser = window->createKeyboardFocusTraverser())
                for (auto* control : traverser->getAllComponents (window))
                    listenTo (*control);

            currentBox();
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

            if (auto* box = currentBox())
            {
                if (takeInto (*box))
                    typeHeldKeys();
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
        /** The first text box, its text kept in step with what is typed (see the header). */
        juce::TextEditor* currentBox()
        {
            if (window == nullptr)
                return nullptr;

            auto* box = textBox.getComponent();

            if (box == nullptr || ! window->isParentOf (box))
                box = findFirstTextBox (*window);

            if (box != nullptr && box != textBox.getComponent())
            {
                if (auto* previous = textBox.getComponent())
                    previous->removeKeyListener (this);

                textBox = box;
                box->addKeyListener (this);

                // While another value refers to the box's text, the box writes every change into
                // it at once, so the framework's late notice of text the program set (see the
                // header) sets the text the box already holds, which changes nothing.
                boxText.referTo (box->getTextValue());
            }

            return box;
        }

        bool takeInto (juce::TextEditor& box)
        {
            const auto hadKeyboard = box.hasKeyboardFocus (false);

            if (! hadKeyboard)
                box.grabKeyboardFocus();

            if (! box.hasKeyboardFocus (false))
                return false;

            // What is typed replaces the text, as in every dialog that opens with text to edit
            // (a box the user clicked into already keeps the caret where the click put it).
            if (! hadKeyboard)
                box.selectAll();

            // A window that takes the keyboard itself (a dialog window, a chooser) would take it
            // back from the box when the window manager's focus event comes in; it has a box to
            // hold it, and keys typed there still reach the window.
            window->setWantsKeyboardFocus (false);

            stopWatching();
            return true;
        }

        /** Types the keys held so far into the box, which holds the keyboard, as they came. A
            button takes its key (Return for OK) as pressed while that key is down and acts when
            it comes up: a held key of a button that is still down (it is being handled now) is
            typed, with the rest, once it is up. */
        void typeHeldKeys()
        {
            auto* box = textBox.getComponent();

            if (heldKeys.isEmpty() || isTypingHeldKeys || box == nullptr || ! box->hasKeyboardFocus (false) || window == nullptr)
                return;

            for (const auto& key : heldKeys)
            {
                if (key.isCurrentlyDown() && findButtonFor (*window, key) != nullptr)
                {
                    if (! isTypingSoon)
                    {
                        isTypingSoon = true;
                        juce::MessageManager::callAsync ([self = juce::ReferenceCountedObjectPtr<Watcher> (this)]
                        {
                            self->isTypingSoon = false;
                            self->typeHeldKeys();
                        });
                    }

                    return;
                }
            }

            const juce::ReferenceCountedObjectPtr<Watcher> keepAlive (this);
            const juce::ScopedValueSetter<bool> typing (isTypingHeldKeys, true);
            const auto keys = std::exchange (heldKeys, {});

            for (const auto& key : keys)
            {
                auto* peer = window != nullptr ? window->getPeer() : nullptr;

                if (peer == nullptr)
                    break;

                peer->handleKeyPress (key);
            }
        }

        void listenTo (juce::Component& component)
        {
            component.addKeyListener (this);
            listenedTo.add (&component);
        }

        void stopWatching()
        {
            stopTimer();

            if (! isWatching)
                return;

            isWatching = false;
            juce::Desktop::getInstance().removeFocusChangeListener (this);

            for (auto& component : listenedTo)
                if (component != nullptr && component != textBox.getComponent())
                    component->removeKeyListener (this);

            listenedTo.clear();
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
            heldKeys.clear();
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

            auto* box = textBox.getComponent();

            if (origin != nullptr && origin == box)
            {
                // The box has the keyboard (its own way, a click, or the watcher's): what was
                // held is typed before this key.
                stopWatching();
                typeHeldKeys();
                return dismissOnEscape (key);
            }

            if (! isWatching || (box = currentBox()) == nullptr)
                return false;

            // A key for the dialog while its box does not hold the keyboard. Escape closes the
            // dialog at once; every other key waits for the box, in order.
            if (key.isKeyCode (juce::KeyPress::escapeKey))
            {
                heldKeys.clear();
                return dismissOnEscape (key);
            }

            heldKeys.add (key);

            if (! isTimerRunning())
                startTimer (waitingKeysCheckMs);

            // The framework decides whether a window has the focus when it reads the window
            // manager's focus event, by asking where the focus is then; when the focus changes
            // hands quickly (the main window's click, the dialog's activation) it can miss the
            // dialog's and leave the keyboard with the main window's control, while the window
            // manager has given the dialog the focus. The keys still reach the dialog, which is
            // modal: the first one takes the keyboard into the text box. Before the window is on
            // the screen nothing can take it, and the keys wait.
            const juce::ReferenceCountedObjectPtr<Watcher> keepAlive (this);

            if (takeInto (*box))
                typeHeldKeys();

            return true;
        }

        /** While keys wait for the box, the dialog takes them as soon as it can, whether or not the
            framework has heard of it. The framework hears that the window came on the screen and
            got the focus only through the X server's events, which it reads as they come in; but
            any question the program asks the X server meanwhile (whether a window has the focus,
            a paint) reads the events that came before the answer into a queue the framework only
            looks at when more come in. When the user has typed everything (Return too) before
            the window came on the screen, nothing more comes: the dialog, focused, showed the
            old text and kept what was typed, until the mouse moved. So the watcher asks the X
            server itself, and asks for the focus for its window as a key for it does (the user
            is typing to it), once the window is on the screen. */
        void timerCallback() override
        {
            auto* box = isWatching && window != nullptr && ! heldKeys.isEmpty() ? currentBox() : nullptr;

            if (box == nullptr)
            {
                stopTimer();
                return;
            }

            const juce::ReferenceCountedObjectPtr<Watcher> keepAlive (this);

            if (window->isShowing() && takeInto (*box))
                typeHeldKeys();
        }

        /** While the box does not hold the keyboard, the presses and releases of keys reach no
            button of the dialog: a button's key (Return for OK) acts on release, and would act
            before the box has what was typed. */
        bool keyStateChanged (bool, juce::Component*) override
        {
            auto* box = isWatching && window != nullptr ? currentBox() : nullptr;
            return box != nullptr && ! box->hasKeyboardFocus (false);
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
        juce::Array<juce::Component::SafePointer<juce::Component>> listenedTo;
        juce::Value boxText;
        juce::Array<juce::KeyPress> heldKeys;
        bool isWatching = true, isTypingHeldKeys = false, isTypingSoon = false;

        /** How often waiting keys look for the window on the screen: soon enough for typing. */
        static constexpr int waitingKeysCheckMs = 50;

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
