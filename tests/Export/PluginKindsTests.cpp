// SPDX-License-Identifier: GPL-3.0-or-later
// An instrument and an effect exported from one project are two plug-ins to a host: their
// class identifiers differ (the effect has a plug-in code of its own, made from the project's),
// each loads as itself, also when a host finds it again by its identifier alone, as hosts do
// when they reopen a session. The export windows show the code, and an export of one kind
// over an earlier one of the other kind says so before it replaces it.
#include "ExportServiceFixture.h"
#include "ExportTestSupport.h"
#include "Export/Forms/FormTestSupport.h"
#include "export/EarlierExport.h"
#include "export/ExportSettingsWindow.h"
#include "export/Forms/ExportDialog.h"
#include "PluginInfo/PluginCodes.h"
#include "Support/ImageFiles.h"
#include "Support/PluginHost.h"
#include "Support/Vst3ModuleProbe.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace PluginKindsTests
{
using namespace Velmora::Testing;
using VelmoraPluginInfo::PluginKind;

namespace
{
    constexpr double sampleRate = ExportProject::sampleRate;
    constexpr int blockSize = 512;

    /** The plug-in of `pluginType` exported from the fixture's project (unique code "Abcd", no
        manufacturer code of its own) as `name` into `folder`, the way the export form writes
        it. */
    juce::File exportKind (const ExportProject& fixture, int pluginType, const juce::String& name, const juce::File& folder)
    {
        ExportManager manager ("tester", {});
        fixture.fillOptions (manager.getOptions(), folder, false, pluginType);
        manager.getOptions().pluginName = name;

        if (! manager.exportPluginToFolder (folder))
        {
            ADD_FAILURE() << manager.getMemoryLog().getBuffer();
            return {};
        }

        return folder.getChildFile (name + ".vst3");
    }

    /** The first label among `parent`'s children (and theirs) whose text starts with `start`. */
    juce::Label* findLabelStartingWith (juce::Component& parent, const juce::String& start)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().startsWith (start))
                return label;

            if (auto* found = findLabelStartingWith (*child, start))
                return found;
        }

        return nullptr;
    }

    /** A steady stereo sine through the plug-in, block by block; returns the output. */
    juce::AudioBuffer<float> processSine (juce::AudioPluginInstance& plugin, int numBlocks)
    {
        const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> block (channels, blockSize), output (plugin.getTotalNumOutputChannels(), numBlocks * blockSize);

        for (int i = 0; i < numBlocks; ++i)
        {
            block.clear();

            for (int ch = 0; ch < plugin.getTotalNumInputChannels(); ++ch)
                for (int s = 0; s < blockSize; ++s)
                    block.setSample (ch, s, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (i * blockSize + s) / sampleRate));

            juce::MidiBuffer midi;
            plugin.processBlock (block, midi);

            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                output.copyFrom (ch, i * blockSize, block, ch, 0, blockSize);
        }

        return output;
    }
}

