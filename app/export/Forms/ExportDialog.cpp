// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Forms/ExportDialog.h"

#include "export/EarlierExport.h"
#include "export/ExportManager.h"
#include "export/ExportOptions.h"
#include "export/PluginCodeNote.h"
#include "export/Forms/EULABuilderDialog.h"
#include "export/Forms/InstallerBuilderDialog.h"
#include "export/TestBuild/BuildOutputView.h"
#include "export/TestBuild/BuildProcess.h"
#include "export/TestBuild/TestBuildResult.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "PluginInfo/PluginCodes.h"
#include "PluginInfo/PluginInfo.h"
#include "shell/Services/ExportHost.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

namespace
{
    juce::String orDefault (const juce::String& text, const char* fallback)
    {
        return text.isNotEmpty() ? text : juce::String (fallback);
    }

    juce::String enDash()
    {
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    }

    // Two lines of the plug-in code's note under the Unique ID.
    constexpr int pluginCodeNoteHeight = 36;

    /** Where "Export Plugin" puts the bundle: VelmoraExports on the desktop. */
    juce::File bundleFolder()
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop).getChildFile ("VelmoraExports");
    }
}

ExportDialog::ExportDialog (ExportHost& projectHost)
    : ExportDialog (&projectHost, {})
{
}

ExportDialog::ExportDialog (juce::ValueTree projectRoot)
    : ExportDialog (nullptr, std::move (projectRoot))
{
}

ExportDialog::ExportDialog (ExportHost* projectHost, juce::ValueTree projectRoot)
    : host (projectHost),
      hostWindowParent (projectHost != nullptr ? &projectHost->getExportWindowParent() : nullptr),
      ownRoot (std::move (projectRoot)), buildTimeLimit (TestPluginBuild::getDefaultTimeLimit())
{
    FormWindow::styleTitle (title, "Export Plugin");

    const struct { juce::Label& label; const char* text; } labels[] = {
        { companyLabel, "Company Name:" }, { nameLabel, "Plugin Name:" }, { uniqueIdLabel, "Unique ID:" },
        { platformsLabel, "Platforms:" }, { typeLabel, "Plugin Type:" }, { eulaLabel, "EULA:" },
        { manufacturerIdLabel, "Manufacturer ID:" }, { versionLabel, "Version:" },
    };

    for (const auto& l : labels)
        l.label.setText (l.text, juce::dontSendNotification);

    // The initial texts come from the project's INSTRUMENT node, read through a wrapper that
    // lives only as long as this constructor.
    {
        const InstrumentParameters instrument (getProjectRoot().getChildWithName (IDs::INSTRUMENT));
        companyEditor.setText (orDefault (instrument.getCompanyName(), "Your Company Name"), false);
        nameEditor.setText (orDefault (instrument.getInstrumentName(), "My Plugin"), false);
        uniqueIdEditor.setText (orDefault (instrument.getUniqueCode(), "MyP1"), false);
        manufacturerIdEditor.setText (orDefault (instrument.getManufacturerCode(), "MyCo"), false);
        versionEditor.setText (instrument.getPluginVersion(), false);
    }

    // The plug-in the form makes is the one for the system the program runs on.
    localPlatformToggle.setButtonText (Velmora::Platform::getPlatformName());

    for (auto* toggle : { &macToggle, &localPlatformToggle })
        toggle->setToggleState (true, juce::dontSendNotification);

    typeBox.addItem ("Instrument", instrumentTypeId);
    typeBox.addItem ("Effect", effectTypeId);
    typeBox.addItem ("Synth", synthTypeId);
    typeBox.setSelectedId (instrumentTypeId, juce::dontSendNotification);

    // The code the plug-in will register under follows the Unique ID and the type.
    pluginCodeNote.setJustificationType (juce::Justification::topLeft);
    pluginCodeNote.setMinimumHorizontalScale (1.0f);
    showPluginCode();
    uniqueIdEditor.onTextChange = [this] { codesChanged(); };
    manufacturerIdEditor.onTextChange = [this] { codesChanged(); };
    typeBox.onChange = [this] { showPluginCode(); };

    // Four characters each, as the project's Unique Code row: a longer code is refused whole.
    uniqueIdEditor.onRefused = [this] (const juce::String& wouldHold) { showRefusedCode ("Unique ID", wouldHold); };
    manufacturerIdEditor.onRefused = [this] (const juce::String& wouldHold) { showRefusedCode ("Manufacturer ID", wouldHold); };

    eulaEditor.setMultiLine (true, true);
    eulaEditor.setReturnKeyStartsNewLine (true);
    eulaEditor.setText ("Enter your End User License Agreement here...", false);

    testButton.onClick = [this] { testPlugin(); };
    exportButton.onClick = [this] { exportPlugin(); };
    installerButton.onClick = [this] { openInstallerBuilder(); };
    eulaButton.onClick = [this] { openEulaBuilder(); };
    cancelButton.onClick = [this] { FormWindow::closeHolder (*this); };

    for (auto* child : std::initializer_list<juce::Component*> {
             &title, &companyLabel, &nameLabel, &uniqueIdLabel, &platformsLabel, &typeLabel, &eulaLabel,
             &manufacturerIdLabel, &versionLabel, &pluginCodeNote, &companyEditor, &nameEditor, &uniqueIdEditor, &eulaEditor,
             &manufacturerIdEditor, &versionEditor, &macToggle, &localPlatformToggle, &typeBox,
             &testButton, &exportButton, &installerButton, &eulaButton, &cancelButton })
        addAndMakeVisible (child);

    setSize (defaultWidth, defaultHeight);
}

