// SPDX-License-Identifier: GPL-3.0-or-later
// The export form: its fields start from the project, "Export Plugin" writes the chosen
// template's bundle with the project's data to Desktop/VelmoraExports (a plug-in that plays
// wherever it is copied; the fixture's export stays as build/test-artefacts/exported/Form
// Keys.vst3) and the five texts into the project, bad input is refused, a plug-in without its
// data is never reported as exported, and its buttons open the two builders.
#include "FormTestSupport.h"
#include "Export/ExportTestSupport.h"
#include "Export/NormalUser.h"
#include "export/ExportManager.h"
#include "export/Forms/EULABuilderDialog.h"
#include "export/Forms/ExportDialog.h"
#include "export/Forms/InstallerBuilderDialog.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"
#include "Support/InvalidUtf8.h"
#include "Support/PluginHost.h"
#include "Support/PrivateMounts.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace ExportDialogTests
{
using namespace Velmora::Testing;

namespace
{
    juce::File desktop()
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop);
    }

    // Gives the path without creating the folder, so a test can check that a refused export did
    // not make it.
    juce::File exportsFolder()
    {
        return desktop().getChildFile ("VelmoraExports");
    }

    /** The form over a project of its own, in its dialog window, with alerts recorded. */
    struct FormRig
    {
        // Declared first, so the display is given up after the other members have been destroyed.
        ScopedDisplayLock displayLock;
        AlertRecord alerts;
        juce::ValueTree project = createProjectState (createBlankGUIState());
        juce::Component::SafePointer<juce::DialogWindow> window;
        ExportDialog* form = nullptr;
        // Turns null when the form is deleted. The destructor needs this, because a test may have
        // closed the form through Cancel, and `form` would then dangle.
        juce::Component::SafePointer<ExportDialog> safeForm;

        juce::StringArray questions;   // the replace questions asked, answered with replaceAnswer
        bool replaceAnswer = true;

        // `prepare` gets the tree by reference, so it may edit the blank project or put another in
        // its place. It runs before the dialog is built, because the fields take their first texts
        // from the project.
        explicit FormRig (std::function<void (juce::ValueTree&)> prepare = {})
        {
            if (prepare)
                prepare (project);

            auto dialog = std::make_unique<ExportDialog> (project);
            dialog->setAlertHandler (alerts.handler());
            // The answer is given inside the call, so a replacing export goes on without waiting
            // for a message box. `replaceAnswer` is read when the question comes, so a test can
            // change it between two clicks. The lambda holds `this`, which is valid because the
            // destructor closes the window first.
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
            // The builder windows are reached through the form, so they are closed while it still
            // exists. If the form has already gone, there is nothing to ask for them.
            if (safeForm != nullptr)
                for (auto* child : { form->getInstallerWindow(), form->getEulaWindow() })
                    closeAndWait (child);

            closeAndWait (window);
            // Removes what the test exported, so the next rig starts without an earlier bundle and
            // no replace question comes up by surprise.
            Velmora::Platform::deleteRecursively (exportsFolder());
        }

        juce::ValueTree instrument() { return project.getChildWithName (IDs::INSTRUMENT); }

        // The last two parameters default to a valid four-character code and a valid version, so a
        // test names them just when they matter. The type is set with a synchronous notification,
        // so the form has taken it in before the export button is clicked.
        void fill (const juce::String& company, const juce::String& name, const juce::String& id, int typeId,
                   const juce::String& manufacturerId = "Btau", const juce::String& version = "1.0.0")
        {
            typeInto (form->getCompanyEditor(), company);
            typeInto (form->getNameEditor(), name);
            typeInto (form->getUniqueIdEditor(), id);
            typeInto (form->getManufacturerIdEditor(), manufacturerId);
            typeInto (form->getVersionEditor(), version);
            form->getTypeBox().setSelectedId (typeId, juce::sendNotificationSync);
        }

        // The export manager does not exist until an export has run, so the report is empty before
        // that. The tests add it to their failure messages and search it for the reason of a
        // failed export.
        juce::String report() const
        {
            return form->getExportManager() != nullptr ? form->getExportManager()->getMemoryLog().getBuffer() : juce::String();
        }
    };

    int modeOf (const juce::File& file)
    {
        // `lstat` describes a symbolic link itself and not its target. The mask drops the file
        // type and keeps the permission bits with setuid, setgid and sticky, so a plain folder
        // gives 0755. A failed call gives -1, which equals no mode.
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }
}

