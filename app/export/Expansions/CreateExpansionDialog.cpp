// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Expansions/CreateExpansionDialog.h"

#include "Utils/RealPath.h"

// Lays out a small form and passes what it holds to `onCreate`, without checking any of the text
// itself. The banner takes a separate path: the button starts a file chooser, and its answer is
// stored in `bannerFile` until Create is pressed. Neither Create nor Cancel closes the form, so
// the callback decides whether it stays open for a correction. The callbacks are looked up at the
// click and may be unset or set after construction.
CreateExpansionDialog::CreateExpansionDialog (FileChooserService& bannerChooser) : chooser (bannerChooser)
{
    for (auto* label : { &nameLabel, &authorLabel, &versionLabel, &descriptionLabel, &bannerLabel })
        addAndMakeVisible (label);

    for (auto* editor : { &nameEditor, &authorEditor, &versionEditor, &descriptionEditor })
        addAndMakeVisible (editor);

    versionEditor.setText ("1.0", false);

    chooseImageButton.onClick = [this] { chooseBanner(); };
    createButton.onClick = [this]
    {
        if (onCreate)
            onCreate (nameEditor.getText(), authorEditor.getText(), versionEditor.getText(),
                      descriptionEditor.getText(), bannerFile);
    };
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };

    for (auto* button : { &chooseImageButton, &createButton, &cancelButton })
        addAndMakeVisible (button);

    setSize (400, 300);
}

// The answer may come after the form has been closed, so the callback holds a SafePointer and
// gives up when the form has gone. An answer that is no regular file changes nothing: an earlier
// choice and its name on the button both stay.
void CreateExpansionDialog::chooseBanner()
{
    chooser.chooseFileToOpen ("Select banner image", {}, "*.png;*.jpg;*.jpeg",
                              [safeThis = juce::Component::SafePointer<CreateExpansionDialog> (this)] (const juce::File& chosen)
                              {
                                  if (safeThis == nullptr || ! Velmora::Platform::isRegularFile (chosen))
                                      return;

                                  safeThis->bannerFile = chosen;
                                  safeThis->chooseImageButton.setButtonText (chosen.getFileName());
                              });
}

void CreateExpansionDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
}

void CreateExpansionDialog::resized()
{
    auto area = getLocalBounds().reduced (16);

    const std::pair<juce::Label*, juce::Component*> rows[] = { { &nameLabel, &nameEditor },
                                                                { &authorLabel, &authorEditor },
                                                                { &versionLabel, &versionEditor },
                                                                { &descriptionLabel, &descriptionEditor },
                                                                { &bannerLabel, &chooseImageButton } };
    auto first = true;

    // Each row is 28 high with a 6 pixel gap before all but the first, so rows start 34 apart. At
    // 400 by 300 the five rows take 164 of the 268 pixels inside the margin, and each field gets
    // the 288 left beside its 80 pixel label.
    for (const auto& [label, field] : rows)
    {
        if (! first)
            area.removeFromTop (juce::jmin (6, area.getHeight()));

        first = false;
        auto row = area.removeFromTop (juce::jmin (28, area.getHeight()));
        label->setBounds (row.removeFromLeft (juce::jmin (80, row.getWidth())));
        field->setBounds (row);
    }

    area.removeFromTop (juce::jmin (12, area.getHeight()));
    auto buttons = area.removeFromTop (juce::jmin (32, area.getHeight()));
    // Placed from the right edge inwards, so Cancel ends up outermost with Create to its left.
    cancelButton.setBounds (buttons.removeFromRight (juce::jmin (100, buttons.getWidth())));
    buttons.removeFromRight (juce::jmin (10, buttons.getWidth()));
    createButton.setBounds (buttons.removeFromRight (juce::jmin (140, buttons.getWidth())));
}
