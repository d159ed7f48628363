// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ProjectTestSupport.h"

#include "shell/Expansions/ExpansionSelection.h"

#include "Parameters/Expansion.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

namespace ExpansionSelectionTests
{
using namespace Velmora::Testing;

namespace
{
    struct SelectionListener : ExpansionManager::Listener
    {
        void expansionLoaded (int index) override { loaded.push_back (index); }
        std::vector<int> loaded;
    };

    /** An expansions folder with packs, a project with two presets of its own, and the
        selection over both. */
    struct ExpansionRig
    {
        TempFolder root;
        ExpansionManager manager;
        SelectionListener listener;
        juce::ValueTree project = createProjectState();
        ExpansionSelection selection { project, manager };
        int changes = 0, reloads = 0;

        ExpansionRig()
        {
            auto instrument = project.getChildWithName (IDs::INSTRUMENT);
            auto second = createPresetState ("Own 2");
            instrument.appendChild (second, nullptr);
            project.getChildWithName (IDs::GUI).setProperty (IDs::guiW, 640, nullptr);

            selection.projectChanged = [this] { ++changes; };
            selection.reloadNow = [this] { ++reloads; };
            manager.addListener (&listener);
        }

        ~ExpansionRig() { manager.removeListener (&listener); }

        /** A pack with the named presets (INSTRUMENT trees when `asInstruments`) and, when
            `withSkin`, a skin whose images live in its Images folder. */
        juce::File makePack (const juce::String& name, const juce::StringArray& presetNames, bool withSkin,
                             bool asInstruments = false)
        {
            const auto folder = Expansion::createExpansionFolder (root.getFile(), name, "Ann", "1.0", "");
            const auto presets = folder.getChildFile (Expansion::k_presetsFolder);

            for (int i = 0; i < presetNames.size(); ++i)
            {
                auto preset = createPresetState (presetNames[i]);
                auto tree = preset;

                if (asInstruments)
                {
                    tree = juce::ValueTree (IDs::INSTRUMENT);
                    tree.appendChild (preset, nullptr);
                }

                presets.getChildFile (juce::String (i) + ".xml").replaceWithText (tree.toXmlString());
            }

            if (withSkin)
            {
                const auto gui = folder.getChildFile (Expansion::k_guiFolder);
                gui.getChildFile ("Images").createDirectory();
                gui.getChildFile ("Images/bg.png").replaceWithText ("png");
                gui.getChildFile ("Images/knob.png").replaceWithText ("png");

                juce::ValueTree skin (IDs::GUI);
                skin.setProperty (IDs::guiW, 900, nullptr);
                skin.setProperty (IDs::bgImagePath, "C:\\Designer\\Art\\bg.png", nullptr);
                juce::ValueTree knob (IDs::KNOB);
                knob.setProperty (IDs::stripImagePath, "/home/designer/knob.png", nullptr);
                knob.setProperty (IDs::onImagePath, "/home/designer/missing.png", nullptr);
                skin.appendChild (knob, nullptr);
                gui.getChildFile (Expansion::k_guiSkinFile).replaceWithText (skin.toXmlString());
            }

            manager.setExpansionsFolder (root.getFile());
            return folder;
        }

        Expansion* pack (const juce::String& name)
        {
            for (int i = 0; i < manager.getNumExpansions(); ++i)
                if (manager.getExpansion (i)->name == name)
                    return manager.getExpansion (i);
            return nullptr;
        }

        int indexOf (const juce::String& name)
        {
            for (int i = 0; i < manager.getNumExpansions(); ++i)
                if (manager.getExpansion (i)->name == name)
                    return i;
            return -1;
        }

        void choose (const juce::String& name)
        {
            manager.setSelectedIndex (indexOf (name));
            selection.applyExpansionSelection (pack (name));
        }

        juce::StringArray presetNames()
        {
            juce::StringArray names;
            for (const auto& child : project.getChildWithName (IDs::INSTRUMENT))
                if (child.hasType (IDs::PRESET))
                    names.add (child[IDs::presetName].toString());
            return names;
        }

