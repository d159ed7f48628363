// SPDX-License-Identifier: GPL-3.0-or-later
// The rows the inspector shows for each element kind and for the face.

#include "App/Designer/PropertyPanelTestSupport.h"

#include "designer/Properties/ElementProperties.h"

#include "canvas/Canvas/GUIView.h"

#include "editors/Rows/CategorizedChoicePropertyComponent.h"

#include "GUI/DialogStyleConfig.h"
#include "GUI/MeterLevels.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"
#include "Support/InvalidUtf8.h"

namespace ElementPropertyPagesTests
{
using namespace InspectorTests;

namespace
{
    // These names open nearly every general list below. The lists are compared as whole string
    // arrays, so the order of the rows counts as much as their names.
    const juce::StringArray position { "X point", "Y point", "Width", "Height" };

    // Flattens the parts in the order given and keeps repeats: join ({ position, { "Container Tab"
    // } }) gives five names, the four of `position` and then "Container Tab".
    juce::StringArray join (std::initializer_list<juce::StringArray> parts)
    {
        juce::StringArray all;

        for (const auto& part : parts)
            all.addArray (part);

        return all;
    }

    // One element kind and the rows its page must show. An empty list means the page has no such
    // section at all, not a section without rows.
    struct KindCase
    {
        // Used only to name the case in failure traces; the section titles are built from `label`.
        const char* name;
        juce::ValueTree node;
        // The prefix of the section titles, so "VU Meter" leads to "VU Meter - General". It must
        // match the inspector's wording to the letter.
        juce::String label;
        juce::StringArray general, style, control;
    };

    // The same element as an expansion browser; only the mode property turns it into a preset
    // browser with the "PB" rows. The mode is written without an undo manager, so it leaves no
    // step behind in tests that count undo steps.
    juce::ValueTree presetBrowser()
    {
        auto node = createExpansionBrowserState (1, 0, 10, 10, 1000, 600);
        node.setProperty (IDs::browserMode, "preset", nullptr);
        return node;
    }

    // A browser that lacks the mode property altogether, which the page has to treat as an
    // expansion browser: the table expects the "Expansion Browser" label and no "PB" rows for it.
    juce::ValueTree browserWithoutMode()
    {
        auto node = createExpansionBrowserState (0, 0, 10, 10, 1000, 600);
        node.removeProperty (IDs::browserMode, nullptr);
        return node;
    }