TEST (ExportDialog, TheFieldsStartFromTheProjectsInstrumentOrTheirDefaults)
{
    struct Case
    {
        const char* label;
        const char* company;
        const char* name;
        const char* code;
        const char* makerCode;
        const char* version;
        const char* expectedCompany;
        const char* expectedName;
        const char* expectedCode;
        const char* expectedMakerCode;
        const char* expectedVersion;
    };

    // In the first row the properties exist but are empty, and the form must still fall back to
    // its defaults. In the second each text differs from its default, so a field that ignored the
    // project would show.
    const Case cases[] = {
        { "empty instrument", "", "", "", "", "", "Your Company Name", "My Plugin", "MyP1", "MyCo", "1.0.0" },
        { "named instrument", "Beta", "Alpha", "Abcd", "Btau", "2.1.0", "Beta", "Alpha", "Abcd", "Btau", "2.1.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The lambda runs inside the rig's constructor, before the form is built, so these values
        // are what the fields start from.
        FormRig rig ([&] (juce::ValueTree& project)
                     {
                         auto instrument = project.getChildWithName (IDs::INSTRUMENT);
                         instrument.setProperty (IDs::companyName, c.company, nullptr);
                         instrument.setProperty (IDs::instrumentName, c.name, nullptr);
                         instrument.setProperty (IDs::uniqueCode, c.code, nullptr);
                         instrument.setProperty (IDs::manufacturerCode, c.makerCode, nullptr);
                         instrument.setProperty (IDs::pluginVersion, c.version, nullptr);
                     });

        EXPECT_EQ (rig.window->getName(), "Export Plugin");
        EXPECT_EQ (rig.form->getCompanyEditor().getText(), c.expectedCompany);
        EXPECT_EQ (rig.form->getNameEditor().getText(), c.expectedName);
        EXPECT_EQ (rig.form->getUniqueIdEditor().getText(), c.expectedCode);
        EXPECT_EQ (rig.form->getManufacturerIdEditor().getText(), c.expectedMakerCode);
        EXPECT_EQ (rig.form->getVersionEditor().getText(), c.expectedVersion);
        EXPECT_TRUE (rig.form->getMacToggle().getToggleState());
        EXPECT_TRUE (rig.form->getLocalPlatformToggle().getToggleState());
        EXPECT_EQ (rig.form->getLocalPlatformToggle().getButtonText(), "Linux");
        EXPECT_EQ (rig.form->getTypeBox().getText(), "Instrument");
        EXPECT_EQ (rig.form->getEulaEditor().getText(), "Enter your End User License Agreement here...");
        // Opening the form makes no export manager; the first export does.
        EXPECT_EQ (rig.form->getExportManager(), nullptr);
    }

    // A form over an untouched blank project, so the picture shows none of the table's texts.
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

    // The names differ from row to row, so each row has a bundle file name of its own. The flag is
    // what a host must report for the template chosen by the type id.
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
        // The stale bundle is given a folder inside, so removing it takes a recursive delete.
        ASSERT_TRUE (stale.getChildFile ("Contents").createDirectory().wasOk());

        rig.fill ("Beta Audio", c.name, "Abcd", c.typeId);
        clickOn (rig.form->getExportButton());

        // An assertion and not an expectation, because the steps below read the bundle. On failure
        // it prints the alert and the export manager's log.
        ASSERT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message << "\n" << rig.report();
        EXPECT_EQ (rig.alerts.last().title, "Export");
        EXPECT_EQ (rig.alerts.last().message, "VST3 exported successfully to " + exportsFolder().getFullPathName());
        EXPECT_FALSE (stale.exists());

        // A successful export also stores the five texts in the project, so the next form over
        // this project would start from them.
        EXPECT_EQ (rig.instrument()[IDs::instrumentName].toString(), c.name);
        EXPECT_EQ (rig.instrument()[IDs::companyName].toString(), "Beta Audio");
        EXPECT_EQ (rig.instrument()[IDs::uniqueCode].toString(), "Abcd");
        EXPECT_EQ (rig.instrument()[IDs::manufacturerCode].toString(), "Btau");
        EXPECT_EQ (rig.instrument()[IDs::pluginVersion].toString(), "1.0.0");

        const auto bundle = exportsFolder().getChildFile (juce::String (c.name) + ".vst3");
        ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/PluginInfo.dat").existsAsFile());
        EXPECT_TRUE (bundle.getChildFile ("Contents/Resources/PluginData.rom").existsAsFile()) << "the plug-in carries its data";

        PluginHost host;
        // Asks a plug-in host about the bundle, so name, vendor and kind are checked as a host
        // sees them and not just as files on disk.
        const auto described = host.describe (bundle);
        ASSERT_EQ (described.size(), 1);
        EXPECT_EQ (described[0]->name, c.name);
        EXPECT_EQ (described[0]->manufacturerName, "Beta Audio");
        EXPECT_EQ (described[0]->isInstrument, c.isInstrument);
        // The category must contain "Fx" for the effect and must not for the two instruments.
        EXPECT_EQ (described[0]->category.contains ("Fx"), ! c.isInstrument) << described[0]->category;

        EXPECT_TRUE (rig.questions.isEmpty()) << "nothing to replace the first time";

        // A second export asks before it replaces the first; "Cancel" keeps it as it was.
        const auto* manager = rig.form->getExportManager();
        // Kept to compare with the manager after the third click: the form must go on using the
        // same object.
        ASSERT_NE (manager, nullptr);
        // A file the exporter does not write. If it is still there with its text after "Cancel",
        // the earlier bundle was neither replaced nor rebuilt.
        const auto marker = bundle.getChildFile ("Contents/Resources/first.txt");
        ASSERT_TRUE (marker.replaceWithText ("from the first export"));
        // Counted before the second click: the cancelled export must add nothing to this number,
        // and the replacing one must add exactly one.
        const auto alertsBefore = rig.alerts.alerts.size();
        rig.replaceAnswer = false;
        clickOn (rig.form->getExportButton());

        ASSERT_EQ (rig.questions.size(), 1);
        // The rig records a question as title, colon and message, so the message itself begins
        // with the export folder's path.
        EXPECT_TRUE (rig.questions[0].startsWith ("Replace earlier export?: " + exportsFolder().getFullPathName())) << rig.questions[0];
        EXPECT_TRUE (rig.questions[0].contains (juce::String (c.name) + ".vst3")) << rig.questions[0];
        EXPECT_EQ (rig.alerts.alerts.size(), alertsBefore) << "a cancelled export reports nothing";
        EXPECT_EQ (marker.loadFileAsString(), "from the first export");

        // "Replace" exports again, with the same export manager.
        rig.replaceAnswer = true;
        clickOn (rig.form->getExportButton());
        // Two in total: the one answered with "Cancel" and the one answered with "Replace". The
        // first export asked nothing.
        EXPECT_EQ (rig.questions.size(), 2);
        EXPECT_EQ (rig.form->getExportManager(), manager);
        EXPECT_TRUE (rig.alerts.lastIsInfo());
        EXPECT_EQ (rig.alerts.alerts.size(), alertsBefore + 1);
    }
}

