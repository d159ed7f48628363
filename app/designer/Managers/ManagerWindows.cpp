// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Managers/ManagerWindows.h"

#include "designer/Managers/ContainerManager.h"
#include "designer/Managers/TabManager.h"

#include "GUI/DialogKeyboard.h"

namespace
{
    // Hosts the two managers in dialog windows and settles how each one is destroyed. The tab
    // dialog is modal, so hiding it or ending its modal state lets JUCE delete it. The container
    // dialog is not modal, so its close path must post its own deletion.
    const juce::Colour dialogBackground (0xff1a1a1a);

    /** The window takes the content's own size (plus its title bar), so no row is cut off. */
    void setUp (juce::DialogWindow& window, juce::Component* content)
    {
        window.setUsingNativeTitleBar (true);
        // The window takes ownership of the manager and fits itself to it, so the manager must
        // already have its size, which both constructors set.
        window.setContentOwned (content, true);
        window.setResizable (false, false);
    }
}

//==============================================================================
TabManagerWindow::TabManagerWindow (const juce::ValueTree& tabbedContainer)
    : juce::DialogWindow ("Tab Manager", dialogBackground, true, true, 1.0f)
{
    setUp (*this, new TabManager (tabbedContainer));
}

TabManagerWindow* TabManagerWindow::launch (const juce::ValueTree& tabbedContainer, juce::Component* centreAround)
{
    auto* window = new TabManagerWindow (tabbedContainer);
    window->centreAroundComponent (centreAround, window->getWidth(), window->getHeight());
    // The last argument hands deletion to the modal manager. The call shows the window and returns
    // at once, so the returned pointer is good only until the dialog is dismissed.
    window->enterModalState (true, nullptr, true);
    Velmora::DialogKeyboard::giveToFirstTextBox (*window);
    return window;
}

void TabManagerWindow::closeButtonPressed()
{
    // Hiding a modal window dismisses it, and the modal manager deletes it.
    setVisible (false);
}

//==============================================================================
ContainerManagerWindow::ContainerManagerWindow (const juce::ValueTree& panelContainer)
    : juce::DialogWindow ("Container Manager", dialogBackground, true, true, 1.0f)
{
    setUp (*this, new ContainerManager (panelContainer));
}

ContainerManagerWindow* ContainerManagerWindow::launch (const juce::ValueTree& panelContainer, juce::Component* centreAround)
{
    auto* window = new ContainerManagerWindow (panelContainer);
    window->centreAroundComponent (centreAround, window->getWidth(), window->getHeight());
    window->setVisible (true);
    window->toFront (true);
    Velmora::DialogKeyboard::giveToFirstTextBox (*window);
    return window;
}

// Closing twice before the posted call runs does no harm: the second call finds the SafePointer
// null, and deleting null does nothing.
void ContainerManagerWindow::closeButtonPressed()
{
    setVisible (false);

    // Deleted once the click or key that closed it has been handled.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<juce::Component> (this)]
                                     { delete window.getComponent(); });
}

bool ContainerManagerWindow::escapeKeyPressed()
{
    // The base class would only hide the window on Escape, leaving it undeleted.
    closeButtonPressed();
    return true;
}
