// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in's code is its unique code's four bytes: two codes that differ must make two plug-ins.
// The export form's Unique ID takes four characters, as the project's Unique Code row does (a
// fifth typed or a longer code pasted is refused, naming the field), and a code that would not
// make its own four bytes (longer, shorter, beyond ASCII), typed, pasted or stored in the project,
// is refused naming the field before anything is written, by the form and by Publish. A project
// of four characters exports under the class identifiers it always had.
#include "FormTestSupport.h"
#include "export/ExportManager.h"
#include "export/ExportOptions.h"
#include "export/ExportSettingsWindow.h"
#include "export/Forms/ExportDialog.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace UniqueCodeTests
{
using namespace Velmora::Testing;

namespace
{
    juce::File exportsFolder()
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop).getChildFile ("VelmoraExports");
    }

    juce::ValueTree projectWithCode (const juce::String& code)
    {
        auto project = createProjectState (createBlankGUIState());
        auto instrument = project.getChildWithName (IDs::INSTRUMENT);
        instrument.setProperty (IDs::instrumentName, "Pad Keys", nullptr);
        instrument.setProperty (IDs::companyName, "Beta", nullptr);
        instrument.setProperty (IDs::uniqueCode, code, nullptr);
        instrument.setProperty (IDs::manufacturerCode, "Btau", nullptr);
        return project;
    }

    /** The export form over a project of its own, in its dialog window, alerts recorded. */
    struct FormRig
    {
        ScopedDisplayLock displayLock;
        AlertRecord alerts;
        juce::ValueTree project;
        juce::Component::SafePointer<juce::DialogWindow> window;
        ExportDialog* form = nullptr;

        explicit FormRig (const juce::String& storedCode) : project (projectWithCode (storedCode))
        {
            auto dialog = std::make_unique<ExportDialog> (project);
            dialog->setAlertHandler (alerts.handler());
            form = dialog.get();
            window = FormWindow::launch (std::move (dialog), "Export Plugin");
            pumpMessagesUntil ([this] { return form->isShowing(); });
        }

        ~FormRig()
        {
            closeAndWait (window);
            Velmora::Platform::deleteRecursively (exportsFolder());
        }

        juce::String note() const { return form->getPluginCodeNote().getText(); }
    };

    /** How a code reaches the Unique ID. */
    enum class Entry { typed, pasted, stored };

    const char* nameOf (Entry entry)
    {
        return entry == Entry::typed ? "typed key by key" : entry == Entry::pasted ? "pasted" : "stored in the project";
    }

    /** The class identifiers (processor, controller) the bundle's module information gives. */
    juce::StringArray classIdsOf (const juce::File& bundle)
    {
        juce::StringArray ids;
        const auto info = juce::JSON::parse (bundle.getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString());

        if (const auto* classes = info["Classes"].getArray())
            for (const auto& c : *classes)
                ids.add (c["CID"].toString());

        return ids;
    }
}