    // The expected pages, written out by hand rather than taken from the property code, so that a
    // row added, dropped, renamed or moved there fails here. Each call creates new nodes, which
    // matters because a ValueTree node can have only one parent.
    std::vector<KindCase> kindCases()
    {
        const juce::StringArray tabAndPanel { "Container Tab", "Panel ID" };
        const juce::StringArray meterControl { "Meter Range (dB)", "Meter Link" };
        const juce::StringArray links { "Control Link", "Link to Layer Control", "Layer Control Link" };

        // The preset browser keeps the rows of the plain browser, "Opacity" in one section and the
        // trigger and visibility rows in the other, and appends its own after them. That makes 1 +
        // 15 style rows and 2 + 40 control rows, the counts the last test checks by number.
        juce::StringArray pbStyle { "Opacity" }, pbControl { "Trigger Panel ID", "Visible" };

        for (const auto* name : { "PB Background Start", "PB Background End", "PB Header Start", "PB Header End",
                                  "PB Border Color", "PB Title Color", "PB Text Color", "PB Button Color",
                                  "PB Button Text", "PB Selected Item", "PB Selected Text", "PB Input Background",
                                  "PB Input Border", "PB Overlay Color", "PB Shadow Color" })
            pbStyle.add (name);

        for (const auto* name : { "PB Width Padding", "PB Height Padding", "PB Outer Margin", "PB Content Padding",
                                  "PB Section Gap", "PB Column Gap", "PB Border Thickness", "PB Corner Radius",
                                  "PB Shadow Radius", "PB Overlay Opacity", "PB Shadow Opacity", "PB Header Height",
                                  "PB Search Height", "PB Button Height", "PB Metadata Editor Height",
                                  "PB Metadata Label Height", "PB Title Font", "PB Section Label Font", "PB List Font",
                                  "PB Metadata Font", "PB Button Font", "PB Category Row Height",
                                  "PB Folder Row Height", "PB Tag Row Height", "PB Preset Row Height",
                                  "PB Category Width", "PB Folder Width", "PB Tag Width", "PB Preset Width",
                                  "PB Show Close Button", "PB Show Search", "PB Show Categories", "PB Show Folders",
                                  "PB Show Tags", "PB Show Metadata Editor", "PB Show New Preset Button",
                                  "PB Show New Category Button", "PB Show New Folder Button",
                                  "PB Show Clear Tag Button", "PB Show Save Metadata Button" })
            pbControl.add (name);

        // Some entries differ from the common pattern on purpose. The button lists "Panel ID"
        // under both General and Control, the static image has it under Control only, and the LED
        // has no rows, so selecting it must leave just the two settings sections of the face.
        return {
            { "knob", createKnobState (0, 0, 10, 10, 1000, 600), "Knob", join ({ position, tabAndPanel }),
              { "Opacity", "Load film-strip knob", "Frame Height" }, links },
            { "fader", createFaderState (0, 0, 10, 10, 1000, 600), "Fader", join ({ position, { "Container Tab" } }),
              { "Opacity", "Load fader image" }, links },
            { "button", createButtonState (0, 0, 10, 10, 1000, 600), "Button", join ({ position, tabAndPanel }),
              { "Opacity", "Load On Button", "Load Off Button" }, { "Toggle Mode", "ON/OFF View", "Panel ID", "Control Link" } },
            { "drop-down", createDropDownState (0, 0, 10, 10, 1000, 600), "Drop Down",
              join ({ position, tabAndPanel, { "Center Text On/Off" } }),
              { "Background Color", "Text Color", "Outline Color", "Arrow Color", "Popup Color", "Popup Text Color",
                "Popup Hover Color", "Popup Hover Text Color", "Typeface" },
              { "Control Link", "Preset Type" } },
            { "label", createLabelState (0, 0, 10, 10, 1000, 600, 15.0f, "Hi"), "Label",
              join ({ position, tabAndPanel, { "Label text" } }), { "Font Height", "Typeface", "Text Color" },
              { "Control Link", "Toggle Mode", "ON/OFF View" } },
            { "meter", createMeterState (0, 0, 10, 10, 1000, 600), "Meter", join ({ position, tabAndPanel }),
              { "Opacity", "Load On Meter", "Load Off Meter" }, meterControl },
            { "VU meter", createVUMeterState (0, 0, 10, 10, 1000, 600), "VU Meter", join ({ position, tabAndPanel }),
              { "Opacity", "Load film-strip meter", "Frame Height" }, meterControl },
            { "analyzer", createSpectrumAnalyzerState (0, 0, 10, 10, 1000, 600), "Analyzer",
              join ({ position, tabAndPanel }), { "Background Color", "Frequency Color" }, {} },
            { "keyboard", createKeyboardState (0, 0, 10, 10, 1000, 600), "Keyboard", join ({ position, tabAndPanel }),
              { "White key Color", "Black key Color", "Line Color", "Key over Color", "Key Down Color",
                "Key not mapped Color", "Key Size" },
              { "Keyboard Range" } },
            { "drum pad", createDrumPadState (0, 0, 10, 10, 1000, 600), "Drum Pad", join ({ position, tabAndPanel }),
              { "Opacity", "Load Drum Pad", "Colorize", "Pad Color", "Light Color" }, { "Midi Note", "ON/OFF View" } },
            { "MIDI meter", createMidiMeterState (0, 0, 10, 10, 1000, 600), "Midi Meter", join ({ position, tabAndPanel }),
              { "Opacity", "Load On Button", "Load Off Button" }, { "ON/OFF View" } },
            { "vendor button", createVendorButtonState (0, 0, 10, 10, 1000, 600), "Vendor Button",
              join ({ position, tabAndPanel, { "Vendor Name", "Vendor URL" } }),
              { "Button Off Color", "Button On Color", "Text Off Color", "Text On Color", "Border Color" },
              { "ON/OFF View" } },
            { "static image", createStaticImageState (0, 0, 10, 10, 50, 50), "Static Image",
              join ({ position, { "Container Tab" } }),
              { "Load Image", "Hue/Saturation On", "Hue", "Saturation", "Lightness" }, { "Panel ID" } },
            { "tabbed container", createTabbedContainerState (0, 0, 10, 10, 300, 200), "Tabbed Container", position,
              { "Opacity" }, {} },
            { "visual EQ", createVisualEQState (0, 0, 10, 10, 1000, 600), "VisualEQ", join ({ position, tabAndPanel }), {},
              { "Use OpenGL", "Display Mode", "Show Spectrum", "Show Post EQ", "Enable Glow", "Enable Gradient" } },
            { "browser without a mode", browserWithoutMode(), "Expansion Browser",
              join ({ position, tabAndPanel, { "Browser Type" } }), { "Opacity" }, { "Trigger Panel ID", "Visible" } },
            { "preset browser", presetBrowser(), "Preset Browser", join ({ position, tabAndPanel, { "Browser Type" } }),
              pbStyle, pbControl },
            { "panel container", createPanelContainerState (0, 10, 10, "layer_1"), "Panel Container",
              join ({ position, { "Title", "Expanded", "Visible" } }), {}, { "Toggle Group" } },
            { "LED", createLEDState (0, 0, 10, 10), "LED", {}, {}, {} },
        };
    }