// The windows this form opened own their forms and hold nothing of this one: they stay.
ExportDialog::~ExportDialog() = default;

ExportHost* ExportDialog::getLiveHost() const
{
    return hostWindowParent != nullptr ? host : nullptr;
}

juce::ValueTree ExportDialog::getProjectRoot() const
{
    if (auto* liveHost = getLiveHost())
        return liveHost->getState();

    return ownRoot;
}

//==============================================================================
juce::String ExportDialog::checkInput() const
{
    using Options = ExportManager::ExportOptions;

    // The record's codes are the IDs' four bytes: a shorter ID would have no code to give, a
    // longer one (stored in the project) the code of every ID that begins as it does.
    const auto refusedCode = [] (const juce::String& code, const juce::String& field, const juce::String& becomes) -> juce::String
    {
        const auto checked = Options::checkUniqueCode (code, field);

        if (checked.wasOk())
            return {};

        // Refused for its characters or for being longer, not only for being short: the
        // check's own words.
        const auto missing = VelmoraPluginInfo::codeCharacters - code.length();

        if (missing <= 0 || Options::checkUniqueCode (code + juce::String::repeatedString ("A", missing), field).failed())
            return checked.getErrorMessage();

        return "The " + field + " \"" + code + "\" is shorter than four characters. Enter four characters: " + becomes;
    };

    if (const auto refused = refusedCode (uniqueIdEditor.getText(), "Unique ID", "they become the plugin's code."); refused.isNotEmpty())
        return refused;

    if (const auto refused = refusedCode (manufacturerIdEditor.getText(), "Manufacturer ID",
                                          "they become your company's code, the same for all your plugins.");
        refused.isNotEmpty())
        return refused;

    if (const auto version = Options::checkVersion (versionEditor.getText()); version.failed())
        return version.getErrorMessage();

    // The names become the bundle's folder and file names and go into its identity record,
    // which the plug-in reads strictly: a text it would refuse is never stored or exported.
    if (const auto name = Options::checkName (nameEditor.getText(), "Plugin name", Options::bundleSuffix); name.failed())
        return name.getErrorMessage();

    if (const auto company = Options::checkName (companyEditor.getText(), "Company name"); company.failed())
        return company.getErrorMessage();

    if (! localPlatformToggle.getToggleState())
        return "Nothing to export: \"Export Plugin\" makes the plugin for " + localPlatformToggle.getButtonText()
               + ", this computer's system. Tick \"" + localPlatformToggle.getButtonText()
               + "\" (macOS builds come from the export window's \"Publish Plug-in\").";

    // The project goes into the plug-in's data: one holding a text its reader would refuse
    // (a sample named with a surrogate, say) is not exported, and the message names it.
    if (const auto project = Dadaduzo::Writer::checkInstrument (getProjectToExport()); project.failed())
        return project.getErrorMessage();

    return {};
}

