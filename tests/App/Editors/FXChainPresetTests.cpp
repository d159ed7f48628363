// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/ShellRig.h"

#include "editors/FxPanel/FXEditorPanel.h"
#include "editors/FxPresets/FXChainPresetSave.h"
#include "editors/FxPresets/FXPresetsFolder.h"

#include "EffectsProcessor.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace FXChainPresetTests
{
using Velmora::Testing::FakeFileChooser;
using Velmora::Testing::TempFolder;

namespace
{
    /** A preset holding every effect property of the file format, each with its own value. */
    juce::ValueTree makeFullEffectPreset()
    {
        auto preset = createPresetState ("Full");
        // Values count up from 1 in the order of the format: driveOnOff gets 1, drive gets 2. A
        // test can therefore tell from a value which property it came from.
        int n = 0;

        for (const auto& property : FXPresetFile::getProperties())
            preset.setProperty (property, 1 + n++, nullptr);

        return preset;
    }

    // Returns null when the file is missing or is not well-formed XML, so callers check the
    // pointer before using it.
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
    {
        return juce::parseXML (file);
    }
}

// Checks both directions of the format: what write puts into the file, and what read and apply do
// with a file that lacks a property.
TEST (FXChainPresets, WriteEveryEffectPropertyThePresetHolds)
{
    TempFolder folder;

    auto full = makeFullEffectPreset();
    full.setProperty (IDs::flangerMix, 50.0, nullptr); // not part of the format

    ASSERT_TRUE (FXChainPresetSave::write (full, folder / "full.fxpreset").wasOk());
    const auto written = parse (folder / "full.fxpreset");
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "FX_PRESET");
    EXPECT_EQ (written->getNumAttributes(), 46);
    EXPECT_EQ (written->getNumChildElements(), 0);
    EXPECT_EQ (written->getAttributeName (0), "driveOnOff");
    // Attributes keep the order of the format's property list, so index 45 is the last of 46.
    EXPECT_EQ (written->getAttributeName (45), "gain");
    EXPECT_FALSE (written->hasAttribute ("flangerMix"));

    auto withoutVisualEQ = makeFullEffectPreset();
    // A property the preset lacks is left out of the file, not written with a default, which gives
    // 45 attributes instead of 46.
    withoutVisualEQ.removeProperty (IDs::visualEQEnabled, nullptr);
    ASSERT_TRUE (FXChainPresetSave::write (withoutVisualEQ, folder / "partial.fxpreset").wasOk());
    const auto partial = parse (folder / "partial.fxpreset");
    ASSERT_NE (partial, nullptr);
    EXPECT_EQ (partial->getNumAttributes(), 45);
    EXPECT_FALSE (partial->hasAttribute ("visualEQEnabled"));

    // Read back, the missing property leaves the target's own value.
    auto target = createPresetState ("Target");
    target.setProperty (IDs::visualEQEnabled, true, nullptr);
    FXPresetFile::apply (FXPresetFile::read (folder / "partial.fxpreset"), target, nullptr);
    EXPECT_TRUE (static_cast<bool> (target[IDs::visualEQEnabled]));
    // The 2 comes from makeFullEffectPreset and shows that apply did write the properties the file
    // holds, so the untouched visualEQEnabled above is not just the result of a failed read.
    EXPECT_EQ (static_cast<int> (target[IDs::drive]), 2);
}