    /** A project holding one element of every kind, and each one's 1-based position. */
    struct EveryKind
    {
        // The default member initialisers have already run here, so `project` and `cases` are
        // ready. Adding a node shares it with the project rather than copying it, so each case
        // still refers to the element on the face.
        EveryKind()
        {
            for (const auto& c : cases)
                positions.push_back (addElement (project, c.node));
        }

        // The tests unpack this struct with a structured binding, which goes by declaration order.
        // Moving a member or adding one means changing those bindings too, and `project` and
        // `cases` must stay usable before the constructor body runs.
        juce::ValueTree project = makeProject();
        std::vector<KindCase> cases = kindCases();
        // Runs parallel to `cases`: positions[i] is what selects the element of cases[i].
        std::vector<int> positions;
    };
}

// Selects each element in turn on a single inspector, so every page is also built after another
// kind's page and has to replace its sections completely.
TEST (InspectorPages, EveryKindShowsItsSectionsAndRowsUnderTheSettingsOfTheFace)
{
    EveryKind kinds;
    auto& [project, cases, positions] = kinds;
    InspectorRig rig (project);

    // The rows of the editor and of the face do not depend on the selection, so the same two lists
    // are expected for all kinds.
    const juce::StringArray editorRows { "Show Grid", "Dark Grid", "Grid Width", "Grid Height", "Horizontal Offset",
                                         "Vertical Offset", "Snapping On/Off", "Snap to Right", "Snap to Bottom" };
    const juce::StringArray guiRows { "Width", "Height", "Load Background", "BG Image On/Off", "Background Color",
                                      "Hue/Saturation On", "Hue", "Saturation", "Lightness" };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        // An assertion rather than an expectation: if the selection failed, the checks below would
        // run against the previous element's page.
        ASSERT_TRUE (rig.select (positions[i]));

        juce::StringArray expectedSections { "Editor Settings", "GUI Settings" };

        // Sections are expected only for lists with rows. The analyzer, for example, has no
        // control rows, so its page ends with "Analyzer - Style".
        if (! c.general.isEmpty()) expectedSections.add (c.label + " - General");
        if (! c.style.isEmpty())   expectedSections.add (c.label + " - Style");
        if (! c.control.isEmpty()) expectedSections.add (c.label + " - Control");

        EXPECT_EQ (rig.sectionNames(), expectedSections);

        auto sections = rowsBySection (rig.inspector->getPanel());
        EXPECT_EQ (namesOf (sections["Editor Settings"]), editorRows);
        EXPECT_EQ (namesOf (sections["GUI Settings"]), guiRows);
        // For a kind without such a section the lookup has to yield no rows, which equals the
        // empty list of the case; the titles themselves were compared above.
        EXPECT_EQ (namesOf (sections[c.label + " - General"]), c.general);
        EXPECT_EQ (namesOf (sections[c.label + " - Style"]), c.style);
        EXPECT_EQ (namesOf (sections[c.label + " - Control"]), c.control);
    }
}