int ExportDialog::getPluginType() const
{
    return typeBox.getSelectedId() == effectTypeId ? ExportManager::ExportOptions::fxType
                                                   : ExportManager::ExportOptions::instrumentType;
}

void ExportDialog::showPluginCode()
{
    pluginCodeNote.setText (PluginCodeNote::describe (uniqueIdEditor.getText(), getPluginType(), "Unique ID"),
                            juce::dontSendNotification);
}

void ExportDialog::codesChanged()
{
    // The editor tells of a change on the message loop: one told after a refusal may be from
    // before it, and the refusal stays while the codes are as it left them.
    if (codesWhenRefused.has_value() && *codesWhenRefused == uniqueIdEditor.getText() + "\n" + manufacturerIdEditor.getText())
        return;

    codesWhenRefused.reset();
    showPluginCode();
}

void ExportDialog::showRefusedCode (const juce::String& field, const juce::String& wouldHold)
{
    codesWhenRefused = uniqueIdEditor.getText() + "\n" + manufacturerIdEditor.getText();
    pluginCodeNote.setText (field + ": \"" + wouldHold + "\" was not taken: a code has exactly four characters.",
                            juce::dontSendNotification);
}

juce::ValueTree ExportDialog::getProjectToExport() const
{
    // While the face is tried, the values leaving test mode would leave.
    auto* liveHost = getLiveHost();
    return liveHost != nullptr ? liveHost->getStateAsSaved() : getProjectRoot();
}