TEST (ExportDialog, BadInputIsRefusedAndAFailedExportSaysSo)
{
    // Built from explicit UTF-8 bytes, because a JUCE string made from a plain char literal is
    // meant for ASCII text.
    const auto enDash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    const auto utf8 = [] (const char* bytes) { return juce::String::fromUTF8 (bytes); };

    struct Case
    {
        const char* label;
        juce::String name;
        juce::String id;
        juce::String makerId;
        juce::String version;
        bool localPlatform;
        bool writesTexts;          // the export ran (and failed) rather than being refused
        juce::String messageStart;
        // The defaults of the last two members let most rows end after the expected message; a row
        // gives them just when the company or the project is what is wrong.
        juce::String company = "Beta";
        std::function<void (juce::ValueTree&)> prepare = {};
    };

    // A text the plug-in's identity record or data would refuse: the framework's check takes
    // the surrogate, pasted into a field or carried in from a sample's name.
    const auto surrogate = stringHolding ("Kick \xED\xA0\x80 Audio");
    // Puts the bad text into a sample's name in the project while the form's own fields stay
    // valid, so the refusal has to come from checking the plug-in's data. The expected message
    // names the attribute and its path in the tree.
    const auto sampleNamed = [surrogate] (juce::ValueTree& project)
    {
        auto sample = createSampleState (0, juce::File ("/samples/Kick.wav"), 36, 0, 60, 0, 127);
        sample.setProperty (IDs::sampleName, surrogate, nullptr);
        project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER).appendChild (sample, nullptr);
    };

    // Messages are compared by their beginning. A name of 250 bytes plus the five of ".vst3" makes
    // 255, so 251 is the first length refused. The Japanese ID has three characters but nine bytes
    // and is refused for its first character, not its length. Some literals are split after an
    // escape because a hex escape would swallow a following letter such as B or a.
    const Case cases[] = {
        { "unique ID of three bytes", "Alpha", "Abc", "Btau", "1.0", true, false, "The Unique ID \"Abc\" is shorter than four characters." },
        { "empty unique ID",          "Alpha", "",    "Btau", "1.0", true, false, "The Unique ID \"\" is shorter than four characters." },
        { "manufacturer ID of two bytes", "Alpha", "Abcd", "Bt", "1.0", true, false, "The Manufacturer ID \"Bt\" is shorter than four characters." },
        { "version that is no version", "Alpha", "Abcd", "Btau", "1.0 beta", true, false, "Version: \"1.0 beta\" is no version." },
        { "name that leaves the folder", "../Escape", "Abcd", "Btau", "1.0", true, false, "Plugin name: " },
        { "this system's platform off", "Alpha", "Abcd", "Btau", "1.0", false, false, "Nothing to export: \"Export Plugin\" makes the plugin for Linux" },
        { "export folder blocked",    "Alpha", "Abcd", "Btau", "1.0", true, true, "VST3 export failed " + enDash + " Could not create output folder " },
        { "company name with a surrogate", "Alpha", "Abcd", "Btau", "1.0", true, false,
          "Company name: the name holds \"Kick \\xED\\xA0\\x80 Audio\", which is not valid UTF-8 text", surrogate },
        { "a sample named with a surrogate", "Alpha", "Abcd", "Btau", "1.0", true, false,
          "The plug-in's data cannot hold the project: the attribute sampleName of SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET > "
          "LAYER > SAMPLE) holds \"Kick \\xED\\xA0\\x80 Audio\", which is not valid UTF-8 text. Nothing was written.",
          "Beta", sampleNamed },

        // Names and codes hosts cannot read or show, refused naming the character and saying why.
        { "plug-in name beyond U+FFFF", utf8 ("Drums \xf0\x9f\xa5\x81"), "Abcd", "Btau", "1.0", true, false,
          utf8 ("Plugin name: the name contains U+1F941 (\xf0\x9f\xa5\x81), a character beyond U+FFFF, which hosts built on "
                "the VST3 standard's library cannot read") },
        { "vendor beyond U+FFFF", "Alpha", "Abcd", "Btau", "1.0", true, false,
          utf8 ("Company name: the name contains U+1F3B9 (\xf0\x9f\x8e\xb9), a character beyond U+FFFF"),
          utf8 ("Acme \xf0\x9f\x8e\xb9 Audio") },
        { "a C1 control character", utf8 ("Alpha\xc2\x85"), "Abcd", "Btau", "1.0", true, false,
          "Plugin name: the name contains U+0085, a control character." },
        { "a line separator", utf8 ("Alpha\xe2\x80\xa8" "Beta"), "Abcd", "Btau", "1.0", true, false,
          "Plugin name: the name contains U+2028, a line or paragraph separator" },
        { "a bidirectional override", utf8 ("Alpha\xe2\x80\xae" "ateb"), "Abcd", "Btau", "1.0", true, false,
          "Plugin name: the name contains U+202E, a bidirectional override" },
        { "only invisible characters", utf8 ("\xe2\x80\x8b\xe2\x80\x8b"), "Abcd", "Btau", "1.0", true, false,
          "Plugin name: the name holds only invisible characters (the first is U+200B)" },
        { "a name of 251 bytes", juce::String::repeatedString ("n", 251), "Abcd", "Btau", "1.0", true, false,
          "Plugin name: the name has 251 bytes (in UTF-8). It may have at most 250, so that the name followed by \".vst3\" "
          "fits the 255 bytes of a file name." },
        { "a name of 255 bytes", juce::String::repeatedString ("n", 255), "Abcd", "Btau", "1.0", true, false,
          "Plugin name: the name has 255 bytes (in UTF-8). It may have at most 250" },
        { "a unique ID of non-ASCII characters", "Alpha", utf8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"), "Btau", "1.0", true, false,
          utf8 ("Unique ID: \"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\" holds U+65E5, which is not a printable one-byte character.") },
        { "a manufacturer ID with a letter beyond ASCII", "Alpha", "Abcd", utf8 ("Bt\xc3\xa4u"), "1.0", true, false,
          utf8 ("Manufacturer ID: \"Bt\xc3\xa4u\" holds U+00E4, which is not a printable one-byte character.") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // "Before" stands in the project as a known old name, so the test can tell whether the
        // export wrote the form's texts or left the project alone.
        FormRig rig ([&c] (juce::ValueTree& project)
                     {
                         project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Before", nullptr);

                         if (c.prepare)
                             c.prepare (project);
                     });

        // The one row that gets past the input checks is also the one whose export folder is
        // blocked.
        const bool blocked = c.writesTexts;

        if (blocked)
        {
            // The desktop folder has to exist before the file can be put in it. A plain file named
            // like the export folder then keeps that folder from being created.
            desktop().createDirectory();
            ASSERT_TRUE (exportsFolder().replaceWithText ("a file where the folder belongs"));
        }

        rig.fill (c.company, c.name, c.id, ExportDialog::instrumentTypeId, c.makerId, c.version);
        // The rig's `fill` does not touch this toggle, so it is set here for each row, on or off.
        rig.form->getLocalPlatformToggle().setToggleState (c.localPlatform, juce::sendNotificationSync);
        clickOn (rig.form->getExportButton());

        // Exactly one alert: a refusal must not be followed by a second message from an export
        // that ran anyway.
        ASSERT_EQ (rig.alerts.alerts.size(), 1u);
        EXPECT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_EQ (rig.alerts.last().title, "Export");
        EXPECT_TRUE (rig.alerts.last().message.startsWith (c.messageStart)) << rig.alerts.last().message;
        // The blocked export had passed the checks and stored its texts before it failed, so the
        // name is now "Alpha". A refused one leaves "Before".
        EXPECT_EQ (rig.instrument()[IDs::instrumentName].toString(), blocked ? juce::String (c.name) : juce::String ("Before"));

        // A failed export names the folder and the system's reason.
        if (blocked)
        {
            // Creating a folder where a file of that name exists fails with EEXIST, and the
            // message must end with the system's own words for it.
            EXPECT_TRUE (rig.alerts.last().message.endsWith (exportsFolder().getFullPathName() + ": " + juce::String (std::strerror (EEXIST))))
                << rig.alerts.last().message;
        }
        EXPECT_NE (rig.instrument()[IDs::companyName].toString(), surrogate) << "a refused text is not stored";
        // From Desktop/VelmoraExports, the name "../Escape" would lead to Desktop/Escape.vst3, so
        // that is the place to look for a bundle that got out.
        EXPECT_FALSE (desktop().getChildFile ("Escape.vst3").exists());

        // The blocking file must survive the failed export, and a refused export must not even
        // have made the folder.
        if (blocked)
            EXPECT_TRUE (exportsFolder().existsAsFile());
        else
            EXPECT_FALSE (exportsFolder().exists());

        Velmora::Platform::deleteRecursively (exportsFolder());
    }
}

