// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/GUITree.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Utils/RegularFileMedia.h"

namespace
{
/** Full path of a file in the assets folder, stored as is even when the file is missing. */
juce::String assetPath (const char* fileName)
{
    // The absolute path is stored, so it names a place on the machine where the element was made.
    // FileUtil::resolveAssetFile can still find the picture elsewhere, because it falls back to
    // the bare file name inside the assets folder.
    return FileUtil::getAssetsFile().getChildFile (fileName).getFullPathName();
}

// Position of the top left corner and size, all whole numbers. Callers fill it by position in
// braces, so the members have to stay in the order x, y, w, h.
struct Bounds
{
    int x, y, w, h;
};

/** The default size limited to the parent, then the position limited so that the element
    stays inside, with at least 50 pixels of room. */
Bounds placeInParent (int x, int y, int defaultW, int defaultH, int parentW, int parentH)
{
    // The default size can shrink but not grow: a 54 wide knob keeps 54 in a parent 1000 wide and
    // becomes 40 in a parent 40 wide. The size comes first because the position limits below are
    // worked out from the reduced w and h.
    const auto w = juce::jmin (defaultW, parentW);
    const auto h = juce::jmin (defaultH, parentH);
    // With parentW 1000 and w 54, x is held in 0..946, so 980 becomes 946 and -5 becomes 0. The
    // jmax with 50 means the upper limit is at least 50: with parentW 60 and w 54 the range is
    // 0..50, not 0..6. This also keeps the upper limit above the lower one, which jlimit requires.
    return { juce::jlimit (0, juce::jmax (parentW - w, 50), x),
             juce::jlimit (0, juce::jmax (parentH - h, 50), y),
             w, h };
}

// Changes the caller's tree in place. A ValueTree is a handle on shared data, so every other
// handle on the same node sees the new bounds too.
void setBounds (juce::ValueTree& node, const Bounds& b)
{
    // The last argument is the undo manager. The builders here pass nullptr throughout, so filling
    // a node leaves no undo steps; a caller that wants one undoable action passes its own manager
    // when it adds the finished node to the design.
    node.setProperty (IDs::x, b.x, nullptr);
    node.setProperty (IDs::y, b.y, nullptr);
    node.setProperty (IDs::w, b.w, nullptr);
    node.setProperty (IDs::h, b.h, nullptr);
}

/** guiType, compIndex and the kind's own index, the order most builders start with. */
juce::ValueTree elementNode (const juce::Identifier& type, int guiType, int compIndex,
                             const juce::Identifier& indexProperty, int ownIndex)
{
    // ValueTree keeps properties in the order they were first set and writes them to XML in that
    // order. Moving a setProperty call therefore changes the text of a saved design, though not
    // its meaning for code that reads properties by name.
    juce::ValueTree node (type);
    // The number goes with the node's type: the builders below use 1 for KNOB up to 15 for
    // ASSETBROWSER, one number per type, and a new kind needs a number outside that range. Static
    // images, LEDs and panel containers carry no guiType and do not come through here.
    node.setProperty (IDs::guiType, guiType, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (indexProperty, ownIndex, nullptr);
    return node;
}

// elementNode followed directly by setBounds, so the node starts with guiType, compIndex, its own
// index, x, y, w, h. The bounds are stored exactly as given; a caller that wants them limited
// passes the result of placeInParent. Builders that need another order call the two steps
// themselves or set the properties one by one.
juce::ValueTree placedElement (const juce::Identifier& type, int guiType, int compIndex,
                               const juce::Identifier& indexProperty, int ownIndex, const Bounds& bounds)
{
    auto node = elementNode (type, guiType, compIndex, indexProperty, ownIndex);
    setBounds (node, bounds);
    return node;
}

// Takes the picture names without extension. The bare name goes into the name property and the
// name plus ".png" into the path, so "default_onmeter" is stored beside a path ending in
// default_onmeter.png.
void setImagePair (juce::ValueTree& node, const char* onName, const char* offName)
{
    const juce::String on (onName), off (offName);
    node.setProperty (IDs::onImageName, on, nullptr);
    // assetPath takes a plain character pointer. The joined string is a temporary that lives until
    // the end of this whole statement, so the pointer stays valid during the call; keeping the
    // pointer in a variable for a later statement would leave it dangling.
    node.setProperty (IDs::onImagePath, assetPath ((on + ".png").toRawUTF8()), nullptr);
    node.setProperty (IDs::offImageName, off, nullptr);
    node.setProperty (IDs::offImagePath, assetPath ((off + ".png").toRawUTF8()), nullptr);
}

// Shared by the level meter and the VU meter, so a change of range or default link here reaches
// both.
void setMeterRange (juce::ValueTree& node)
{
    node.setProperty (IDs::minReading, -60.0, nullptr);
    node.setProperty (IDs::maxReading, 12.0, nullptr);
    // The first output channel's link text, at the left-output position of the table.
    node.setProperty (IDs::linkID, linkIDs[(size_t) lLOut], nullptr);
}

// Common start of both root builders, which differ in the height alone. It ends by adding the
// LAYERS child, so that child comes first and an IMAGES child added later follows it.
void setGUIDefaults (juce::ValueTree& gui, int height)
{
    gui.setProperty (IDs::guiW, 1000, nullptr);
    gui.setProperty (IDs::guiH, height, nullptr);
    gui.setProperty (IDs::bgImageName, "default_bg", nullptr);
    gui.setProperty (IDs::bgImagePath, assetPath ("default_bg.png"), nullptr);
    gui.setProperty (IDs::bgImageOnOff, true, nullptr);
    // Colours in these trees are text of eight hex digits with the alpha first: "ff000000" is
    // opaque black, while the keyboard's "66000000" is black at 40 percent (hex 66 is 102 of 255).
    gui.setProperty (IDs::bgColor, "ff000000", nullptr);
    gui.setProperty (IDs::hueSaturationOn, false, nullptr);
    // These three numbers and the switch before them are the same start values that
    // setStaticImageProperties gives a static image.
    gui.setProperty (IDs::hue, 50.0, nullptr);
    gui.setProperty (IDs::saturation, 50.0, nullptr);
    gui.setProperty (IDs::lightness, 0.0, nullptr);
    gui.setProperty (IDs::editorGridW, 30, nullptr);
    gui.setProperty (IDs::editorGridH, 30, nullptr);
    gui.setProperty (IDs::editorGridOffsetX, 0, nullptr);
    gui.setProperty (IDs::editorGridOffsetY, 0, nullptr);
    gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
    gui.setProperty (IDs::editorSnapToRight, false, nullptr);
    gui.setProperty (IDs::editorSnapToBottom, false, nullptr);
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    gui.setProperty (IDs::activeLayerIndex, 0, nullptr);
    // The list starts empty but is present from the start, so code can add layers without first
    // having to create their parent. The temporary handle may go at once, since the parent keeps a
    // reference to the node.
    gui.appendChild (juce::ValueTree (IDs::LAYERS), nullptr);
}

// The millisecond counter is an unsigned 32-bit number, so the cast turns readings of 2147483648
// and above, reached after about 24.8 days of counting, into negative ones. An id can therefore
// hold a minus sign after the prefix, such as "layer_-2147483648", and code that takes the text
// apart must allow for it.
juce::String millisecondId (const char* prefix)
{
    // Written as a signed 32-bit number, as stored designs carry it.
    return prefix + juce::String ((int) juce::Time::getMillisecondCounter());
}

// Shared by both createStaticImageState overloads, which differ in where the name and path come
// from. The bounds are stored as given, without the limits of placeInParent.
void setStaticImageProperties (juce::ValueTree& node, const juce::String& name, const juce::String& path,
                               int staticImageIndex, int compIndex, int x, int y, int w, int h)
{
    node.setProperty (IDs::staticImageName, name, nullptr);
    node.setProperty (IDs::staticImagePath, path, nullptr);
    setBounds (node, { x, y, w, h });
    node.setProperty (IDs::hueSaturationOn, false, nullptr);
    node.setProperty (IDs::hue, 50.0, nullptr);
    node.setProperty (IDs::saturation, 50.0, nullptr);
    node.setProperty (IDs::lightness, 0.0, nullptr);
    node.setProperty (IDs::staticImageIndex, staticImageIndex, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
}

/** The framework's name of its default sans-serif typeface ("<Sans-Serif>"). */
const juce::String& defaultTypeface()
{
    // This is a placeholder, not the name of a real font. JUCE picks the actual typeface when the
    // text is drawn, so a design that stores it does not depend on a particular font being
    // installed.
    return juce::Font::getDefaultSansSerifFontName();
}
}

//==============================================================================
juce::ValueTree createGUIState()
{
    // The root made here has LAYERS but no IMAGES child. Code that goes on to store images in it
    // calls ensureImagesState first, or starts from createBlankGUI instead.
    juce::ValueTree gui (IDs::GUI);
    setGUIDefaults (gui, 492);
    return gui;
}

juce::ValueTree createBlankGUIState()
{
    juce::ValueTree gui (IDs::GUI);
    setGUIDefaults (gui, 600);
    return gui;
}

// An empty container. addImageFileToImagesState fills it with one child per added image.
juce::ValueTree createImagesState()
{
    return juce::ValueTree (IDs::IMAGES);
}

// The complete empty design: the root's first child is LAYERS, from setGUIDefaults, and its second
// is IMAGES.
juce::ValueTree createBlankGUI()
{
    auto gui = createBlankGUIState();
    gui.appendChild (createImagesState(), nullptr);
    return gui;
}

void ensureImagesState (juce::ValueTree& gui)
{
    // Can be called repeatedly, because an existing IMAGES child is left as it is. An invalid
    // tree, or one of another type, fails hasType and is not touched. Only direct children of the
    // root are looked at.
    if (gui.hasType (IDs::GUI) && ! gui.getChildWithName (IDs::IMAGES).isValid())
        gui.appendChild (createImagesState(), nullptr);
}

// The folder and the last extension are dropped before the name is made safe: "My Knob.png" gives
// "My_Knob" and "knob.v2.png" gives "knob.v2".
juce::String imageNameForFile (const juce::File& imageFile)
{
    return imageNameOf (imageFile.getFileNameWithoutExtension());
}

// Replaces character by character, so the length stays the same: "Größe 1" becomes "Gr__e_1". An
// empty text stays empty. Different texts can end up equal, as "a b" and "a_b" do, so the result
// does not identify its source.
juce::String imageNameOf (const juce::String& text)
{
    // Only characters the framework's XML reader takes in a tag name whatever the locale.
    const auto isSafe = [] (juce::juce_wchar c)
    {
        // Plain range comparisons on ASCII codes. A library test for letters would also let
        // through accented ones and could depend on the locale.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == '.';
    };

    juce::String name;

    // The loop runs over whole Unicode characters, not bytes, so an accented letter gives one
    // underscore. The cast gives both branches the same character type; without it the conditional
    // could yield an integer, and << would append its decimal digits instead of a character.
    for (const auto c : text)
        name << (isSafe (c) ? c : (juce::juce_wchar) '_');

    return name;
}

// Stores the picture itself in the design, as base-64 text under a child whose type is the
// picture's safe name. The returned handle is the stored node, so a caller's later changes to it
// land in imagesState.
juce::ValueTree addImageFileToImagesState (juce::ValueTree& imagesState, const juce::File& imageFile, double scale)
{
    const auto name = imageNameForFile (imageFile);

    // The name becomes the node's type, and a type must not be empty. A file without a name
    // therefore adds nothing, and the caller gets an invalid tree to test for.
    if (name.isEmpty())
        return {};

    // An invalid image does not end the function. getStringFromImage returns an empty text for it,
    // and the child is still added with that as its imageData, so a valid return value says
    // nothing about whether the picture could be loaded.
    const auto image = Velmora::Platform::loadCachedImage (imageFile);

    // No existing child of that name is looked for. Adding the same file twice gives two children,
    // and getChildWithName then returns the first.
    juce::ValueTree child (name);
    child.setProperty (IDs::imageScale, scale, nullptr);
    // The file is passed for its extension alone, which selects JPEG or PNG. The text comes from
    // encoding the loaded image again, so it need not match the bytes on disk.
    child.setProperty (IDs::imageData, getStringFromImage (image, imageFile), nullptr);
    imagesState.appendChild (child, nullptr);
    return child;
}

juce::ValueTree createLinkIDState()
{
    juce::ValueTree link (IDs::LINKID);
    link.setProperty (IDs::linkID, juce::String(), nullptr);
    return link;
}

// Starts with one LINKID entry whose link text is blank. It builds a new tree on each call because
// a ValueTree node can have one parent at a time; one shared list could not hang below several
// knobs and faders.
juce::ValueTree createLayerLinkIDsState()
{
    juce::ValueTree links (IDs::LAYERLINKIDS);
    links.appendChild (createLinkIDState(), nullptr);
    return links;
}

// Returns a layer that belongs to no design yet. The caller appends it and picks layerIndex, which
// is stored without being compared with other layers.
juce::ValueTree createGUILayerState (const juce::String& layerName, int layerIndex)
{
    juce::ValueTree layer (IDs::LAYER);
    layer.setProperty (IDs::layerName, layerName, nullptr);
    layer.setProperty (IDs::layerIndex, layerIndex, nullptr);
    layer.setProperty (IDs::layerVisible, true, nullptr);
    layer.setProperty (IDs::layerLocked, false, nullptr);
    layer.setProperty (IDs::opacity, 1.0, nullptr);
    layer.setProperty (IDs::layerID, millisecondId ("layer_"), nullptr);
    return layer;
}

// Unlike a layer, a group has no layerIndex, and its id is kept in layerGroupID rather than
// layerID. Code that handles both kinds has to check the node's type before it reads the id.
juce::ValueTree createGUILayerGroupState (const juce::String& layerName)
{
    juce::ValueTree group (IDs::LAYERGROUP);
    group.setProperty (IDs::layerName, layerName, nullptr);
    group.setProperty (IDs::layerVisible, true, nullptr);
    group.setProperty (IDs::layerLocked, false, nullptr);
    group.setProperty (IDs::opacity, 1.0, nullptr);
    group.setProperty (IDs::layerGroupExpanded, true, nullptr);
    group.setProperty (IDs::layerGroupID, millisecondId ("layerGroup_"), nullptr);
    return group;
}

//==============================================================================
juce::ValueTree createKnobState (int knobIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    // In a 1000 by 492 parent, a knob asked for at 980, 480 lands at 946, 438, the last position
    // where all of its 54 by 54 pixels are inside.
    auto node = placedElement (IDs::KNOB, 1, compIndex, IDs::knobIndex, knobIndex,
                               placeInParent (x, y, 54, 54, parentWidth, parentHeight));
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::stripImageName, "default_knob", nullptr);
    node.setProperty (IDs::stripImagePath, assetPath ("default_knob.png"), nullptr);
    // Measures of the strip picture, separate from the element's own size: the knob is 54 by 54 at
    // most while these say 256. createCustomKnobState takes both as arguments, and they need to be
    // changed together with the picture.
    node.setProperty (IDs::imageWidth, 256, nullptr);
    node.setProperty (IDs::frameHeight, 256, nullptr);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    node.setProperty (IDs::useLayerLinkID, false, nullptr);
    // Knobs and faders carry this list beside their own linkID, and useLayerLinkID starts as
    // false. The other kinds of element built here have no such child.
    node.appendChild (createLayerLinkIDsState(), nullptr);
    return node;
}

juce::ValueTree createFaderState (int faderIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    auto node = placedElement (IDs::FADER, 2, compIndex, IDs::faderIndex, faderIndex,
                               placeInParent (x, y, 28, 156, parentWidth, parentHeight));
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::faderImageName, "default_vertfader", nullptr);
    node.setProperty (IDs::faderImagePath, assetPath ("default_vertfader.png"), nullptr);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    node.setProperty (IDs::useLayerLinkID, false, nullptr);
    node.appendChild (createLayerLinkIDsState(), nullptr);
    return node;
}