void ExportDialog::exportPlugin()
{
    const auto warn = [this] (const juce::String& message)
    {
        alert ({ juce::MessageBoxIconType::WarningIcon, "Export", message });
    };

    if (const auto refused = checkInput(); refused.isNotEmpty())
    {
        warn (refused);
        return;
    }

    // An earlier bundle of this name is replaced only when the user says so; "Cancel" changes
    // nothing, neither the bundle nor the project.
    if (const auto earlier = bundleFolder().getChildFile (nameEditor.getText() + ".vst3"); earlier.exists() && ! replaceConfirmed)
    {
        auto answer = [safeThis = juce::Component::SafePointer<ExportDialog> (this)] (bool replace)
        {
            if (safeThis == nullptr || ! replace)
                return;

            const juce::ScopedValueSetter<bool> confirmed (safeThis->replaceConfirmed, true);
            safeThis->exportPlugin();
        };

        // Said when the bundle it replaces is of the other kind or registers as another plug-in.
        ExportManager::ExportOptions planned;
        planned.uniqueCode = uniqueIdEditor.getText();
        planned.manufacturerCode = manufacturerIdEditor.getText();
        planned.pluginType = getPluginType();
        VelmoraPluginInfo::Data identity;
        planned.buildIdentity (identity);

        const EarlierExport::NewExport now { planned.pluginType == ExportManager::ExportOptions::fxType ? VelmoraPluginInfo::PluginKind::effect
                                                                                                        : VelmoraPluginInfo::PluginKind::instrument,
                                             identity.getPluginID(), identity.getManufacturerID() };
        const auto message = EarlierExport::describe (bundleFolder(), { earlier.getFileName() }, nameEditor.getText(),
                                                      EarlierExport::readBundleFolder (earlier), now);

        if (replaceQuestion)
            replaceQuestion (EarlierExport::questionTitle, message, std::move (answer));
        else
            EarlierExport::askInWindow (this, EarlierExport::questionTitle, message, std::move (answer));

        return;
    }

    if (exportManager == nullptr)
        exportManager = std::make_unique<ExportManager>();

    const auto root = getProjectRoot();

    if (auto instrument = root.getChildWithName (IDs::INSTRUMENT); instrument.isValid())
    {
        instrument.setProperty (IDs::instrumentName, nameEditor.getText(), nullptr);
        instrument.setProperty (IDs::companyName, companyEditor.getText(), nullptr);
        instrument.setProperty (IDs::uniqueCode, uniqueIdEditor.getText(), nullptr);
        instrument.setProperty (IDs::manufacturerCode, manufacturerIdEditor.getText(), nullptr);
        instrument.setProperty (IDs::pluginVersion, versionEditor.getText(), nullptr);
    }

    using Velmora::Platform::Folder;
    const auto outputFolder = bundleFolder();

    if (! outputFolder.isDirectory())
        outputFolder.createDirectory();

    const auto staleTemplate = Velmora::Platform::getFolder (Folder::commonApplicationData)
                                   .getChildFile ("VST3").getChildFile ("DefaultInstrument.vst3");

    if (staleTemplate.exists())
        Velmora::Platform::deleteRecursively (staleTemplate);

    // The plug-in carries the project as it is now, with the form's texts (and, while the face
    // is tried, the values leaving test mode would leave).
    auto& options = exportManager->getOptions();
    options.projectState = getProjectToExport().createCopy();
    options.pluginName = nameEditor.getText();
    options.companyName = companyEditor.getText();
    options.uniqueCode = uniqueIdEditor.getText();
    options.manufacturerCode = manufacturerIdEditor.getText();
    options.pluginVersion = versionEditor.getText();
    options.screenshot = nullptr;
    options.pluginType = getPluginType();

    exportManager->getMemoryLog().clear();
    juce::MouseCursor::showWaitCursor();
    const auto exported = exportManager->exportPluginToFolder (outputFolder);
    juce::MouseCursor::hideWaitCursor();

    // A failure names the file and the reason: the report it was written into is the form's own.
    // And says what it found of an export cut short there, and did with it.
    const auto leftovers = options.leftovers.isNotEmpty() ? "\n\n" + options.leftovers : juce::String();

    if (exported)
        alert ({ juce::MessageBoxIconType::InfoIcon, "Export", "VST3 exported successfully to " + outputFolder.getFullPathName() + leftovers });
    else
        warn ("VST3 export failed " + enDash() + " " + exported.getErrorMessage() + leftovers);
}

void ExportDialog::testPlugin()
{
    const auto warn = [this] (const juce::String& message)
    {
        alert ({ juce::MessageBoxIconType::WarningIcon, "Test Plugin", message });
    };

    if (auto* running = buildWindow.getComponent())
    {
        running->toFront (true);
        return;
    }

    // The name becomes the copy's folder name, which replaces an earlier copy of that name.
    const auto pluginName = nameEditor.getText();

    if (const auto name = ExportManager::ExportOptions::checkName (pluginName, "Plugin name", ExportManager::ExportOptions::bundleSuffix);
        name.failed())
    {
        warn (name.getErrorMessage());
        return;
    }

    const auto cmake = BuildProcess::findProgram ("cmake");

    if (cmake == juce::File())
    {
        warn ("Could not start build process.");
        return;
    }

    // The build tree is the program's own, set up from the template project on first use, so
    // the build works whatever folder the program was started from.
    juce::StringArray looked;
    const auto tree = testBuildTree.has_value() ? testBuildTree : TestBuildTree::findForProgram (&looked);

    if (! tree.has_value())
    {
        warn ("Could not find the plugin template project (ExportTemplate). Looked in:\n" + looked.joinIntoString ("\n"));
        return;
    }

    const auto folder = tree->workingFolder;
    auto view = std::make_unique<BuildOutputView> (std::make_unique<TestPluginBuild> (cmake, *tree, buildTimeLimit));

    view->onFinished = [report = alert, folder, pluginName] (TestPluginBuild::Outcome outcome, const TestPluginBuild& build)
    {
        if (const auto result = TestBuildResult::finish (outcome, build, folder, pluginName); result && report)
            report (*result);
    };

    auto* started = view.get();
    buildWindow = FormWindow::launch (std::move (view), "Test Plugin");
    started->start();
}

