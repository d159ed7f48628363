// SPDX-License-Identifier: GPL-3.0-or-later
// The drop-down design: what it lists, what it selects and what a choice does.
#include "App/Canvas/ElementsTestSupport.h"

#include "editors/FxPresets/FXPresetsFolder.h"

#include "GUI/VDropDown.h"
#include "Parameters/FileUtil.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/ProjectTree.h"

namespace DropDownDesignTests
{
using namespace ElementTests;

namespace
{
    // A preset type of 0 leaves the property out altogether, so those cases also show what a node
    // without it does. The colours are the ones the colour test later expects to find in the box.
    juce::ValueTree dropDown (const juce::String& link, int presetType = 0)
    {
        auto n = node (IDs::DROPDOWN, { 300, 200, 120, 26 }, { { &IDs::dropDownIndex, 0 }, { &IDs::linkID, link },
                                                               { &IDs::bgColor, "ff263238" }, { &IDs::textColor, "ffffffff" } });

        if (presetType != 0)
            n.setProperty (IDs::presetType, presetType, nullptr);

        return n;
    }

    // Gives the texts in list order, so comparing the result checks the order as well as the
    // contents. It asks the design for its box on each call and keeps no pointer that a rebuild
    // could leave dangling.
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
        // Expectations are used here and not assertions, because a googletest assertion returns
        // from the function and cannot stand in a constructor. Every file gets the same text,
        // whatever its extension, so a list can only tell them apart by name.
        FilesIn (const juce::File& f, std::initializer_list<const char*> names) : folder (f)
        {
            EXPECT_TRUE (folder.createDirectory());

            for (const auto* name : names)
            {
                files.add (folder.getChildFile (name));
                EXPECT_TRUE (files.getLast().replaceWithText ("<VELMORA_STATE/>"));
            }
        }

        // Removes just the files it made. The folder stays, with whatever else is in it, so an
        // object has to live as long as the lists that read its files.
        ~FilesIn()
        {
            for (const auto& file : files)
                file.deleteFile();
        }

        juce::File folder;
        juce::Array<juce::File> files;
    };

    VDropDownDesign* onlyDropDown (GUIView& canvas) { return designAt<VDropDownDesign> (canvas, ElementKind::dropDown); }

    /** The project with an INSTRUMENT of presets of those names (first in the root). */
    juce::ValueTree withPresets (juce::ValueTree project, std::initializer_list<const char*> names)
    {
        // A ValueTree is a handle to shared data, so the caller's project changes too, although it
        // is passed by value; a caller may therefore ignore the result. The instrument goes in at
        // index 0, and its own children are removed first so that exactly the named presets
        // remain.
        auto instrument = createInstrumentState();
        instrument.removeAllChildren (nullptr);

        for (const auto* name : names)
            instrument.appendChild (createPresetState (name), nullptr);

        project.addChild (instrument, 0, nullptr);
        return project;
    }
}

