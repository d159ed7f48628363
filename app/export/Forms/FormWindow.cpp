// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Forms/FormWindow.h"

#include "GUI/DialogKeyboard.h"

namespace FormWindow
{
namespace
{
    /** A dialog window that owns its form and deletes itself once closed, whether it is modal
        (the modal manager deletes it) or not (it deletes itself after the close). */
    class OwningWindow final : public juce::DialogWindow
    {
    public:
        OwningWindow (const juce::String& title, std::unique_ptr<juce::Component> content)
            : juce::DialogWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                  true, true)
        {
            setUsingNativeTitleBar (false);
            setContentOwned (content.release(), true);
            setResizable (true, false);
        }

        void closeButtonPressed() override
        {
            if (isCurrentlyModal (false))
            {
                exitModalState (0);
                return;
            }

            setVisible (false);
            juce::MessageManager::callAsync ([window = juce::Component::SafePointer<juce::Component> (this)]
                                             { delete window.getComponent(); });
        }

    protected:
        bool escapeKeyPressed() override
        {
            closeButtonPressed();
            return true;
        }
    };

    juce::DialogWindow* show (std::unique_ptr<juce::Component> content, const juce::String& title, bool modal)
    {
        auto* window = new OwningWindow (title, std::move (content));

        // The window takes the form's size plus its title bar and opens in the middle of the screen.
        window->centreWithSize (window->getWidth(), window->getHeight());

        // Modal first, then shown: a window shown while an older modal window blocks it would
        // bring that older window in front of itself.
        if (modal)
            window->enterModalState (true, nullptr, true);
        else
            window->setVisible (true);

        Velmora::DialogKeyboard::giveToFirstTextBox (*window);
        return window;
    }
}

juce::DialogWindow* launch (std::unique_ptr<juce::Component> content, const juce::String& title)
{
    return show (std::move (content), title, true);
}

juce::DialogWindow* open (std::unique_ptr<juce::Component> content, const juce::String& title)
{
    return show (std::move (content), title, false);
}

void closeHolder (juce::Component& content)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->closeButtonPressed();
}

void showAlert (const Alert& alert)
{
    juce::AlertWindow::showMessageBoxAsync (alert.icon, alert.title, alert.message);
}

void paintFormBackground (juce::Component& form, juce::Graphics& g)
{
    g.fillAll (form.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (form.getLocalBounds(), 1);
}

void styleTitle (juce::Label& title, const juce::String& text)
{
    title.setText (text, juce::dontSendNotification);
    title.setFont (juce::Font (18.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centred);
}
}
