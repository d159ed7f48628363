// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ColourText.h"
#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/TreeValues.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"

#include "TreePropertyExpectations.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace GUITreeTests
{
using namespace Velmora::Testing;

namespace
{
// Reads the types of the direct children in their order and does not descend further. They come
// back as strings so a test can compare the whole list with plain literals in one check, where an
// extra, missing or reordered child shows up.
std::vector<juce::String> childTypes (const juce::ValueTree& node)
{
    std::vector<juce::String> types;

    for (const auto& child : node)
        types.push_back (child.getType().toString());

    return types;
}

// The path is worked out at the moment of the call from the current assets folder. An expectation
// made with it therefore matches a builder's path only if both run under the same folder setting,
// so anything that moves the folder has to come before both.
juce::String asset (const char* fileName)
{
    return FileUtil::getAssetsFile().getChildFile (fileName).getFullPathName();
}

// The leading properties shared by most elements.
std::vector<Property> head (int guiType, int compIndex, const char* indexName, int ownIndex, int x, int y, int w, int h)
{
    // For example, head (1, 7, "knobIndex", 2, 10, 20, 54, 54) gives guiType 1, compIndex 7,
    // knobIndex 2, x 10, y 20, w 54, h 54. Elements that use another order or lack some of these,
    // such as the LED, the static images, the custom keyboard and the expansion browser, spell out
    // their list instead.
    return { { "guiType", Kind::Int, guiType }, { "compIndex", Kind::Int, compIndex }, { indexName, Kind::Int, ownIndex },
             { "x", Kind::Int, x }, { "y", Kind::Int, y }, { "w", Kind::Int, w }, { "h", Kind::Int, h } };
}

// Joins the shared head to the properties specific to an element, keeping the order of both. The
// right operand has to be written as std::vector<Property> { ... } at the call, because C++ does
// not accept a bare braced list as an operand of +.
std::vector<Property> operator+ (std::vector<Property> a, const std::vector<Property>& b)
{
    // The first list was taken by value, so appending here changes a private copy and leaves the
    // caller's list alone.
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// One row of the builder table: how to make a node and what the node has to look like. Fields are
// filled by position, so a new field belongs at the end or every row needs changing.
struct BuilderCase
{
    const char* label;
    // Held as a callable so the node is made inside the test loop, after the row's label is on the
    // trace, and not while the table is being put together.
    std::function<juce::ValueTree()> build;
    const char* type;
    // Listed in the order in which the builder is expected to set them. This is why the same
    // property, such as opacity, stands at different places in the standard and the custom rows.
    std::vector<Property> properties;
    // Types of the direct children only; what those children hold is checked by separate tests,
    // for example the layer links and the tab pages.
    std::vector<juce::String> children;
};

// Passing {} as the value makes a void var, while "" is a real empty string. The rows use {} for
// values produced at run time, such as layerID, layerGroupID, panelId and imageData, whose form or
// content other checks look at.
const auto text = [] (const char* name, juce::var value) { return Property { name, Kind::Text, value }; };
// These helpers tie a value to its Kind, so the choice of helper is part of the expectation:
// integer ("numFrames", 0), real ("lightness", 0.0) and flag ("expanded", true) state three
// different storage types.
const auto integer = [] (const char* name, int value) { return Property { name, Kind::Int, value }; };
// An integer argument would silently widen to double here, so the kind recorded comes from the
// helper and not from how the literal is written.
const auto real = [] (const char* name, double value) { return Property { name, Kind::Double, value }; };
const auto flag = [] (const char* name, bool value) { return Property { name, Kind::Bool, value }; };

// The face properties are the same for the three GUI builders except for the height:
// createGUIState gives 492, the two blank variants give 600. Adding a face property means adding
// it here once, at the position where the builders set it.
std::vector<Property> guiProperties (int height)
{
    // The image path is resolved now, as part of the expectation, so it follows the assets folder
    // in force when the table is built.
    return { integer ("guiW", 1000), integer ("guiH", height), text ("bgImageName", "default_bg"),
             text ("bgImagePath", asset ("default_bg.png")), flag ("bgImageOnOff", true), text ("bgColor", "ff000000"),
             flag ("hueSaturationOn", false), real ("hue", 50.0), real ("saturation", 50.0), real ("lightness", 0.0),
             integer ("editorGridW", 30), integer ("editorGridH", 30), integer ("editorGridOffsetX", 0),
             integer ("editorGridOffsetY", 0), flag ("editorSnapToGrid", true), flag ("editorSnapToRight", false),
             flag ("editorSnapToBottom", false), integer ("selectedComp", 0), integer ("activeLayerIndex", 0) };
}

// Builds the expectation table afresh on each call. The standard builders get position (10, 20) in
// a 1000 by 600 parent, where their default sizes fit, so x and y are expected back unchanged; how
// they are limited is tested separately. Containers, panels, LEDs and static images are given
// positions such as 1200, -30 or 1500 on purpose: these are stored as passed.
std::vector<BuilderCase> builderCases()
{
    // The name expected for this file has an underscore in place of the space, while the path
    // keeps the space. The row's lambda captures the File by copy because the table is returned
    // and its builders run after this local has gone.
    const juce::File picture ("/images/Brushed Steel.jpg");

    // Some values are derived from the arguments: drum pad index 2 gives midiNote 36 + 2 = 38, and
    // panel index 1 gives the title "Panel 2". Values written as (double) 0.3f or (double) 0.704f
    // are floats widened to double; 0.3f widens to a number slightly different from 0.3, so
    // writing the plain literal would make the comparison fail. 0.5, 0.25 and 1.0 are exact in
    // both types and need no cast.
    return {
        { "GUI", [] { return createGUIState(); }, "GUI", guiProperties (492), { "LAYERS" } },
        { "blank GUI state", [] { return createBlankGUIState(); }, "GUI", guiProperties (600), { "LAYERS" } },
        { "blank GUI", [] { return createBlankGUI(); }, "GUI", guiProperties (600), { "LAYERS", "IMAGES" } },
        { "images", [] { return createImagesState(); }, "IMAGES", {}, {} },
        { "link id", [] { return createLinkIDState(); }, "LINKID", { text ("linkID", "") }, {} },
        { "layer link ids", [] { return createLayerLinkIDsState(); }, "LAYERLINKIDS", {}, { "LINKID" } },
        { "designer layer", [] { return createGUILayerState ("Back", 2); }, "LAYER",
          { text ("layerName", "Back"), integer ("layerIndex", 2), flag ("layerVisible", true), flag ("layerLocked", false),
            real ("opacity", 1.0), text ("layerID", {}) }, {} },
        { "designer layer group", [] { return createGUILayerGroupState ("Knobs"); }, "LAYERGROUP",
          { text ("layerName", "Knobs"), flag ("layerVisible", true), flag ("layerLocked", false), real ("opacity", 1.0),
            flag ("layerGroupExpanded", true), text ("layerGroupID", {}) }, {} },

        { "knob", [] { return createKnobState (2, 7, 10, 20, 1000, 600); }, "KNOB",
          head (1, 7, "knobIndex", 2, 10, 20, 54, 54)
              + std::vector<Property> { real ("opacity", 1.0), text ("stripImageName", "default_knob"),
                                        text ("stripImagePath", asset ("default_knob.png")), integer ("imageWidth", 256),
                                        integer ("frameHeight", 256), text ("linkID", ""), flag ("useLayerLinkID", false) },
          { "LAYERLINKIDS" } },
        { "fader", [] { return createFaderState (1, 3, 10, 20, 1000, 600); }, "FADER",
          head (2, 3, "faderIndex", 1, 10, 20, 28, 156)
              + std::vector<Property> { real ("opacity", 1.0), text ("faderImageName", "default_vertfader"),
                                        text ("faderImagePath", asset ("default_vertfader.png")), text ("linkID", ""),
                                        flag ("useLayerLinkID", false) },
          { "LAYERLINKIDS" } },
        { "button", [] { return createButtonState (0, 1, 10, 20, 1000, 600); }, "BUTTON",
          head (3, 1, "buttonIndex", 0, 10, 20, 84, 84)
              + std::vector<Property> { real ("opacity", 1.0), flag ("toggle", true),
                                        text ("onImageName", "default_onButton"), text ("onImagePath", asset ("default_onButton.png")),
                                        text ("offImageName", "default_offButton"), text ("offImagePath", asset ("default_offButton.png")),
                                        integer ("numFrames", 0), integer ("onButtonW", 256), integer ("onButtonH", 256),
                                        integer ("offButtonW", 256), integer ("offButtonH", 256), text ("linkID", ""),
                                        text ("panelId", ""), flag ("toggleState", false) }, {} },
        { "label with defaults", [] { return createLabelState (0, 1, 10, 20, 1000, 600); }, "LABEL",
          head (4, 1, "labelIndex", 0, 10, 20, 75, 75)
              + std::vector<Property> { text ("textColor", "ffffffff"), text ("text", "Label"), real ("fontHeight", 15.0),
                                        text ("labelTypeface", "<Sans-Serif>"), text ("panelId", ""), flag ("toggleState", false) }, {} },
        { "label with text", [] { return createLabelState (3, 9, 10, 20, 1000, 600, 22.5, "Cutoff"); }, "LABEL",
          head (4, 9, "labelIndex", 3, 10, 20, 75, 75)
              + std::vector<Property> { text ("textColor", "ffffffff"), text ("text", "Cutoff"), real ("fontHeight", 22.5),
                                        text ("labelTypeface", "<Sans-Serif>"), text ("panelId", ""), flag ("toggleState", false) }, {} },
        { "drop-down", [] { return createDropDownState (0, 1, 10, 20, 1000, 600); }, "DROPDOWN",
          head (5, 1, "dropDownIndex", 0, 10, 20, 90, 25)
              + std::vector<Property> { text ("bgColor", "ff263238"), text ("textColor", "ffffffff"), text ("outlineColor", "ff8e989b"),
                                        text ("arrowColor", "ffffffff"), text ("dropDownTypeface", "<Sans-Serif>"),
                                        flag ("centeredText", false), text ("linkID", "L Out") }, {} },
        { "instrument drop-down", [] { return createInstrumentDropDownState (1, 2, 10, 20, 1000, 600); }, "DROPDOWN",
          head (5, 2, "dropDownIndex", 1, 10, 20, 289, 39)
              + std::vector<Property> { text ("bgColor", "ff263238"), text ("textColor", "ffffffff"), text ("outlineColor", "ff8e989b"),
                                        text ("arrowColor", "ffffffff"), flag ("centeredText", true), text ("linkID", ""),
                                        text ("dropDownTypeface", "<Sans-Serif>") }, {} },
        { "meter", [] { return createMeterState (0, 1, 10, 20, 1000, 600); }, "METER",
          head (6, 1, "meterIndex", 0, 10, 20, 39, 149)
              + std::vector<Property> { real ("opacity", 1.0),
                                        text ("onImageName", "default_onmeter"), text ("onImagePath", asset ("default_onmeter.png")),
                                        text ("offImageName", "default_offmeter"), text ("offImagePath", asset ("default_offmeter.png")),
                                        real ("minReading", -60.0), real ("maxReading", 12.0), text ("linkID", "R Out") }, {} },
        { "VU meter", [] { return createVUMeterState (0, 1, 10, 20, 1000, 600); }, "VUMETER",
          head (7, 1, "vuMeterIndex", 0, 10, 20, 216, 182)
              + std::vector<Property> { real ("opacity", 1.0), text ("stripImageName", "default_vumeter"),
                                        text ("stripImagePath", asset ("default_vumeter.png")), integer ("imageWidth", 256),
                                        integer ("frameHeight", 256), real ("minReading", -60.0), real ("maxReading", 12.0),
                                        text ("linkID", "R Out") }, {} },
        { "keyboard", [] { return createKeyboardState (0, 1, 10, 20, 1000, 600); }, "KEYBOARD",
          head (8, 1, "keyboardIndex", 0, 10, 20, 316, 50)
              + std::vector<Property> { text ("whiteNoteColor", "ffffffff"), text ("blackNoteColor", "ff000000"),
                                        text ("lineColor", "66000000"), text ("keyOverColor", "80ffff00"),
                                        text ("keyDownColor", "ffb6b600"), real ("keyWidth", 0.25),
                                        real ("keyRangeStart", 0.0), real ("keyRangeEnd", 127.0) }, {} },
        { "drum pad", [] { return createDrumPadState (2, 5, 10, 20, 1000, 600); }, "DRUMPAD",
          head (9, 5, "drumIndex", 2, 10, 20, 102, 102)
              + std::vector<Property> { real ("opacity", 1.0), text ("drumImageName", "default_drumpad_bw"),
                                        flag ("colorizeDrumPad", true), text ("drumImagePath", asset ("default_drumpad_bw.png")),
                                        integer ("midiNote", 38), text ("drumPadOffColor", "ff000000"),
                                        text ("drumPadOnColor", "ffffff00"), flag ("toggleState", false) }, {} },
        { "MIDI meter", [] { return createMidiMeterState (0, 1, 10, 20, 1000, 600); }, "MIDIMETER",
          head (10, 1, "midiMeterIndex", 0, 10, 20, 84, 84)
              + std::vector<Property> { real ("opacity", 1.0),
                                        text ("onImageName", "default_onButton"), text ("onImagePath", asset ("default_onButton.png")),
                                        text ("offImageName", "default_offButton"), text ("offImagePath", asset ("default_offButton.png")),
                                        integer ("numFrames", 0), flag ("toggleState", false) }, {} },
        { "vendor button", [] { return createVendorButtonState (0, 1, 10, 20, 1000, 600); }, "VENDORBUTTON",
          head (11, 1, "vendorButtonIndex", 0, 10, 20, 90, 25)
              + std::vector<Property> { text ("buttonOffColor", "ff263238"), text ("buttonOnColor", "ff181f22"),
                                        text ("textOffColor", "ffffffff"), text ("textOnColor", "ffffffff"),
                                        text ("borderColor", "ffffffff"), text ("vendorName", ""), text ("vendorUrl", ""),
                                        flag ("toggleState", false) }, {} },
        { "analyser", [] { return createSpectrumAnalyzerState (0, 1, 10, 20, 1000, 600); }, "ANALYZER",
          head (12, 1, "analyzerIndex", 0, 10, 20, 400, 200)
              + std::vector<Property> { text ("bgColor", "ff263238"), text ("freqColor", "ffffffff") }, {} },
        { "visual EQ", [] { return createVisualEQState (0, 1, 10, 20, 1000, 600); }, "VisualEQ",
          head (14, 1, "visualEQIndex", 0, 10, 20, 400, 200)
              + std::vector<Property> { flag ("enabled", true), integer ("displayMode", 0), flag ("useOpenGL", true),
                                        flag ("showSpectrum", true), flag ("showPreEQ", false), flag ("showPostEQ", true),
                                        real ("spectrumOpacity", 0.5), flag ("showSpectrogram", false),
                                        real ("spectrogramOpacity", (double) 0.3f), flag ("enableGlow", true),
                                        real ("glowIntensity", (double) 0.6f), flag ("enableGradient", true),
                                        real ("gradientOpacity", (double) 0.3f), flag ("enableAnimations", true),
                                        real ("animationSpeed", 1.0) }, {} },
        { "expansion browser", [] { return createExpansionBrowserState (0, 1, 10, 20, 1000, 600); }, "ASSETBROWSER",
          { integer ("guiType", 15), integer ("compIndex", 1), integer ("browserIndex", 0), text ("browserMode", "expansion"),
            integer ("x", 10), integer ("y", 20), integer ("w", 400), integer ("h", 300), real ("opacity", 1.0),
            text ("linkID", ""), text ("panelId", "") }, {} },

        { "tabbed container", [] { return createTabbedContainerState (4, 6, 1200, -30, 700, 900); }, "TABBEDCONTAINER",
          head (13, 6, "tabbedContainerIndex", 4, 1200, -30, 700, 900)
              + std::vector<Property> { real ("opacity", 1.0), integer ("activeTabIndex", 0) }, { "TABS" } },
        { "default static image", [] { return createStaticImageState (1, 2, -10, 5, 300, 300); }, "STATICIMAGE",
          { text ("staticImageName", "default_static"), text ("staticImagePath", asset ("default_static.png")),
            integer ("x", -10), integer ("y", 5), integer ("w", 300), integer ("h", 300), flag ("hueSaturationOn", false),
            real ("hue", 50.0), real ("saturation", 50.0), real ("lightness", 0.0), integer ("staticImageIndex", 1),
            integer ("compIndex", 2), text ("panelId", ""), flag ("toggleState", false) }, {} },
        { "static image of a file", [picture] { return createStaticImageState (picture, 0, 3, 4, 5, 6, 7); }, "STATICIMAGE",
          { text ("staticImageName", "Brushed_Steel"), text ("staticImagePath", picture.getFullPathName()),
            integer ("x", 4), integer ("y", 5), integer ("w", 6), integer ("h", 7), flag ("hueSaturationOn", false),
            real ("hue", 50.0), real ("saturation", 50.0), real ("lightness", 0.0), integer ("staticImageIndex", 0),
            integer ("compIndex", 3), text ("panelId", ""), flag ("toggleState", false) }, {} },
        { "LED", [] { return createLEDState (2, 9, 1500, 30); }, "LED",
          { integer ("x", 1500), integer ("y", 30), integer ("w", 50), integer ("h", 50), integer ("compIndex", 9),
            integer ("ledIndex", 2) }, {} },
        { "panel", [] { return createPanelContainerState (1, 40, 50, "layer_77"); }, "PanelContainer",
          { integer ("index", 1), integer ("x", 40), integer ("y", 50), integer ("width", 200), integer ("height", 150),
            text ("title", "Panel 2"), flag ("expanded", true), flag ("visible", true), text ("panelId", {}),
            text ("panelToggleGroup", ""), text ("layerID", "layer_77") }, {} },

        { "custom knob", [] { return createCustomKnobState (1, 2, 3, 4, 61, 60, "/a/strip.png", "strip", 128, 100, "Gain", true); }, "KNOB",
          head (1, 2, "knobIndex", 1, 3, 4, 61, 60)
              + std::vector<Property> { text ("stripImagePath", "/a/strip.png"), text ("stripImageName", "strip"), real ("opacity", 1.0),
                                        integer ("imageWidth", 128), integer ("frameHeight", 100), text ("linkID", "Gain"),
                                        flag ("useLayerLinkID", true) },
          { "LAYERLINKIDS" } },
        { "custom fader", [] { return createCustomFaderState (1, 2, 3, 4, 36, 174, "cap", "/a/cap.png", "Attack", false); }, "FADER",
          head (2, 2, "faderIndex", 1, 3, 4, 36, 174)
              + std::vector<Property> { text ("faderImageName", "cap"), text ("faderImagePath", "/a/cap.png"), real ("opacity", 1.0),
                                        text ("linkID", "Attack"), flag ("useLayerLinkID", false) },
          { "LAYERLINKIDS" } },
        { "custom label", [] { return createCustomLabelState (1, 2, 3, 4, 60, 27, "ff112233", "Rate", 15.0f); }, "LABEL",
          head (4, 2, "labelIndex", 1, 3, 4, 60, 27)
              + std::vector<Property> { text ("textColor", "ff112233"), text ("text", "Rate"), real ("fontHeight", 15.0),
                                        text ("labelTypeface", "Arial Regular"), text ("panelId", ""), flag ("toggleState", false) }, {} },
        { "custom drop-down", [] { return createCustomDropDownState (1, 2, 3, 4, 81, 29, "ffffffff", "263238", "ff8e989b", "ffffffff", "LFO Type"); },
          "DROPDOWN",
          head (5, 2, "dropDownIndex", 1, 3, 4, 81, 29)
              + std::vector<Property> { text ("textColor", "ffffffff"), text ("bgColor", "263238"), text ("outlineColor", "ff8e989b"),
                                        text ("arrowColor", "ffffffff"), text ("dropDownTypeface", "Arial Regular"),
                                        flag ("centeredText", true), text ("linkID", "LFO Type") }, {} },
        { "custom keyboard", [] { return createCustomKeyboardState (0, 4, 89, 507, 805, 90, 0.704f, 56.0f, 74.0f,
                                                                    "ffffff", "ff000000", "66000000", "8029564c", "ff5effe0"); },
          "KEYBOARD",
          { integer ("guiType", 8), integer ("keyboardIndex", 0), integer ("compIndex", 4), integer ("x", 89), integer ("y", 507),
            integer ("w", 805), integer ("h", 90), real ("keyRangeStart", 56.0), real ("keyRangeEnd", 74.0),
            text ("whiteNoteColor", "ffffff"), text ("blackNoteColor", "ff000000"), text ("lineColor", "66000000"),
            text ("keyOverColor", "8029564c"), text ("keyDownColor", "ff5effe0"), real ("keyWidth", (double) 0.704f) }, {} },
        { "custom analyser", [] { return createCustomSpectrumAnalyzerState (0, 13, 166, 14, 629, 69, "263238", "ffffffff"); }, "ANALYZER",
          { integer ("guiType", 12), integer ("analyzerIndex", 0), integer ("compIndex", 13), integer ("x", 166),
            integer ("y", 14), integer ("w", 629), integer ("h", 69), text ("bgColor", "263238"), text ("freqColor", "ffffffff") }, {} },
    };
}

// Writes a filled image whose size is its mark: tests give their images different dimensions and
// recognise them by those after decoding. The function returns void because ASSERT_TRUE needs
// that, and a failed assertion leaves this helper only, not the test that called it.
void writeImage (const juce::File& file, int width, int height, juce::ImageFileFormat& format)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    // An opaque fill keeps the content plain for both formats used here, PNG and JPEG, the latter
    // having no alpha channel.
    image.clear (image.getBounds(), juce::Colours::orange);
    ASSERT_TRUE (writeImageFile (image, file, format));
}

// Turns the stored text back into the bytes of the image file. MemoryBlock reads JUCE's own
// encoding, a byte count, a dot and then the data, which differs from standard Base64, so a
// general Base64 decoder cannot take its place.
juce::MemoryBlock decode (const juce::var& imageData)
{
    juce::MemoryBlock bytes;
    // EXPECT is used because the function returns a value and the ASSERT macros work only in
    // functions returning void. After a failure the caller still gets a block, so it should check
    // the size before indexing.
    EXPECT_TRUE (bytes.fromBase64Encoding (imageData.toString()));
    return bytes;
}

/** Points the per-user application data at a temporary folder for the life of the object. */
struct ScopedAppData
{
    // Members are constructed before the constructor body runs, so the temporary folder already
    // exists when it is handed over as the application data folder.
    ScopedAppData() { Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, temp.getFile()); }
    // Runs before the temp member is destroyed, so the override is reset while its folder still
    // exists. It sets {} and does not bring back an earlier value, which means two of these
    // objects must not overlap: the first to go would end the override for both.
    ~ScopedAppData() { Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, {}); }

    Velmora::Testing::TempFolder temp;
};