// The paths of files dropped from another program come as the framework made them (bytes that
// are not UTF-8 among them, before its calls were wrapped); the framework's own text row
// appended them unchecked, and a label's text saved "caf\xE9 noir" as "caf&#9; noir".
TEST (InspectorPages, NoRowOfAnyPageTakesADroppedPathUnchecked)
{
    EveryKind kinds;
    auto& [project, cases, positions] = kinds;
    InspectorRig rig (project);
    // Three paths hold bytes that are not valid UTF-8: a lead byte followed by a space, and the
    // overlong pair C0 AF. The last is plain text but names a missing file, so even a well-formed
    // path must change nothing. In the literals a hex escape runs on through any hex digits, so
    // the character after each one must not be such a digit; here it is a space, a dot or the next
    // backslash.
    const juce::StringArray dropped { Velmora::Testing::stringHolding ("/tmp/caf\xE9 noir"),
                                      Velmora::Testing::stringHolding ("/tmp/\xC0\xAF.wav"),
                                      Velmora::Testing::stringHolding ("/tmp/voil\xE0 du salon principal.wav"),
                                      "/nowhere/missing.wav" };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        ASSERT_TRUE (rig.select (positions[i]));
        // Counts the drop targets met for this kind. Without the count the test would pass with
        // nothing tried if the search for targets came back empty.
        int targets = 0;

        for (auto* row : AppTests::findRows (rig.inspector->getPanel()))
        {
            for (auto* target : AppTests::findFileDropTargets (*row))
            {
                ++targets;
                // A deep copy is needed. Assigning the tree would only make a second reference to
                // the same data, and the comparison below would then always hold.
                const auto before = project.createCopy();

                // Asks first, as the framework does before it delivers a drop. A row may therefore
                // refuse the path here or take the call and ignore it; both leave the project
                // unchanged.
                for (const auto& path : dropped)
                    if (target->isInterestedInFileDrag ({ path }))
                        target->filesDropped ({ path }, 0, 0);

                // Lets pending messages run before the comparison, so that a change a row passes
                // on asynchronously is seen as well.
                AppTests::pumpMessages();
                EXPECT_TRUE (project.isEquivalentTo (before)) << row->getName();
            }
        }

        EXPECT_GT (targets, 0) << "the text rows are drop targets the framework finds";
    }
}

//==============================================================================
namespace
{
    /** All rows of a page, owned here as a panel would own them. */
    AppTests::OwnedRows own (const ElementPropertySet& set)
    {
        // The set holds plain pointers to rows nobody owns yet. They are handed over in page
        // order, general, style, control, and a set passed through here must not have deleteRows()
        // called on it as well, or the rows would be deleted twice.
        juce::Array<juce::PropertyComponent*> all;
        all.addArray (set.general);
        all.addArray (set.style);
        all.addArray (set.control);
        return AppTests::OwnedRows (all);
    }

    // The first child of the instrument node, as a reference to the live node. A project without
    // an instrument gives an invalid tree, since looking up a child of an invalid tree is allowed.
    juce::ValueTree presetOf (const juce::ValueTree& project)
    {
        return project.getChildWithName (IDs::INSTRUMENT).getChild (0);
    }
}

// Follows the layer link list from the offered texts to the stored link, then checks the page
// without a preset and without a node to store the link in.
TEST (InspectorPages, LayerControlLinkOffersEveryLinkableSettingOfEachLayer)
{
    // Declared first, so it is destroyed last, after the rows and trees declared below it.
    AppTests::ScopedUndoHistory history;
    auto project = makeProject ({ "Pad", "Sub" });
    auto knob = createKnobState (0, 1, 10, 10, 1000, 600);
    addElement (project, knob);

    auto rows = own (ElementProperties::createKnobProperties (knob, presetOf (project)));
    auto* layerLink = rows.find ("Layer Control Link");
    ASSERT_NE (layerLink, nullptr);

    const auto texts = choiceTexts (*layerLink);
    // "No Link" plus seven settings for each of the two layers: 1 + 2 * 7 = 15. Setting s of layer
    // n is item 1 + 7 * n + s, so item 7 is the last one of "Pad" and item 8 the first one of
    // "Sub".
    ASSERT_EQ (texts.size(), 15);
    EXPECT_EQ (texts[0], "No Link");
    EXPECT_EQ (texts[1], "Pad: Gain");
    EXPECT_EQ (texts[7], "Pad: Pitch Shift");
    EXPECT_EQ (texts[8], "Sub: Gain");

    // The list shows layer names, but the stored text holds the zero-based layer index: item 8,
    // "Sub: Gain", is stored as "Layer 1 Gain". "No Link" is picked last, when there is a link to
    // clear.
    const struct { int item; const char* stored; } picks[] = { { 1, "Layer 0 Gain" }, { 4, "Layer 0 Decay Pct" },
                                                               { 8, "Layer 1 Gain" }, { 0, "" } };
    // A reference to the node the row writes to, so each pick can be read from it without a new
    // lookup.
    const auto link = knob.getChildWithName (IDs::LAYERLINKIDS).getChild (0);

    for (const auto& pick : picks)
    {
        AppTests::selectChoice (*layerLink, pick.item);
        EXPECT_EQ (link[IDs::linkID].toString(), pick.stored) << texts[pick.item];
    }

    // The knob's own link is left alone.
    EXPECT_EQ (knob[IDs::linkID].toString(), "");

    // No preset: nothing to offer, "No Link" included. No LAYERLINKIDS child: no row.
    auto noPreset = own (ElementProperties::createKnobProperties (knob, {}));
    // The row itself stays on the page, so the rows of a knob do not depend on there being a
    // preset; only its list is empty.
    ASSERT_NE (noPreset.find ("Layer Control Link"), nullptr);
    EXPECT_TRUE (choiceTexts (*noPreset.find ("Layer Control Link")).isEmpty());

    auto bare = createFaderState (0, 2, 10, 10, 1000, 600);
    // Takes away the node that would hold the layer link. The fader page then has to leave the row
    // out.
    bare.removeChild (bare.getChildWithName (IDs::LAYERLINKIDS), nullptr);
    EXPECT_EQ (own (ElementProperties::createFaderProperties (bare, presetOf (project))).find ("Layer Control Link"), nullptr);
}