TEST (PluginKinds, AnInstrumentAndAnEffectOfOneProjectAreTwoPluginsEachLoadingAsItself)
{
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    const auto vst3 = folder / "vst3";   // the host's VST3 folder, holding both

    const auto instrumentBundle = exportKind (fixture, ExportManager::ExportOptions::instrumentType, "Alpha", vst3);
    const auto effectBundle = exportKind (fixture, ExportManager::ExportOptions::fxType, "Alpha FX", vst3);
    ASSERT_TRUE (instrumentBundle.isDirectory() && effectBundle.isDirectory());

    // The class identifiers, as a host's scanner reads them from the factories: the instrument
    // keeps the code its earlier exports had (the unique code, also the manufacturer code of a
    // project without one); the effect has a code of its own.
    const auto projectCode = VelmoraPluginInfo::Data::codeFromText ("Abcd");
    const auto effectCode = VelmoraPluginInfo::pluginCodeFor ("Abcd", PluginKind::effect);
    EXPECT_NE (effectCode, projectCode);

    const struct { const char* label; juce::File bundle; juce::String name; std::int32_t pluginCode; } kinds[] = {
        { "instrument", instrumentBundle, "Alpha", projectCode },
        { "effect", effectBundle, "Alpha FX", effectCode },
    };

    std::vector<Vst3FactoryReport> reports;

    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.label);
        auto report = probeVst3Module (k.bundle.getChildFile ("Contents/x86_64-linux/" + k.name + ".so"));
        ASSERT_TRUE (report.loaded) << report.error;
        ASSERT_EQ (report.classes.size(), 2u);

        // Hosts that read the module information instead see the same identifiers.
        const auto info = juce::JSON::parse (k.bundle.getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString());

        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ (tailOf (report.classes[(size_t) i].classId), codesTail (projectCode, k.pluginCode));
            EXPECT_EQ (juce::String::toHexString (report.classes[(size_t) i].classId.data(), 16, 0).toUpperCase(),
                       info["Classes"][i]["CID"].toString());
        }

        reports.push_back (std::move (report));
    }

    for (size_t i = 0; i < 2; ++i)
        EXPECT_NE (reports[0].classes[i].classId, reports[1].classes[i].classId) << reports[0].classes[i].category;

    // A host lists both; a host that keeps plug-ins by their identifier finds each again from
    // a saved session as itself, whichever bundle its scan met first.
    PluginHost scanner;
    juce::Array<juce::PluginDescription> listed;

    for (const auto& k : kinds)
        for (const auto* description : scanner.describe (k.bundle))
            listed.add (*description);

    ASSERT_EQ (listed.size(), 2);
    EXPECT_NE (listed[0].uniqueId, listed[1].uniqueId);
    EXPECT_NE (listed[0].deprecatedUid, listed[1].deprecatedUid);

    for (const auto scanEffectFirst : { false, true })
    {
        for (int saved = 0; saved < 2; ++saved)
        {
            SCOPED_TRACE (juce::String (kinds[saved].label) + (scanEffectFirst ? ", the effect scanned first" : ", the instrument scanned first"));

            juce::KnownPluginList known;
            juce::AudioPluginFormatManager formats;
            formats.addFormat (new juce::VST3PluginFormat());

            for (int i : { scanEffectFirst ? 1 : 0, scanEffectFirst ? 0 : 1 })
            {
                juce::OwnedArray<juce::PluginDescription> found;
                known.scanAndAddFile (kinds[i].bundle.getFullPathName(), true, found, *formats.getFormat (0));
            }

            // The session holds the plug-in's identifier; the host looks for it among all it knows.
            juce::Array<juce::PluginDescription> matches;

            for (const auto& type : known.getTypes())
                if (type.uniqueId == listed[saved].uniqueId)
                    matches.add (type);

            ASSERT_EQ (matches.size(), 1) << "a host would take one plug-in for the other";
            EXPECT_EQ (matches[0].name, kinds[saved].name);

            juce::String error;
            auto plugin = formats.createPluginInstance (matches[0], sampleRate, blockSize, error);
            ASSERT_NE (plugin, nullptr) << error;
            plugin->enableAllBuses();
            plugin->prepareToPlay (sampleRate, blockSize);
            EXPECT_EQ (plugin->getName(), kinds[saved].name);

            if (saved == 0)
            {
                EXPECT_TRUE (plugin->acceptsMidi());
                EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);

                // Preset "Low" holds the 220 Hz sample at root 48.
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
                const auto output = PluginHost::render (*plugin, 20, midi, blockSize);
                EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.02f);
            }
            else
            {
                EXPECT_FALSE (plugin->acceptsMidi());
                EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);

                // The bus it sits on sounds: the effect passes its input on.
                const auto output = processSine (*plugin, 20);
                EXPECT_GT (output.getRMSLevel (0, 10 * blockSize, 10 * blockSize), 0.05f);
            }

            plugin->releaseResources();
        }
    }
}