// Tells whether an assets folder sits in one of three places under the executable's folder or one
// of its ancestors. The face tests ask this because they want to supply their own small images
// through the application data folder, and that works only when no such folder is near.
bool assetsLieNearExecutable()
{
    auto folder = Velmora::Platform::getExecutableFile().getParentDirectory();

    // Eight folders are examined: the one holding the executable at i = 0, then seven levels up.
    // The step expression moves to the parent after each round, so the three relative paths are
    // tried at a level before going higher.
    for (int i = 0; i < 8; ++i, folder = folder.getParentDirectory())
        for (const auto* relative : { "Assets", "Resources/Assets", "Contents/Resources/Assets" })
            if (folder.getChildFile (relative).isDirectory())
                return true;

    return false;
}
}

//==============================================================================
TEST (GUITree, EveryBuilderSetsItsPropertiesWithTheirKindsInOrder)
{
    // The vector returned by builderCases() lives until the loop ends, so c can safely refer to a
    // row in it.
    for (const auto& c : builderCases())
    {
        // The label is what identifies the row in a failure message, as every row goes through the
        // same three checks.
        SCOPED_TRACE (c.label);
        // Built after the trace is set, so failures reported while building also carry the label.
        const auto node = c.build();
        EXPECT_EQ (node.getType().toString(), c.type);
        expectProperties (node, c.properties);
        EXPECT_EQ (childTypes (node), c.children);
    }
}

