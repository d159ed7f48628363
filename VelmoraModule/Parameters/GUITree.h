// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Builders of the face half of the project tree:

        GUI (size, background, designer settings)
          LAYERS > LAYER | LAYERGROUP (designer layers, groups nest)
          IMAGES > one child per image, typed by the image name (imageScale, imageData)
          element nodes in drawing order (later children are drawn on top)

    Element nodes: KNOB, FADER, BUTTON, LABEL, DROPDOWN, METER, VUMETER, KEYBOARD, DRUMPAD,
    MIDIMETER, VENDORBUTTON, ANALYZER, TABBEDCONTAINER, VisualEQ, ASSETBROWSER (`guiType` 1 to
    15), STATICIMAGE, LED and PanelContainer (no `guiType`). Each carries `compIndex` (its
    creation number among all elements; not on panels) and an index among its own kind, both
    given by the caller.

    Every builder returns a new free-standing node holding its defaults, set in a fixed order
    (their attribute order in a saved file), without undo. Kinds are fixed per property: ints
    for positions, sizes, indices and counts; doubles for scales, readings and fractions; bools;
    texts for names, paths, links and colours (read colours through ColourText). A tree read
    back from XML holds text only: read it through TreeValues.

    Image paths are full paths into the assets folder (FileUtil::getAssetsFile); an image name
    is the file name without its extension (see imageNameForFile).

    Message thread (the tree is not thread-safe). Only addImageFileToImagesState and the
    image-file form of createStaticImageState read files; the builders that name assets look up
    the assets folder.
*/

//==============================================================================
/** GUI node 1000 by 492 with the default background, designer grid and an empty LAYERS. */
juce::ValueTree createGUIState();

/** The same with `guiH` 600: the face of a new project. */
juce::ValueTree createBlankGUIState();

/** An empty IMAGES node. */
juce::ValueTree createImagesState();

/** createBlankGUIState with an empty IMAGES child after LAYERS. */
juce::ValueTree createBlankGUI();

/** Appends an empty IMAGES child to a GUI node that has none (a face read from a template or a
    skin), so that the pictures a save embeds have a place in the open project. */
void ensureImagesState (juce::ValueTree& gui);

/** The name an image file is known by in the face: imageNameOf the file name without its
    extension. Elements that show the image carry the same name, so look-ups by name match. */
juce::String imageNameForFile (const juce::File& imageFile);

/** The text with every character other than an ASCII letter, a digit, '_', '-' or '.'
    replaced by '_' ("Grün" gives "Gr_n"), so the same length.

    An image name is the node type of the image's IMAGES child, and a node type is written as an
    XML tag: a space, '&' or a non-ASCII letter in it would make the saved project unreadable. */
juce::String imageNameOf (const juce::String& text);

/** Appends a child typed by the image name (imageNameForFile) holding
    `imageScale` and `imageData`: the image from the framework's image cache as base-64 text,
    JPEG for .jpg/.jpeg files and PNG otherwise. A file that cannot be read as an image still
    gets its child, with empty `imageData`. Returns the child; an invalid tree, and nothing
    appended, for a file without a name. */
juce::ValueTree addImageFileToImagesState (juce::ValueTree& imagesState, const juce::File& imageFile,
                                           double scale = 1.0);

/** A LINKID with an empty `linkID`. */
juce::ValueTree createLinkIDState();

/** A LAYERLINKIDS holding one createLinkIDState; the designer adds one per instrument layer. */
juce::ValueTree createLayerLinkIDsState();

/** A designer LAYER (not the instrument's LAYER): visible, unlocked, opaque, with the id
    "layer_" followed by the millisecond counter. Two layers made within the same millisecond
    share an id. */
juce::ValueTree createGUILayerState (const juce::String& layerName, int layerIndex);

/** A designer LAYERGROUP: visible, unlocked, opaque, expanded, with the id "layerGroup_"
    followed by the millisecond counter. Layers inside a group are its children. */
juce::ValueTree createGUILayerGroupState (const juce::String& layerName);

//==============================================================================
/** Standard element builders: (own index, compIndex, x, y, parent width, parent height).

    The element gets its default size, limited to the parent's: w = min(default w, parent w),
    h = min(default h, parent h), except that a keyboard's h is always 50. Then x is limited to
    0 .. max(parent w - w, 50) and y to 0 .. max(parent h - h, 50), so an element may stick out
    of a parent narrower than its size plus 50.
*/
juce::ValueTree createKnobState (int knobIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);
juce::ValueTree createFaderState (int faderIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);
juce::ValueTree createButtonState (int buttonIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);
juce::ValueTree createLabelState (int labelIndex, int compIndex, int x, int y, int parentWidth, int parentHeight,
                                  double fontHeight = 15.0, const juce::String& text = "Label");