// The settings window of Publish and the export form show the code the plug-in will register
// under, as the plug-in type is chosen.
TEST (PluginKinds, ThePublishWindowAndTheExportFormShowTheCodeOfTheTypeChosen)
{
    const auto effectCode = VelmoraPluginInfo::codeText (VelmoraPluginInfo::pluginCodeFor ("Abcd", PluginKind::effect));
    ScopedDisplayLock display;

    {
        TempFolder folder;
        const ExportProject fixture (folder.getFile(), 4800);
        auto project = fixture.project.createCopy();
        project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::uniqueCode, "Abcd", nullptr);

        ExportManager manager ("tester", {});
        manager.beginExport (nullptr, project, {});
        auto* settings = manager.getSettingsWindow();
        ASSERT_NE (settings, nullptr);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return settings->isShowing(); }));

        auto* note = findLabelStartingWith (*settings, "Plugin code:");
        ASSERT_NE (note, nullptr) << "the window shows no plug-in code";
        EXPECT_TRUE (note->getText().startsWith ("Plugin code: Abcd")) << note->getText();
        EXPECT_TRUE (note->isShowing());
        saveScreenshot (*settings, "publish-instrument-code.png");

        settings->getPluginTypeBox().setSelectedItemIndex (1, juce::sendNotificationSync);
        EXPECT_TRUE (note->getText().startsWith ("Plugin code: " + effectCode + " (the effect's own")) << note->getText();
        EXPECT_TRUE (note->getText().contains ("Abcd")) << note->getText();
        EXPECT_TRUE (settings->getLocalBounds().contains (settings->getLocalArea (note, note->getLocalBounds()))) << "the note fits the window";
        saveScreenshot (*settings, "publish-effect-code.png");

        settings->triggerButtonClick ("Cancel");
        ASSERT_TRUE (pumpMessagesUntil ([&] { return manager.getState() == ExportManager::idle; }));
    }

    {
        AlertRecord alerts;
        auto project = createProjectState (createBlankGUIState());
        project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::uniqueCode, "Abcd", nullptr);
        auto dialog = std::make_unique<ExportDialog> (project);
        dialog->setAlertHandler (alerts.handler());
        auto* form = dialog.get();
        juce::Component::SafePointer<juce::DialogWindow> window = FormWindow::launch (std::move (dialog), "Export Plugin");
        ASSERT_TRUE (pumpMessagesUntil ([&] { return form->isShowing(); }));

        auto* note = findLabelStartingWith (*form, "Plugin code:");
        ASSERT_NE (note, nullptr) << "the form shows no plug-in code";
        EXPECT_TRUE (note->getText().startsWith ("Plugin code: Abcd")) << note->getText();
        EXPECT_TRUE (note->isShowing());

        form->getTypeBox().setSelectedId (ExportDialog::effectTypeId, juce::sendNotificationSync);
        EXPECT_TRUE (note->getText().startsWith ("Plugin code: " + effectCode + " (the effect's own")) << note->getText();
        saveScreenshot (*form, "export-form-effect-code.png");

        // Typed into the Unique ID, key by key (the editor tells of a change on the message loop).
        const auto shows = [&] (const juce::String& text) { return pumpMessagesUntil ([&] { return note->getText().contains (text); }, 5000); };
        typeInto (form->getUniqueIdEditor(), "Wpkt");
        EXPECT_TRUE (shows ("Plugin code: Xpkt")) << note->getText();
        typeInto (form->getUniqueIdEditor(), "Ab");
        EXPECT_TRUE (shows ("Plugin code: none yet")) << note->getText();

        form->getTypeBox().setSelectedId (ExportDialog::instrumentTypeId, juce::sendNotificationSync);
        typeInto (form->getUniqueIdEditor(), "Wpkt");
        EXPECT_TRUE (shows ("Plugin code: Wpkt")) << note->getText();

        EXPECT_TRUE (closeAndWait (window));
    }
}