// A knob or fader is driven by its own link or by its layer link, and `useLayerLinkID` says which.
// The page enables the row of the live link and disables the other when it is built.
TEST (InspectorPages, TheLiveLinkOfAKnobOrFaderIsChosenWhenThePageIsBuilt)
{
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();

    // The elements of an initializer list are const, so each node is taken by value to allow
    // setProperty. The copy still refers to the same node that goes into the project.
    for (auto node : { createKnobState (0, 1, 10, 10, 1000, 600), createFaderState (0, 2, 10, 10, 1000, 600) })
    {
        SCOPED_TRACE (node.getType().toString());
        addElement (project, node);
        // Must come before the rows are created, because they read the flag while the page is
        // built.
        node.setProperty (IDs::useLayerLinkID, true, nullptr);

        auto rows = node.hasType (IDs::KNOB) ? own (ElementProperties::createKnobProperties (node, presetOf (project)))
                                              : own (ElementProperties::createFaderProperties (node, presetOf (project)));
        auto* link = rows.get<CategorizedChoicePropertyComponent> ("Control Link");
        auto* layerLink = rows.find ("Layer Control Link");
        auto* toggle = rows.get<juce::BooleanPropertyComponent> ("Link to Layer Control");
        ASSERT_TRUE (link != nullptr && layerLink != nullptr && toggle != nullptr);

        EXPECT_FALSE (link->isEnabled());
        EXPECT_TRUE (layerLink->isEnabled());

        // Writes the flag through the toggle row. The property changes at once for the checks
        // below, while the two link rows keep the state they were built with.
        toggle->setState (false);
        AppTests::pumpMessages();
        EXPECT_FALSE ((bool) node[IDs::useLayerLinkID]);
        EXPECT_FALSE (link->isEnabled()) << "the rows keep their state until the next rebuild";
        EXPECT_TRUE (layerLink->isEnabled());
    }
}

// Buttons and labels can only follow parameters that are on or off. The expected number is counted
// from the parameter table, so a new on/off parameter needs no change here.
TEST (InspectorPages, OnOffLinksOfButtonAndLabelOfferOnlyOnOffParameters)
{
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();
    auto label = createLabelState (0, 1, 10, 10, 1000, 600, 15.0f, "Hi");
    auto button = createButtonState (0, 2, 10, 10, 1000, 600);
    addElement (project, label);
    addElement (project, button);

    int onOffParameters = 0;

    for (int i = 0; i < lNumParams; ++i)
        onOffParameters += lTypes[(size_t) i] == paramOnOff ? 1 : 0;

    // Guards the checks below: with a count of zero, a list holding only the three fixed entries
    // would pass.
    ASSERT_GT (onOffParameters, 0);

    for (auto node : { label, button })
    {
        SCOPED_TRACE (node.getType().toString());
        auto rows = node.hasType (IDs::LABEL) ? own (ElementProperties::createLabelProperties (node))
                                              : own (ElementProperties::createButtonProperties (node));
        auto* link = rows.find ("Control Link");
        ASSERT_NE (link, nullptr);

        const auto texts = choiceTexts (*link);
        // Three fixed entries, "None" and the two browser toggles, come before the parameters. The
        // toggles are not looked up in the parameter table, which is why the loop below starts at
        // 3.
        ASSERT_EQ (texts.size(), 3 + onOffParameters);
        EXPECT_EQ (texts[0], "None");
        EXPECT_EQ (texts[1], "toggleExpansionBrowser");
        EXPECT_EQ (texts[2], "togglePresetBrowser");

        for (int i = 3; i < texts.size(); ++i)
        {
            // Maps the shown text back to its parameter. The range is asserted before the index is
            // used, since a text that is no parameter's link must not be used to read the type
            // table.
            const auto index = getLinkIDIndex (texts[i]);
            ASSERT_TRUE (juce::isPositiveAndBelow (index, (int) lNumParams)) << texts[i];
            EXPECT_EQ (lTypes[(size_t) index], paramOnOff) << texts[i];
        }

        // Each entry is stored as shown; "None" stores the empty text.
        AppTests::selectChoice (*link, 3);
        EXPECT_EQ (node[IDs::linkID].toString(), texts[3]);
        AppTests::selectChoice (*link, 1);
        EXPECT_EQ (node[IDs::linkID].toString(), "toggleExpansionBrowser");
        AppTests::selectChoice (*link, 0);
        EXPECT_EQ (node[IDs::linkID].toString(), "");
    }
}