/** Linked to "L Out", the link text that the face treats as preset selection. */
juce::ValueTree createDropDownState (int dropDownIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);

/** The larger drop-down with centred text and no link. */
juce::ValueTree createInstrumentDropDownState (int dropDownIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);

/** Meters are linked to "R Out", the link text of the first output channel. */
juce::ValueTree createMeterState (int meterIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);
juce::ValueTree createVUMeterState (int vuMeterIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);

juce::ValueTree createKeyboardState (int keyboardIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);

/** Plays note 36 plus its own index. */
juce::ValueTree createDrumPadState (int drumIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);

juce::ValueTree createMidiMeterState (int midiMeterIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);
juce::ValueTree createVendorButtonState (int vendorButtonIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);
juce::ValueTree createSpectrumAnalyzerState (int analyzerIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);
juce::ValueTree createVisualEQState (int visualEQIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);

/** ASSETBROWSER in "expansion" mode; the designer switches it to "preset". */
juce::ValueTree createExpansionBrowserState (int browserIndex, int compIndex, int x, int y, int parentWidth, int parentHeight);

//==============================================================================
/** Elements placed at the given position and size, unchanged. */

/** With a TABS child of three TAB pages whose `tabId` is "container_<index>_tab_<n>", so the
    ids are unique across a face as long as the containers' own indices are. */
juce::ValueTree createTabbedContainerState (int tabbedContainerIndex, int compIndex, int x, int y, int w, int h);

/** Shows "default_static.png" from the assets folder. */
juce::ValueTree createStaticImageState (int staticImageIndex, int compIndex, int x, int y, int w, int h);

/** Shows the given image file, named by imageNameForFile. */
juce::ValueTree createStaticImageState (const juce::File& imageFile, int staticImageIndex, int compIndex,
                                        int x, int y, int w, int h);

/** An LED 50 by 50 at a point; the designer passes the number of GUI children as compIndex. */
juce::ValueTree createLEDState (int ledIndex, int compIndex, int x, int y);

/** A panel 200 by 150 at a point, titled "Panel <index + 1>", with a fresh random `panelId`
    (32 lower-case hexadecimal digits). Its size is stored as `width` and `height`. */
juce::ValueTree createPanelContainerState (int index, int x, int y, const juce::String& layerID);

//==============================================================================
/** Custom builders, used by the default face: size and styling are given, nothing is clamped.
    Colours are colour texts as stored ("ff263238"; six digits give a transparent colour). */

juce::ValueTree createCustomKnobState (int knobIndex, int compIndex, int x, int y, int w, int h,
                                       const juce::String& stripImagePath, const juce::String& stripImageName,
                                       int imageWidth, int frameHeight,
                                       const juce::String& linkID, bool useLayerLinkID);

juce::ValueTree createCustomFaderState (int faderIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& faderImageName, const juce::String& faderImagePath,
                                        const juce::String& linkID, bool useLayerLinkID);

juce::ValueTree createCustomLabelState (int labelIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& textColour, const juce::String& text, float fontHeight,
                                        const juce::String& typeface = "Arial Regular");

/** The link text "null" (the default) leaves `linkID` out altogether; any other text, the
    empty one included, is stored. */
juce::ValueTree createCustomDropDownState (int dropDownIndex, int compIndex, int x, int y, int w, int h,
                                           const juce::String& textColour, const juce::String& bgColour,
                                           const juce::String& outlineColour, const juce::String& arrowColour,
                                           const juce::String& linkID = "null",
                                           const juce::String& typeface = "Arial Regular",
                                           bool centredText = true);

juce::ValueTree createCustomKeyboardState (int keyboardIndex, int compIndex, int x, int y, int w, int h,
                                           float keyWidth, float keyRangeStart, float keyRangeEnd,
                                           const juce::String& whiteNoteColour, const juce::String& blackNoteColour,
                                           const juce::String& lineColour, const juce::String& keyOverColour,
                                           const juce::String& keyDownColour);

juce::ValueTree createCustomSpectrumAnalyzerState (int analyzerIndex, int compIndex, int x, int y, int w, int h,
                                                   const juce::String& bgColour, const juce::String& freqColour);

//==============================================================================
/** Whole project trees: VELMORA_STATE with `velmoraVersion`, a new INSTRUMENT and a face. */

/** The default face: a green 1000 by 600 instrument with drum pads, a keyboard, an analyser,
    a preset drop-down, effect knobs and envelope faders, with its images from the assets
    folder. The desktop program starts with it. */
juce::ValueTree createGreenDefaultAppState();

/** A new project: createBlankGUI. */
juce::ValueTree createBlankAppState();

/** After the open project is closed: createBlankGUI without a background image. */
juce::ValueTree createEmptyAppState();
