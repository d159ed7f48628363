// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Forms/InstallerBuilderDialog.h"

namespace
{
    // Shown as plain text in the first step of the success message; nothing in this form opens it.
    const char* const innoSetupDownloadPage = "https://jrsoftware.org/isdl.php";
}

// Fills the form from default settings, wires the buttons and sets the size. The plug-in name is
// kept aside because no field shows it; getSettings() adds it to what the user entered.
InstallerBuilderDialog::InstallerBuilderDialog (const juce::String& exportedPluginName)
    : pluginName (exportedPluginName)
{
    // The text fields start from a default-constructed Settings, so their initial values are kept
    // in one place. The two toggles do not follow it: they are switched on further down whatever
    // it holds.
    const InstallerScript::Settings defaults;

    FormWindow::styleTitle (title, "Installer Builder");
    addAndMakeVisible (title);

    const struct { juce::Label& label; const char* text; } labels[] = {
        { nameLabel, "Installer Name:" }, { versionLabel, "Version:" }, { descriptionLabel, "Description:" },
        { welcomeLabel, "Welcome Text:" }, { directoryLabel, "Default Install Directory:" },
        { desktopLabel, "Create Desktop Shortcut:" }, { startMenuLabel, "Create Start Menu Entry:" },
        { eulaLabel, "EULA File (optional):" },
    };

    for (const auto& l : labels)
    {
        l.label.setText (l.text, juce::dontSendNotification);
        addAndMakeVisible (l.label);
    }

    // The texts are copies, but the editors are references, so the loop changes the form's own
    // fields. The EULA path starts empty because it is optional.
    const struct { juce::TextEditor& editor; juce::String text; } editors[] = {
        { nameEditor, defaults.installerName }, { versionEditor, defaults.version },
        { descriptionEditor, defaults.description }, { welcomeEditor, defaults.welcomeText },
        { directoryEditor, defaults.installDirectory }, { eulaEditor, {} },
    };

    for (const auto& e : editors)
    {
        e.editor.setText (e.text, false);
        addAndMakeVisible (e.editor);
    }

    welcomeEditor.setMultiLine (true, true);
    // Without this the Return key would not add a line to the welcome text.
    welcomeEditor.setReturnKeyStartsNewLine (true);

    for (auto* toggle : { &desktopToggle, &startMenuToggle })
    {
        toggle->setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (toggle);
    }

    browseButton.onClick = [this] { browseForEula(); };
    nextButton.onClick = [this]
    {
        alert ({ juce::MessageBoxIconType::InfoIcon, "Next Step",
                 "Advanced installer options coming soon: file associations, custom scripts, etc." });
    };
    generateButton.onClick = [this] { generateInstallerScript(); };
    // The window holding the form is deleted after this click has returned, not during it, so the
    // button is not destroyed inside its own callback.
    cancelButton.onClick = [this] { FormWindow::closeHolder (*this); };

    for (auto* button : { &browseButton, &nextButton, &generateButton, &cancelButton })
        addAndMakeVisible (button);

    // Comes last because it calls resized(), which lays out the children added above. It also
    // gives the form the size that a FormWindow expects its content to have already.
    setSize (defaultWidth, defaultHeight);
}

InstallerBuilderDialog::~InstallerBuilderDialog() = default;

void InstallerBuilderDialog::browseForEula()
{
    // The choice arrives later, when the form may already be closed. The safe pointer is null by
    // then, and the callback does nothing.
    juce::Component::SafePointer<InstallerBuilderDialog> safeThis (this);
    auto chosen = [safeThis] (const juce::File& file)
    {
        // An empty File means that nothing was chosen, so a path already in the field stays.
        if (safeThis != nullptr && file != juce::File())
            safeThis->eulaEditor.setText (file.getFullPathName(), false);
    };

    // A chooser that was set on the form takes the place of the native one. The return matters, as
    // the callback has been moved away by then.
    if (fileChooser)
    {
        fileChooser (std::move (chosen));
        return;
    }

    // Held in a member because launchAsync returns while the chooser is still open; a local object
    // would be destroyed at that point.
    nativeChooser = std::make_unique<Velmora::FileChooser> ("Select EULA File", juce::File(), "*.txt;*.rtf");
    nativeChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [chosen] (const Velmora::FileChooser& chooser) { chosen (chooser.getResult()); });
}