TEST (InspectorPages, MeterLinkOffersOnlyTheTwoLinksAMeterReads)
{
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();

    for (auto node : { createMeterState (0, 1, 10, 10, 1000, 600), createVUMeterState (0, 2, 10, 10, 1000, 600) })
    {
        SCOPED_TRACE (node.getType().toString());
        addElement (project, node);
        auto rows = node.hasType (IDs::METER) ? own (ElementProperties::createMeterProperties (node))
                                              : own (ElementProperties::createVUMeterProperties (node));
        auto* link = rows.find ("Meter Link");
        ASSERT_NE (link, nullptr);

        // Each offered link moves the face's meter: "L Out" is the preset selection's text, on
        // which a meter would stay at its minimum.
        EXPECT_EQ (choiceTexts (*link), juce::StringArray ({ "R Out", "Midi Monitor" }));
        // Ties the list to the code that reads the meters: both offered texts lead to a channel, 0
        // and 1, while "L Out" gives -1, no channel.
        EXPECT_EQ (MeterLevels::channelForLinkId ("R Out"), 0);
        EXPECT_EQ (MeterLevels::channelForLinkId ("Midi Monitor"), 1);
        EXPECT_EQ (MeterLevels::channelForLinkId ("L Out"), -1);
        EXPECT_EQ (selectedChoiceText (*link), "R Out");

        AppTests::selectChoice (*link, 1);
        EXPECT_EQ (node[IDs::linkID].toString(), "Midi Monitor");

        // A meter stored with "L Out" shows no item, and keeps its link until one is chosen.
        node.setProperty (IDs::linkID, "L Out", nullptr);
        // The property was changed behind the row's back, so the row needs the message loop to run
        // before its shown text can follow.
        AppTests::pumpMessages();
        EXPECT_EQ (selectedChoiceText (*link), "");
        EXPECT_EQ (node[IDs::linkID].toString(), "L Out");
    }
}

