// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/Forms/FormWindow.h"
#include "export/Forms/InstallerScript.h"
#include "GUI/FileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The installer builder: a form that writes an Inno Setup script for shipping an exported
    plug-in (InstallerScript), into the folder InstallerScripts on the desktop.

    The export form opens it with the name of the plug-in it exports, so the script installs
    that bundle; built without one it names "My Plugin". It lives in a dialog window that owns
    it. Message thread only.
*/
class InstallerBuilderDialog final : public juce::Component
{
public:
    /** Tall enough for every row of the layout (at 500 the licence row and the buttons
        would be cut off). */
    static constexpr int defaultWidth = 600;
    static constexpr int defaultHeight = 570;

    /** Asks for a licence file and hands the choice (an invalid File when cancelled) back. */
    using FileChooser = std::function<void (std::function<void (const juce::File&)> chosen)>;

    explicit InstallerBuilderDialog (const juce::String& pluginName = "My Plugin");
    ~InstallerBuilderDialog() override;

    /** "Browse...": the framework's chooser "Select EULA File" (*.txt;*.rtf); a chosen file's full
        path becomes the EULA File text. */
    void browseForEula();

    /** "Generate Installer": writes the script and reports where, or why it was not written. */
    void generateInstallerScript();

    /** The form's fields as script settings. */
    InstallerScript::Settings getSettings() const;

    void setFileChooser (FileChooser chooser) { fileChooser = std::move (chooser); }
    void setAlertHandler (FormWindow::AlertHandler handler) { alert = std::move (handler); }

    juce::TextEditor& getNameEditor() noexcept        { return nameEditor; }
    juce::TextEditor& getVersionEditor() noexcept     { return versionEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return descriptionEditor; }
    juce::TextEditor& getWelcomeEditor() noexcept     { return welcomeEditor; }
    juce::TextEditor& getDirectoryEditor() noexcept   { return directoryEditor; }
    juce::TextEditor& getEulaEditor() noexcept        { return eulaEditor; }
    juce::ToggleButton& getDesktopToggle() noexcept   { return desktopToggle; }
    juce::ToggleButton& getStartMenuToggle() noexcept { return startMenuToggle; }
    juce::TextButton& getBrowseButton() noexcept      { return browseButton; }
    juce::TextButton& getNextButton() noexcept        { return nextButton; }
    juce::TextButton& getGenerateButton() noexcept    { return generateButton; }
    juce::TextButton& getCancelButton() noexcept      { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String pluginName;
    juce::Label title;
    juce::Label nameLabel, versionLabel, descriptionLabel, welcomeLabel, directoryLabel,
                desktopLabel, startMenuLabel, eulaLabel;
    juce::TextEditor nameEditor, versionEditor, descriptionEditor, welcomeEditor, directoryEditor, eulaEditor;
    juce::ToggleButton desktopToggle, startMenuToggle;
    juce::TextButton browseButton { "Browse..." }, nextButton { "Next" },
                     generateButton { "Generate Installer" }, cancelButton { "Cancel" };

    std::unique_ptr<Velmora::FileChooser> nativeChooser;
    FileChooser fileChooser;
    FormWindow::AlertHandler alert { FormWindow::showAlert };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallerBuilderDialog)
};