// A publish over an earlier export of the other kind, or over one that registers under other
// class identifiers, says so before anything is replaced; "Cancel" keeps the earlier one.
TEST (PluginKinds, ReplacingAnEarlierExportOfTheOtherKindSaysSoFirst)
{
    using Options = ExportManager::ExportOptions;
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    const auto chosen = folder / "Published";
    ASSERT_TRUE (chosen.createDirectory().wasOk());

    enum class Earlier { instrument, effect, effectOfTheOldRule };
    struct Case
    {
        const char* label;
        Earlier earlier;
        int pluginType;
        juce::StringArray said, notSaid;
    };

    const auto effectCode = VelmoraPluginInfo::codeText (VelmoraPluginInfo::pluginCodeFor ("Abcd", PluginKind::effect));
    const Case cases[] = {
        { "an effect over an instrument", Earlier::instrument, Options::fxType,
          { "The earlier export is an instrument, and this one is an effect: replacing it takes the instrument \"Alpha\" out of this folder.",
            "give the effect a name of its own" },
          { "same class identifiers" } },
        { "an instrument over an effect", Earlier::effect, Options::instrumentType,
          { "The earlier export is an effect, and this one is an instrument: replacing it takes the effect \"Alpha\" out of this folder." },
          { "same class identifiers" } },
        { "an instrument over an effect that has the instrument's identifiers", Earlier::effectOfTheOldRule, Options::instrumentType,
          { "The earlier export is an effect, and this one is an instrument",
            "Both register under the same class identifiers (manufacturer code Abcd, plug-in code Abcd): a host that still has the "
            "effect would take this instrument for it" },
          {} },
        { "an effect over an effect that has the instrument's identifiers", Earlier::effectOfTheOldRule, Options::fxType,
          { "The earlier export registers under other class identifiers (manufacturer code Abcd, plug-in code Abcd; this one: "
            "manufacturer code Abcd, plug-in code " + effectCode + ")" },
          { "The earlier export is" } },
        { "an instrument over an instrument", Earlier::instrument, Options::instrumentType,
          {}, { "The earlier export", "class identifiers" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Velmora::Platform::deleteRecursively (chosen);
        ASSERT_TRUE (chosen.createDirectory().wasOk());

        // The earlier publish's bundle zip (the data folder it writes beside it is not read).
        {
            ExportManager earlier ("tester", {});
            fixture.fillOptions (earlier.getOptions(), chosen, false, c.earlier == Earlier::instrument ? Options::instrumentType : Options::fxType);
            VelmoraPluginInfo::Data identity;

            if (c.earlier == Earlier::effectOfTheOldRule)
                identity.init ("Alpha", "Beta", "Abcd");   // both codes the unique code's
            else
                earlier.getOptions().buildIdentity (identity);

            ASSERT_TRUE (earlier.exportWindowsVST3 (chosen.getChildFile ("Alpha_VST3.zip"), identity)) << earlier.getMemoryLog().getBuffer();
        }

        const auto zip = chosen.getChildFile ("Alpha_VST3.zip");
        juce::MemoryBlock before;
        ASSERT_TRUE (zip.loadFileAsData (before));

        ExportManager manager ("tester", {});
        manager.setStatusPollMs (20);
        manager.setFolderChooser ([&] (auto chosenFolder) { chosenFolder (chosen); });
        juce::StringArray questions;
        manager.setReplaceQuestion ([&] (const juce::String& title, const juce::String& message, auto answer)
                                    {
                                        questions.add (title + ": " + message);
                                        answer (false);
                                    });

        auto project = fixture.project.createCopy();
        project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::uniqueCode, "Abcd", nullptr);
        manager.beginExport (nullptr, project, {});
        auto* settings = manager.getSettingsWindow();
        ASSERT_NE (settings, nullptr);
        settings->getTextEditor ("Plugin Name")->setText ("Alpha");
        settings->getTextEditor ("Company Name")->setText ("Beta");
        settings->getPlatformBox().setSelectedItemIndex (2, juce::sendNotificationSync);
        settings->getPluginTypeBox().setSelectedItemIndex (c.pluginType == Options::fxType ? 1 : 0, juce::sendNotificationSync);
        settings->triggerButtonClick ("Publish Plug-in");
        ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() != ExportManager::settingsShown || ! questions.isEmpty(); }, 5000));

        ASSERT_EQ (questions.size(), 1) << manager.getMemoryLog().getBuffer();
        EXPECT_TRUE (questions[0].startsWith ("Replace earlier export?: " + chosen.getFullPathName())) << questions[0];
        EXPECT_TRUE (questions[0].endsWith ("\n\nReplace it?")) << questions[0];

        for (const auto& text : c.said)
            EXPECT_TRUE (questions[0].contains (text)) << "not said: " << text << "\nin: " << questions[0];

        for (const auto& text : c.notSaid)
            EXPECT_FALSE (questions[0].contains (text)) << "said: " << text << "\nin: " << questions[0];

        // "Cancel" keeps the earlier export.
        EXPECT_EQ (manager.getState(), ExportManager::idle);
        juce::MemoryBlock after;
        ASSERT_TRUE (zip.loadFileAsData (after));
        EXPECT_EQ (after, before);
    }
}

