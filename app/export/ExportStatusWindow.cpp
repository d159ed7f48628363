// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportStatusWindow.h"

namespace
{
    // Sets up the export's progress window and changes what it shows. The constructor adds the
    // controls, keeps pointers to the two buttons and ends in reset, which needs both pointers.
    // The progress bar refers to the member `progress`, so assigning that number is enough to move
    // it.
    constexpr int labelHeight = 30;
    constexpr int windowWidth = 420;

    /** The button of `window` added last. */
    juce::TextButton* lastButtonOf (juce::Component& window)
    {
        // Stays null when there is no text button among the children; the constructor asks only
        // after adding one.
        juce::TextButton* found = nullptr;

        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                found = button;

        return found;
    }
}

ExportManager::StatusWindow::StatusWindow (juce::Component* associatedComponent)
    : juce::AlertWindow ("Export status", {}, juce::MessageBoxIconType::NoIcon, associatedComponent)
{
    statusLabel.setJustificationType (juce::Justification::centredTop);
    // 420 * 4 / 5 makes the label 336 wide, narrower than the window.
    statusLabel.setSize (windowWidth * 4 / 5, labelHeight);
    addCustomComponent (&statusLabel);
    addProgressBarComponent (progress);

    addButton ("Ok", okResult);
    okButton = lastButtonOf (*this);
    addButton ("Cancel", secondResult);
    secondButton = lastButtonOf (*this);

    reset();
}

ExportManager::StatusWindow::~StatusWindow()
{
    // The label is a member and goes before the base window does, so it is taken out first. It is
    // the only custom component, hence index 0.
    removeCustomComponent (0);
}

void ExportManager::StatusWindow::reset()
{
    progress = 0.0;
    setSummary ({});
    setStatusText ("Exporting...");
    setOkEnabled (false);
    setSecondButton ("Cancel", true);
}

void ExportManager::StatusWindow::setStatusText (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

void ExportManager::StatusWindow::setOkEnabled (bool enabled)
{
    okButton->setEnabled (enabled);
}

void ExportManager::StatusWindow::setSecondButton (const juce::String& text, bool enabled)
{
    // The window finds a button by its name, so the name follows the title.
    secondButton->setButtonText (text);
    secondButton->setName (text);
    secondButton->setEnabled (enabled);
}
