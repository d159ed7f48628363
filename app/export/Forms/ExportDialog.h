// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/EarlierExport.h"
#include "export/Forms/CodeField.h"
#include "export/Forms/FormWindow.h"
#include "export/TestBuild/TestBuildTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class ExportHost;
class ExportManager;

/** The export form: the identity of a plug-in to export (company, name, four-character unique
    ID and manufacturer ID, version, platforms, type, licence text), the plug-in code the ID and
    type give, and its actions:
    - "Export Plugin": the plug-in for the system the program runs on (its platform toggle must
      be on), unpacked into the folder VelmoraExports on the desktop (an earlier bundle of the
      same name is replaced only after asking): the bundle of the chosen template (the effect
      template for "Effect", the instrument template otherwise) with its identity record and
      the project's data container, so it plays wherever it is copied; the question says when
      the earlier bundle is of the other kind. The five texts also go into the project's
      INSTRUMENT;
    - "Test Plugin": a cmake build of the plug-in template in a build tree of the program's
      own (set up from the template project on first use, whatever folder the program was
      started from), off the message thread in a window that shows its output and can cancel
      it, then a copy of the result into the folder VelmoraTest on the desktop;
    - "Build Installer" and "Edit EULA": the installer builder and the EULA builder;
    - "Cancel": closes the form's window.

    Outcomes are reported in alert windows. The macOS toggle and the licence text are not read
    by either action (macOS builds come from the export window's publish route). The form
    lives in a dialog window that owns it, together with its own export manager (created on the
    first export). Message thread only; the export runs while the message thread waits.
*/
class ExportDialog final : public juce::Component
{
public:
    static constexpr int defaultWidth = 800;
    static constexpr int defaultHeight = 600;

    /** The ids of the Plugin Type combo box. */
    enum PluginTypeId { instrumentTypeId = 1, effectTypeId = 2, synthTypeId = 3 };

    /** A form over the host's project (read anew for every action, while the host's window
        parent lives). */
    explicit ExportDialog (ExportHost& host);

    /** A form over a project root of its own. */
    explicit ExportDialog (juce::ValueTree projectRoot);

    ~ExportDialog() override;

    void exportPlugin();
    void testPlugin();
    void openInstallerBuilder();
    void openEulaBuilder();

    /** What "Test Plugin" builds in; by default the program's own tree in the application data
        over the template project it finds (TestBuildTree::findForProgram). */
    void setTestBuildTree (TestBuildTree tree) { testBuildTree = std::move (tree); }

    /** How long a test build may run before it is stopped. */
    void setBuildTimeLimit (juce::RelativeTime limit) { buildTimeLimit = limit; }

    /** Where outcomes go (also those of the builders this form opens). */
    void setAlertHandler (FormWindow::AlertHandler handler) { alert = std::move (handler); }

    /** Replaces the question asked before "Export Plugin" replaces an earlier bundle of the
        same name (tests); by default a warning window asks. */
    void setReplaceQuestion (EarlierExport::Question question) { replaceQuestion = std::move (question); }

    ExportManager* getExportManager() const noexcept { return exportManager.get(); }
    juce::DialogWindow* getInstallerWindow() const noexcept { return installerWindow.getComponent(); }
    juce::DialogWindow* getEulaWindow() const noexcept      { return eulaWindow.getComponent(); }
    juce::DialogWindow* getBuildWindow() const noexcept     { return buildWindow.getComponent(); }

    juce::TextEditor& getCompanyEditor() noexcept   { return companyEditor; }
    juce::TextEditor& getNameEditor() noexcept      { return nameEditor; }
    juce::TextEditor& getUniqueIdEditor() noexcept  { return uniqueIdEditor; }
    juce::TextEditor& getManufacturerIdEditor() noexcept { return manufacturerIdEditor; }
    juce::TextEditor& getVersionEditor() noexcept   { return versionEditor; }
    /** The line under the Unique ID: the code the plug-in will register under, which the
        Unique ID and the plug-in type give (an effect's is its own, made from the ID); after
        a code that would not fit the Unique ID or the Manufacturer ID (four characters each)
        was refused there, why, naming the field, until the next change. */
    juce::Label& getPluginCodeNote() noexcept       { return pluginCodeNote; }
    juce::TextEditor& getEulaEditor() noexcept      { return eulaEditor; }
    juce::ToggleButton& getMacToggle() noexcept     { return macToggle; }
    /** The toggle of the system the program runs on ("Linux" here): the one platform whose
        plug-in the form exports. */
    juce::ToggleButton& getLocalPlatformToggle() noexcept { return localPlatformToggle; }
    juce::ComboBox& getTypeBox() noexcept           { return typeBox; }
    juce::TextButton& getTestButton() noexcept      { return testButton; }
    juce::TextButton& getExportButton() noexcept    { return exportButton; }
    juce::TextButton& getInstallerButton() noexcept { return installerButton; }
    juce::TextButton& getEulaButton() noexcept      { return eulaButton; }
    juce::TextButton& getCancelButton() noexcept    { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    ExportDialog (ExportHost* host, juce::ValueTree projectRoot);
    /** The host while its window parent lives, else null. */
    ExportHost* getLiveHost() const;
    juce::ValueTree getProjectRoot() const;
    juce::String checkInput() const;

    /** The project an export carries: the host's as saved, else the form's own. */
    juce::ValueTree getProjectToExport() const;

    /** The plug-in type chosen: the effect for "Effect", the instrument otherwise. */
    int getPluginType() const;
    void showPluginCode();
    void codesChanged();
    void showRefusedCode (const juce::String& field, const juce::String& wouldHold);

    ExportHost* host = nullptr;
    juce::Component::SafePointer<juce::Component> hostWindowParent;
    juce::ValueTree ownRoot;

    juce::Label title, companyLabel, nameLabel, uniqueIdLabel, platformsLabel, typeLabel, eulaLabel,
                manufacturerIdLabel, versionLabel, pluginCodeNote;
    juce::TextEditor companyEditor, nameEditor, eulaEditor, versionEditor;
    CodeField uniqueIdEditor, manufacturerIdEditor;
    juce::ToggleButton macToggle { "macOS" }, localPlatformToggle;
    juce::ComboBox typeBox;
    juce::TextButton testButton { "Test Plugin" }, exportButton { "Export Plugin" },
                     installerButton { "Build Installer" }, eulaButton { "Edit EULA" }, cancelButton { "Cancel" };

    std::unique_ptr<ExportManager> exportManager;
    juce::Component::SafePointer<juce::DialogWindow> installerWindow, eulaWindow, buildWindow;

    std::optional<TestBuildTree> testBuildTree;
    juce::RelativeTime buildTimeLimit;
    FormWindow::AlertHandler alert { FormWindow::showAlert };
    EarlierExport::Question replaceQuestion;
    bool replaceConfirmed = false;
    std::optional<juce::String> codesWhenRefused;   ///< both codes as a refusal of one left them

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportDialog)
};