TEST (GUITree, KnobsAndFadersCarryOneEmptyLayerLink)
{
    // ValueTree is a handle to shared, reference-counted data, so the copies in this list refer to
    // the nodes the builders made. Both the standard and the custom variants are listed, as they
    // are separate builders that must agree on this child.
    for (const auto& element : { createKnobState (0, 1, 0, 0, 1000, 600), createFaderState (0, 1, 0, 0, 1000, 600),
                                 createCustomKnobState (0, 1, 0, 0, 9, 9, "", "", 1, 1, "Gain", false),
                                 createCustomFaderState (0, 1, 0, 0, 9, 9, "", "", "Attack", false) })
    {
        SCOPED_TRACE (element.getType().toString().toStdString());
        const auto links = element.getChildWithName (IDs::LAYERLINKIDS);
        // Asserted first because the lines below read child 0; for an index out of range getChild
        // returns an invalid tree, which would give misleading follow-up failures.
        ASSERT_EQ (links.getNumChildren(), 1);
        EXPECT_TRUE (links.getChild (0).hasType (IDs::LINKID));
        EXPECT_EQ (links.getChild (0)[IDs::linkID].toString(), "");
    }
}

// Checks how the requested position and the default size are fitted to the parent. The rows agree
// with an upper limit for x and y of parent size minus element size, but not less than 50, and a
// lower limit of 0.
TEST (GUITree, StandardBuildersKeepElementsInsideTheirParent)
{
    // A row holds the requested position and parent size, then the rectangle expected back. The
    // numbers are positional: four inputs followed by four results.
    struct Case
    {
        const char* label;
        // The common signature leaves out the element and component indices, which have no part in
        // the fitting; the lambdas below fix them at 0 and 1.
        std::function<juce::ValueTree (int x, int y, int parentW, int parentH)> build;
        int x, y, parentW, parentH;
        int expectedX, expectedY, expectedW, expectedH;
    };

    // The four builders stand for different default sizes: the knob is 54 by 54, the VU meter 216
    // by 182, the keyboard 316 by 50 and the browser 400 by 300.
    const auto knob = [] (int x, int y, int pw, int ph) { return createKnobState (0, 1, x, y, pw, ph); };
    const auto vuMeter = [] (int x, int y, int pw, int ph) { return createVUMeterState (0, 1, x, y, pw, ph); };
    const auto keyboard = [] (int x, int y, int pw, int ph) { return createKeyboardState (0, 1, x, y, pw, ph); };
    const auto browser = [] (int x, int y, int pw, int ph) { return createExpansionBrowserState (0, 1, x, y, pw, ph); };

    // Far corner: 1000 - 54 = 946 and 600 - 54 = 546. In a 70 wide parent the knob's limit would
    // be 16, so 50 applies and the knob reaches from 50 to 104. The VU meter shrinks to 100 by 100
    // in a parent of that size; asked for 500 it lands at 50, asked for 20 it stays at 20. The
    // keyboard gives way in width, 316 to 200, but keeps its height of 50 even in a parent 30
    // high.
    const Case cases[] = {
        { "knob past the far corner", knob, 990, 590, 1000, 600, 946, 546, 54, 54 },
        { "knob before the origin", knob, -5, -5, 1000, 600, 0, 0, 54, 54 },
        { "VU meter in a small parent, far", vuMeter, 500, 500, 100, 100, 50, 50, 100, 100 },
        { "VU meter in a small parent, near", vuMeter, 20, 30, 100, 100, 20, 30, 100, 100 },
        { "knob in a parent narrower than itself plus 50 may stick out", knob, 80, 80, 70, 70, 50, 50, 54, 54 },
        { "keyboard in a low parent stays 50 high", keyboard, 0, 40, 200, 30, 0, 40, 200, 50 },
        { "keyboard in a tall parent stays 50 high", keyboard, 10, 900, 1000, 600, 10, 550, 316, 50 },
        { "keyboard 50 high in a parent just as high", keyboard, 0, 5, 1000, 50, 0, 5, 316, 50 },
        { "browser fits a large parent", browser, 600, 300, 1000, 600, 600, 300, 400, 300 },
        { "browser pushed back from the right edge", browser, 700, 400, 1000, 600, 600, 300, 400, 300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Position and parent size are passed through in the order of the fields; swapping a pair
        // would still compile, as they are all ints.
        const auto node = c.build (c.x, c.y, c.parentW, c.parentH);
        EXPECT_EQ ((int) node[IDs::x], c.expectedX);
        EXPECT_EQ ((int) node[IDs::y], c.expectedY);
        EXPECT_EQ ((int) node[IDs::w], c.expectedW);
        EXPECT_EQ ((int) node[IDs::h], c.expectedH);
    }
}

// An omitted link and an empty link are different states: the first leaves the property out, the
// second stores it with an empty value. Code that asks hasProperty sees the difference, while code
// that just reads the text does not.
TEST (GUITree, CustomDropDownStoresItsLinkOnlyWhenOneIsGiven)
{
    const auto withoutLink = createCustomDropDownState (0, 1, 0, 0, 80, 30, "ffffffff", "263238", "ff8e989b", "ffffffff");
    EXPECT_FALSE (withoutLink.hasProperty (IDs::linkID));

    const auto emptyLink = createCustomDropDownState (0, 1, 0, 0, 80, 30, "ffffffff", "263238", "ff8e989b", "ffffffff", "");
    // Presence has to be settled first, since reading a property that does not exist also yields
    // an empty string and the next check alone would accept it.
    ASSERT_TRUE (emptyLink.hasProperty (IDs::linkID));
    EXPECT_EQ (emptyLink[IDs::linkID].toString(), "");
    // The link is the last property added, so leaving it out does not shift the position of the
    // others.
    EXPECT_EQ (emptyLink.getPropertyName (emptyLink.getNumProperties() - 1), IDs::linkID);
}

// The note follows from the pad's own index: 0 gives 36 and 7 gives 43. The component index passed
// beside it is one higher here, so a builder that used the wrong one of the two would be off by
// one.
TEST (GUITree, DrumPadsPlayConsecutiveNotesFrom36)
{
    for (int index = 0; index < 8; ++index)
    {
        SCOPED_TRACE (index);
        EXPECT_EQ ((int) createDrumPadState (index, index + 1, 0, 0, 1000, 600)[IDs::midiNote], 36 + index);
    }
}

// Page ids carry the container's number as well as the page's, for example container_0_tab_2 and
// container_1_tab_0. Without the container part the pages of a second container would repeat the
// ids of the first.
TEST (GUITree, TabbedContainersGetThreePagesWithIdsUniqueAcrossTheFace)
{
    // Declared outside the loop so it gathers the ids of both containers; a set drops duplicates,
    // which is what the final count relies on.
    std::set<juce::String> ids;

    for (int container = 0; container < 2; ++container)
    {
        const auto tabs = createTabbedContainerState (container, container + 1, 0, 0, 400, 300).getChildWithName (IDs::TABS);
        // Stops before the pages are read by index, and also fixes that a new container starts
        // with exactly three.
        ASSERT_EQ (tabs.getNumChildren(), 3);

        // One colour for each page, by position; the page count and this array have to change
        // together.
        const char* colours[] = { "ff263238", "ff37474f", "ff455a64" };

        for (int i = 0; i < 3; ++i)
        {
            const auto tab = tabs.getChild (i);
            SCOPED_TRACE (i);
            EXPECT_TRUE (tab.hasType (IDs::TAB));
            // The id counts pages from 0 but the visible name counts from 1, so the first page is
            // tab_0 and "Page 1".
            expectProperties (tab, { text ("tabId", "container_" + juce::String (container) + "_tab_" + juce::String (i)),
                                     text ("tabName", "Page " + juce::String (i + 1)), text ("tabColor", colours[i]) });
            ids.insert (tab[IDs::tabId].toString());
        }
    }

    // Two containers with three pages each. Any id used twice would make the set smaller than 6.
    EXPECT_EQ (ids.size(), 6u);
}

// These ids differ from run to run, so their shape is checked here and not their value. The
// builder table leaves the same properties open with {}.
TEST (GUITree, GeneratedIdentifiersHaveTheirForm)
{
    const auto layerID = createGUILayerState ("A", 0)[IDs::layerID].toString();
    EXPECT_TRUE (layerID.startsWith ("layer_"));
    // The part after the underscore is a number that may be negative: from "layer_-42" this takes
    // "-42", removes the minus sign and checks that digits remain.
    EXPECT_TRUE (layerID.fromFirstOccurrenceOf ("_", false, false).trimCharactersAtStart ("-").containsOnly ("0123456789"));

    const auto groupID = createGUILayerGroupState ("G")[IDs::layerGroupID].toString();
    EXPECT_TRUE (groupID.startsWith ("layerGroup_"));

    // Both calls get identical arguments, so a difference between the two ids can only come from
    // the builder generating a new one each time.
    const auto first = createPanelContainerState (0, 0, 0, {})[IDs::panelId].toString();
    const auto second = createPanelContainerState (0, 0, 0, {})[IDs::panelId].toString();
    // 32 lower-case hexadecimal digits, the text form of 16 bytes, without separators.
    EXPECT_EQ (first.length(), 32);
    EXPECT_TRUE (first.containsOnly ("0123456789abcdef"));
    EXPECT_NE (first, second);
}

// Covers four inputs: a PNG, a JPEG, a file that exists but is no image, and one that does not
// exist. The last two still get a node with their name and scale, only with empty data, so later
// code must be ready for an image entry that holds no picture.
TEST (GUITree, ImagesAreStoredAsEncodedTextAndUnreadableFilesLeaveEmptyData)
{
    Velmora::Testing::TempFolder folder;
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    writeImage (folder / "knob_strip.png", 8, 24, png);
    // The upper-case extension has to be recognised and removed like a lower-case one: the node is
    // called Photo.
    writeImage (folder / "Photo.JPG", 10, 6, jpeg);
    ASSERT_TRUE ((folder / "broken.png").replaceWithText ("not an image"));

    auto images = createImagesState();
    // No scale is passed, so the default of 1.0 is expected; the next two calls pass their own.
    addImageFileToImagesState (images, folder / "knob_strip.png");
    addImageFileToImagesState (images, folder / "Photo.JPG", 0.25);
    addImageFileToImagesState (images, folder / "broken.png", 0.5);
    addImageFileToImagesState (images, folder / "missing.png");

    // The order is that of the calls, with the unreadable files in their places. The parentheses
    // around the vector keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_EQ (childTypes (images), (std::vector<juce::String> { "knob_strip", "Photo", "broken", "missing" }));

    // The size shows that the right picture was stored. The first byte shows its format, since a
    // PNG file starts with 0x89 and a JPEG file with 0xff, so the JPEG is seen to stay a JPEG.
    struct Expected { double scale; int width, height; juce::uint8 firstByte; };
    const Expected expected[] = { { 1.0, 8, 24, 0x89 }, { 0.25, 10, 6, 0xff } };   // PNG, then JPEG

    for (int i = 0; i < 2; ++i)
    {
        const auto child = images.getChild (i);
        SCOPED_TRACE (child.getType().toString().toStdString());
        // The data is left open here because the encoded text depends on the image writer; it is
        // decoded and examined below.
        expectProperties (child, { real ("imageScale", expected[i].scale), text ("imageData", {}) });

        const auto bytes = decode (child[IDs::imageData]);
        // Indexing a MemoryBlock is not bounds-checked, so the size must be known before byte 0 is
        // read.
        ASSERT_GT (bytes.getSize(), 2u);
        EXPECT_EQ ((juce::uint8) bytes[0], expected[i].firstByte);

        // Loads from memory and detects the format from the bytes, so one call serves both the PNG
        // and the JPEG.
        const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        EXPECT_EQ (image.getWidth(), expected[i].width);
        EXPECT_EQ (image.getHeight(), expected[i].height);
    }

    for (int i = 2; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (images.getChild (i)[IDs::imageData].toString(), "");
    }

    // The scale given by the caller is kept even though the file could not be read.
    EXPECT_EQ ((double) images.getChild (2)[IDs::imageScale], 0.5);

    // A file without a name cannot name a node: nothing is appended.
    EXPECT_FALSE (addImageFileToImagesState (images, juce::File()).isValid());
    // Confirms that the rejected call left the list as it was and did not add a nameless entry
    // before returning an invalid tree.
    EXPECT_EQ (images.getNumChildren(), 4);
}

// An image's name becomes the type of its node, so characters that do not suit a node name have to
// be replaced. The test follows such names from the file through the element and the embedded
// image to a saved and reloaded project.
TEST (GUITree, ImageNamesFromAnyFileNameKeepTheProjectReadable)
{
    struct Case { const char* fileName; const char* name; };
    // One replaced character gives one underscore, and runs are not merged: <a>"b" becomes _a__b_.
    // The u-umlaut is two bytes but one character, so it gives a single underscore. Only the last
    // extension goes, so .v1 stays. When adding rows with \x escapes, remember that a following
    // letter a to f or a digit would be read as part of the escape; the n here is not.
    const Case cases[] = {
        { "Brushed Steel.png", "Brushed_Steel" },
        { "knob&1.png", "knob_1" },
        { "Gr\xc3\xbcn.png", "Gr_n" },
        { "<a>\"b\".png", "_a__b_" },
        { "fader-cap_2.v1.png", "fader-cap_2.v1" },   // already safe: unchanged
        { "01_knob.png", "01_knob" },
    };

    Velmora::Testing::TempFolder folder;
    auto project = createBlankAppState();
    // gui and images are handles into the project's own data, so nodes added through them in the
    // loop become part of the project saved below.
    auto gui = project.getChild (1);
    auto images = gui.getChildWithName (IDs::IMAGES);

    for (const auto& c : cases)
    {
        // The wrapper tells juce::String that the bytes are UTF-8; its plain char constructor is
        // meant for ASCII text. The files are not created, which keeps names that some systems
        // forbid usable here: only the name matters.
        const auto file = folder.getFile().getChildFile (juce::String (juce::CharPointer_UTF8 (c.fileName)));
        SCOPED_TRACE (c.fileName);
        EXPECT_EQ (imageNameForFile (file), c.name);

        // The element and the embedded image agree on the name the face looks up.
        const auto element = createStaticImageState (file, 0, 1, 0, 0, 10, 10);
        EXPECT_EQ (element[IDs::staticImageName].toString(), c.name);
        // The call returns the node it appended, whose type is the name to compare. As the file
        // does not exist the node has no image data, and that is enough for this test.
        EXPECT_EQ (addImageFileToImagesState (images, file).getType().toString(), c.name);
        // The null argument means the change is made without an undo manager.
        gui.appendChild (element, nullptr);
    }

    // With the loop done the project holds all the cleaned names, both as node types and as
    // property values, so a single round trip covers the whole table.
    const auto file = folder / "Names.vlmra";
    ASSERT_TRUE (ProjectFile::save (project, file).wasOk());
    const auto loaded = ProjectFile::load (file);
    ASSERT_TRUE (loaded.wasOk()) << loaded.result.getErrorMessage();
    // Compares types, properties and children through the whole tree, not just the names changed
    // above.
    EXPECT_TRUE (loaded.tree.isEquivalentTo (project));
}

//==============================================================================
TEST (GUITree, WholeProjectBuildersPutTheInstrumentFirstAndTheirFaceSecond)
{
    // The three project builders share one layout, which other code may index by position:
    // instrument at 0, face at 1, and within the face layers at 0 and images at 1.
    struct Case { const char* label; std::function<juce::ValueTree()> build; };
    const Case cases[] = { { "green default", createGreenDefaultAppState },
                           { "blank", createBlankAppState },
                           { "empty", createEmptyAppState } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto project = c.build();
        EXPECT_TRUE (project.hasType (IDs::VELMORA_STATE));
        // The version is written out here, so it has to be updated whenever the project builders
        // start to write another one.
        EXPECT_EQ (project[IDs::velmoraVersion].toString(), "2.5.0");
        ASSERT_EQ (project.getNumChildren(), 2);
        EXPECT_TRUE (project.getChild (0).hasType (IDs::INSTRUMENT));

        const auto gui = project.getChild (1);
        EXPECT_TRUE (gui.hasType (IDs::GUI));
        // A lower bound and not an exact count, because the default face has its elements after
        // these two nodes while the blank and empty faces have none.
        ASSERT_GE (gui.getNumChildren(), 2);
        EXPECT_TRUE (gui.getChild (0).hasType (IDs::LAYERS));
        EXPECT_TRUE (gui.getChild (1).hasType (IDs::IMAGES));
    }

    // The blank face is the new-project face; the empty one drops the background image.
    EXPECT_TRUE (createBlankAppState().getChild (1).isEquivalentTo (createBlankGUI()));

    const auto empty = createEmptyAppState().getChild (1);
    // The empty face still has its layers and images nodes, so code that looks them up works on it
    // as on the others.
    EXPECT_EQ (empty.getNumChildren(), 2);
    EXPECT_EQ (empty[IDs::bgImageName].toString(), "");
    EXPECT_EQ (empty[IDs::bgImagePath].toString(), "");
    EXPECT_FALSE ((bool) empty[IDs::bgImageOnOff]);
    // The background properties are blanked, not removed. The count is needed to show this, since
    // a missing property would also read as an empty text and as false in the checks above.
    EXPECT_EQ (empty.getNumProperties(), createBlankGUI().getNumProperties());
}

// Pins the default face element by element. Position in the table, position in the tree and
// compIndex move together, so inserting an element in the middle shifts every later row, and the
// fixed offsets used at the end of the test as well.
TEST (GUITree, DefaultFaceHoldsItsSixtyTwoElementsInDrawingOrder)
{
    const auto gui = createGreenDefaultAppState().getChild (1);

    EXPECT_EQ (gui[IDs::bgColor].toString(), "ff5ca47e");
    EXPECT_FALSE ((bool) gui[IDs::bgImageOnOff]);
    EXPECT_EQ ((int) gui[IDs::guiW], 1000);
    EXPECT_EQ ((int) gui[IDs::guiH], 600);
    // Compares just the number of properties, as the values of this face differ from those of
    // createGUIState: its height is 600, not 492.
    EXPECT_EQ (gui.getNumProperties(), createGUIState().getNumProperties());

    // For static images the content is the image name. Types with neither a name, a link nor a
    // text, which are drum pads, the keyboard and the analyser, carry an empty string that is not
    // compared.
    struct Row { const char* type; int x, y, w, h; const char* content; };   // content: link or label text
    const Row rows[] = {
        { "STATICIMAGE", 0, 1, 94, 588, "regular_01" }, { "STATICIMAGE", 896, 0, 94, 600, "regular_10" },
        { "DRUMPAD", 83, 395, 102, 102, "" }, { "KEYBOARD", 89, 507, 805, 90, "" },
        { "DRUMPAD", 185, 395, 102, 102, "" }, { "DRUMPAD", 287, 395, 102, 102, "" }, { "DRUMPAD", 389, 395, 102, 102, "" },
        { "DRUMPAD", 491, 395, 102, 102, "" }, { "DRUMPAD", 593, 395, 102, 102, "" }, { "DRUMPAD", 695, 395, 102, 102, "" },
        { "DRUMPAD", 797, 395, 102, 102, "" },
        { "LABEL", 370, 88, 224, 50, "VELMORA" }, { "ANALYZER", 166, 14, 629, 69, "" },
        { "STATICIMAGE", 388, 206, 30, 157, "mixer_metter" }, { "STATICIMAGE", 437, 206, 30, 157, "mixer_metter" },
        { "STATICIMAGE", 487, 206, 30, 157, "mixer_metter" }, { "STATICIMAGE", 538, 206, 30, 157, "mixer_metter" },
        { "LABEL", 374, 368, 57, 33, "A" }, { "LABEL", 425, 368, 57, 33, "D" }, { "LABEL", 475, 368, 57, 33, "S" },
        { "LABEL", 527, 368, 57, 33, "R" },
        { "STATICIMAGE", 655, 215, 60, 60, "Eph_metal_dark" }, { "STATICIMAGE", 749, 215, 60, 60, "Eph_metal_dark" },
        { "STATICIMAGE", 655, 310, 60, 60, "Eph_metal_dark" }, { "STATICIMAGE", 749, 310, 60, 60, "Eph_metal_dark" },
        { "STATICIMAGE", 136, 215, 60, 60, "Eph_metal_dark" }, { "STATICIMAGE", 230, 215, 60, 60, "Eph_metal_dark" },
        { "STATICIMAGE", 136, 310, 60, 60, "Eph_metal_dark" }, { "STATICIMAGE", 230, 310, 60, 60, "Eph_metal_dark" },
        { "STATICIMAGE", 136, 123, 60, 60, "Eph_metal_dark" }, { "STATICIMAGE", 230, 124, 60, 60, "Eph_metal_dark" },
        { "LABEL", 137, 283, 60, 27, "Phaser" }, { "LABEL", 219, 283, 85, 28, "Compress" }, { "LABEL", 654, 190, 60, 27, "Glide" },
        { "DROPDOWN", 391, 162, 166, 38, "Preset Select" },
        { "LABEL", 747, 190, 60, 27, "Cutoff" }, { "LABEL", 656, 284, 60, 27, "Rate" }, { "LABEL", 747, 284, 60, 27, "Depth" },
        { "LABEL", 710, 320, 45, 39, "LFO" }, { "LABEL", 134, 94, 60, 27, "Gain" }, { "LABEL", 229, 94, 60, 27, "Reverb" },
        { "LABEL", 135, 185, 60, 27, "Delay" }, { "LABEL", 228, 185, 60, 27, "Chorus" },
        { "DROPDOWN", 643, 117, 81, 29, "Synth Mode" }, { "DROPDOWN", 643, 153, 81, 29, "LFO Type" },
        { "DROPDOWN", 729, 117, 81, 29, "Filter Type" }, { "DROPDOWN", 729, 153, 81, 29, "LFO Routing" },
        { "KNOB", 136, 123, 61, 60, "Gain" }, { "KNOB", 230, 123, 61, 60, "Reverb Mix" }, { "KNOB", 136, 215, 61, 60, "Delay Mix" },
        { "KNOB", 230, 215, 61, 60, "Chorus Mix" }, { "KNOB", 136, 310, 61, 60, "Phaser Mix" },
        { "KNOB", 229, 310, 61, 60, "Compressor Mix" }, { "KNOB", 656, 215, 61, 60, "Glide Time" },
        { "KNOB", 748, 215, 61, 60, "Filter Cutoff" }, { "KNOB", 655, 310, 61, 60, "LFO Rate" }, { "KNOB", 749, 310, 61, 60, "LFO Depth" },
        { "LABEL", 361, 124, 230, 29, "WORKSTATION" },
        { "FADER", 385, 204, 36, 174, "Attack" }, { "FADER", 434, 204, 36, 174, "Decay" }, { "FADER", 485, 204, 36, 174, "Sustain" },
        { "FADER", 536, 204, 36, 174, "Release" },
    };

    // Ties the table to the number 62 used as the loop bound below, so a row added or removed
    // without changing the bound is noticed before anything is read.
    ASSERT_EQ (std::size (rows), 62u);
    // The 2 stands for the layers and images nodes that come ahead of the elements; the same
    // offset appears wherever an element is fetched by its row number.
    ASSERT_EQ (gui.getNumChildren(), 2 + 62);

    // Names the property in which each element type keeps its running number. A type that appears
    // in the rows needs an entry here, because at() throws for an unknown key.
    const std::map<juce::String, const char*> ownIndex = {
        { "STATICIMAGE", "staticImageIndex" }, { "DRUMPAD", "drumIndex" }, { "KEYBOARD", "keyboardIndex" },
        { "LABEL", "labelIndex" }, { "ANALYZER", "analyzerIndex" }, { "DROPDOWN", "dropDownIndex" },
        { "KNOB", "knobIndex" }, { "FADER", "faderIndex" } };

    // Counts how many elements of each type have been met so far. A type seen for the first time
    // starts at 0, as operator[] creates a zero entry.
    std::map<juce::String, int> counts;

    for (int i = 0; i < 62; ++i)
    {
        const auto& row = rows[i];
        const auto element = gui.getChild (2 + i);
        SCOPED_TRACE ("compIndex " + std::to_string (i + 1) + " " + row.type);

        // Fatal on a mismatch, as the remaining checks choose their properties by the row's type
        // and would all fail for an element of another type.
        ASSERT_EQ (element.getType().toString(), row.type);
        // compIndex starts at 1 while the rows start at 0, so the first element has 1 and the last
        // one 62.
        EXPECT_EQ ((int) element[IDs::compIndex], i + 1);
        // Compares, then raises the count for this type. The drum pad at i = 2 is the first of its
        // kind and must have drumIndex 0, though two images come before it; the next pad, at i =
        // 4, must have 1. The increment is sound inside the macro because it evaluates its
        // arguments once.
        EXPECT_EQ ((int) element[ownIndex.at (row.type)], counts[row.type]++);
        EXPECT_EQ ((int) element[IDs::x], row.x);
        EXPECT_EQ ((int) element[IDs::y], row.y);
        EXPECT_EQ ((int) element[IDs::w], row.w);
        EXPECT_EQ ((int) element[IDs::h], row.h);

        const juce::String type (row.type);

        if (type == "LABEL")
        {
            EXPECT_EQ (element[IDs::text].toString(), row.content);
            const auto isTitle = juce::String (row.content) == "VELMORA";
            const auto isSubtitle = juce::String (row.content) == "WORKSTATION";
            // Three sizes: 47 for the title, 23 for the subtitle and 15 for the rest. Only the
            // title also has its own typeface.
            EXPECT_EQ ((double) element[IDs::fontHeight], isTitle ? 47.0 : isSubtitle ? 23.0 : 15.0);
            EXPECT_EQ (element[IDs::labelTypeface].toString(), isTitle ? "Qualy Bold" : "Arial Regular");
            EXPECT_EQ (element[IDs::textColor].toString(), "ffffffff");
        }
        else if (type == "DROPDOWN" || type == "KNOB" || type == "FADER")
        {
            EXPECT_EQ (element[IDs::linkID].toString(), row.content);
            // Every link names a slot of the link table, so the face can bind it.
            EXPECT_GE (getLinkIDIndex (row.content), 0);
            // Knobs and faders store this flag as false. Drop-downs do not get the property from
            // their builder, and a missing property also reads as false, so the one check holds
            // for the three types.
            EXPECT_FALSE ((bool) element[IDs::useLayerLinkID]);
        }
        else if (type == "STATICIMAGE")
        {
            EXPECT_EQ (element[IDs::staticImageName].toString(), row.content);
            // The file name is the image name plus .png, so for this face the name and the path
            // have to be changed together.
            EXPECT_EQ (element[IDs::staticImagePath].toString(), asset ((juce::String (row.content) + ".png").toRawUTF8()));
        }
        else if (type == "DRUMPAD")
        {
            // The same rule as for a single drum pad, applied to the pad's stored index, so the
            // eight pads run from note 36 to 43.
            EXPECT_EQ ((int) element[IDs::midiNote], 36 + (int) element[IDs::drumIndex]);
        }
    }

    // The styling the rows leave out.
    const auto dropDown = gui.getChild (2 + 34);
    // Element 34 is the "Preset Select" drop-down. It stands for the other four, whose rows check
    // position and link but not colours or typeface.
    EXPECT_EQ (dropDown[IDs::bgColor].toString(), "263238");
    EXPECT_EQ (dropDown[IDs::outlineColor].toString(), "ff8e989b");
    EXPECT_EQ (dropDown[IDs::dropDownTypeface].toString(), "Arial Regular");
    EXPECT_TRUE ((bool) dropDown[IDs::centeredText]);

    // Row 47, counted from 0, is the first knob, the one linked to "Gain".
    const auto knob = gui.getChild (2 + 47);
    EXPECT_EQ (knob[IDs::stripImageName].toString(), "default_knob");
    EXPECT_EQ (knob[IDs::stripImagePath].toString(), asset ("default_knob.png"));
    EXPECT_EQ ((int) knob[IDs::imageWidth], 256);
    EXPECT_EQ ((int) knob[IDs::frameHeight], 256);

    // Row 58 is the first fader, the one linked to "Attack".
    const auto fader = gui.getChild (2 + 58);
    EXPECT_EQ (fader[IDs::faderImageName].toString(), "default_vertfader");
    EXPECT_EQ (fader[IDs::faderImagePath].toString(), asset ("default_vertfader.png"));

    // Row 3 is the only keyboard of the face, placed between the first and the second drum pad.
    const auto keyboard = gui.getChild (2 + 3);
    // The width comes from a float, so the expected value must go through float as well; a plain
    // 0.704 is a different double.
    EXPECT_EQ ((double) keyboard[IDs::keyWidth], (double) 0.704f);
    EXPECT_EQ ((double) keyboard[IDs::keyRangeStart], 56.0);
    EXPECT_EQ ((double) keyboard[IDs::keyRangeEnd], 74.0);
}

// The face has sixteen static images but uses four different pictures, so four embedded entries
// are expected, ordered by where each picture first appears among the elements.
TEST (GUITree, DefaultFaceEmbedsEachImageOnceInOrderOfFirstUse)
{
    // With such a folder nearby the images written below might not be the ones used, and the
    // checks on their size would say nothing about the builder.
    if (assetsLieNearExecutable())
        GTEST_SKIP() << "an assets folder lies near the test executable";

    ScopedAppData appData;
    const auto assets = appData.temp / "Velmora/Assets";
    ASSERT_TRUE (assets.createDirectory());
    // Makes sure the lookup really ends in the temporary folder before relying on it. The folder
    // has to be created first, which is why this follows createDirectory.
    ASSERT_EQ (FileUtil::getAssetsFile(), assets);

    juce::PNGImageFormat png;
    // In the order of first use on the face. The array serves three purposes by index: the files
    // to write, the node types and, with i, the expected widths.
    const char* names[] = { "regular_01", "regular_10", "mixer_metter", "Eph_metal_dark" };

    for (int i = 0; i < 4; ++i)
        writeImage (assets.getChildFile (juce::String (names[i]) + ".png"), 4 + i, 3, png);

    // Built only after the files are in place, since the builder reads the images while it creates
    // the project.
    const auto project = createGreenDefaultAppState();
    const auto images = project.getChild (1).getChildWithName (IDs::IMAGES);
    // Belongs to the names by index and is compared exactly, so a scale changed in the builder has
    // to be changed here digit for digit.
    const double scales[] = { 0.6103896, 0.6103896, 0.6818182, 0.05859375 };

    ASSERT_EQ (images.getNumChildren(), 4);

    for (int i = 0; i < 4; ++i)
    {
        const auto child = images.getChild (i);
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (child.getType().toString(), names[i]);
        EXPECT_EQ ((double) child[IDs::imageScale], scales[i]);

        const auto bytes = decode (child[IDs::imageData]);
        // The files were written 4, 5, 6 and 7 pixels wide, so the width proves that each name got
        // its own picture and not a neighbour's.
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize()).getWidth(), 4 + i);
    }

    // Static images name the embedded images by the same text.
    std::set<juce::String> named;

    // Goes through the direct children of the face, where the static images are; repeated names
    // fall together in the set.
    for (const auto& element : project.getChild (1))
        if (element.hasType (IDs::STATICIMAGE))
            named.insert (element[IDs::staticImageName].toString());

    EXPECT_EQ (named, (std::set<juce::String> { "regular_01", "regular_10", "mixer_metter", "Eph_metal_dark" }));
}