TEST (VDropDownDesign, WhatItLists)
{
    // Preset files in the user presets folder are not what a preset selector offers: the
    // project's own presets are, in their order, as the plug-in's face lists them.
    const FilesIn presetFiles (FileUtil::getUserPresetsFolder ("Velmora", {}), { "Other.preset", "notes.txt" });

    // The items are the complete list expected, in order.
    struct Case { const char* label; juce::String link; int presetType; juce::StringArray items; };
    // Two rows reach the same filter parameter, once by its link name and once by its identifier,
    // and must give the same choices. The last row has the link of the preset selector but preset
    // type 1, which shows that the type outranks the link.
    const Case cases[] = {
        { "the creator's preset selector", linkIDs[(size_t) lPresetSelect], 0, { "Warm Pad", "Bright Keys" } },
        { "a selector by its own link", "Preset Select", 0, { "Warm Pad", "Bright Keys" } },
        { "no link", "", 0, { "Select Parameter" } },
        { "a link the tables do not know", "Mystery", 0, { "Mystery" } },
        { "a choice parameter by name", linkIDs[(size_t) lFilterType], 0, lChoices[(size_t) lFilterType] },
        { "a choice parameter by identifier", instIDs[(size_t) lFilterType].toString(), 0, lChoices[(size_t) lFilterType] },
        { "FX presets outside test mode", "Preset Select", 1, { "FX Presets (Test Mode Only)" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each row gets the same two presets, so a row that expects something else also proves
        // that presets do not leak into other kinds of list.
        CanvasRig rig (withPresets (projectWith ({ dropDown (c.link, c.presetType) }), { "Warm Pad", "Bright Keys" }));
        auto& canvas = rig.build();
        EXPECT_EQ (itemsOf (*onlyDropDown (canvas)), c.items);
    }
}

TEST (VDropDownDesign, TheBoxAndItsPopUpMenuTakeTheColoursTheFaceGivesThem)
{
    // The background is not set here: it comes from the helper's own colour. The properties below
    // add the outline and arrow of the box and the colours of its menu.
    auto n = dropDown ("");
    n.setProperty (IDs::outlineColor, "ff8e989b", nullptr);
    n.setProperty (IDs::arrowColor, "ffff0000", nullptr);
    n.setProperty (IDs::popupBgColor, "ff112233", nullptr);
    n.setProperty (IDs::popupHighlightTextColor, "ff00ff00", nullptr);
    CanvasRig rig (projectWith ({ n }));
    auto& canvas = rig.build();
    auto* box = onlyDropDown (canvas)->getDropDown();

    EXPECT_EQ (box->findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff263238));
    EXPECT_EQ (box->findColour (juce::ComboBox::outlineColourId), juce::Colour (0xff8e989b));
    EXPECT_EQ (box->findColour (juce::ComboBox::arrowColourId), juce::Colour (0xffff0000));

    // Menu colours are looked up in the look-and-feel the box owns, not in the box. The lambda
    // fetches the design at each call, so it stays valid if an edit replaces the component.
    const auto popUp = [&canvas] (int id) { return onlyDropDown (canvas)->getDropDown()->getOwnedLookAndFeel().findColour (id); };
    EXPECT_EQ (popUp (juce::PopupMenu::backgroundColourId), juce::Colour (0xff112233));
    EXPECT_EQ (popUp (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xff00ff00));

    // An inspector edit of a pop-up colour shows at once, as the exported face will draw it.
    rig.child (1).setProperty (IDs::popupTextColor, "ff0000ff", nullptr);
    EXPECT_EQ (popUp (juce::PopupMenu::textColourId), juce::Colour (0xff0000ff));
}

TEST (VDropDownDesign, AProjectWithoutPresetsSaysSo)
{
    // Covers both ways of having no presets: the project as the helper makes it, and one with an
    // INSTRUMENT that has no children.
    for (const auto withInstrument : { false, true })
    {
        auto project = projectWith ({ dropDown ("Preset Select") });

        // The result can be dropped, since the call adds the instrument to the tree that project
        // refers to.
        if (withInstrument)
            withPresets (project, {});

        CanvasRig rig (project);
        auto& canvas = rig.build();
        EXPECT_EQ (itemsOf (*onlyDropDown (canvas)), juce::StringArray ({ "No Presets" })) << withInstrument;
    }
}

TEST (VDropDownDesign, ComponentValueSelectsTheNearestItemAndAChoiceWritesIt)
{
    // A four-choice parameter.
    int fourChoices = -1;

    // Stops at the first parameter with four choices. The numbers below depend on that count, as
    // four items divide the range from 0 to 1 into three steps; -1 means that the tables have
    // none.
    for (int i = 0; i < lNumParams && fourChoices < 0; ++i)
        if (lChoices[(size_t) i].size() == 4)
            fourChoices = i;

    ASSERT_GE (fourChoices, 0);
    auto n = dropDown (linkIDs[(size_t) fourChoices]);
    // Set before the canvas is built, so the first check covers the selection made while building
    // and the loop below covers later changes.
    n.setProperty (IDs::componentValue, 0.5f, nullptr);
    CanvasRig rig (projectWith ({ n }));
    auto& canvas = rig.build();
    auto* design = onlyDropDown (canvas);
    auto* box = design->getDropDown();

    EXPECT_EQ (box->getSelectedItemIndex(), 2);   // 1.5 rounds up

    struct Case { float value; int index; };
    // The item is the value times 3, rounded, after limiting the value to 0..1: 0.2 gives 0.6 and
    // so item 1, while 1.7 counts as 1 and gives item 3, and -1 counts as 0.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.2f, 1 }, Case { 1.7f, 3 }, Case { -1.0f, 0 } })
    {
        SCOPED_TRACE (c.value);
        rig.child (1).setProperty (IDs::componentValue, c.value, nullptr);
        EXPECT_EQ (box->getSelectedItemIndex(), c.index);
    }

    canvas.setPreviewMode (true);
    EXPECT_TRUE (interceptsClicks (*design->getDropDown()));
    // The synchronous notification runs the handler before the call returns, so the node can be
    // read on the next line. Item 1 of 4 is written as 1 / 3, the reverse of the rule above.
    design->getDropDown()->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_NEAR ((float) rig.child (1)[IDs::componentValue], 1.0f / 3.0f, 1.0e-6f);
    // A choice made while trying the face is no design edit and must not leave an undo step.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

TEST (VDropDownDesign, TheShownAndChosenItemIsThePresetAtTheInstrumentsIndex)
{
    // A preset file named like the second preset must not draw the selection to another item.
    const FilesIn presetFiles (FileUtil::getUserPresetsFolder ("Velmora", {}), { "Bass.preset" });
    auto project = withPresets (projectWith ({ dropDown ("Preset Select") }), { "Lead", "Bass", "Pad" });
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    // Selects Pad before the canvas exists. The file named like Bass would pull the selection to
    // item 1 if names in the folder counted.
    instrument.setProperty (IDs::selectedPresetIndex, 2, nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();
    auto* design = onlyDropDown (canvas);
    EXPECT_EQ (design->getDropDown()->getSelectedItemIndex(), 2);

    // The selection follows the instrument, and a value written into the node does not move it.
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    EXPECT_EQ (design->getDropDown()->getSelectedItemIndex(), 0);
    // By the rule for parameters a value of 1 would select the last of three items. For a preset
    // selector the instrument's index decides, so item 0 stays.
    rig.child (1).setProperty (IDs::componentValue, 1.0f, nullptr);
    EXPECT_EQ (design->getDropDown()->getSelectedItemIndex(), 0);

    // With the hub around the canvas a choice asks for that preset by its number...
    juce::Array<int> chosen;
    // Receives the number of the preset, counted from 0 like selectedPresetIndex. It holds a
    // reference to a local array, so it must not be called after the test ends.
    canvas.onPresetSelected = [&chosen] (int index) { chosen.add (index); };
    canvas.setTestMode (true);
    // Fetched again because switching the mode may replace the component.
    design = onlyDropDown (canvas);
    design->getDropDown()->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (chosen, juce::Array<int> ({ 1 }));
    EXPECT_EQ ((int) instrument[IDs::selectedPresetIndex], 0) << "the hub selects it, not the drop-down";
    // The node still records the choice as a fraction, item 1 of 3 being 1 / 2, even though the
    // instrument's index has not moved.
    EXPECT_NEAR ((float) rig.child (1)[IDs::componentValue], 0.5f, 1.0e-6f);

    // ... and without one it selects it in the project itself, without undo.
    canvas.onPresetSelected = nullptr;
    // With the callback cleared the same action takes the other path and writes the index straight
    // into the instrument.
    design->getDropDown()->setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) instrument[IDs::selectedPresetIndex], 2);
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());

    // A renamed or added preset shows in the list at the next turn of the message loop.
    instrument.getChild (0).setProperty (IDs::presetName, "Lead 2", nullptr);
    auto added = createPresetState ("Keys");
    instrument.appendChild (added, nullptr);
    // The list is refreshed later and not inside the property change, so the message loop has to
    // run first. Waiting for four items is enough for both edits, because the rename was made
    // before the preset was added.
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return itemsOf (*onlyDropDown (canvas)).size() == 4; }));
    EXPECT_EQ (itemsOf (*onlyDropDown (canvas)), juce::StringArray ({ "Lead 2", "Bass", "Pad", "Keys" }));
    // Rebuilding the list must keep the selection, which is still Pad at index 2.
    EXPECT_EQ (onlyDropDown (canvas)->getDropDown()->getSelectedItemIndex(), 2);
}