        juce::ValueTree runtime() { return project.getChildWithName (IDs::EXPANSION_RUNTIME); }
    };
}

TEST (ExpansionSelection, ApplyingAPackGivesItsPresetsSkinAndRecord)
{
    ExpansionRig rig;
    const auto folder = rig.makePack ("Pads", { "Warm", "Cold" }, true);
    const auto images = folder.getChildFile ("GUI/Images");

    rig.choose ("Pads");

    EXPECT_EQ (rig.presetNames(), juce::StringArray ({ "Warm", "Cold" }));
    const auto instrument = rig.project.getChildWithName (IDs::INSTRUMENT);
    EXPECT_EQ ((int) instrument[IDs::selectedPresetIndex], 0);
    EXPECT_EQ (instrument[IDs::selectedPreset].toString(), "Warm");
    EXPECT_EQ ((int) instrument.getChildWithName (IDs::PRESET).getSibling (1)[IDs::presetIndex], 1);

    const auto gui = rig.project.getChildWithName (IDs::GUI);
    EXPECT_EQ ((int) gui[IDs::guiW], 900);
    EXPECT_EQ (gui[IDs::bgImagePath].toString(), images.getChildFile ("bg.png").getFullPathName());
    EXPECT_EQ (gui.getChild (0)[IDs::stripImagePath].toString(), images.getChildFile ("knob.png").getFullPathName());
    EXPECT_EQ (gui.getChild (0)[IDs::onImagePath].toString(), "/home/designer/missing.png");

    const auto runtime = rig.runtime();
    ASSERT_TRUE (runtime.isValid());
    EXPECT_EQ ((int) runtime[IDs::selectedExpansionIndex], rig.indexOf ("Pads"));
    EXPECT_EQ (runtime[IDs::expansionUuid].toString(), rig.pack ("Pads")->uuid);
    EXPECT_EQ (runtime[IDs::expansionName].toString(), "Pads");
    EXPECT_EQ (runtime.getChildWithName (IDs::BASE_INSTRUMENT).getNumChildren(), 2);
    EXPECT_EQ ((int) runtime.getChildWithName (IDs::BASE_GUI)[IDs::guiW], 640);
    EXPECT_EQ (rig.changes, 1);
    EXPECT_EQ (rig.reloads, 1);
}

TEST (ExpansionSelection, SwitchingPacksThenChoosingNoneBringsTheOriginalBack)
{
    ExpansionRig rig;
    rig.makePack ("Pads", { "Warm", "Cold" }, true);
    rig.makePack ("Keys", { "Grand" }, false);
    const auto original = rig.project.createCopy();

    rig.choose ("Pads");
    rig.choose ("Keys");
    EXPECT_EQ (rig.presetNames(), juce::StringArray ({ "Grand" }));
    EXPECT_EQ (rig.runtime()[IDs::expansionName].toString(), "Keys");

    rig.manager.setSelectedIndex (-1);
    rig.selection.applyExpansionSelection (nullptr);

    expectSameTree (rig.project, original);
    EXPECT_FALSE (rig.runtime().isValid());
    EXPECT_EQ (rig.manager.getSelectedIndex(), -1);
    EXPECT_EQ (rig.reloads, 3);

    // Nothing to take away: no change, no reload.
    const auto changes = rig.changes;
    rig.selection.applyExpansionSelection (nullptr);
    EXPECT_EQ (rig.reloads, 3);

    // A record without copies goes; with nothing given back, that is all.
    juce::ValueTree record (IDs::EXPANSION_RUNTIME);
    record.setProperty (IDs::selectedExpansionIndex, 0, nullptr);
    rig.project.appendChild (record, nullptr);
    rig.selection.applyExpansionSelection (nullptr);
    EXPECT_FALSE (rig.runtime().isValid());
    EXPECT_EQ (rig.changes, changes);
    EXPECT_EQ (rig.reloads, 3);
}

TEST (ExpansionSelection, APackThatChangesNothingKeepsTheProjectAsItWas)
{
    ExpansionRig rig;
    rig.makePack ("Empty", {}, false);
    rig.makePack ("Hollow", { "A", "B" }, false, true); // INSTRUMENT trees: their first preset counts
    rig.makePack ("Broken", {}, false);
    rig.pack ("Broken")->expansionFolder.getChildFile ("Presets/x.xml").replaceWithText ("<INSTRUMENT/>");
    const auto before = rig.project.createCopy();

    // Nothing to give: the project is left exactly as it was, without copies or a record.
    for (const auto* name : { "Empty", "Broken" })
    {
        SCOPED_TRACE (name);
        rig.choose (name);
        expectSameTree (rig.project, before);
        EXPECT_FALSE (rig.runtime().isValid());
        EXPECT_EQ (rig.changes + rig.reloads, 0);
    }

    rig.choose ("Hollow");
    EXPECT_EQ (rig.presetNames(), juce::StringArray ({ "A", "B" }));
}

TEST (ExpansionSelection, TakingAPackAwayGivesBackTheProjectAsItWasJustBeforeThePack)
{
    ExpansionRig rig;
    const auto folder = rig.makePack ("Pack A", {}, false);

    // Clicked while it is still empty: nothing is kept of the project as it was then.
    rig.choose ("Pack A");
    EXPECT_FALSE (rig.runtime().isValid());

    // The pack gets a preset; the project is edited; the pack is applied.
    folder.getChildFile ("Presets/0.xml").replaceWithText (createPresetState ("Preset 1").toXmlString());
    rig.project.getChildWithName (IDs::INSTRUMENT).getChild (0).setProperty (IDs::presetName, "Own Preset", nullptr);
    rig.project.getChildWithName (IDs::GUI).setProperty (IDs::guiW, 700, nullptr);
    const auto edited = rig.project.createCopy();

    rig.choose ("Pack A");
    ASSERT_EQ (rig.presetNames(), juce::StringArray ({ "Preset 1" }));

    // Taken away (as deleting it does): the edited project comes back.
    rig.manager.setSelectedIndex (-1);
    rig.selection.applyExpansionSelection (nullptr);
    expectSameTree (rig.project, edited);

    // Copies left by an earlier choice under a record that names no pack (a project saved that
    // way) are older than the project: applying a pack keeps the project as it is now.
    juce::ValueTree stale (IDs::EXPANSION_RUNTIME);
    stale.setProperty (IDs::selectedExpansionIndex, -1, nullptr);
    juce::ValueTree staleInstrument (IDs::BASE_INSTRUMENT);
    staleInstrument.appendChild (createPresetState ("Long Gone"), nullptr);
    stale.appendChild (staleInstrument, nullptr);
    rig.project.appendChild (stale, nullptr);

    rig.choose ("Pack A");
    rig.manager.setSelectedIndex (-1);
    rig.selection.applyExpansionSelection (nullptr);
    EXPECT_EQ (rig.presetNames()[0], "Own Preset");
    EXPECT_EQ ((int) rig.project.getChildWithName (IDs::GUI)[IDs::guiW], 700);
    EXPECT_FALSE (rig.runtime().isValid());
}

TEST (ExpansionSelection, OpeningAProjectReappliesItsPackOrKeepsTheCopiesOfTheProjectWhenItIsGone)
{
    ExpansionRig rig;
    rig.makePack ("Pads", { "Warm", "Cold" }, false);
    rig.makePack ("Strings", { "Violin" }, false);
    rig.choose ("Pads");
    const auto saved = rig.project.createCopy();

    // Re-applied from the record when the project is opened again.
    rig.project.copyPropertiesAndChildrenFrom (saved, nullptr);
    rig.manager.setSelectedIndex (-1);
    rig.listener.loaded.clear();
    rig.selection.restoreExpansionFromProject();
    EXPECT_EQ (rig.manager.getSelectedIndex(), rig.indexOf ("Pads"));
    EXPECT_EQ (rig.listener.loaded, std::vector<int> { rig.indexOf ("Pads") });
    EXPECT_EQ (rig.presetNames(), juce::StringArray ({ "Warm", "Cold" }));

    // The pack is deleted; another pack now sits at its old position. The project keeps what it
    // holds, the other pack is not applied, and the record keeps the copies of the project's
    // own instrument and design: nothing else holds them any more.
    const auto padsIndex = rig.indexOf ("Pads");
    ASSERT_TRUE (rig.manager.deleteExpansion (padsIndex));
    rig.makePack ("Another", { "Other" }, false);
    rig.manager.rescan();
    ASSERT_TRUE (juce::isPositiveAndBelow (padsIndex, rig.manager.getNumExpansions()));

    rig.project.copyPropertiesAndChildrenFrom (saved, nullptr);
    const auto changesBefore = rig.changes;
    rig.selection.restoreExpansionFromProject();
    EXPECT_TRUE (rig.runtime().isEquivalentTo (saved.getChildWithName (IDs::EXPANSION_RUNTIME)));
    EXPECT_EQ (rig.manager.getSelectedIndex(), -1);
    EXPECT_EQ (rig.presetNames(), juce::StringArray ({ "Warm", "Cold" }));
    EXPECT_EQ (rig.reloads, 1); // only the first choice reloaded
    EXPECT_EQ (rig.changes, changesBefore) << "opening changes nothing";

    // Choosing no pack then gives the project its own presets back.
    rig.selection.applyExpansionSelection (nullptr);
    EXPECT_FALSE (rig.runtime().isValid());
    EXPECT_EQ (rig.presetNames()[1], "Own 2");
    EXPECT_EQ (rig.reloads, 2);
}

TEST (ExpansionSelection, AnOlderProjectsExpansionsRecordIsMigrated)
{
    ExpansionRig rig;
    rig.makePack ("Pads", { "Warm" }, false);

    juce::ValueTree old (IDs::EXPANSIONS);
    old.setProperty (IDs::expansionUuid, rig.pack ("Pads")->uuid, nullptr);
    old.setProperty (IDs::selectedExpansionIndex, 0, nullptr);
    juce::ValueTree base (IDs::BASE_INSTRUMENT);
    base.copyPropertiesAndChildrenFrom (rig.project.getChildWithName (IDs::INSTRUMENT), nullptr);
    old.appendChild (base, nullptr);
    rig.project.appendChild (old, nullptr);

    rig.selection.restoreExpansionFromProject();

    EXPECT_FALSE (rig.project.getChildWithName (IDs::EXPANSIONS).isValid());
    ASSERT_TRUE (rig.runtime().isValid());
    EXPECT_EQ (rig.runtime().getChildWithName (IDs::BASE_INSTRUMENT).getNumChildren(), 2);
    EXPECT_EQ (rig.presetNames(), juce::StringArray ({ "Warm" }));

    // An EXPANSIONS child without a record is left alone, and there is then nothing to restore.
    ExpansionRig plain;
    plain.project.appendChild (juce::ValueTree (IDs::EXPANSIONS), nullptr);
    plain.selection.restoreExpansionFromProject();
    EXPECT_TRUE (plain.project.getChildWithName (IDs::EXPANSIONS).isValid());
    EXPECT_FALSE (plain.runtime().isValid());
}
}