TEST (GUITree, DefaultFaceColoursReadByTheColourTextRule)
{
    // The six-digit defaults ("263238", "ffffff") carry no alpha digits and are transparent;
    // the overlays are translucent; every other colour of the default face is opaque.
    const std::set<juce::String> translucent = { "66000000", "8029564c" };
    // Taking a colour out of this set moves it to the opaque check below, so the sets have to
    // follow the colour texts that the default face really uses.
    const std::set<juce::String> sixDigits = { "263238", "ffffff" };
    int colours = 0, transparent = 0;

    // getChild returns a handle that keeps the face alive for the loop, even though the project it
    // came from is gone by then. Only the children are visited, so the face's own bgColor is not
    // among the colours counted.
    for (const auto& element : createGreenDefaultAppState().getChild (1))
    {
        for (int i = 0; i < element.getNumProperties(); ++i)
        {
            const auto name = element.getPropertyName (i).toString();

            // Finds colours by the ending of the property name, so a new colour property is
            // covered without a change here as long as its name ends in "Color", with that
            // capital.
            if (! name.endsWith ("Color"))
                continue;

            const auto value = element[element.getPropertyName (i)].toString();
            SCOPED_TRACE ((element.getType().toString() + "." + name + " = " + value).toStdString());
            ++colours;

            // Three outcomes: six-digit texts must read with alpha 0, the listed translucent ones
            // are counted but not compared, and anything else must read with alpha 255.
            if (sixDigits.count (value) != 0)
            {
                EXPECT_EQ (ColourText::toColour (value).getAlpha(), 0);
                ++transparent;
            }
            else if (translucent.count (value) == 0)
            {
                EXPECT_EQ (ColourText::toColour (value).getAlpha(), 0xff);
            }
        }
    }

    // Guards against an empty run: if the face had no elements or the name filter matched nothing,
    // the loop would pass without having checked a colour.
    EXPECT_GT (colours, 20);
    EXPECT_GT (transparent, 0);
}