// The export form asks the same way before its bundle replaces one of the other kind.
TEST (PluginKinds, TheExportFormSaysWhenItWouldReplaceTheOtherKind)
{
    ScopedDisplayLock display;
    AlertRecord alerts;
    auto project = createProjectState (createBlankGUIState());
    auto dialog = std::make_unique<ExportDialog> (project);
    dialog->setAlertHandler (alerts.handler());
    juce::StringArray questions;
    bool replace = false;
    dialog->setReplaceQuestion ([&] (const juce::String& title, const juce::String& message, auto answer)
                                {
                                    questions.add (title + ": " + message);
                                    answer (replace);
                                });
    auto* form = dialog.get();
    juce::Component::SafePointer<juce::DialogWindow> window = FormWindow::launch (std::move (dialog), "Export Plugin");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return form->isShowing(); }));

    const auto exports = Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop).getChildFile ("VelmoraExports");
    const auto bundle = exports.getChildFile ("Form Keys.vst3");
    const auto fill = [&] (int typeId)
    {
        typeInto (form->getCompanyEditor(), "Form Audio");
        typeInto (form->getNameEditor(), "Form Keys");
        typeInto (form->getUniqueIdEditor(), "FmKy");
        typeInto (form->getManufacturerIdEditor(), "FmAu");
        typeInto (form->getVersionEditor(), "1.0.0");
        form->getTypeBox().setSelectedId (typeId, juce::sendNotificationSync);
    };

    fill (ExportDialog::instrumentTypeId);
    clickOn (form->getExportButton());
    ASSERT_TRUE (alerts.lastIsInfo()) << alerts.last().message;
    ASSERT_TRUE (questions.isEmpty());
    const auto firstModule = bundle.getChildFile ("Contents/x86_64-linux/Form Keys.so");
    juce::MemoryBlock instrumentModule;
    ASSERT_TRUE (firstModule.loadFileAsData (instrumentModule));

    // The effect of the same name: asked, "Cancel" keeps the instrument.
    fill (ExportDialog::effectTypeId);
    clickOn (form->getExportButton());
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].contains ("The earlier export is an instrument, and this one is an effect: replacing it takes the "
                                        "instrument \"Form Keys\" out of this folder.")) << questions[0];
    juce::MemoryBlock kept;
    ASSERT_TRUE (firstModule.loadFileAsData (kept));
    EXPECT_EQ (kept, instrumentModule);

    // "Replace" makes the effect, with the effect's own code.
    replace = true;
    clickOn (form->getExportButton());
    ASSERT_EQ (questions.size(), 2);
    ASSERT_TRUE (alerts.lastIsInfo()) << alerts.last().message;
    const auto now = EarlierExport::readBundleFolder (bundle);
    ASSERT_TRUE (now.kind.has_value() && now.pluginCode.has_value());
    EXPECT_EQ (*now.kind, PluginKind::effect);
    EXPECT_EQ (*now.pluginCode, VelmoraPluginInfo::pluginCodeFor ("FmKy", PluginKind::effect));

    EXPECT_TRUE (closeAndWait (window));
    Velmora::Platform::deleteRecursively (exports);
}
}