TEST (ExportDialog, ExportPluginMakesAPluginThatPlaysForAnotherUserFromTheBundleAlone)
{
    // The fixture with its samples over the whole keyboard: one sample under every key in the
    // first preset, two sharing the keyboard in the second.
    TempFolder sources;
    const ExportProject fixture (sources.getFile(), 96000);
    FormRig rig ([&] (juce::ValueTree& project)
                 {
                     // A deep copy, so the key ranges set below and the texts the form stores do
                     // not reach the fixture's own tree.
                     project = fixture.project.createCopy();
                     juce::Array<juce::ValueTree> presets;

                     // Collected by type, so the preset indices in the table below hold even if
                     // the instrument has other children between them.
                     for (const auto& child : project.getChildWithName (IDs::INSTRUMENT))
                         if (child.hasType (IDs::PRESET))
                             presets.add (child);

                     // Both ends of a range are part of it: in the second preset the samples meet
                     // at 65 and 66, which leaves no key silent and none played twice.
                     const struct { int preset, sample, keyStart, keyEnd; } ranges[] = { { 0, 0, 0, 127 }, { 1, 0, 0, 65 }, { 1, 1, 66, 127 } };

                     for (const auto& r : ranges)
                     {
                         auto sample = presets[r.preset].getChildWithName (IDs::LAYER).getChild (r.sample);
                         sample.setProperty (IDs::keyStart, r.keyStart, nullptr);
                         sample.setProperty (IDs::keyEnd, r.keyEnd, nullptr);
                     }
                 });

    // The plug-in's code and the maker's code differ, so swapping them would show in the identity
    // record read below.
    rig.fill ("Form Audio", "Form Keys", "FmKy", ExportDialog::instrumentTypeId, "FmAu", "2.3.1");

    {
        // Whatever the umask of the program, the bundle is readable for every user.
        const auto previous = ::umask (077);
        // With this umask a new folder would get 0700 and a new file 0600, so the modes expected
        // below can come about only if the export sets them itself. The umask belongs to the whole
        // process and is put back right after the click.
        clickOn (rig.form->getExportButton());
        ::umask (previous);
    }

    ASSERT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message << "\n" << rig.report();
    const auto bundle = exportsFolder().getChildFile ("Form Keys.vst3");
    const auto module = bundle.getChildFile ("Contents/x86_64-linux/Form Keys.so");
    ASSERT_TRUE (module.existsAsFile());
    ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/PluginData.rom").existsAsFile());

    for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();
        // Folders and the plug-in's binary need the execute bit and get 0755; the other files get
        // 0644.
        EXPECT_EQ (modeOf (file), file.isDirectory() || file == module ? 0755 : 0644) << file.getRelativePathFrom (bundle);
    }

    // The iterator visits what is inside the bundle but not the bundle folder itself, so its mode
    // is checked separately.
    EXPECT_EQ (modeOf (bundle), 0755);

    // The identity record: each code in its own place, and the version set in the form.
    VelmoraPluginInfo::Data record;
    // Read back from the exported file, so this checks what was written and not what the form
    // still holds in memory.
    record.load (bundle.getChildFile ("Contents/Resources/PluginInfo.dat"));
    EXPECT_EQ (record.getPluginName(), "Form Keys");
    EXPECT_EQ (record.getManufacturerName(), "Form Audio");
    EXPECT_EQ (record.getPluginID(), VelmoraPluginInfo::Data::codeFromText ("FmKy"));
    EXPECT_EQ (record.getManufacturerID(), VelmoraPluginInfo::Data::codeFromText ("FmAu"));
    EXPECT_EQ (record.getVersion(), "2.3.1");

    // Left for other hosts and validators, as the form made it.
    {
        // Held until the block ends, so the shared copy is deleted and written again under one
        // lock. The old copy goes first, because files of an earlier export would otherwise stay
        // among the new ones.
        const ScopedExportedBundlesLock lock;
        const auto exported = getArtefactsFolder().getChildFile ("exported");
        exported.createDirectory();
        Velmora::Platform::deleteRecursively (exported.getChildFile ("Form Keys.vst3"));
        ASSERT_TRUE (bundle.copyDirectoryTo (exported.getChildFile ("Form Keys.vst3")));
    }

    // Only the bundle, copied by an ordinary user to a fresh folder, loaded with a fresh HOME:
    // the samples are gone and the form's own application data is out of reach.
    for (const auto& source : fixture.samples)
        ASSERT_TRUE (source.deleteFile());

    NormalUser user;
    ASSERT_TRUE (user.isReady());
    const auto handedOver = user.getFolder().getChildFile ("handed-over");
    // The test's own process makes this first copy and hands it to the user, who then does the
    // rest without reaching into the export folder.
    ASSERT_TRUE (bundle.copyDirectoryTo (handedOver.getChildFile ("Form Keys.vst3")) && user.giveToUser (handedOver));

    const auto fresh = user.getFolder().getChildFile ("fresh");
    const auto home = user.getFolder().getChildFile ("home");
    // Both folders are made by the user and not by the test, so they belong to that user. The home
    // folder starts empty.
    ASSERT_EQ (user.run ({ "mkdir", "-p", fresh.getFullPathName(), home.getFullPathName() }, user.getFolder()).exitCode, 0);
    // The user copies the bundle too, so the one that gets loaded is made of files this user could
    // read.
    auto outcome = user.run ({ "cp", "-R", handedOver.getChildFile ("Form Keys.vst3").getFullPathName(), fresh.getFullPathName() },
                             user.getFolder());
    ASSERT_EQ (outcome.exitCode, 0) << outcome.output;

    // Notes low, in the middle and high on the keyboard, each at its own pitch (the sample is
    // 220 Hz at its root, note 48).
    const int notes[] = { 30, 60, 84 };
    // The probe is a program of its own, so the plug-in is loaded in a process that shares no
    // memory with the form that exported it.
    juce::StringArray probe { VELMORA_BUNDLE_PROBE_PATH, fresh.getChildFile ("Form Keys.vst3").getFullPathName() };

    // One `--note` pair per note, so a single run of the probe plays the three of them.
    for (const auto note : notes)
        probe.addArray ({ "--note", juce::String (note) });

    outcome = user.run (probe, home);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.output;

    // Turns the probe's output into values looked up by key, such as `rms.60` for the level of
    // note 60.
    const auto seen = NormalUser::valuesOf (outcome.output);
    EXPECT_EQ (seen["name"], "Form Keys") << outcome.output;
    EXPECT_EQ (seen["vendor"], "Form Audio") << outcome.output;
    EXPECT_EQ (seen["presets"], "Low|High") << outcome.output;

    for (const auto note : notes)
    {
        SCOPED_TRACE (note);
        // Twelve semitones double the frequency: note 60 is one octave above the root and gives
        // 440 Hz, note 84 three octaves and 1760 Hz, and note 30 is eighteen semitones below it at
        // about 77.8 Hz.
        const auto hz = 220.0 * std::pow (2.0, (note - 48) / 12.0);
        // The level is checked as well as the pitch, since the strongest frequency of near silence
        // would mean nothing.
        EXPECT_GT (seen["rms." + juce::String (note)].getFloatValue(), 0.02f) << outcome.output;
        // The tolerance is a share plus a fixed part, because three percent alone is very narrow
        // for low notes: about 8.3 Hz at note 30 and 58.8 Hz at note 84.
        EXPECT_NEAR (seen["peakHz." + juce::String (note)].getDoubleValue(), hz, hz * 0.03 + 6.0) << outcome.output;
    }

    // Loading and playing it printed nothing of its own on the host's output or error.
    EXPECT_EQ (linesNotFromTheProbe (outcome.output), juce::StringArray()) << outcome.output;
}