TEST (VDropDownDesign, FXPresetListsAppearInTestModeAndLoadTheChosenFile)
{
    // The files are made in the order Space, Crunch to show that the list is sorted by name. The
    // text file must be left out.
    const FilesIn fxPresets (getFXPresetsFolder ("Velmora", {}), { "Space.fxpreset", "Crunch.fxpreset", "readme.txt" });
    CanvasRig rig (projectWith ({ dropDown ("", 1) }));
    auto& canvas = rig.build();
    juce::Array<juce::File> loaded;
    canvas.onFXPresetSelected = [&loaded] (const juce::File& f) { loaded.add (f); };
    auto* design = onlyDropDown (canvas);

    // Preview mode alone accepts clicks but does not yet offer the files; only test mode does.
    canvas.setPreviewMode (true);
    EXPECT_EQ (itemsOf (*design), juce::StringArray ({ "FX Presets (Test Mode Only)" }));

    canvas.setTestMode (true);
    EXPECT_EQ (itemsOf (*design), juce::StringArray ({ "Crunch", "Space" }));
    // Item 1 of the sorted list is Space, so the callback has to map the position back to the file
    // of that name, with the extension the list does not show.
    design->getDropDown()->setSelectedItemIndex (1, juce::sendNotificationSync);
    ASSERT_EQ (loaded.size(), 1);
    EXPECT_EQ (loaded[0], fxPresets.folder.getChildFile ("Space.fxpreset"));

    // Leaving test mode, and later edits, bring the design-time list and behaviour back.
    canvas.setTestMode (false);
    canvas.setPreviewMode (false);
    // An edit makes the design update itself, and that update must not bring back the file list of
    // the test mode just left.
    rig.child (1).setProperty (IDs::bgColor, "ff112233", nullptr);
    EXPECT_EQ (itemsOf (*design), juce::StringArray ({ "FX Presets (Test Mode Only)" }));
    EXPECT_FALSE (interceptsClicks (*design->getDropDown()));
}
}
