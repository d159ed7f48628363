// SPDX-License-Identifier: GPL-3.0-or-later
// The export form: its fields start from the project, "Export Plugin" writes the chosen
// template's bundle to Desktop/VelmoraExports (loadable by a host) and the three texts into
// the project, bad input is refused, and its buttons open the two builders.
#include "FormTestSupport.h"
#include "export/ExportManager.h"
#include "export/Forms/EULABuilderDialog.h"
#include "export/Forms/ExportDialog.h"
#include "export/Forms/InstallerBuilderDialog.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

using namespace Velmora::Testing;

namespace
{
    juce::File desktop()
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop);
    }

    juce::File exportsFolder()
    {
        return desktop().getChildFile ("VelmoraExports");
    }

    /** The form over a project of its own, in its dialog window, with alerts recorded. */
    struct FormRig
    {
        ScopedDisplayLock displayLock;
        AlertRecord alerts;
        juce::ValueTree project = createProjectState (createBlankGUIState());
        juce::Component::SafePointer<juce::DialogWindow> window;
        ExportDialog* form = nullptr;
        juce::Component::SafePointer<ExportDialog> safeForm;

        juce::StringArray questions;   // the replace questions asked, answered with replaceAnswer
        bool replaceAnswer = true;

        explicit FormRig (std::function<void (juce::ValueTree&)> prepare = {})
        {
            if (prepare)
                prepare (project);

            auto dialog = std::make_unique<ExportDialog> (project);
            dialog->setAlertHandler (alerts.handler());
            dialog->setReplaceQuestion ([this] (const juce::String& title, const juce::String& message, auto answer)
                                        {
                                            questions.add (title + ": " + message);
                                            answer (replaceAnswer);
                                        });
            form = dialog.get();
            safeForm = form;
            window = FormWindow::launch (std::move (dialog), "Export Plugin");
            pumpMessagesUntil ([this] { return form->isShowing(); });
        }

        ~FormRig()
        {
            if (safeForm != nullptr)
                for (auto* child : { form->getInstallerWindow(), form->getEulaWindow() })
                    closeAndWait (child);

            closeAndWait (window);
            exportsFolder().deleteRecursively();
        }

        juce::ValueTree instrument() { return project.getChildWithName (IDs::INSTRUMENT); }

        void fill (const juce::String& company, const juce::String& name, const juce::String& id, int typeId)
        {
            typeInto (form->getCompanyEditor(), company);
            typeInto (form->getNameEditor(), name);
            typeInto (form->getUniqueIdEditor(), id);
            form->getTypeBox().setSelectedId (typeId, juce::sendNotificationSync);
        }
    };
}

