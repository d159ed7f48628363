// SPDX-License-Identifier: GPL-3.0-or-later
// The effect template's face in this process: its preset drop-downs offer FX chain presets from
// the effect's own folders and load the chosen one into the effects engine's current preset.
#include "FaceTestFixture.h"
#include "FaceWindow.h"
#include "Support/ImageFiles.h"

#include "Parameters/FXPresetFile.h"
#include "Parameters/TreeValues.h"
#include "Utils/FolderListing.h"

#include <optional>

namespace EffectFaceTests
{
using namespace Velmora::Testing;

namespace
{

    // Makes a drop-down node for the GUI tree. The position and size go in as properties after
    // creation, replacing the zeros given to the factory call. An empty `presetType` leaves the
    // property as the factory made it, which is not the same as passing 0.
    juce::ValueTree dropDownAt (int y, const juce::String& link, std::optional<int> presetType)
    {
        auto node = createCustomDropDownState (0, 0, 0, 0, 150, 24, "ffffffff", "263238", "ff8e989b", "ffffffff", link);
        node.setProperty (IDs::x, 20, nullptr);
        node.setProperty (IDs::y, y, nullptr);
        node.setProperty (IDs::w, 150, nullptr);
        node.setProperty (IDs::h, 24, nullptr);

        if (presetType.has_value())
            node.setProperty (IDs::presetType, *presetType, nullptr);

        return node;
    }

    // Writes an FX chain preset that can be recognised later by its delay mix. The ASSERT leaves
    // only this helper, so a failed write marks the test as failed while the caller carries on.
    void writeFxPreset (const juce::File& file, double delayMix)
    {
        auto preset = createPresetState ("fx");
        preset.setProperty (IDs::delayMix, delayMix, nullptr);
        // Names such as "More/Lush.FXPRESET" put the file in a sub-folder that has to exist before
        // the write.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (FXPresetFile::write (preset, file).wasOk());
    }

    /** The face's drop-downs, as child positions after LAYERS and IMAGES. */
    enum Element { fxTypeDropDown = 2, presetSelectDropDown, instrumentTypeDropDown };

    // Gives each test empty preset folders and a project with three drop-downs to load into an
    // effect processor. The folders are real ones on disk, shared by the tests, so they are
    // cleared before and after each of them.
    class EffectFace : public FaceFixture
    {
    protected:
        const VView::FXPresetFolders folders = VView::getFXPresetFolders (PluginVariant::effect);

        void SetUp() override
        {
            FaceFixture::SetUp();
            clearFolders();
        }

        void TearDown() override
        {
            // The folders go first and the base fixture last, the reverse of SetUp.
            clearFolders();
            FaceFixture::TearDown();
        }

        void clearFolders() const
        {
            Velmora::Platform::deleteRecursively (folders.user);
            Velmora::Platform::deleteRecursively (folders.legacy);
        }

        // Chooses what the project's instrument holds. With `noPresets` the INSTRUMENT node stays
        // but is empty, and the effects engine still exists; with `noInstrument` the node is gone
        // and there is no engine.
        enum class Content { presets, noPresets, noInstrument };

        /** The test project (presets "Warm" and "Bright", an instrument without presets, or
            none) under a face with an FX-type drop-down, a preset-select drop-down and one of
            instrument type. */
        static juce::ValueTree makeProject (Content content = Content::presets)
        {
            auto gui = makeGui (400, 200);
            // The order of these three calls fixes the child positions that `Element` names, so a
            // drop-down added between them would shift the enum values.
            gui.appendChild (dropDownAt (20, {}, 1), nullptr);
            gui.appendChild (dropDownAt (60, "Preset Select", {}), nullptr);
            gui.appendChild (dropDownAt (100, {}, 0), nullptr);
            auto project = projectWith (gui);

            // This empties the instrument of every child, not only of its presets.
            if (content == Content::noPresets)
                project.getChildWithName (IDs::INSTRUMENT).removeAllChildren (nullptr);

            if (content == Content::noInstrument)
                project.removeChild (project.getChildWithName (IDs::INSTRUMENT), nullptr);

            return project;
        }

        // The container has to be on disk before the processor is constructed, because the
        // constructor is what loads it. EXPECT is used since an ASSERT cannot leave a function
        // that returns a value.
        std::unique_ptr<VelmorAudioProcessor> loadEffect (const juce::ValueTree& project)
        {
            EXPECT_TRUE (writeContainer (container, project));

            return std::make_unique<VelmorAudioProcessor> (PluginVariant::effect);
        }

        // Collects the item texts in display order, so a test can compare a whole list, order
        // included, as one string joined with "|".
        static juce::StringArray itemsOf (const juce::ComboBox& box)
        {
            juce::StringArray items;

            for (int i = 0; i < box.getNumItems(); ++i)
                items.add (box.getItemText (i));

            return items;
        }
    };
}

TEST_F (EffectFace, FxFoldersAreTheEffectTemplatesOwn)
{
    const auto documents = Velmora::Platform::getFolder (Velmora::Platform::Folder::userDocuments);
    EXPECT_EQ (folders.user, documents.getChildFile ("Your Company/VelmoraFX/Presets/FX Chains"));
    EXPECT_EQ (folders.legacy, VView::getFXPresetsUserFolder());
}

TEST_F (EffectFace, AnFxSelectorListsTheFxPresetFilesAndLoadsTheChosenOne)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // The two presets differ in delay mix, so the value found later tells which file was loaded.
    // The second also has an upper-case extension and lies in a sub-folder, and the text file must
    // not be listed at all.
    writeFxPreset (folders.user.getChildFile ("Airy.fxpreset"), 12.0);
    writeFxPreset (folders.user.getChildFile ("More/Lush.FXPRESET"), 77.0);
    folders.user.getChildFile ("notes.txt").replaceWithText ("not a preset");