TEST (ExportDialog, TheVersionSetInTheFormIsTheOneHostsReadEverywhere)
{
    struct Case { const char* label; int typeId; const char* name; const char* version; };
    // One version has three parts and one has two, so "4.0" must arrive as it was typed and not be
    // filled up to "4.0.0".
    const Case cases[] = {
        { "instrument", ExportDialog::instrumentTypeId, "Versioned Keys", "2.3.1" },
        { "effect",     ExportDialog::effectTypeId,     "Versioned Verb", "4.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FormRig rig;
        rig.fill ("Beta Audio", c.name, "Vrsn", c.typeId, "BtAu", c.version);
        clickOn (rig.form->getExportButton());
        ASSERT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message << "\n" << rig.report();
        // The project keeps the text as typed, the same string the bundle and the host are
        // compared with below.
        EXPECT_EQ (rig.instrument()[IDs::pluginVersion].toString(), c.version);

        const auto bundle = exportsFolder().getChildFile (juce::String (c.name) + ".vst3");
        // A file that is missing or does not parse gives a value that is no object, so the
        // assertion below stops the test before its members are read.
        const auto info = juce::JSON::parse (bundle.getChildFile ("Contents/Resources/moduleinfo.json"));
        ASSERT_TRUE (info.isObject());
        EXPECT_EQ (info["Version"].toString(), c.version);

        // The record states the version once for the module and again for each class, and a host
        // may read either.
        for (const auto& cls : *info["Classes"].getArray())
            EXPECT_EQ (cls["Version"].toString(), c.version);

        // What a host reads: the factory's class version, and the loaded instance's description.
        PluginHost host;
        const auto described = host.describe (bundle);
        ASSERT_EQ (described.size(), 1);
        EXPECT_EQ (described[0]->version, c.version);

        juce::String error;
        // Loading creates an instance, whose own description must agree with the one found by
        // scanning. `error` is filled for the failure message.
        const auto instance = host.load (bundle, error);
        ASSERT_NE (instance, nullptr) << error;
        EXPECT_EQ (instance->getPluginDescription().version, c.version);
    }
}

TEST (ExportDialog, AnExportWhoseDataCannotBeWrittenFailsAndLeavesNoBundle)
{
    // A sample the project names is gone: there is no data container to give the plug-in.
    TempFolder sources;
    const ExportProject fixture (sources.getFile());
    // Deleted after the fixture was built, so the project still names the file and the form's
    // fields have nothing wrong with them. The failure comes while the plug-in's data is being
    // written.
    ASSERT_TRUE (fixture.samples[0].deleteFile());

    FormRig rig ([&] (juce::ValueTree& project) { project = fixture.project.createCopy(); });
    rig.fill ("Beta", "No Data", "Abcd", ExportDialog::instrumentTypeId);
    clickOn (rig.form->getExportButton());

    const auto enDash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    ASSERT_EQ (rig.alerts.alerts.size(), 1u);
    EXPECT_TRUE (rig.alerts.lastIsWarning());
    // The whole message is compared: the general reason, the name of the sample, and on a second
    // line the path where it was expected.
    EXPECT_EQ (rig.alerts.last().message, "VST3 export failed " + enDash + " The plugin data file could not be written: ERROR: MISSING SAMPLE: "
                                              + fixture.samples[0].getFileName() + "\n(Path: " + fixture.samples[0].getFullPathName() + ")");
    // The same reason must also reach the export manager's log, where it can be read after the
    // alert has been closed.
    EXPECT_TRUE (rig.report().contains ("The plugin data file could not be written")) << rig.report();
    EXPECT_TRUE (rig.report().contains (fixture.samples[0].getFileName())) << rig.report();
    // The export had already started when it failed, so the unfinished bundle must be gone;
    // without its data it could not play.
    EXPECT_FALSE (exportsFolder().getChildFile ("No Data.vst3").exists());
}

// A disk filled while the samples are packed (a tmpfs of one megabyte holding the desktop and
// the temporary folder, against a container of three): the message's first line names the file
// that could not be written, the plug-in's data where it was going in the bundle, and the
// system's reason, and nothing is left on the desktop.
TEST (ExportDialog, AFullDiskSaysWhichFileCouldNotBeWrittenAndWhy)
{
    TempFolder sources;
    const ExportProject fixture (sources.getFile(), 200000);
    // Noise hardly compresses, so the packed samples stay larger than the small disk.
    fixture.makeSamplesNoise (200000);

    // Made before the form, whose window goes first, the mounts go last.
    PrivateMounts mounts;

    // Making private mounts depends on what the system allows, so the test is skipped with the
    // reason where it cannot be done.
    if (! mounts.isReady())
        GTEST_SKIP() << mounts.why;

    // A file system needs an existing folder to be mounted on.
    ASSERT_TRUE (desktop().createDirectory().wasOk());
    ASSERT_TRUE (mounts.mountTmpfs (desktop(), "size=1m")) << std::strerror (errno);
    const auto temporary = desktop().getChildFile ("tmp");
    // Made after the mount, so it lies on the small disk and its contents count against the same
    // megabyte as the bundle.
    ASSERT_EQ (::mkdir (temporary.getFullPathName().toRawUTF8(), 0700), 0);
    const juce::String savedTemporary (std::getenv ("TMPDIR"));
    ::setenv ("TMPDIR", temporary.getFullPathName().toRawUTF8(), 1);
    // Runs on an early return from a failed assertion too. It is declared before the form, so the
    // variable is put back after the form has gone.
    const juce::ScopeGuard restore { [&savedTemporary] { ::setenv ("TMPDIR", savedTemporary.toRawUTF8(), 1); } };

    FormRig rig ([&] (juce::ValueTree& project) { project = fixture.project.createCopy(); });
    rig.fill ("Beta", "Alpha", "Abcd", ExportDialog::instrumentTypeId);
    clickOn (rig.form->getExportButton());

    const auto enDash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    // The final path inside the bundle, which the message must name even though no such file is
    // left afterwards.
    const auto data = exportsFolder().getChildFile ("Alpha.vst3/Contents/Resources/PluginData.rom");
    ASSERT_EQ (rig.alerts.alerts.size(), 1u);
    EXPECT_TRUE (rig.alerts.lastIsWarning());
    EXPECT_TRUE (rig.alerts.last().message.startsWith ("VST3 export failed " + enDash + " The plugin data file could not be written: "))
        << rig.alerts.last().message;
    // The text is cut at the first line break, so a path or a reason that came on a later line
    // would not count. ENOSPC is the system's error for a full disk.
    EXPECT_TRUE (rig.alerts.last().message.upToFirstOccurrenceOf ("\n", false, false).contains (data.getFullPathName() + ": " + juce::String (std::strerror (ENOSPC))))
        << "on the message's first line:\n" << rig.alerts.last().message;
    EXPECT_EQ (Velmora::Platform::listFolder (exportsFolder(), juce::File::findFilesAndDirectories).size(), 0)
        << "no bundle and no working folder is left";
    // The temporary folder must be empty as well: a half-written container left there would go on
    // filling the disk.
    EXPECT_EQ (Velmora::Platform::listFolder (temporary, juce::File::findFilesAndDirectories).size(), 0);
}

TEST (ExportDialog, TheButtonsOpenTheInstallerAndEulaBuildersAndCancelClosesTheForm)
{
    FormRig rig;
    // Typed before the builder is opened, because the check below expects the builder to have the
    // form's current name.
    typeInto (rig.form->getNameEditor(), "Alpha");

    clickOn (rig.form->getInstallerButton());
    // Finds the builder inside the window the form opened; null means that there is no such form
    // in it, and the test stops before using it.
    auto* installer = formIn<InstallerBuilderDialog> (rig.form->getInstallerWindow());
    ASSERT_NE (installer, nullptr);
    EXPECT_EQ (rig.form->getInstallerWindow()->getName(), "Installer Builder");
    EXPECT_EQ (installer->getSettings().pluginName, "Alpha") << "the script installs the bundle of this form";
    EXPECT_EQ (installer->getWidth(), InstallerBuilderDialog::defaultWidth);
    pumpMessagesUntil ([&] { return installer->isShowing(); });
    clickOn (installer->getNextButton());
    ASSERT_FALSE (rig.alerts.empty());
    EXPECT_EQ (rig.alerts.last().title, "Next Step") << "the builder reports through the form's handler";
    // Closed while the export form still exists, since its window is reached through the form.
    closeAndWait (rig.form->getInstallerWindow());

    clickOn (rig.form->getEulaButton());
    auto* eula = formIn<EULABuilderDialog> (rig.form->getEulaWindow());
    ASSERT_NE (eula, nullptr);
    EXPECT_EQ (rig.form->getEulaWindow()->getName(), "EULA Builder");
    EXPECT_EQ (eula->getWidth(), EULABuilderDialog::defaultWidth);
    pumpMessagesUntil ([&] { return eula->isShowing(); });
    // Set without a change message, so the text reaches the project through the Save button and
    // not through the editing.
    eula->getEditor().setText ("Terms", false);
    clickOn (eula->getSaveButton());
    EXPECT_EQ (rig.project[IDs::eula].toString(), "Terms") << "the builder edits the form's project";
    closeAndWait (rig.form->getEulaWindow());

    clickOn (rig.form->getCancelButton());
    // Deleting the window takes messages, so they are pumped for up to five seconds. The rig's
    // destructor then finds its safe pointer null and does not ask the deleted form for its
    // builder windows.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.window == nullptr; }, 5000));
}
}