// Covers the rows whose shown text differs from what is stored: titles for panel and tab ids, note
// names for note numbers, and item texts for plain numbers.
TEST (InspectorPages, ChoiceRowsStoreTheirValuesAndShowWhatTheNodeHolds)
{
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();
    auto panel = createPanelContainerState (0, 400, 10, "layer_p");
    auto unnamedPanel = createPanelContainerState (1, 400, 300, "layer_q");
    // An empty id could not be told from "None", which stores no panel, so this panel must not
    // turn up in the list below.
    unnamedPanel.setProperty (IDs::panelId, "", nullptr);
    auto tabs = createTabbedContainerState (3, 0, 600, 200, 300, 200);
    auto button = createButtonState (0, 1, 10, 10, 1000, 600);
    auto drum = createDrumPadState (0, 2, 10, 10, 1000, 600);
    auto dropDown = createDropDownState (0, 3, 10, 10, 1000, 600);
    auto eq = createVisualEQState (0, 4, 10, 10, 1000, 600);

    // All elements join the project before a page is built. The button's page is handed only the
    // button, yet its lists have to name the panels and the tabs of the whole project.
    for (const auto& node : { panel, unnamedPanel, tabs, button, drum, dropDown, eq })
        addElement (project, node);

    // Panel ID: "None", then panels with an id, under their titles; twice on a button, one property.
    auto buttonRows = own (ElementProperties::createButtonProperties (button));
    juce::Array<juce::PropertyComponent*> panelRows;

    // Looking up a row by name gives a single row, so both "Panel ID" rows, the one under General
    // and the one under Control, are collected by hand.
    for (auto* row : buttonRows.rows)
        if (row->getName() == "Panel ID")
            panelRows.add (row);

    ASSERT_EQ (panelRows.size(), 2);
    EXPECT_EQ (choiceTexts (*panelRows[0]), juce::StringArray ({ "None", "Panel 1" }));
    // Chooses in the second row and later reads the first, which shows that both follow one
    // property and neither keeps a value of its own.
    AppTests::selectChoice (*panelRows[1], 1);
    EXPECT_EQ (button[IDs::panelId].toString(), panel[IDs::panelId].toString());
    AppTests::pumpMessages();
    EXPECT_EQ (selectedChoiceText (*panelRows[0]), "Panel 1") << "the other row follows the property";

    // Container Tab: every tab of every tabbed container, storing its id.
    auto* containerTab = buttonRows.find ("Container Tab");
    ASSERT_NE (containerTab, nullptr);
    EXPECT_EQ (choiceTexts (*containerTab),
               juce::StringArray ({ "None", "Container 3: Page 1", "Container 3: Page 2", "Container 3: Page 3" }));
    // Page titles count from 1 and the stored tab ids from 0, so item 2, "Container 3: Page 2", is
    // stored as "container_3_tab_1".
    AppTests::selectChoice (*containerTab, 2);
    EXPECT_EQ (button[IDs::parentTabId].toString(), "container_3_tab_1");

    // Midi Note: 128 notes named with middle C in octave 3, stored as numbers.
    auto drumRows = own (ElementProperties::createDrumPadProperties (drum));
    auto* note = drumRows.find ("Midi Note");
    ASSERT_NE (note, nullptr);
    // There is no "None" here, so the item index is the note number. The octave is note / 12 - 2:
    // 60 / 12 - 2 = 3 gives "C3", and the pad's first note, 36, gives "C1".
    const auto notes = choiceTexts (*note);
    ASSERT_EQ (notes.size(), 128);
    EXPECT_EQ (notes[0], "C-2 (0)");
    EXPECT_EQ (notes[60], "C3 (60)");
    EXPECT_EQ (notes[61], "C#3 (61)");
    EXPECT_EQ (selectedChoiceText (*note), "C1 (36)");
    AppTests::selectChoice (*note, 61);
    // The type is checked apart from the value, because a stored text "61" would also convert to
    // 61 and pass the next line.
    EXPECT_TRUE (drum[IDs::midiNote].isInt());
    EXPECT_EQ ((int) drum[IDs::midiNote], 61);

    // Preset Type and Display Mode store numbers.
    auto dropRows = own (ElementProperties::createDropDownProperties (dropDown));
    auto* presetType = dropRows.find ("Preset Type");
    ASSERT_NE (presetType, nullptr);
    // A new drop-down shows no preset type, so the first choice really changes the node.
    EXPECT_EQ (selectedChoiceText (*presetType), "");
    AppTests::selectChoice (*presetType, 1);
    EXPECT_TRUE (dropDown[IDs::presetType].isInt());
    EXPECT_EQ ((int) dropDown[IDs::presetType], 1);

    auto eqRows = own (ElementProperties::createVisualEQProperties (eq));
    AppTests::selectChoice (*eqRows.find ("Display Mode"), 2);
    EXPECT_TRUE (eq[IDs::displayMode].isInt());
    EXPECT_EQ ((int) eq[IDs::displayMode], 2);
}

// The panel starts with its size in `width` and `height`, while the rows write `w` and `h`. The
// rows must show the older values until the newer ones exist, and again once undo has removed
// them.
TEST (InspectorPages, PanelContainerSizeRowsEditTheSizeThePanelReads)
{
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();
    auto panel = createPanelContainerState (0, 40, 50, "layer_p");   // `width` 200, `height` 150, no `w`/`h`
    addElement (project, panel);

    auto rows = own (ElementProperties::createPanelContainerProperties (panel));
    auto* width = rows.get<juce::TextPropertyComponent> ("Width");
    auto* height = rows.get<juce::TextPropertyComponent> ("Height");
    ASSERT_TRUE (width != nullptr && height != nullptr);

    EXPECT_EQ (width->getText(), "200") << "an older panel shows the size it has";
    EXPECT_EQ (height->getText(), "150");

    // Starts a new undo step, so that the edits below do not join whatever was recorded before.
    VUndoManager::newTransaction ("Resize panel");
    width->setText ("260");
    height->setText ("90");
    AppTests::pumpMessages();

    // The edits land in `w` and `h`; the bounds read next must prefer these over the older `width`
    // of 200.
    EXPECT_EQ (TreeValues::getInt (panel, IDs::w), 260);
    EXPECT_EQ (TreeValues::getInt (panel, IDs::h), 90);
    EXPECT_EQ (GUIView::getNodeBounds (panel).getWidth(), 260) << "what the element and the face read";
    EXPECT_EQ (width->getText(), "260");

    // Two edits, two steps.
    VUndoManager::undoLast();
    AppTests::pumpMessages();
    EXPECT_EQ (TreeValues::getInt (panel, IDs::w), 260);
    // Undo removes the property instead of leaving a default in it, because it did not exist
    // before the edit. The height was edited last, so it goes first.
    EXPECT_FALSE (panel.hasProperty (IDs::h));
    VUndoManager::undoLast();
    AppTests::pumpMessages();
    EXPECT_FALSE (panel.hasProperty (IDs::w));
    // With `w` gone, the row falls back to the untouched `width`.
    EXPECT_EQ (width->getText(), "200");
}