TEST (ExportDialog, TheFieldsStartFromTheProjectsInstrumentOrTheirDefaults)
{
    struct Case
    {
        const char* label;
        const char* company;
        const char* name;
        const char* code;
        const char* expectedCompany;
        const char* expectedName;
        const char* expectedCode;
    };

    const Case cases[] = {
        { "empty instrument", "", "", "", "Your Company Name", "My Plugin", "MyP1" },
        { "named instrument", "Beta", "Alpha", "Abcd", "Beta", "Alpha", "Abcd" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FormRig rig ([&] (juce::ValueTree& project)
                     {
                         auto instrument = project.getChildWithName (IDs::INSTRUMENT);
                         instrument.setProperty (IDs::companyName, c.company, nullptr);
                         instrument.setProperty (IDs::instrumentName, c.name, nullptr);
                         instrument.setProperty (IDs::uniqueCode, c.code, nullptr);
                     });

        EXPECT_EQ (rig.window->getName(), "Export Plugin");
        EXPECT_EQ (rig.form->getCompanyEditor().getText(), c.expectedCompany);
        EXPECT_EQ (rig.form->getNameEditor().getText(), c.expectedName);
        EXPECT_EQ (rig.form->getUniqueIdEditor().getText(), c.expectedCode);
        EXPECT_TRUE (rig.form->getMacToggle().getToggleState());
        EXPECT_TRUE (rig.form->getWindowsToggle().getToggleState());
        EXPECT_EQ (rig.form->getTypeBox().getText(), "Instrument");
        EXPECT_EQ (rig.form->getEulaEditor().getText(), "Enter your End User License Agreement here...");
        EXPECT_EQ (rig.form->getExportManager(), nullptr);
    }

    FormRig rig;
    saveScreenshot (*rig.form, "export-dialog.png");
}

TEST (ExportDialog, ExportPluginWritesTheChosenTemplateToTheDesktopAndTheTextsIntoTheProject)
{
    struct Case
    {
        const char* label;
        int typeId;
        bool isInstrument;
        const char* name;
    };

    const Case cases[] = {
        { "instrument", ExportDialog::instrumentTypeId, true,  "Alpha Keys" },
        { "effect",     ExportDialog::effectTypeId,     false, "Alpha Verb" },
        { "synth",      ExportDialog::synthTypeId,      true,  "Alpha Synth" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FormRig rig;

        // A stale template copy in the common VST3 application-data folder is removed.
        const auto stale = Velmora::Platform::getFolder (Velmora::Platform::Folder::commonApplicationData)
                               .getChildFile ("VST3/DefaultInstrument.vst3");
        ASSERT_TRUE (stale.getChildFile ("Contents").createDirectory().wasOk());

        rig.fill ("Beta Audio", c.name, "Abcd", c.typeId);
        clickOn (rig.form->getExportButton());

        ASSERT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message << "\n"
                                              << (rig.form->getExportManager() != nullptr ? rig.form->getExportManager()->getMemoryLog().getBuffer() : juce::String());
        EXPECT_EQ (rig.alerts.last().title, "Export");
        EXPECT_EQ (rig.alerts.last().message, "VST3 exported successfully to " + exportsFolder().getFullPathName());
        EXPECT_FALSE (stale.exists());

        EXPECT_EQ (rig.instrument()[IDs::instrumentName].toString(), c.name);
        EXPECT_EQ (rig.instrument()[IDs::companyName].toString(), "Beta Audio");
        EXPECT_EQ (rig.instrument()[IDs::uniqueCode].toString(), "Abcd");

        const auto bundle = exportsFolder().getChildFile (juce::String (c.name) + ".vst3");
        ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/PluginInfo.dat").existsAsFile());

        PluginHost host;
        const auto described = host.describe (bundle);
        ASSERT_EQ (described.size(), 1);
        EXPECT_EQ (described[0]->name, c.name);
        EXPECT_EQ (described[0]->manufacturerName, "Beta Audio");
        EXPECT_EQ (described[0]->isInstrument, c.isInstrument);
        EXPECT_EQ (described[0]->category.contains ("Fx"), ! c.isInstrument) << described[0]->category;

        EXPECT_TRUE (rig.questions.isEmpty()) << "nothing to replace the first time";

        // A second export asks before it replaces the first; "Cancel" keeps it as it was.
        const auto* manager = rig.form->getExportManager();
        ASSERT_NE (manager, nullptr);
        const auto marker = bundle.getChildFile ("Contents/Resources/first.txt");
        ASSERT_TRUE (marker.replaceWithText ("from the first export"));
        const auto alertsBefore = rig.alerts.alerts.size();
        rig.replaceAnswer = false;
        clickOn (rig.form->getExportButton());

        ASSERT_EQ (rig.questions.size(), 1);
        EXPECT_TRUE (rig.questions[0].startsWith ("Replace earlier export?: " + exportsFolder().getFullPathName())) << rig.questions[0];
        EXPECT_TRUE (rig.questions[0].contains (juce::String (c.name) + ".vst3")) << rig.questions[0];
        EXPECT_EQ (rig.alerts.alerts.size(), alertsBefore) << "a cancelled export reports nothing";
        EXPECT_EQ (marker.loadFileAsString(), "from the first export");

        // "Replace" exports again, with the same export manager.
        rig.replaceAnswer = true;
        clickOn (rig.form->getExportButton());
        EXPECT_EQ (rig.questions.size(), 2);
        EXPECT_EQ (rig.form->getExportManager(), manager);
        EXPECT_TRUE (rig.alerts.lastIsInfo());
        EXPECT_EQ (rig.alerts.alerts.size(), alertsBefore + 1);
    }
}

TEST (ExportDialog, BadInputIsRefusedAndAFailedExportSaysSo)
{
    const auto enDash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

    struct Case
    {
        const char* label;
        const char* name;
        juce::String id;
        bool writesTexts;          // the export ran (and failed) rather than being refused
        juce::String messageStart;
    };

    const Case cases[] = {
        { "unique ID of three bytes", "Alpha", "Abc", false, "The Unique ID \"Abc\" is shorter than four characters." },
        { "empty unique ID",          "Alpha", "",    false, "The Unique ID \"\" is shorter than four characters." },
        { "name that leaves the folder", "../Escape", "Abcd", false, "Plugin name: " },
        { "export folder blocked",    "Alpha", "Abcd", true, "VST3 export failed " + enDash + " check logs." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FormRig rig ([] (juce::ValueTree& project)
                     { project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Before", nullptr); });

        const bool blocked = c.writesTexts;

        if (blocked)
        {
            desktop().createDirectory();
            ASSERT_TRUE (exportsFolder().replaceWithText ("a file where the folder belongs"));
        }

        rig.fill ("Beta", c.name, c.id, ExportDialog::instrumentTypeId);
        clickOn (rig.form->getExportButton());

        ASSERT_EQ (rig.alerts.alerts.size(), 1u);
        EXPECT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_EQ (rig.alerts.last().title, "Export");
        EXPECT_TRUE (rig.alerts.last().message.startsWith (c.messageStart)) << rig.alerts.last().message;
        EXPECT_EQ (rig.instrument()[IDs::instrumentName].toString(), blocked ? juce::String (c.name) : juce::String ("Before"));
        EXPECT_FALSE (desktop().getChildFile ("Escape.vst3").exists());

        if (blocked)
            EXPECT_TRUE (exportsFolder().existsAsFile());
        else
            EXPECT_FALSE (exportsFolder().exists());

        exportsFolder().deleteRecursively();
    }
}

TEST (ExportDialog, TheButtonsOpenTheInstallerAndEulaBuildersAndCancelClosesTheForm)
{
    FormRig rig;
    typeInto (rig.form->getNameEditor(), "Alpha");

    clickOn (rig.form->getInstallerButton());
    auto* installer = formIn<InstallerBuilderDialog> (rig.form->getInstallerWindow());
    ASSERT_NE (installer, nullptr);
    EXPECT_EQ (rig.form->getInstallerWindow()->getName(), "Installer Builder");
    EXPECT_EQ (installer->getSettings().pluginName, "Alpha") << "the script installs the bundle of this form";
    EXPECT_EQ (installer->getWidth(), InstallerBuilderDialog::defaultWidth);
    pumpMessagesUntil ([&] { return installer->isShowing(); });
    clickOn (installer->getNextButton());
    ASSERT_FALSE (rig.alerts.empty());
    EXPECT_EQ (rig.alerts.last().title, "Next Step") << "the builder reports through the form's handler";
    closeAndWait (rig.form->getInstallerWindow());

    clickOn (rig.form->getEulaButton());
    auto* eula = formIn<EULABuilderDialog> (rig.form->getEulaWindow());
    ASSERT_NE (eula, nullptr);
    EXPECT_EQ (rig.form->getEulaWindow()->getName(), "EULA Builder");
    EXPECT_EQ (eula->getWidth(), EULABuilderDialog::defaultWidth);
    pumpMessagesUntil ([&] { return eula->isShowing(); });
    eula->getEditor().setText ("Terms", false);
    clickOn (eula->getSaveButton());
    EXPECT_EQ (rig.project[IDs::eula].toString(), "Terms") << "the builder edits the form's project";
    closeAndWait (rig.form->getEulaWindow());

    clickOn (rig.form->getCancelButton());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.window == nullptr; }, 5000));
}
