// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Editors/EditorPagesTestSupport.h"
#include "Support/ImageFiles.h"

#include "editors/Fx/FXEditor.h"
#include "editors/Rows/CategorizedChoicePropertyComponent.h"
#include "editors/Rows/SliderRows.h"

#include <gtest/gtest.h>

namespace FXEditorTests
{
using namespace AppTests;
using namespace EditorPagesTests;

namespace
{
    // Holds an FXEditor built on a project's instrument and designer, which the tests reach
    // through that same project. The editor is handed the designer's address, so the Project has
    // to be declared before the Page and outlive it.
    struct Page
    {
        // The size is set here because no window gives the editor one. Left at zero, the check
        // that the settings panel fills the editor could pass with two empty rectangles.
        explicit Page (Project& p) : editor (p.instrument, &p.designer) { editor.setBounds (0, 0, 420, 600); }

        // Asks the panel afresh on every call, so a test can call it again after each change of
        // selection.
        juce::StringArray sections() { return editor.getSettingsPanel().getSectionNames(); }

        FXEditor editor;
    };
}

TEST (FXEditor, OpensWithTheCompressorBoundToTheCurrentPreset)
{
    Project project;
    Page page (project);
    // Compares the whole list, so a second section beside the compressor fails as well.
    EXPECT_EQ (page.sections(), juce::StringArray ("COMPRESSOR"));
    EXPECT_EQ (sectionRows (page.editor.getSettingsPanel(), "COMPRESSOR").size(), 6);
    EXPECT_EQ (page.editor.getSettingsPanel().getBounds(), page.editor.getLocalBounds());
    EXPECT_EQ (page.editor.getSettingsPanel().getParentComponent(), &page.editor);
    EXPECT_EQ (page.editor.getNumChildComponents(), 1);

    auto* threshold = dynamic_cast<ThumbSliderPropertyComponent*> (findRow (page.editor.getSettingsPanel(), "COMPRESSOR", "Threshold"));
    ASSERT_NE (threshold, nullptr);
    // The synchronous notification runs the slider's listeners inside setValue; the pump then lets
    // posted messages run before the preset is read.
    threshold->getSlider().setValue (-12.0, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_DOUBLE_EQ ((double) project.preset().getProperty (IDs::compressorThreshold), -12.0);

    Velmora::Testing::saveScreenshot (page.editor, "fx-editor-page.png");
}

TEST (FXEditor, TheModuleBrowserListsItsCategoriesInOrderAndItsModulesPickTheSection)
{
    Project project;
    Page page (project);
    auto* browser = project.designer.moduleBrowser;
    ASSERT_NE (browser, nullptr);
    // Both pointers must name one browser, since the callbacks fired below are expected to change
    // this editor's panel.
    ASSERT_EQ (page.editor.getModuleBrowser(), browser);

    EXPECT_EQ (browser->categories, juce::StringArray ({ "Dynamics", "Filters", "Modulation FX", "Distortion",
                                                         "Filter & EQ", "Modulation", "Time Effects", "Master" }));
    EXPECT_EQ (browser->modules.size(), 12u);

    // The type passed to the callback and the section title can differ: "DRIVE" opens "DRIVE &
    // DISTORTION" with 5 rows.
    struct Case { const char* moduleType; const char* section; int rows; };
    // COMP stands last on purpose: the loop then ends on the compressor, which the empty-type
    // check after it expects to find still shown.
    const Case cases[] = {
        { "FILTER", "FILTER", 2 },          { "DRIVE", "DRIVE & DISTORTION", 5 }, { "EQ", "EQUALIZER", 3 },
        { "CHORUS", "CHORUS", 3 },          { "PHASER", "PHASER", 2 },            { "DELAY", "DELAY", 5 },
        { "REVERB", "REVERB", 3 },          { "VEQ", "VISUAL EQ & SHAPING", 1 },  { "MASTER", "MASTER", 1 },
        { "LIMITER", "LIMITER", 1 },        { "COMP", "COMPRESSOR", 6 },
    };

    for (const auto& c : cases)
    {
        browser->onModuleSelected (c.moduleType);
        EXPECT_EQ (page.sections(), juce::StringArray (c.section)) << c.moduleType;
        EXPECT_EQ (sectionRows (page.editor.getSettingsPanel(), c.section).size(), c.rows) << c.moduleType;
    }

    // A category item passes no type and changes nothing; an unknown type empties the panel.
    browser->onModuleSelected ({});
    EXPECT_EQ (page.sections(), juce::StringArray ("COMPRESSOR"));
    // Types match by case, so "comp" is unknown although "COMP" was accepted above.
    page.editor.showModuleProperties ("comp");
    EXPECT_TRUE (page.sections().isEmpty());
}

TEST (FXEditor, TheSelectedDesignElementPicksTheSettingsSection)
{
    Project project;
    Page page (project);
    auto gui = project.gui();

    // selectedComp counts from one: 2 means child 1 of the gui tree, the node read back below. No
    // messages are pumped before the check, so the panel has to follow within setProperty.
    gui.setProperty (IDs::selectedComp, 2, nullptr);
    EXPECT_EQ (page.sections(), juce::StringArray ("2 - PROPERTIES"));

    // Its link row offers choice parameters only, and edits the element itself.
    auto* link = dynamic_cast<CategorizedChoicePropertyComponent*> (findRow (page.editor.getSettingsPanel(), "2 - PROPERTIES", "Control Link"));
    ASSERT_NE (link, nullptr);
    const auto menu = link->createLinkMenu();
    EXPECT_NE (findMenuItem (menu, "Filter Type"), nullptr);
    EXPECT_EQ (findMenuItem (menu, "Filter Cutoff"), nullptr);
    EXPECT_EQ (link->componentID, "comp_2");

    auto* x = dynamic_cast<juce::TextPropertyComponent*> (findRow (page.editor.getSettingsPanel(), "2 - PROPERTIES", "X"));
    ASSERT_NE (x, nullptr);
    x->setText ("42");
    pumpMessages();
    EXPECT_EQ (gui.getChild (1).getProperty (IDs::x).toString(), "42");

    // 0 means no element and brings the module section back, whereas the 4 set next leaves the
    // panel empty.
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    EXPECT_EQ (page.sections(), juce::StringArray ("COMPRESSOR"));

    gui.setProperty (IDs::selectedComp, 4, nullptr);
    EXPECT_TRUE (page.sections().isEmpty());

    // A placed canvas component shows rows over a detached node.
    ASSERT_NE (page.editor.getCanvas(), nullptr);
    FakePlaced fader ("Fader", { 5, 6, 80, 80 });
    page.editor.getCanvas()->onComponentSelected (&fader);
    EXPECT_EQ (page.sections(), juce::StringArray ("Fader - PROPERTIES"));
    // Selectedcomp was last set to 4, yet deselecting on the canvas shows the compressor again.
    // Deselect before the fader goes out of scope, as it is destroyed ahead of the page.
    page.editor.getCanvas()->onComponentSelected (nullptr);
    EXPECT_EQ (page.sections(), juce::StringArray ("COMPRESSOR"));
}

TEST (FXEditor, ANewlySelectedPresetBringsItsRows)
{
    Project project;
    // A ValueTree is a handle to a shared node, so first and second still see edits made after the
    // selection moves.
    auto first = project.preset();
    auto second = project.addSecondPreset();
    Page page (project);
    // Chosen before the preset changes, to show that the module choice survives the switch.
    project.designer.moduleBrowser->onModuleSelected ("MASTER");

    project.instrument.selectPreset (1);
    EXPECT_EQ (page.sections(), juce::StringArray ("MASTER"));
    // Looked up only after the switch, so that the slider is the one bound to the second preset.
    auto* gain = dynamic_cast<ThumbSliderPropertyComponent*> (findRow (page.editor.getSettingsPanel(), "MASTER", "Master Gain"));
    ASSERT_NE (gain, nullptr);
    gain->getSlider().setValue (-6.0, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_DOUBLE_EQ ((double) second.getProperty (IDs::gain), -6.0);
    EXPECT_NE ((double) first.getProperty (IDs::gain), -6.0);
}
}