void ExportDialog::openInstallerBuilder()
{
    auto dialog = std::make_unique<InstallerBuilderDialog> (nameEditor.getText());
    dialog->setAlertHandler (alert);
    installerWindow = FormWindow::launch (std::move (dialog), "Installer Builder");
}

void ExportDialog::openEulaBuilder()
{
    auto dialog = std::make_unique<EULABuilderDialog> (getProjectRoot());
    dialog->setAlertHandler (alert);
    eulaWindow = FormWindow::launch (std::move (dialog), "EULA Builder");
}

//==============================================================================
void ExportDialog::paint (juce::Graphics& g)
{
    FormWindow::paintFormBackground (*this, g);
}

void ExportDialog::resized()
{
    auto area = getLocalBounds().reduced (20);
    title.setBounds (area.removeFromTop (40));

    auto left = area.removeFromLeft (area.getWidth() / 2 - 10);
    area.removeFromLeft (10);
    auto right = area;

    const auto labelled = [] (juce::Rectangle<int>& column, juce::Label& label, juce::Component& field, bool gapAfter)
    {
        label.setBounds (column.removeFromTop (FormWindow::labelHeight));
        field.setBounds (column.removeFromTop (FormWindow::fieldHeight));

        if (gapAfter)
            column.removeFromTop (FormWindow::gap);
    };

    labelled (left, companyLabel, companyEditor, true);
    labelled (left, nameLabel, nameEditor, true);
    labelled (left, uniqueIdLabel, uniqueIdEditor, false);
    pluginCodeNote.setBounds (left.removeFromTop (pluginCodeNoteHeight));

    platformsLabel.setBounds (right.removeFromTop (FormWindow::labelHeight));
    auto toggles = right.removeFromTop (FormWindow::fieldHeight);
    macToggle.setBounds (toggles.removeFromLeft (toggles.getWidth() / 2));
    localPlatformToggle.setBounds (toggles);
    right.removeFromTop (FormWindow::gap);
    labelled (right, typeLabel, typeBox, true);

    // Level with the Unique ID: the manufacturer's code and the version, side by side.
    auto codeColumn = right.removeFromLeft (right.getWidth() / 2 - FormWindow::gap / 2);
    right.removeFromLeft (FormWindow::gap);
    labelled (codeColumn, manufacturerIdLabel, manufacturerIdEditor, false);
    labelled (right, versionLabel, versionEditor, false);

    // Below both columns, across the full width.
    area = getLocalBounds().reduced (20).withTop (left.getY());
    area.removeFromTop (20);
    eulaLabel.setBounds (area.removeFromTop (FormWindow::labelHeight));
    eulaEditor.setBounds (area.removeFromTop (100));
    area.removeFromTop (20);

    auto buttons = area.removeFromTop (30);
    const struct { juce::Component& button; int width; } row[] = {
        { cancelButton, 80 }, { eulaButton, 100 }, { installerButton, 120 }, { exportButton, 100 }, { testButton, 100 },
    };

    for (const auto& b : row)
    {
        b.button.setBounds (buttons.removeFromRight (b.width));
        buttons.removeFromRight (FormWindow::gap);
    }
}