TEST (UniqueCode, ACodeThatIsNotFourCharactersOfItsOwnIsRefusedNamingTheFieldBeforeAnythingIsWritten)
{
    const auto utf8 = [] (const char* bytes) { return juce::String::fromUTF8 (bytes); };

    struct Case
    {
        const char* label;
        juce::String code;
        bool ok;
        juce::String says = {};   // what the refusal says of the code, after the field's name
    };

    const Case cases[] = {
        { "five characters",                 "Pad01", false, "\"Pad01\" has 5 characters; a code has exactly four" },
        { "three characters",                "Pad",   false, "\"Pad\" is shorter than four characters" },
        { "two characters beyond ASCII",     utf8 ("\xe6\x97\xa5\xe6\x9c\xac"), false, utf8 ("\"\xe6\x97\xa5\xe6\x9c\xac\" holds U+65E5") },
        { "four characters",                 "Pad1",  true },
    };

    // What every export of "Pad1" with the manufacturer code "Btau" registered under until now.
    const juce::String pad1ClassIds ("ABCDEF019182FAEB7561744231646150 ABCDEF011234ABCD7561744231646150");

    for (const auto& c : cases)
    {
        for (const auto entry : { Entry::typed, Entry::pasted, Entry::stored })
        {
            SCOPED_TRACE (juce::String (c.label) + ", " + nameOf (entry));
            FormRig rig (entry == Entry::stored ? c.code : juce::String ("Abcd"));
            auto& field = rig.form->getUniqueIdEditor();

            if (entry == Entry::typed)
                typeInto (field, c.code);

            if (entry == Entry::pasted)
            {
                field.grabKeyboardFocus();
                field.selectAll();
                juce::SystemClipboard::copyTextToClipboard (c.code);
                field.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));
            }

            // A code longer than the field is refused as it is entered, naming the field: typed,
            // the fifth key is refused; pasted, the whole code, the field keeping what it held.
            // The note says so once the editor has told of its changes, too.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            if (c.code.length() > 4 && entry != Entry::stored)
            {
                EXPECT_EQ (field.getText(), entry == Entry::typed ? c.code.substring (0, 4) : juce::String ("Abcd"));
                EXPECT_TRUE (rig.note().startsWith ("Unique ID: \"" + c.code + "\" was not taken: a code has exactly four characters."))
                    << rig.note();
                EXPECT_FALSE (exportsFolder().exists());
                continue;
            }

            EXPECT_EQ (field.getText(), c.code) << "the field shows the code as it is";
            clickOn (rig.form->getExportButton());
            ASSERT_EQ (rig.alerts.alerts.size(), 1u);

            if (! c.ok)
            {
                EXPECT_TRUE (rig.alerts.lastIsWarning());
                EXPECT_TRUE (rig.alerts.last().message.contains ("Unique ID") && rig.alerts.last().message.contains (c.says))
                    << rig.alerts.last().message;
                EXPECT_FALSE (exportsFolder().exists()) << "nothing is written";
                EXPECT_EQ (rig.project.getChildWithName (IDs::INSTRUMENT)[IDs::uniqueCode].toString(), entry == Entry::stored ? c.code : "Abcd");
                continue;
            }

            // Four characters export as they always did: the same class identifiers.
            ASSERT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message;
            EXPECT_EQ (classIdsOf (exportsFolder().getChildFile ("Pad Keys.vst3")).joinIntoString (" "), pad1ClassIds);
        }
    }

    // A project saved with a longer code (exported until now under its first four characters)
    // is told so, and which four keep the plug-in hosts know.
    {
        FormRig rig ("Pad01");
        EXPECT_TRUE (rig.note().startsWith ("Plugin code: none yet (the Unique ID needs exactly four")) << rig.note();
        clickOn (rig.form->getExportButton());
        ASSERT_EQ (rig.alerts.alerts.size(), 1u);
        EXPECT_TRUE (rig.alerts.last().message.contains ("Enter four characters: \"Pad0\" keeps the plug-in that exports of this code made until now."))
            << rig.alerts.last().message;
    }

    // Publish's settings window takes the project's code as it is stored.
    ScopedDisplayLock display;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.label) + ", published");
        ExportManager manager ("tester", {});
        bool asked = false;
        manager.setFolderChooser ([&asked] (auto chosen) { asked = true; chosen ({}); });
        manager.beginExport (nullptr, projectWithCode (c.code), {});

        auto* settings = manager.getSettingsWindow();
        ASSERT_NE (settings, nullptr);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return settings->isShowing(); }));
        settings->triggerButtonClick ("Publish Plug-in");
        pumpMessagesUntil ([&] { return asked || manager.getMemoryLog().getBuffer().contains ("Settings refused"); });

        const auto report = manager.getMemoryLog().getBuffer();
        EXPECT_EQ (asked, c.ok) << report;

        if (! c.ok)
        {
            EXPECT_TRUE (report.contains ("Settings refused: Unique Code: " + c.says)) << report;
            EXPECT_EQ (manager.getState(), ExportManager::settingsShown) << "the window stays up with the reason";
            settings->triggerButtonClick ("Cancel");
        }

        ASSERT_TRUE (pumpMessagesUntil ([&] { return manager.getState() == ExportManager::idle; }));
    }
}
}