TEST (GUITree, DefaultFaceReadsBackEqualFromItsProjectFile)
{
    Velmora::Testing::TempFolder folder;
    ScopedAppData appData;
    const auto assets = appData.temp / "Velmora/Assets";

    // When an assets folder is near the executable, its images are left to serve and nothing is
    // written. The round trip does not depend on which images are embedded, so this test goes on
    // where the embedding test has to skip.
    if (! assetsLieNearExecutable())
    {
        ASSERT_TRUE (assets.createDirectory());
        juce::PNGImageFormat png;

        for (const auto* name : { "regular_01", "regular_10", "mixer_metter", "Eph_metal_dark" })
            writeImage (assets.getChildFile (juce::String (name) + ".png"), 5, 5, png);
    }

    auto original = createGreenDefaultAppState();
    // A handle into original, so everything appended through it is saved with the project and
    // takes part in the comparison.
    auto gui = original.getChildWithName (IDs::GUI);
    gui.getChildWithName (IDs::LAYERS).appendChild (createGUILayerState ("Background", 0), nullptr);
    // The default face has none of these types. They add nested pages, generated ids and a range
    // of flags and fractions to the round trip, and the component indices 63 and 64 continue after
    // the 62 elements already there.
    gui.appendChild (createTabbedContainerState (0, 63, 10, 10, 400, 300), nullptr);
    gui.appendChild (createVisualEQState (0, 64, 0, 0, 1000, 600), nullptr);
    gui.appendChild (createPanelContainerState (0, 30, 30, "layer_1"), nullptr);

    const auto file = folder / "Default.vlmra";
    ASSERT_TRUE (ProjectFile::save (original, file).wasOk());
    const auto loaded = ProjectFile::load (file);
    ASSERT_TRUE (loaded.wasOk()) << loaded.result.getErrorMessage();

    // Covers structure and values as a whole; the walk below then checks that the values also come
    // out correctly through the typed readers and names the exact property when one does not.
    EXPECT_TRUE (loaded.tree.isEquivalentTo (original));

    // Read back property by property through the typed readers, in the kind each was built with.
    std::function<void (const juce::ValueTree&, const juce::ValueTree&)> compare =
        [&compare] (const juce::ValueTree& built, const juce::ValueTree& read)
    {
        // The traces of the recursive calls stack up, so a failure lists the chain of node types
        // from the project down to the node concerned.
        SCOPED_TRACE (built.getType().toString().toStdString());
        // Inside a lambda a failed ASSERT ends just this call. The subtree below the mismatch is
        // left out while the comparison of its siblings carries on.
        ASSERT_EQ (read.getType(), built.getType());
        ASSERT_EQ (read.getNumProperties(), built.getNumProperties());

        for (int i = 0; i < built.getNumProperties(); ++i)
        {
            const auto name = built.getPropertyName (i);
            // The built value decides which reader is used, since the kind is known there, whereas
            // the loaded side is reached through TreeValues.
            const auto& value = built[name];
            SCOPED_TRACE (name.toString().toStdString());
            // The position of a property is compared too, so saving and loading has to preserve
            // the order in which the builder set them.
            EXPECT_EQ (read.getPropertyName (i), name);

            // The fallbacks are chosen to expose a missing or unreadable property: the flag's
            // fallback is the opposite of the expected value, and -1 differs from the usual
            // numbers.
            if (value.isInt())         EXPECT_EQ (TreeValues::getInt (read, name, -1), (int) value);
            // The framework writes doubles shortened: a fraction made from a float such as
            // 0.30000001192092896 comes back as 0.3, which is still the same float.
            else if (value.isDouble()) EXPECT_EQ (TreeValues::getFloat (read, name, -1.0f), (float) (double) value);
            else if (value.isBool())   EXPECT_EQ (TreeValues::getBool (read, name, ! (bool) value), (bool) value);
            else                       EXPECT_EQ (TreeValues::getString (read, name), value.toString());
        }

        // Checked before going down, so both sides have a child at every index used in the
        // recursion.
        ASSERT_EQ (read.getNumChildren(), built.getNumChildren());

        for (int i = 0; i < built.getNumChildren(); ++i)
            compare (built.getChild (i), read.getChild (i));
    };

    compare (original, loaded.tree);
}
}