// Opening a preset browser's page may add one shared style node to the project, within the undo
// step of the selection. The test follows that node from creation through edits and reading back
// to its removal by undo.
TEST (InspectorPages, PresetModeBrowserAddsTheStyleRowsOverOneStyleNode)
{
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();
    auto browser = presetBrowser();
    addElement (project, browser);

    auto expansionMode = ElementProperties::createBrowserProperties (createExpansionBrowserState (0, 2, 0, 0, 1000, 600), project);
    EXPECT_EQ (expansionMode.style.size(), 1);
    EXPECT_EQ (expansionMode.control.size(), 2);
    // This set is never handed to an owner, so its rows have to be deleted explicitly.
    expansionMode.deleteRows();
    EXPECT_FALSE (project.getChildWithName (IDs::DIALOGSTYLES).isValid()) << "expansion mode adds no style node";

    // Opened before the page is built, so that the style node created by the build falls into this
    // step. The last undo below relies on it.
    VUndoManager::newTransaction ("Select browser");
    auto set = ElementProperties::createBrowserProperties (browser, project);
    // Four position rows, "Container Tab", "Panel ID" and "Browser Type".
    EXPECT_EQ (set.general.size(), 7);
    EXPECT_EQ (set.style.size(), 1 + 15);
    EXPECT_EQ (set.control.size(), 2 + 40);
    auto rows = own (set);

    auto styles = project.getChildWithName (IDs::DIALOGSTYLES);
    ASSERT_TRUE (styles.isValid());
    EXPECT_EQ (styles.getNumProperties(), 0) << "rows write nothing until edited";

    // A second build finds the same node.
    ElementProperties::createBrowserProperties (browser, project).deleteRows();
    // The style node is one of the three; a build that added another instead of finding the first
    // would make it four.
    EXPECT_EQ (project.getNumChildren(), 3);

    auto* cornerRadius = rows.get<juce::SliderPropertyComponent> ("PB Corner Radius");
    auto* showMetadata = rows.get<juce::BooleanPropertyComponent> ("PB Show Metadata Editor");
    ASSERT_TRUE (cornerRadius != nullptr && showMetadata != nullptr);
    // The style node is still empty, so this shows the default the row falls back to.
    EXPECT_EQ (toggleText (*showMetadata), "Enabled");
    cornerRadius->setValue (4.5);
    // The row already shows "Enabled", but nothing is stored yet. Setting it writes the property
    // for the first time, so it counts as an edit with an undo step of its own.
    showMetadata->setState (true);

    // What the browser reads back, colour texts in any case or with a '#' included.
    styles.setProperty ("presetBrowserHeaderColorStart", "ff3D7CB9", nullptr);
    styles.setProperty ("presetBrowserBorderColor", "#ff3d7cb9", nullptr);
    styles.setProperty ("presetBrowserSearchHeight", 28.7, nullptr);

    DialogStyleConfig config;
    // The prefix is joined to the name of each setting, so one node can hold the values under keys
    // such as "presetBrowserBorderColor".
    config.loadFromState (styles, "presetBrowser");
    EXPECT_EQ (config.headerColorStart.getARGB(), 0xff3d7cb9u);
    EXPECT_EQ (config.borderColor.getARGB(), 0xff3d7cb9u);
    // The stored 28.7 is cut to a whole number, not rounded to 29.
    EXPECT_EQ (config.searchHeight, 28);
    EXPECT_FLOAT_EQ (config.cornerRadius, 4.5f);
    EXPECT_TRUE (config.showMetadataEditor);

    // The two edits are steps of their own; the style node came with the selection's step and
    // leaves with it.
    VUndoManager::undoLast();
    VUndoManager::undoLast();
    EXPECT_TRUE (project.getChildWithName (IDs::DIALOGSTYLES).isValid());
    VUndoManager::undoLast();
    EXPECT_FALSE (project.getChildWithName (IDs::DIALOGSTYLES).isValid());
}
}