InstallerScript::Settings InstallerBuilderDialog::getSettings() const
{
    InstallerScript::Settings settings;
    settings.installerName = nameEditor.getText();
    settings.version = versionEditor.getText();
    settings.description = descriptionEditor.getText();
    settings.welcomeText = welcomeEditor.getText();
    settings.installDirectory = directoryEditor.getText();
    settings.eulaFile = eulaEditor.getText();
    settings.pluginName = pluginName;
    settings.desktopShortcut = desktopToggle.getToggleState();
    settings.startMenuEntry = startMenuToggle.getToggleState();
    return settings;
}

// Reads the form once, so the check, the file name and the script all use the same values. A
// failure at either step is reported and ends the run, and the form stays open with its entries
// for another try.
void InstallerBuilderDialog::generateInstallerScript()
{
    const auto settings = getSettings();

    // Runs before the installer name is used to derive the script's path.
    if (const auto names = InstallerScript::check (settings); names.failed())
    {
        alert ({ juce::MessageBoxIconType::WarningIcon, "Installer Builder", names.getErrorMessage() });
        return;
    }

    const auto scriptFile = InstallerScript::getScriptFile (settings.installerName);

    if (const auto written = InstallerScript::write (settings, scriptFile); written.failed())
    {
        alert ({ juce::MessageBoxIconType::WarningIcon, "Installer Builder",
                 "The installer script was not generated.\n" + written.getErrorMessage() });
        return;
    }

    alert ({ juce::MessageBoxIconType::InfoIcon, "Installer Script Generated",
             "Installer script generated:\n" + scriptFile.getFullPathName()
                 + "\n\nTo build the installer:\n"
                 + "1. Install Inno Setup (" + innoSetupDownloadPage + ")\n"
                 + "2. Open the .iss file in Inno Setup\n"
                 + "3. Click Build > Compile to create the installer\n" });
}

void InstallerBuilderDialog::paint (juce::Graphics& g)
{
    FormWindow::paintFormBackground (*this, g);
}

void InstallerBuilderDialog::resized()
{
    auto area = getLocalBounds().reduced (20);
    title.setBounds (area.removeFromTop (40));

    // At a form width of 600, for example, 560 remain inside the margins: the left column gets 560
    // / 2 - 10 = 270, the gap 10 and the right column the remaining 280.
    auto left = area.removeFromLeft (area.getWidth() / 2 - 10);
    area.removeFromLeft (10);
    auto right = area;

    // Takes the column by reference, so each call moves its top down and the next field lands
    // below.
    const auto column = [] (juce::Rectangle<int>& c, juce::Label& label, juce::Component& field, bool gapAfter)
    {
        label.setBounds (c.removeFromTop (FormWindow::labelHeight));
        field.setBounds (c.removeFromTop (FormWindow::fieldHeight));

        if (gapAfter)
            c.removeFromTop (FormWindow::gap);
    };

    column (left, nameLabel, nameEditor, true);
    column (left, versionLabel, versionEditor, true);
    // No gap after the last row: the left column's top is then at 20 + 40 + 64 + 64 + 54 = 242,
    // where the full-width part starts. The right column, with two rows, ends higher at 188.
    column (left, descriptionLabel, descriptionEditor, false);

    column (right, desktopLabel, desktopToggle, true);
    column (right, startMenuLabel, startMenuToggle, true);

    // Below both columns, across the full width.
    area = getLocalBounds().reduced (20).withTop (left.getY());
    area.removeFromTop (20);
    welcomeLabel.setBounds (area.removeFromTop (FormWindow::labelHeight));
    welcomeEditor.setBounds (area.removeFromTop (80));
    area.removeFromTop (FormWindow::gap);
    directoryLabel.setBounds (area.removeFromTop (FormWindow::labelHeight));
    directoryEditor.setBounds (area.removeFromTop (FormWindow::fieldHeight));
    area.removeFromTop (FormWindow::gap);
    eulaLabel.setBounds (area.removeFromTop (FormWindow::labelHeight));

    // Browse and the gap are cut from the right first, so the path field takes whatever width is
    // left and grows with the window.
    auto eulaRow = area.removeFromTop (FormWindow::fieldHeight);
    browseButton.setBounds (eulaRow.removeFromRight (80));
    eulaRow.removeFromRight (FormWindow::gap);
    eulaEditor.setBounds (eulaRow);
    area.removeFromTop (20);

    // Filled from the right, which puts Cancel outermost, then Next, then Generate. The row ends
    // at y = 544, so with the margin the form needs a height of 564 to show everything in full.
    auto buttons = area.removeFromTop (30);
    cancelButton.setBounds (buttons.removeFromRight (80));
    buttons.removeFromRight (FormWindow::gap);
    nextButton.setBounds (buttons.removeFromRight (80));
    buttons.removeFromRight (FormWindow::gap);
    generateButton.setBounds (buttons.removeFromRight (150));
}