    auto processor = loadEffect (makeProject());
    ASSERT_NE (processor->getEffectsProcessor(), nullptr);
    VView view (*processor);
    ASSERT_TRUE (view.isConstructed());
    FaceWindow window (view);
    Mouse mouse;

    auto& fx = control<VDropDown> (view, *processor, fxTypeDropDown);
    EXPECT_EQ (itemsOf (fx).joinIntoString ("|"), "Airy|Lush");
    EXPECT_EQ (fx.getTextWhenNothingSelected(), "Select FX Preset");

    // The other preset selectors show the instrument's presets while it has some.
    for (auto element : { presetSelectDropDown, instrumentTypeDropDown })
    {
        auto& presets = control<VDropDown> (view, *processor, element);
        EXPECT_EQ (itemsOf (presets).joinIntoString ("|"), "Warm|Bright") << element;
        EXPECT_EQ (presets.getSelectedItemIndex(), 0) << element;
    }

    // Makes "Bright" the current preset before the FX file is chosen. Loading into the first
    // preset instead of the current one would then show in the checks below.
    processor->getInstrumentParameters()->selectPreset (1);
    pumpMessages (50);
    chooseFromDropDown (mouse, fx, 1);

    EXPECT_NEAR (TreeValues::getDouble (processor->getCurrentPreset()->getPresetState(), IDs::delayMix), 77.0, 1.0e-6);
    EXPECT_NE (TreeValues::getDouble (processor->getInstrumentParameters()->getAllPresets()[0]->getPresetState(), IDs::delayMix), 77.0);
    // The preset tree and the parameter hold the delay mix in percent while the engine holds a
    // fraction, so 77.0 in the file must arrive as 0.77 here.
    EXPECT_NEAR (processor->getEffectsProcessor()->getEffectParams().delayMix, 0.77f, 1.0e-6f);

    auto* parameter = processor->parameters.getParameter (IDs::delayMix.toString());
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), 77.0f, 0.5f);

    juce::Image shot (juce::Image::RGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (shot);
    view.paintEntireComponent (g, false);
    saveImage (shot, "effect-face-fx-presets.png");
}

TEST_F (EffectFace, PresetSelectorsFillFromTheFoldersWhenTheInstrumentHasNoPresets)
{
    // One arrangement of files on disk and project content, with the list a selector must show for
    // it and whether picking its first entry changes the current preset.
    struct Case
    {
        const char* label;
        Content content;
        std::vector<juce::String> userFiles, legacyFiles;
        Element element;
        const char* expectedItems;
        bool choosingTheFirstLoads;
    };

    const Case cases[] = {
        { "no presets: the user folder", Content::noPresets, { "Wide.fxpreset", "read me.txt" }, { "Old.fxpreset" },
          presetSelectDropDown, "Wide", false },
        { "empty user folder: the legacy folder", Content::presets, { "read me.txt" }, { "Old.fxpreset", "Sub/Older.FxPreset" },
          fxTypeDropDown, "Old|Older", true },
        { "no preset anywhere", Content::presets, {}, {}, fxTypeDropDown, "No FX Presets", false },
        { "no engine: listed, never loaded", Content::noInstrument, { "Wide.fxpreset" }, {}, presetSelectDropDown, "Wide", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The cases share the same two folders, so files left by the previous case would otherwise
        // appear in this one's list.
        clearFolders();

        // User files carry 55.0 and legacy files 66.0. Even "read me.txt" is written with valid
        // preset content, so only its name can keep it out of the list.
        for (const auto& name : c.userFiles)
            writeFxPreset (folders.user.getChildFile (name), 55.0);

        for (const auto& name : c.legacyFiles)
            writeFxPreset (folders.legacy.getChildFile (name), 66.0);

        auto processor = loadEffect (makeProject (c.content));
        EXPECT_EQ (processor->getEffectsProcessor() != nullptr, c.content != Content::noInstrument);

        VView view (*processor);
        auto& box = control<VDropDown> (view, *processor, c.element);
        EXPECT_EQ (itemsOf (box).joinIntoString ("|"), c.expectedItems);

        // The synchronous notification runs the selection handler before this call returns, so the
        // preset can be read straight away. In the case without files, index 0 is the "No FX
        // Presets" entry, and choosing it must load nothing.
        box.setSelectedItemIndex (0, juce::sendNotificationSync);

        // There may be no current preset, as when the instrument is empty or absent, and that
        // counts as not loaded. Otherwise only 66.0, the legacy files' value, counts as loaded.
        auto* preset = processor->getCurrentPreset();
        const auto loaded = preset != nullptr && TreeValues::getDouble (preset->getPresetState(), IDs::delayMix) == 66.0;
        EXPECT_EQ (loaded, c.choosingTheFirstLoads);
    }
}
}
