// SPDX-License-Identifier: GPL-3.0-or-later
// The drop-down design: what it lists, what it selects and what a choice does.
#include "App/Canvas/ElementsTestSupport.h"

#include "editors/FxPresets/FXPresetsFolder.h"

#include "GUI/VDropDown.h"
#include "Parameters/FileUtil.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/ProjectTree.h"

using namespace ElementTests;

namespace
{
    juce::ValueTree dropDown (const juce::String& link, int presetType = 0)
    {
        auto n = node (IDs::DROPDOWN, { 300, 200, 120, 26 }, { { &IDs::dropDownIndex, 0 }, { &IDs::linkID, link },
                                                               { &IDs::bgColor, "ff263238" }, { &IDs::textColor, "ffffffff" } });

        if (presetType != 0)
            n.setProperty (IDs::presetType, presetType, nullptr);

        return n;
    }

    juce::StringArray itemsOf (VDropDownDesign& design)
    {
        juce::StringArray items;
        auto* box = design.getDropDown();

        for (int i = 0; i < box->getNumItems(); ++i)
            items.add (box->getItemText (i));

        return items;
    }

    /** Files made in a folder for the life of the object. */
    struct FilesIn
    {
        FilesIn (const juce::File& f, std::initializer_list<const char*> names) : folder (f)
        {
            EXPECT_TRUE (folder.createDirectory());

            for (const auto* name : names)
            {
                files.add (folder.getChildFile (name));
                EXPECT_TRUE (files.getLast().replaceWithText ("<VELMORA_STATE/>"));
            }
        }

        ~FilesIn()
        {
            for (const auto& file : files)
                file.deleteFile();
        }

        juce::File folder;
        juce::Array<juce::File> files;
    };

    VDropDownDesign* onlyDropDown (GUIView& canvas) { return designAt<VDropDownDesign> (canvas, ElementKind::dropDown); }
}

TEST (VDropDownDesign, WhatItLists)
{
    const FilesIn presets (FileUtil::getUserPresetsFolder ("Velmora", {}), { "Warm Pad.preset", "Bright Keys.preset", "notes.txt" });

    struct Case { const char* label; juce::String link; int presetType; juce::StringArray items; };
    const Case cases[] = {
        { "the creator's preset selector", linkIDs[(size_t) lPresetSelect], 0, { "Bright Keys", "Warm Pad" } },
        { "a selector by its own link", "Preset Select", 0, { "Bright Keys", "Warm Pad" } },
        { "no link", "", 0, { "Select Parameter" } },
        { "a link the tables do not know", "Mystery", 0, { "Mystery" } },
        { "a choice parameter by name", linkIDs[(size_t) lFilterType], 0, lChoices[(size_t) lFilterType] },
        { "a choice parameter by identifier", instIDs[(size_t) lFilterType].toString(), 0, lChoices[(size_t) lFilterType] },
        { "FX presets outside test mode", "Preset Select", 1, { "FX Presets (Test Mode Only)" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CanvasRig rig (projectWith ({ dropDown (c.link, c.presetType) }));
        auto& canvas = rig.build();
        EXPECT_EQ (itemsOf (*onlyDropDown (canvas)), c.items);
    }
}

TEST (VDropDownDesign, AnEmptyPresetsFolderSaysSo)
{
    CanvasRig rig (projectWith ({ dropDown ("Preset Select") }));
    auto& canvas = rig.build();
    EXPECT_EQ (itemsOf (*onlyDropDown (canvas)), juce::StringArray ({ "No Presets" }));
}

TEST (VDropDownDesign, ComponentValueSelectsTheNearestItemAndAChoiceWritesIt)
{
    // A four-choice parameter.
    int fourChoices = -1;

    for (int i = 0; i < lNumParams && fourChoices < 0; ++i)
        if (lChoices[(size_t) i].size() == 4)
            fourChoices = i;

    ASSERT_GE (fourChoices, 0);
    auto n = dropDown (linkIDs[(size_t) fourChoices]);
    n.setProperty (IDs::componentValue, 0.5f, nullptr);
    CanvasRig rig (projectWith ({ n }));
    auto& canvas = rig.build();
    auto* design = onlyDropDown (canvas);
    auto* box = design->getDropDown();

    EXPECT_EQ (box->getSelectedItemIndex(), 2);   // 1.5 rounds up

    struct Case { float value; int index; };
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.2f, 1 }, Case { 1.7f, 3 }, Case { -1.0f, 0 } })
    {
        SCOPED_TRACE (c.value);
        rig.child (1).setProperty (IDs::componentValue, c.value, nullptr);
        EXPECT_EQ (box->getSelectedItemIndex(), c.index);
    }

    canvas.setPreviewMode (true);
    EXPECT_TRUE (interceptsClicks (*design->getDropDown()));
    design->getDropDown()->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_NEAR ((float) rig.child (1)[IDs::componentValue], 1.0f / 3.0f, 1.0e-6f);
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

TEST (VDropDownDesign, ChoosingAPresetLoadsTheFileShownAtThatItem)
{
    const FilesIn presets (FileUtil::getUserPresetsFolder ("Velmora", {}), { "b.preset", "a.preset", "c.preset" });
    auto project = projectWith ({ dropDown ("Preset Select") });
    auto instrument = createInstrumentState();
    project.appendChild (instrument, nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();
    juce::Array<juce::File> loaded;
    canvas.onPresetFileChosen = [&loaded] (const juce::File& f) { loaded.add (f); };
    canvas.setTestMode (true);
    auto* design = onlyDropDown (canvas);

    for (const auto index : { 2, 0, 1 })
    {
        design->getDropDown()->setSelectedItemIndex (index, juce::sendNotificationSync);
        EXPECT_EQ (loaded.getLast().getFileNameWithoutExtension(), design->getDropDown()->getItemText (index));
    }

    EXPECT_EQ (loaded.size(), 3);

    // The choice is a file, not a preset number: the instrument's selection is not touched.
    EXPECT_FALSE (instrument.hasProperty (IDs::selectedPresetIndex) && (int) instrument[IDs::selectedPresetIndex] != 0);
}

TEST (VDropDownDesign, FXPresetListsAppearInTestModeAndLoadTheChosenFile)
{
    const FilesIn fxPresets (getFXPresetsFolder ("Velmora", {}), { "Space.fxpreset", "Crunch.fxpreset", "readme.txt" });
    CanvasRig rig (projectWith ({ dropDown ("", 1) }));
    auto& canvas = rig.build();
    juce::Array<juce::File> loaded;
    canvas.onFXPresetChosen = [&loaded] (const juce::File& f) { loaded.add (f); };
    auto* design = onlyDropDown (canvas);

    canvas.setPreviewMode (true);
    EXPECT_EQ (itemsOf (*design), juce::StringArray ({ "FX Presets (Test Mode Only)" }));

    canvas.setTestMode (true);
    EXPECT_EQ (itemsOf (*design), juce::StringArray ({ "Crunch", "Space" }));
    design->getDropDown()->setSelectedItemIndex (1, juce::sendNotificationSync);
    ASSERT_EQ (loaded.size(), 1);
    EXPECT_EQ (loaded[0], fxPresets.folder.getChildFile ("Space.fxpreset"));

    // Leaving test mode, and later edits, bring the design-time list and behaviour back.
    canvas.setTestMode (false);
    canvas.setPreviewMode (false);
    rig.child (1).setProperty (IDs::bgColor, "ff112233", nullptr);
    EXPECT_EQ (itemsOf (*design), juce::StringArray ({ "FX Presets (Test Mode Only)" }));
    EXPECT_FALSE (interceptsClicks (*design->getDropDown()));
}
