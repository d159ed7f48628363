// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Forms/EULABuilderDialog.h"

#include "export/Forms/EulaTemplates.h"
#include "Parameters/Identifiers.h"

// Lets the user fill an editor from a chosen licence template, edit the text and store it in the
// project tree. Picking a template changes nothing by itself; the load button copies it into the
// editor, and only the save button writes to the tree. The tree member is a handle to shared data,
// so a saved text is visible at once to other holders of the same node.
EULABuilderDialog::EULABuilderDialog (juce::ValueTree projectRoot)
    : root (std::move (projectRoot))
{
    FormWindow::styleTitle (title, "EULA Builder");
    templateLabel.setText ("Template:", juce::dontSendNotification);
    textLabel.setText ("EULA Text:", juce::dontSendNotification);

    // Ids count up from 1 in list order and must match the template ids: the second name gets id
    // 2, which is openSource.
    templateBox.addItemList (EulaTemplates::getNames(), 1);
    templateBox.setSelectedId (EulaTemplates::standardCommercial, juce::dontSendNotification);

    editor.setMultiLine (true, true);
    editor.setReturnKeyStartsNewLine (true);
    editor.setScrollbarsShown (true);
    editor.setText ("Enter your EULA text here...", false);

    loadButton.onClick = [this] { loadTemplate(); };
    saveButton.onClick = [this] { saveEula(); };
    cancelButton.onClick = [this] { FormWindow::closeHolder (*this); };

    for (auto* child : std::initializer_list<juce::Component*> { &title, &templateLabel, &templateBox, &loadButton,
                                                                 &textLabel, &editor, &saveButton, &cancelButton })
        addAndMakeVisible (child);

    // Setting the size calls resized(), which lays out the children.
    setSize (defaultWidth, defaultHeight);
}

EULABuilderDialog::~EULABuilderDialog() = default;

void EULABuilderDialog::loadTemplate()
{
    // Replaces the whole text, including edits not yet saved.
    editor.setText (EulaTemplates::get (templateBox.getSelectedId()), false);
}

void EULABuilderDialog::saveEula()
{
    root.setProperty (IDs::eula, editor.getText(), nullptr);
    alert ({ juce::MessageBoxIconType::InfoIcon, "EULA Saved", "EULA has been saved to the project settings." });
}

void EULABuilderDialog::paint (juce::Graphics& g)
{
    FormWindow::paintFormBackground (*this, g);
}

void EULABuilderDialog::resized()
{
    auto area = getLocalBounds().reduced (20);
    title.setBounds (area.removeFromTop (40));
    templateLabel.setBounds (area.removeFromTop (24));

    auto row = area.removeFromTop (30);
    templateBox.setBounds (row.removeFromLeft (200));
    row.removeFromLeft (10);
    loadButton.setBounds (row.removeFromLeft (120));

    area.removeFromTop (20);
    textLabel.setBounds (area.removeFromTop (24));
    // Fixed height: at the default 700 by 600 the rows use 388 of the 560 pixels inside the
    // margins, and the rest stays empty at the bottom.
    editor.setBounds (area.removeFromTop (200));
    area.removeFromTop (20);

    auto buttons = area.removeFromTop (30);
    // Taken from the right edge inwards, so Cancel is outermost, with Save 10 pixels to its left.
    cancelButton.setBounds (buttons.removeFromRight (80));
    buttons.removeFromRight (10);
    saveButton.setBounds (buttons.removeFromRight (100));
}