juce::ValueTree createButtonState (int buttonIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    // A button has a single linkID and no LAYERLINKIDS child, so code shared with knobs and faders
    // must cope with that child being absent.
    auto node = placedElement (IDs::BUTTON, 3, compIndex, IDs::buttonIndex, buttonIndex,
                               placeInParent (x, y, 84, 84, parentWidth, parentHeight));
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::toggle, true, nullptr);
    setImagePair (node, "default_onButton", "default_offButton");
    node.setProperty (IDs::numFrames, 0, nullptr);
    node.setProperty (IDs::onButtonW, 256, nullptr);
    node.setProperty (IDs::onButtonH, 256, nullptr);
    node.setProperty (IDs::offButtonW, 256, nullptr);
    node.setProperty (IDs::offButtonH, 256, nullptr);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createLabelState (int labelIndex, int compIndex, int x, int y, int parentWidth, int parentHeight,
                                  double fontHeight, const juce::String& text)
{
    // Labels get no opacity property, unlike knobs or buttons; a reader has to supply a default of
    // its own.
    auto node = placedElement (IDs::LABEL, 4, compIndex, IDs::labelIndex, labelIndex,
                               placeInParent (x, y, 75, 75, parentWidth, parentHeight));
    node.setProperty (IDs::textColor, "ffffffff", nullptr);
    node.setProperty (IDs::text, text, nullptr);
    node.setProperty (IDs::fontHeight, fontHeight, nullptr);
    node.setProperty (IDs::labelTypeface, defaultTypeface(), nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createDropDownState (int dropDownIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    // The 90 by 25 size is again an upper bound, reduced by placeInParent in a smaller parent.
    auto node = placedElement (IDs::DROPDOWN, 5, compIndex, IDs::dropDownIndex, dropDownIndex,
                               placeInParent (x, y, 90, 25, parentWidth, parentHeight));
    node.setProperty (IDs::bgColor, "ff263238", nullptr);
    node.setProperty (IDs::textColor, "ffffffff", nullptr);
    node.setProperty (IDs::outlineColor, "ff8e989b", nullptr);
    node.setProperty (IDs::arrowColor, "ffffffff", nullptr);
    node.setProperty (IDs::dropDownTypeface, defaultTypeface(), nullptr);
    node.setProperty (IDs::centeredText, false, nullptr);
    // "L Out", the text at the preset-selection position, which the face reads as a selector.
    node.setProperty (IDs::linkID, linkIDs[(size_t) lPresetSelect], nullptr);
    return node;
}

// Gives the same type, guiType and index property as createDropDownState. The values that differ
// are the larger size, the centred text and the blank link, so a reader cannot tell the two apart
// by type.
juce::ValueTree createInstrumentDropDownState (int dropDownIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    auto node = placedElement (IDs::DROPDOWN, 5, compIndex, IDs::dropDownIndex, dropDownIndex,
                               placeInParent (x, y, 289, 39, parentWidth, parentHeight));
    node.setProperty (IDs::bgColor, "ff263238", nullptr);
    node.setProperty (IDs::textColor, "ffffffff", nullptr);
    node.setProperty (IDs::outlineColor, "ff8e989b", nullptr);
    node.setProperty (IDs::arrowColor, "ffffffff", nullptr);
    node.setProperty (IDs::centeredText, true, nullptr);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    node.setProperty (IDs::dropDownTypeface, defaultTypeface(), nullptr);
    return node;
}

juce::ValueTree createMeterState (int meterIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    auto node = placedElement (IDs::METER, 6, compIndex, IDs::meterIndex, meterIndex,
                               placeInParent (x, y, 39, 149, parentWidth, parentHeight));
    node.setProperty (IDs::opacity, 1.0, nullptr);
    setImagePair (node, "default_onmeter", "default_offmeter");
    setMeterRange (node);
    return node;
}

juce::ValueTree createVUMeterState (int vuMeterIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    // The VU meter takes one strip picture with frame measures, like the knob, whereas the level
    // meter takes an on and off pair. Both get the same range and link from setMeterRange.
    auto node = placedElement (IDs::VUMETER, 7, compIndex, IDs::vuMeterIndex, vuMeterIndex,
                               placeInParent (x, y, 216, 182, parentWidth, parentHeight));
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::stripImageName, "default_vumeter", nullptr);
    node.setProperty (IDs::stripImagePath, assetPath ("default_vumeter.png"), nullptr);
    node.setProperty (IDs::imageWidth, 256, nullptr);
    node.setProperty (IDs::frameHeight, 256, nullptr);
    setMeterRange (node);
    return node;
}

juce::ValueTree createKeyboardState (int keyboardIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    // The keyboard is always 50 high, its minimum, whatever room the parent has.
    constexpr int keyboardHeight = 50;
    auto bounds = placeInParent (x, y, 316, keyboardHeight, parentWidth, parentHeight);
    // placeInParent may have reduced the height, for example to 30 in a parent 30 high, so it is
    // set back here. The width keeps its reduction: a parent 300 wide gives a keyboard 300 wide
    // instead of 316.
    bounds.h = keyboardHeight;
    bounds.y = juce::jlimit (0, juce::jmax (parentHeight - keyboardHeight, 50), y);

    auto node = placedElement (IDs::KEYBOARD, 8, compIndex, IDs::keyboardIndex, keyboardIndex, bounds);
    node.setProperty (IDs::whiteNoteColor, "ffffffff", nullptr);
    node.setProperty (IDs::blackNoteColor, "ff000000", nullptr);
    node.setProperty (IDs::lineColor, "66000000", nullptr);
    node.setProperty (IDs::keyOverColor, "80ffff00", nullptr);
    node.setProperty (IDs::keyDownColor, "ffb6b600", nullptr);
    node.setProperty (IDs::keyWidth, 0.25, nullptr);
    // The whole range of MIDI note numbers, 0 to 127, stored as doubles just as
    // createCustomKeyboardState stores its range.
    node.setProperty (IDs::keyRangeStart, 0.0, nullptr);
    node.setProperty (IDs::keyRangeEnd, 127.0, nullptr);
    return node;
}

juce::ValueTree createDrumPadState (int drumIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    auto node = placedElement (IDs::DRUMPAD, 9, compIndex, IDs::drumIndex, drumIndex,
                               placeInParent (x, y, 102, 102, parentWidth, parentHeight));
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::drumImageName, "default_drumpad_bw", nullptr);
    node.setProperty (IDs::colorizeDrumPad, true, nullptr);
    node.setProperty (IDs::drumImagePath, assetPath ("default_drumpad_bw.png"), nullptr);
    // Neighbouring pads get neighbouring notes: pad 0 plays 36 and pad 15 plays 51. Pad 91 reaches
    // 127, the highest MIDI note, so drumIndex has to stay at or below that.
    node.setProperty (IDs::midiNote, 36 + drumIndex, nullptr);
    node.setProperty (IDs::drumPadOffColor, "ff000000", nullptr);
    node.setProperty (IDs::drumPadOnColor, "ffffff00", nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createMidiMeterState (int midiMeterIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    auto node = placedElement (IDs::MIDIMETER, 10, compIndex, IDs::midiMeterIndex, midiMeterIndex,
                               placeInParent (x, y, 84, 84, parentWidth, parentHeight));
    node.setProperty (IDs::opacity, 1.0, nullptr);
    // Uses the same default picture pair as the button, but without the button's four picture
    // measures, so a reader cannot expect onButtonW and its companions here.
    setImagePair (node, "default_onButton", "default_offButton");
    node.setProperty (IDs::numFrames, 0, nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createVendorButtonState (int vendorButtonIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    auto node = placedElement (IDs::VENDORBUTTON, 11, compIndex, IDs::vendorButtonIndex, vendorButtonIndex,
                               placeInParent (x, y, 90, 25, parentWidth, parentHeight));
    // This button is described by colours for its off and on states and has no picture properties,
    // unlike createButtonState.
    node.setProperty (IDs::buttonOffColor, "ff263238", nullptr);
    node.setProperty (IDs::buttonOnColor, "ff181f22", nullptr);
    node.setProperty (IDs::textOffColor, "ffffffff", nullptr);
    node.setProperty (IDs::textOnColor, "ffffffff", nullptr);
    node.setProperty (IDs::borderColor, "ffffffff", nullptr);
    node.setProperty (IDs::vendorName, juce::String(), nullptr);
    node.setProperty (IDs::vendorUrl, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createSpectrumAnalyzerState (int analyzerIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    auto node = placedElement (IDs::ANALYZER, 12, compIndex, IDs::analyzerIndex, analyzerIndex,
                               placeInParent (x, y, 400, 200, parentWidth, parentHeight));
    node.setProperty (IDs::bgColor, "ff263238", nullptr);
    node.setProperty (IDs::freqColor, "ffffffff", nullptr);
    return node;
}

juce::ValueTree createVisualEQState (int visualEQIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    auto node = placedElement (IDs::VisualEQ, 14, compIndex, IDs::visualEQIndex, visualEQIndex,
                               placeInParent (x, y, 400, 200, parentWidth, parentHeight));
    // The fractions are single-precision values widened to double, as stored designs hold them
    // (0.3 is stored as 0.30000001192092896).
    const auto fraction = [] (float value) { return (double) value; };

    node.setProperty (IDs::enabled, true, nullptr);
    node.setProperty (IDs::displayMode, 0, nullptr);
    node.setProperty (IDs::useOpenGL, true, nullptr);
    node.setProperty (IDs::showSpectrum, true, nullptr);
    node.setProperty (IDs::showPreEQ, false, nullptr);
    node.setProperty (IDs::showPostEQ, true, nullptr);
    // 0.5 and 1.0 are exact in single precision, so fraction leaves them unchanged. 0.6 is not and
    // is stored as about 0.6000000238, so compare these values with a tolerance or against the
    // same float.
    node.setProperty (IDs::spectrumOpacity, fraction (0.5f), nullptr);
    node.setProperty (IDs::showSpectrogram, false, nullptr);
    node.setProperty (IDs::spectrogramOpacity, fraction (0.3f), nullptr);
    node.setProperty (IDs::enableGlow, true, nullptr);
    node.setProperty (IDs::glowIntensity, fraction (0.6f), nullptr);
    node.setProperty (IDs::enableGradient, true, nullptr);
    node.setProperty (IDs::gradientOpacity, fraction (0.3f), nullptr);
    node.setProperty (IDs::enableAnimations, true, nullptr);
    node.setProperty (IDs::animationSpeed, fraction (1.0f), nullptr);
    return node;
}

juce::ValueTree createExpansionBrowserState (int browserIndex, int compIndex, int x, int y, int parentWidth, int parentHeight)
{
    // browserMode is set between the index and the bounds, which is why the two halves of
    // placedElement are called separately here.
    auto node = elementNode (IDs::ASSETBROWSER, 15, compIndex, IDs::browserIndex, browserIndex);
    node.setProperty (IDs::browserMode, "expansion", nullptr);
    setBounds (node, placeInParent (x, y, 400, 300, parentWidth, parentHeight));
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    return node;
}

//==============================================================================
juce::ValueTree createTabbedContainerState (int tabbedContainerIndex, int compIndex, int x, int y, int w, int h)
{
    // Takes the caller's position and size unchanged; no parent size is known here to limit them.
    auto node = placedElement (IDs::TABBEDCONTAINER, 13, compIndex, IDs::tabbedContainerIndex,
                               tabbedContainerIndex, { x, y, w, h });
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::activeTabIndex, 0, nullptr);

    // One colour per page. The loop below indexes this table with its fixed count of 3, so the two
    // have to change together.
    static constexpr const char* tabColours[] = { "ff263238", "ff37474f", "ff455a64" };
    juce::ValueTree tabs (IDs::TABS);

    for (int i = 0; i < 3; ++i)
    {
        // A new node in each turn. Reusing one handle would change the page that was already added
        // instead of making another.
        juce::ValueTree tab (IDs::TAB);
        // The id counts pages from zero and the visible name from one: the first page of container
        // 2 is "container_2_tab_0" with the name "Page 1". Ids differ between containers only as
        // long as tabbedContainerIndex does.
        tab.setProperty (IDs::tabId, "container_" + juce::String (tabbedContainerIndex) + "_tab_" + juce::String (i), nullptr);
        tab.setProperty (IDs::tabName, "Page " + juce::String (i + 1), nullptr);
        tab.setProperty (IDs::tabColor, tabColours[i], nullptr);
        tabs.appendChild (tab, nullptr);
    }

    node.appendChild (tabs, nullptr);
    return node;
}

juce::ValueTree createStaticImageState (int staticImageIndex, int compIndex, int x, int y, int w, int h)
{
    juce::ValueTree node (IDs::STATICIMAGE);
    setStaticImageProperties (node, "default_static", assetPath ("default_static.png"),
                              staticImageIndex, compIndex, x, y, w, h);
    return node;
}

juce::ValueTree createStaticImageState (const juce::File& imageFile, int staticImageIndex, int compIndex,
                                        int x, int y, int w, int h)
{
    // Keeps the file's own full path, wherever it lies, rather than a path in the assets folder.
    // The name is the safe form and may differ from the real file name, so the path is what leads
    // back to the file. The file is neither opened nor tested for existence.
    juce::ValueTree node (IDs::STATICIMAGE);
    setStaticImageProperties (node, imageNameForFile (imageFile), imageFile.getFullPathName(),
                              staticImageIndex, compIndex, x, y, w, h);
    return node;
}

juce::ValueTree createLEDState (int ledIndex, int compIndex, int x, int y)
{
    // An LED has a fixed size of 50 by 50 and carries no guiType; its position is not limited to
    // the parent.
    juce::ValueTree node (IDs::LED);
    setBounds (node, { x, y, 50, 50 });
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::ledIndex, ledIndex, nullptr);
    return node;
}

juce::ValueTree createPanelContainerState (int index, int x, int y, const juce::String& layerID)
{
    // The size is kept under width and height, not w and h as in the other elements, so setBounds
    // does not fit here and code that reads w and h from a panel finds nothing. There is no
    // guiType or compIndex either.
    juce::ValueTree node (IDs::PanelContainer);
    node.setProperty (IDs::index, index, nullptr);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::width, 200, nullptr);
    node.setProperty (IDs::height, 150, nullptr);
    node.setProperty (IDs::title, "Panel " + juce::String (index + 1), nullptr);
    node.setProperty (IDs::expanded, true, nullptr);
    node.setProperty (IDs::visible, true, nullptr);
    // A random identifier, so panels created within the same millisecond still get different ids,
    // which a clock-based id would not give.
    node.setProperty (IDs::panelId, juce::Uuid().toString(), nullptr);
    node.setProperty (IDs::panelToggleGroup, juce::String(), nullptr);
    node.setProperty (IDs::layerID, layerID, nullptr);
    return node;
}

//==============================================================================
juce::ValueTree createCustomKnobState (int knobIndex, int compIndex, int x, int y, int w, int h,
                                       const juce::String& stripImagePath, const juce::String& stripImageName,
                                       int imageWidth, int frameHeight,
                                       const juce::String& linkID, bool useLayerLinkID)
{
    // The createCustom builders take position, size and looks from the caller and store them
    // unchecked: no limit to the parent, and picture paths are not resolved against the assets
    // folder. The link list still starts with its one blank entry.
    auto node = placedElement (IDs::KNOB, 1, compIndex, IDs::knobIndex, knobIndex, { x, y, w, h });
    node.setProperty (IDs::stripImagePath, stripImagePath, nullptr);
    node.setProperty (IDs::stripImageName, stripImageName, nullptr);
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::imageWidth, imageWidth, nullptr);
    node.setProperty (IDs::frameHeight, frameHeight, nullptr);
    node.setProperty (IDs::linkID, linkID, nullptr);
    node.setProperty (IDs::useLayerLinkID, useLayerLinkID, nullptr);
    node.appendChild (createLayerLinkIDsState(), nullptr);
    return node;
}

juce::ValueTree createCustomFaderState (int faderIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& faderImageName, const juce::String& faderImagePath,
                                        const juce::String& linkID, bool useLayerLinkID)
{
    auto node = placedElement (IDs::FADER, 2, compIndex, IDs::faderIndex, faderIndex, { x, y, w, h });
    node.setProperty (IDs::faderImageName, faderImageName, nullptr);
    node.setProperty (IDs::faderImagePath, faderImagePath, nullptr);
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::linkID, linkID, nullptr);
    node.setProperty (IDs::useLayerLinkID, useLayerLinkID, nullptr);
    node.appendChild (createLayerLinkIDsState(), nullptr);
    return node;
}

juce::ValueTree createCustomLabelState (int labelIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& textColour, const juce::String& text, float fontHeight,
                                        const juce::String& typeface)
{
    auto node = placedElement (IDs::LABEL, 4, compIndex, IDs::labelIndex, labelIndex, { x, y, w, h });
    node.setProperty (IDs::textColor, textColour, nullptr);
    node.setProperty (IDs::text, text, nullptr);
    // Widening keeps the single-precision value, not the decimal that was typed: 12.3f is stored
    // as roughly 12.3000002.
    node.setProperty (IDs::fontHeight, (double) fontHeight, nullptr);
    node.setProperty (IDs::labelTypeface, typeface, nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createCustomDropDownState (int dropDownIndex, int compIndex, int x, int y, int w, int h,
                                           const juce::String& textColour, const juce::String& bgColour,
                                           const juce::String& outlineColour, const juce::String& arrowColour,
                                           const juce::String& linkID, const juce::String& typeface,
                                           bool centredText)
{
    auto node = placedElement (IDs::DROPDOWN, 5, compIndex, IDs::dropDownIndex, dropDownIndex, { x, y, w, h });
    node.setProperty (IDs::textColor, textColour, nullptr);
    node.setProperty (IDs::bgColor, bgColour, nullptr);
    node.setProperty (IDs::outlineColor, outlineColour, nullptr);
    node.setProperty (IDs::arrowColor, arrowColour, nullptr);
    node.setProperty (IDs::dropDownTypeface, typeface, nullptr);
    node.setProperty (IDs::centeredText, centredText, nullptr);

    // The text "null" stands for no link: the property is then left out, and reading it gives a
    // void value. An empty text is different and is stored as an empty linkID.
    if (linkID != "null")
        node.setProperty (IDs::linkID, linkID, nullptr);

    return node;
}

juce::ValueTree createCustomKeyboardState (int keyboardIndex, int compIndex, int x, int y, int w, int h,
                                           float keyWidth, float keyRangeStart, float keyRangeEnd,
                                           const juce::String& whiteNoteColour, const juce::String& blackNoteColour,
                                           const juce::String& lineColour, const juce::String& keyOverColour,
                                           const juce::String& keyDownColour)
{
    // Built without elementNode because the keyboard's own index comes before compIndex here. The
    // height is the caller's, not the fixed 50 of createKeyboardState.
    juce::ValueTree node (IDs::KEYBOARD);
    node.setProperty (IDs::guiType, 8, nullptr);
    node.setProperty (IDs::keyboardIndex, keyboardIndex, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    setBounds (node, { x, y, w, h });
    node.setProperty (IDs::keyRangeStart, (double) keyRangeStart, nullptr);
    node.setProperty (IDs::keyRangeEnd, (double) keyRangeEnd, nullptr);
    node.setProperty (IDs::whiteNoteColor, whiteNoteColour, nullptr);
    node.setProperty (IDs::blackNoteColor, blackNoteColour, nullptr);
    node.setProperty (IDs::lineColor, lineColour, nullptr);
    node.setProperty (IDs::keyOverColor, keyOverColour, nullptr);
    node.setProperty (IDs::keyDownColor, keyDownColour, nullptr);
    node.setProperty (IDs::keyWidth, (double) keyWidth, nullptr);
    return node;
}

juce::ValueTree createCustomSpectrumAnalyzerState (int analyzerIndex, int compIndex, int x, int y, int w, int h,
                                                   const juce::String& bgColour, const juce::String& freqColour)
{
    // As in createCustomKeyboardState, the own index is set before compIndex, so placedElement
    // would give a different property order.
    juce::ValueTree node (IDs::ANALYZER);
    node.setProperty (IDs::guiType, 12, nullptr);
    node.setProperty (IDs::analyzerIndex, analyzerIndex, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    setBounds (node, { x, y, w, h });
    node.setProperty (IDs::bgColor, bgColour, nullptr);
    node.setProperty (IDs::freqColor, freqColour, nullptr);
    return node;
}
