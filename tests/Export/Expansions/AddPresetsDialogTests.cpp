// SPDX-License-Identifier: GPL-3.0-or-later
// "Add Presets": the form, and the presets, samples, skin and images it copies into a pack.
#include "Export/Expansions/ExpansionTestSupport.h"
#include "export/Expansions/ExpansionNames.h"
#include "Support/InvalidUtf8.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

namespace AddPresetsDialogTests
{
using namespace Velmora::Testing;

namespace
{
    // Drives the "Add Presets" form and the copying behind it, first the dialog alone with its
    // callbacks recorded, then through the browser with packs on disk. The presets, samples and
    // face come from a temporary project; what arrives is judged by reading the written XML back
    // and comparing the files it points at. Failing cases go straight to the browser's
    // addPresetsToExpansion and check both what is absent from the pack and what the alert says.
    juce::ValueTree readTree (const juce::File& file)
    {
        const auto xml = juce::parseXML (file);
        // A missing or malformed file gives an invalid tree, so a caller's isValid check fails
        // cleanly instead of a null pointer being followed.
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    // Walks layers, then samples, in tree order, so an index here matches the order in which the
    // samples were given to the preset. A sample without the property still adds an empty string,
    // which keeps the count true.
    juce::StringArray samplePaths (const juce::ValueTree& preset)
    {
        juce::StringArray paths;

        for (const auto& layer : preset)
            for (const auto& sample : layer)
                paths.add (sample[IDs::sampleFilePath].toString());

        return paths;
    }

    /** A project face whose images sit in two folders under one name, one of them on an
        element nested inside a container, and one that names no file. */
    void addFace (ExpansionProject& project)
    {
        juce::PNGImageFormat png;
        // Red and blue make the two bg.png files differ in content, so a copy that let one
        // overwrite the other would be noticed.
        const auto background = project.image ("art/bg.png", juce::Colours::red, png);
        const auto knobStrip = project.image ("other/bg.png", juce::Colours::blue, png);

        // A ValueTree is a handle to shared data, so the properties set below land in the project
        // itself.
        auto gui = project.project.getChildWithName (IDs::GUI);
        gui.setProperty (IDs::bgImagePath, background.getFullPathName(), nullptr);
        juce::ValueTree panel (IDs::PanelContainer);
        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::stripImagePath, knobStrip.getFullPathName(), nullptr);
        knob.setProperty (IDs::onImagePath, "/nowhere/missing.png", nullptr);
        panel.appendChild (knob, nullptr);
        gui.appendChild (panel, nullptr);
    }
}

TEST (AddPresetsDialog, ListsThePresetsAndPassesTheChosenOnesOrAll)
{
    ScopedDisplayLock lock;
    ExpansionProject project;
    project.addPreset ("Pad", {});
    project.addPreset ("Bass", {});
    Expansion pack;
    pack.name = "Target";

    AddPresetsDialog dialog (&pack, project.parameters);
    EXPECT_EQ (dialog.getLocalBounds(), juce::Rectangle<int> (400, 400));
    // Three toggles for two added presets: the project already holds one at index 0, which puts
    // "Pad" at index 1.
    ASSERT_EQ (dialog.getNumPresetToggles(), 3);
    EXPECT_EQ (dialog.getPresetToggle (1)->getButtonText(), "Pad");
    EXPECT_TRUE (dialog.getSkinToggle().getToggleState());

    std::vector<std::pair<juce::Array<int>, bool>> added;
    int closed = 0;
    dialog.onAdd = [&] (const juce::Array<int>& indices, bool skin) { added.emplace_back (indices, skin); };
    dialog.onClose = [&] { ++closed; };

    // "Add All Presets" counts the presets at the click, ticked or not.
    project.addPreset ("Late", {});
    findChild<juce::TextButton> (dialog, "Add All Presets")->triggerClick();
    // triggerClick only posts the click. Without this pump the first click would be handled after
    // the toggles below have changed, and would report the skin as off.
    pump (20);
    dialog.getPresetToggle (2)->setToggleState (true, juce::dontSendNotification);
    dialog.getPresetToggle (0)->setToggleState (true, juce::dontSendNotification);
    dialog.getSkinToggle().setToggleState (false, juce::dontSendNotification);
    findChild<juce::TextButton> (dialog, "Add Selected")->triggerClick();
    pump (20);
    findChild<juce::TextButton> (dialog, "Close")->triggerClick();
    pump (20);

    ASSERT_EQ (added.size(), 2u);
    // Four indices, though the form listed three presets when it opened: "Late" came afterwards as
    // index 3.
    EXPECT_EQ (added[0].first, juce::Array<int> ({ 0, 1, 2, 3 }));
    EXPECT_TRUE (added[0].second);
    // Toggle 2 was ticked before toggle 0, yet the indices come in the order of the list.
    EXPECT_EQ (added[1].first, juce::Array<int> ({ 0, 2 }));
    EXPECT_FALSE (added[1].second);
    EXPECT_EQ (closed, 1);
}

TEST (AddPresetsDialog, CopiesPresetsSamplesAndSkinIntoThePackLeavingTheProjectAsItWas)
{
    BrowserRig rig;
    auto& project = rig.project;
    // Same file name, different folders and different content: the two must not end up as one file
    // in the pack.
    const auto kickA = project.tone ("a/kick.wav", 1000);
    const auto kickB = project.tone ("b/kick.wav", 3000);
    project.addPreset ("Lead|Pad 1", { kickA, kickB, juce::File ("/nowhere/placeholder.wav") });
    project.addPreset ("Second", { kickA });
    addFace (project);

    // A path written on Windows names no file here and stays as it is.
    const auto windowsPath = juce::String ("C:\\Users\\ann\\Samples\\snare.wav");
    auto lead = project.project.getChildWithName (IDs::INSTRUMENT).getChildWithProperty (IDs::presetName, "Lead|Pad 1");
    // The third sample was given a placeholder only to make room for this path. It is set as plain
    // text because a juce::File would not keep a Windows path as written on a system whose paths
    // start with a slash.
    lead.getChild (0).getChild (2).setProperty (IDs::sampleFilePath, windowsPath, nullptr);
    // A deep copy; plain assignment would share the data and the comparison at the end could never
    // fail. It is taken after the last deliberate change to the project.
    const auto projectBefore = project.project.createCopy();

    // "Bystander" takes index 0, so presets sent to the first pack rather than the selected one
    // would show up there.
    rig.addPack ("Bystander", "", "");
    rig.addPack ("Target", "", "");
    rig.clickCard (1);
    ASSERT_EQ (rig.manager.getExpansion (1)->name, "Target");
    rig.click ("Add Presets");
    auto* dialog = rig.form<AddPresetsDialog>();
    ASSERT_NE (dialog, nullptr);
    ASSERT_EQ (dialog->getNumPresetToggles(), 3);
    EXPECT_EQ (dialog->getPresetToggle (1)->getButtonText(), "Lead|Pad 1");
    saveScreenshot (*rig.browser->getDialogWindow(), "expansions-add-presets-dialog.png");

    dialog->getPresetToggle (1)->setToggleState (true, juce::dontSendNotification);
    rig.clickInForm ("Add Selected");
    ASSERT_TRUE (rig.dialogClosed());
    EXPECT_EQ (rig.browser->getAlertWindow(), nullptr) << rig.browser->getAlertMessage();

    const auto pack = rig.root.getChildFile ("Target");
    const auto samples = pack.getChildFile ("Samples");

    // Both kicks arrive, under names of their own, and each sample points at its own copy; a
    // path that names no file stays as it was.
    const auto written = readTree (pack.getChildFile ("Presets/Lead_Pad_1.xml"));
    ASSERT_TRUE (written.isValid());
    // Only the file name is made fit for the disk, "Lead|Pad 1" becoming Lead_Pad_1.xml; the name
    // inside the preset keeps its bar and space.
    EXPECT_EQ (written[IDs::presetName].toString(), "Lead|Pad 1");
    const auto paths = samplePaths (written);
    ASSERT_EQ (paths.size(), 3);
    EXPECT_EQ (juce::File (paths[0]), samples.getChildFile ("kick.wav"));
    EXPECT_EQ (juce::File (paths[1]), samples.getChildFile ("kick_2.wav"));
    EXPECT_EQ (paths[2], windowsPath);
    EXPECT_TRUE (juce::File (paths[0]).hasIdenticalContentTo (kickA));
    EXPECT_TRUE (juce::File (paths[1]).hasIdenticalContentTo (kickB));
    EXPECT_EQ (pack.getChildFile ("Presets").getNumberOfChildFiles (juce::File::findFiles), 1);

    // The skin's images, nested ones included, are copied and pointed at; the missing one stays.
    const auto skin = readTree (pack.getChildFile ("GUI/skin.xml"));
    ASSERT_TRUE (skin.isValid());
    const auto images = pack.getChildFile ("GUI/Images");
    EXPECT_EQ (juce::File (skin[IDs::bgImagePath].toString()), images.getChildFile ("bg.png"));
    const auto knob = skin.getChildWithName (IDs::PanelContainer).getChildWithName (IDs::KNOB);
    // The face's own background has already taken bg.png, so the strip nested in the panel gets
    // the suffix _2, as the second kick did.
    EXPECT_EQ (juce::File (knob[IDs::stripImagePath].toString()), images.getChildFile ("bg_2.png"));
    EXPECT_EQ (knob[IDs::onImagePath].toString(), "/nowhere/missing.png");
    EXPECT_TRUE (images.getChildFile ("bg_2.png").hasIdenticalContentTo (project.files / "other/bg.png"));

    // The card counts the preset and the skin; the project is untouched.
    ASSERT_EQ (rig.browser->getCards().size(), 2);
    EXPECT_EQ (rig.browser->getCards()[1]->getTextRows()[2], "1 presets  |  Has GUI Skin");
    EXPECT_FALSE (rig.browser->getCards()[1]->isSelected()) << "the rebuilt cards show no selection";
    // The selection outlives the rebuilt cards, which is why "Add Presets" can be clicked again
    // below without choosing a card first.
    EXPECT_EQ (rig.browser->getSelectedIndex(), 1);
    expectSameTree (project.project, projectBefore);

    // Again, all presets and no skin: files already in the pack are not copied again, and
    // the skin is neither written nor changed.
    const auto skinText = pack.getChildFile ("GUI/skin.xml").loadFileAsString();
    // An old date catches a rewrite with identical text, which comparing the contents would miss.
    // Months count from 0 in juce::Time, so this is 1 January.
    pack.getChildFile ("GUI/skin.xml").setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    rig.click ("Add Presets");
    rig.form<AddPresetsDialog>()->getSkinToggle().setToggleState (false, juce::dontSendNotification);
    rig.clickInForm ("Add All Presets");
    ASSERT_TRUE (rig.dialogClosed());

    // The project's own preset, "Lead|Pad 1" and "Second" make three; the second writing of
    // Lead_Pad_1.xml replaces the first instead of adding a file.
    EXPECT_EQ (pack.getChildFile ("Presets").getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_EQ (samples.getNumberOfChildFiles (juce::File::findFiles), 2);
    // "Second" uses the first kick, already in the pack, so it points at kick.wav and no further
    // numbered copy appears.
    EXPECT_EQ (samplePaths (readTree (pack.getChildFile ("Presets/Second.xml"))),
               juce::StringArray ({ samples.getChildFile ("kick.wav").getFullPathName() }));
    EXPECT_EQ (samplePaths (readTree (pack.getChildFile ("Presets/Preset_1.xml"))).size(), 0);
    EXPECT_EQ (pack.getChildFile ("GUI/skin.xml").loadFileAsString(), skinText);
    EXPECT_EQ (pack.getChildFile ("GUI/skin.xml").getLastModificationTime().getYear(), 2020);
    EXPECT_EQ (rig.root.getChildFile ("Bystander/Presets").getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (AddPresetsDialog, APresetOrSkinWhoseFilesCannotArriveIsReportedAndNotWritten)
{
    BrowserRig rig;
    auto& project = rig.project;
    project.addPreset ("With Sample", { project.tone ("a/kick.wav") });
    project.addPreset ("Plain", {});
    addFace (project);

    auto* pack = rig.addPack ("Blocked", "", "");
    const auto folder = pack->expansionFolder;

    // Samples and GUI/Images are files here, so nothing can be copied into them.
    for (const auto* name : { "Samples", "GUI/Images" })
    {
        // The folder has to go first, since a text file cannot be written where a folder of that
        // name stands. Both steps are asserted because the test proves nothing if the way is not
        // really blocked.
        ASSERT_TRUE (Velmora::Platform::deleteRecursively (folder.getChildFile (name)));
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("in the way"));
    }

    // Indices 1 and 2 are the presets added above; 7 and -1 lie outside the project's three and
    // must be passed over without harm.
    rig.browser->addPresetsToExpansion (pack, { 1, 2, 7, -1 }, true);

    EXPECT_FALSE (folder.getChildFile ("Presets/With_Sample.xml").exists());
    EXPECT_TRUE (folder.getChildFile ("Presets/Plain.xml").existsAsFile()) << "a preset without samples still goes in";
    EXPECT_FALSE (folder.getChildFile ("GUI/skin.xml").exists());

    // One alert carries both failures, the preset's and the skin's, so a single answer closes it.
    ASSERT_NE (rig.browser->getAlertWindow(), nullptr);
    EXPECT_EQ (rig.browser->getAlertWindow()->getName(), "Add Presets");
    const auto& message = rig.browser->getAlertMessage();
    EXPECT_TRUE (message.contains ("\"With Sample\" was not added")) << message;
    EXPECT_TRUE (message.contains (folder.getChildFile ("Samples").getFullPathName())) << message;
    EXPECT_TRUE (message.contains ("GUI skin was not added")) << message;
    rig.answerAlert ("OK");
}

TEST (AddPresetsDialog, APresetOrSkinHoldingATextThePackCannotHoldIsNamedAndNothingOfItIsCopied)
{
    BrowserRig rig;
    auto& project = rig.project;
    // These three bytes follow the UTF-8 pattern but encode a surrogate, U+D800, which valid UTF-8
    // excludes.
    const auto surrogate = stringHolding ("Kick \xED\xA0\x80 Audio");
    project.addPreset ("Surrogate", { project.tone ("a/kick.wav") });
    project.addPreset ("Plain", {});
    addFace (project);

    // A sample's name and a face's text that the pack's checked reader would refuse.
    auto preset = project.project.getChildWithName (IDs::INSTRUMENT).getChild (1);
    preset.getChild (0).getChild (0).setProperty (IDs::sampleName, surrogate, nullptr);
    // A different kind of refusal: U+0001 is valid UTF-8, but XML 1.0 has no way to hold it.
    project.project.getChildWithName (IDs::GUI).setProperty (IDs::bgColor, "ff000000\x01", nullptr);

    auto* pack = rig.addPack ("Strict", "", "");
    const auto folder = pack->expansionFolder;
    rig.browser->addPresetsToExpansion (pack, { 1, 2 }, true);

    EXPECT_FALSE (folder.getChildFile ("Presets/Surrogate.xml").exists());
    // The sound file itself exists and could be copied, so a count of 0 means that a bad text in
    // the preset holds back its samples too.
    EXPECT_EQ (folder.getChildFile ("Samples").getNumberOfChildFiles (juce::File::findFiles), 0) << "no sample of it is copied";
    EXPECT_TRUE (folder.getChildFile ("Presets/Plain.xml").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("GUI/skin.xml").exists());
    EXPECT_EQ (folder.getChildFile ("GUI/Images").getNumberOfChildFiles (juce::File::findFiles), 0);

    ASSERT_NE (rig.browser->getAlertWindow(), nullptr);
    const auto& message = rig.browser->getAlertMessage();
    // The offending bytes are spelled out as visible escapes, so the alert itself remains valid
    // text, and the path in brackets leads from the preset down to the sample.
    EXPECT_TRUE (message.contains ("The preset \"Surrogate\" was not added: the attribute sampleName of SAMPLE (PRESET > LAYER > SAMPLE) "
                                   "holds \"Kick \\xED\\xA0\\x80 Audio\", which is not valid UTF-8 text. Nothing of it was written."))
        << message;
    EXPECT_TRUE (message.contains ("The GUI skin was not added: the attribute bgColor of GUI holds \"ff000000\\x01\", whose character "
                                   "U+0001 XML does not allow")) << message;
    rig.answerAlert ("OK");
}

TEST (AddPresetsDialog, APresetWithAnEmptyNameIsWrittenAsXmlWhichThePackListsAndCounts)
{
    BrowserRig rig;
    rig.project.addPreset ("", {});
    auto* pack = rig.addPack ("Unnamed", "", "");

    rig.browser->addPresetsToExpansion (pack, { 1 }, false);

    EXPECT_TRUE (pack->expansionFolder.getChildFile ("Presets/.xml").existsAsFile());
    EXPECT_FALSE (pack->expansionFolder.getChildFile ("Presets/Preset.xml").exists());
    // A name that begins with a dot is a hidden file on Linux, so the pack's listing has to
    // include hidden files for this preset to be counted.
    EXPECT_EQ (pack->getPresetFiles(), juce::Array<juce::File> { pack->expansionFolder.getChildFile ("Presets/.xml") });
    // No skin was asked for, so the row ends after the count.
    EXPECT_EQ (rig.browser->getCards()[0]->getTextRows().getReference (2), "1 presets");
    EXPECT_EQ (rig.browser->getAlertWindow(), nullptr);

    // Only a preset without the property at all is named "Preset".
    juce::ValueTree unnamed (IDs::PRESET);
    EXPECT_EQ (ExpansionNames::presetFileName (unnamed), "Preset.xml");
    // Being present is what matters: with the property set, even to nothing, the fallback name no
    // longer applies and only the extension is left.
    unnamed.setProperty (IDs::presetName, "", nullptr);
    EXPECT_EQ (ExpansionNames::presetFileName (unnamed), ".xml");
}
}