// The extension is replaced, not appended: "take.wav" becomes "take.fxpreset", and a match in
// other letter case is rewritten in lower case.
TEST (FXChainPresets, TypedNamesGetThePresetExtension)
{
    TempFolder folder;

    const struct { const char* typed; const char* written; } cases[] {
        { "name", "name.fxpreset" },
        { "x.FXPRESET", "x.fxpreset" },
        { "take.wav", "take.fxpreset" },
        { "kept.fxpreset", "kept.fxpreset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (FXChainPresetSave::withPresetExtension (folder / c.typed).getFileName(), c.written);
        // write gets the name as typed and has to apply the same extension rule itself, since the
        // check below looks for the corrected name.
        ASSERT_TRUE (FXChainPresetSave::write (makeFullEffectPreset(), folder / c.typed).wasOk());
        EXPECT_TRUE ((folder / c.written).existsAsFile());
    }
}

// The search starts at the program folder and moves up through its parents, trying the list of
// candidate paths at each level. The Documents folder counts only when this finds nothing.
TEST (FXChainPresets, FolderSearchPrefersAShippedFolderAboveTheProgram)
{
    TempFolder root;
    const auto documents = root / "Documents";
    const auto program = root / "install/bin/app";
    // createDirectory also makes the missing parents, so install and install/bin exist for the
    // folders added below.
    ASSERT_TRUE (program.createDirectory());

    // Documents already has a preset folder: the shipped one still wins.
    ASSERT_TRUE (documents.getChildFile ("Velmora/Presets/FX Chains").createDirectory());
    ASSERT_TRUE ((root / "install/FX Presets").createDirectory());
    ASSERT_TRUE ((root / "install/Presets/FX").createDirectory()); // later in the list
    EXPECT_EQ (findFXPresetsFolder (program, documents, "Velmora", {}), root / "install/FX Presets");

    // Nearer folders are searched first, with every candidate path.
    ASSERT_TRUE ((root / "install/bin/Assets/FX Presets").createDirectory());
    // install/FX Presets still exists at this point. The new folder wins because install/bin is
    // one level closer to the program.
    EXPECT_EQ (findFXPresetsFolder (program, documents, "Velmora", {}), root / "install/bin/Assets/FX Presets");
}

TEST (FXChainPresets, FolderSearchFallsBackToTheDocumentsFolder)
{
    TempFolder root;
    const auto documents = root / "Documents";
    const auto program = root / "bin";
    ASSERT_TRUE (program.createDirectory());

    // Nothing anywhere: the product's folder is created.
    const auto created = findFXPresetsFolder (program, documents, "Velmora", {});
    EXPECT_EQ (created, documents.getChildFile ("Velmora/Presets/FX Chains"));
    // The search has a side effect: it creates the fallback folder. The next lookup, for another
    // product, relies on that folder being there.
    EXPECT_TRUE (created.isDirectory());

    // Another product with a sub-folder falls back to the program's existing folder...
    EXPECT_EQ (findFXPresetsFolder (program, documents, "Other", "Sub"), created);

    // ...until its own exists.
    const auto own = documents.getChildFile ("Other/Sub/Presets/FX Chains");
    ASSERT_TRUE (own.createDirectory());
    // The same call as before now gives a different result, so the folder is looked up again and
    // not remembered from the earlier call.
    EXPECT_EQ (findFXPresetsFolder (program, documents, "Other", "Sub"), own);
}

// Follows a chain from the panel's save command through the file into the effects engine, then
// undoes the load to show that all its changes form one step.
TEST (FXChainPresets, SaveCommandWritesWhatTheEffectsEngineLoadsAsOneUndoStep)
{
    AppTests::ScopedUndoHistory history;
    TempFolder folder;
    // Declared before the panel, which is given its address, so that the chooser is destroyed
    // after the panel.
    FakeFileChooser chooser;
    FXEditorPanel panel;
    panel.setFileChooser (&chooser);

    auto source = createPresetState ("Source");
    source.setProperty (IDs::chorusMix, 42.0, nullptr);
    source.setProperty (IDs::drive, 7.5, nullptr);
    panel.setPresetState (source);

    panel.saveCurrentFXChain();
    // The save command returns with the chooser still open. The file is written only when the test
    // answers it.
    ASSERT_TRUE (chooser.isPending());
    EXPECT_EQ (chooser.title, "Save FX Chain Preset");
    EXPECT_EQ (chooser.patterns, "*.fxpreset");
    EXPECT_EQ (chooser.initialFile.getFileName(), "NewPreset.fxpreset");
    EXPECT_EQ (chooser.initialFile.getParentDirectory(), getFXPresetsFolder ("Velmora", {}));
    // The answer has no extension, and the saved file is expected to have gained one.
    chooser.answer (folder / "Warm Chain");

    const auto saved = folder / "Warm Chain.fxpreset";
    ASSERT_TRUE (saved.existsAsFile());

    auto instrument = createInstrumentState();
    EffectsProcessor effects (instrument);
    // A ValueTree is a handle to shared data, so this one sees what the engine writes into the
    // instrument's preset.
    auto target = instrument.getChildWithName (IDs::PRESET);
    ASSERT_TRUE (target.isValid());
    const auto chorusBefore = target[IDs::chorusMix];
    const auto driveBefore = target[IDs::drive];

    // Empties the history so that it holds nothing but the load. One undo must then restore both
    // values and leave nothing more to undo.
    VUndoManager::getInstance()->clearUndoHistory();
    effects.loadFXPreset (saved);
    // The tolerance leaves room for rounding on the way through the file's text.
    EXPECT_NEAR (static_cast<double> (target[IDs::chorusMix]), 42.0, 1.0e-4);
    EXPECT_NEAR (static_cast<double> (target[IDs::drive]), 7.5, 1.0e-4);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Load FX Preset");

    VUndoManager::getInstance()->undo();
    EXPECT_EQ (target[IDs::chorusMix], chorusBefore);
    EXPECT_EQ (target[IDs::drive], driveBefore);
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

// The steps share one panel and one list of failures, so the expected count carries over from step
// to step.
TEST (FXChainPresets, SaveCommandReportsAFailedWriteAndKeepsCancelledSavesSilent)
{
    TempFolder folder;
    FakeFileChooser chooser;
    FXEditorPanel panel;
    panel.setFileChooser (&chooser);

    juce::StringArray failures;
    panel.onSaveFailed = [&failures] (const juce::String& message) { failures.add (message); };

    // Without a preset, and when cancelled, nothing is written and nothing reported.
    panel.saveCurrentFXChain();
    chooser.answer (folder / "none");
    // Looks for the name with the extension, because that is what a save would have written.
    EXPECT_FALSE ((folder / "none.fxpreset").exists());

    panel.setPresetState (createPresetState ("Preset"));
    panel.saveCurrentFXChain();
    // An empty file is the chooser's answer for a cancelled dialog.
    chooser.answer ({});
    EXPECT_TRUE (failures.isEmpty());

    // A file where the folder should be: the write fails and says so.
    ASSERT_TRUE ((folder / "blocker").replaceWithText ("not a folder"));
    panel.saveCurrentFXChain();
    // "blocker" is an ordinary file, so no folder can be made at that path and the write has to
    // fail.
    chooser.answer (folder / "blocker/chain");
    ASSERT_EQ (failures.size(), 1);
    EXPECT_TRUE (failures[0].contains ("blocker")) << failures[0];

    // Saving over an existing file replaces it without asking.
    const auto existing = folder / "old.fxpreset";
    ASSERT_TRUE (existing.replaceWithText ("old"));
    panel.saveCurrentFXChain();
    chooser.answer (existing);
    // The old content was not XML, so a successful parse proves that it was replaced.
    ASSERT_NE (parse (existing), nullptr);
    // Still the one failure from the blocked path; the overwrite added none.
    EXPECT_EQ (failures.size(), 1);
}
}
