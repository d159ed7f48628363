// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/GUITree.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

#include <map>

namespace
{
/** Builds the default face child by child: numbers each element in order (compIndex from 1)
    and within its kind (from 0), and embeds each image the first time it is used. */
class FaceBuilder
{
public:
    FaceBuilder()
        : assets (FileUtil::getAssetsFile()), gui (createGUIState()), images (createImagesState())
    {
        gui.setProperty (IDs::bgColor, "ff5ca47e", nullptr);
        gui.setProperty (IDs::bgImageOnOff, false, nullptr);
        gui.setProperty (IDs::guiW, parentWidth, nullptr);
        gui.setProperty (IDs::guiH, parentHeight, nullptr);
        // A ValueTree is a handle to shared data, so images that staticImage adds to `images`
        // later also appear inside `gui`.
        gui.appendChild (images, nullptr);
    }

    // The number comes from the child count, so read it before the element is appended. With two
    // children in place the first element gets 2 - 1 = 1, the next 3 - 1 = 2. Two reads without an
    // add between them give the same number.
    int nextCompIndex() const noexcept { return gui.getNumChildren() - 1; }   // LAYERS and IMAGES come first

    // Each call uses up an index, so call it once per element that is added. A type not seen
    // before starts at 0, because the map creates a missing entry with the value zero, and the old
    // value is returned before the increment.
    int nextIndexOf (const juce::Identifier& type)
    {
        return counts[type.toString()]++;
    }

    void add (const juce::ValueTree& element) { gui.appendChild (element, nullptr); }

    // `imageName` is both the file name without its extension and the node type looked up in
    // `images`. An image placed several times is found there after its first use, so `scale`
    // counts only on the call that embeds it.
    void staticImage (const char* imageName, double scale, int x, int y, int w, int h)
    {
        const auto file = assets.getChildFile (juce::String (imageName) + ".png");

        if (! images.getChildWithName (imageName).isValid())
            addImageFileToImagesState (images, file, scale);

        // The order in which the two index arguments are evaluated does not matter: one changes
        // `counts`, the other only reads `gui`.
        add (createStaticImageState (file, nextIndexOf (IDs::STATICIMAGE), nextCompIndex(), x, y, w, h));
    }

    // Passes the size of the whole face, not of the pad; callers choose only the position.
    void drumPad (int x, int y)
    {
        add (createDrumPadState (nextIndexOf (IDs::DRUMPAD), nextCompIndex(), x, y, parentWidth, parentHeight));
    }

    void label (const char* text, int x, int y, int w, int h, float fontHeight = 15.0f,
                const char* typeface = "Arial Regular")
    {
        add (createCustomLabelState (nextIndexOf (IDs::LABEL), nextCompIndex(), x, y, w, h,
                                     "ffffffff", text, fontHeight, typeface));
    }

    void dropDown (const char* link, int x, int y, int w, int h)
    {
        add (createCustomDropDownState (nextIndexOf (IDs::DROPDOWN), nextCompIndex(), x, y, w, h,
                                        "ffffffff", "263238", "ff8e989b", "ffffffff", link));
    }

    // The size is fixed at 61 x 60. The picture is passed by full path and name, and unlike
    // staticImage nothing is added to `images` here.
    void knob (const char* link, int x, int y)
    {
        add (createCustomKnobState (nextIndexOf (IDs::KNOB), nextCompIndex(), x, y, 61, 60,
                                    assets.getChildFile ("default_knob.png").getFullPathName(), "default_knob",
                                    256, 256, link, false));
    }

    void fader (const char* link, int x, int y)
    {
        add (createCustomFaderState (nextIndexOf (IDs::FADER), nextCompIndex(), x, y, 36, 174,
                                     "default_vertfader", assets.getChildFile ("default_vertfader.png").getFullPathName(),
                                     link, false));
    }

    // The constructor stores this size in the tree and drumPad passes it on, so both must use the
    // same constants.
    static constexpr int parentWidth = 1000;
    static constexpr int parentHeight = 600;

    juce::File assets;
    juce::ValueTree gui, images;
    std::map<juce::String, int> counts;
};

// The order of the calls fixes each element's compIndex: the side panels get 1 and 2, the first
// pad 3. Inserting or moving a call renumbers the elements after it.
juce::ValueTree createGreenDefaultGUI()
{
    FaceBuilder face;

    // Side panels.
    face.staticImage ("regular_01", 0.6103896, 0, 1, 94, 588);
    face.staticImage ("regular_10", 0.6103896, 896, 0, 94, 600);

    face.drumPad (83, 395);
    // There is no helper for a keyboard, so the builder's counters are read here directly. It
    // becomes keyboard 0 with compIndex 4.
    face.add (createCustomKeyboardState (face.nextIndexOf (IDs::KEYBOARD), face.nextCompIndex(), 89, 507, 805, 90,
                                         0.704f, 56.0f, 74.0f,
                                         "ffffff", "ff000000", "66000000", "8029564c", "ff5effe0"));

    // These continue the row begun by the pad at x = 83, in steps of 102 (83, 185, 287 and so on),
    // with drum pad indices 1 to 7.
    for (const auto x : { 185, 287, 389, 491, 593, 695, 797 })
        face.drumPad (x, 395);

    face.label ("VELMORA", 370, 88, 224, 50, 47.0f, "Qualy Bold");
    face.add (createCustomSpectrumAnalyzerState (face.nextIndexOf (IDs::ANALYZER), face.nextCompIndex(),
                                                 166, 14, 629, 69, "263238", "ffffffff"));

    // Fader backgrounds, then the envelope labels under them.
    for (const auto x : { 388, 437, 487, 538 })
        face.staticImage ("mixer_metter", 0.6818182, x, 206, 30, 157);

    // Each x roughly centres a 57 wide label under its 30 wide strip: "A" has its middle at 374 +
    // 28.5 = 402.5, the strip at 388 + 15 = 403. The strips end at 206 + 157 = 363, just above the
    // labels at 368.
    const std::pair<const char*, int> envelopeLabels[] = { { "A", 374 }, { "D", 425 }, { "S", 475 }, { "R", 527 } };

    for (const auto& [text, x] : envelopeLabels)
        face.label (text, x, 368, 57, 33);

    // Knob backgrounds.
    const std::pair<int, int> knobBackgrounds[] = { { 655, 215 }, { 749, 215 }, { 655, 310 }, { 749, 310 },
                                                    { 136, 215 }, { 230, 215 }, { 136, 310 }, { 230, 310 },
                                                    { 136, 123 }, { 230, 124 } };

    // All ten backgrounds share one embedded picture, yet each is an element of its own, with
    // static image indices 6 to 15 after the two panels and four strips.
    for (const auto& [x, y] : knobBackgrounds)
        face.staticImage ("Eph_metal_dark", 0.05859375, x, y, 60, 60);

    face.label ("Phaser", 137, 283, 60, 27);
    face.label ("Compress", 219, 283, 85, 28);
    face.label ("Glide", 654, 190, 60, 27);

    face.dropDown ("Preset Select", 391, 162, 166, 38);

    // `text` is the caption when used for a label but the link when used for a drop-down.
    struct Placed { const char* text; int x, y, w, h; };
    const Placed knobLabels[] = { { "Cutoff", 747, 190, 60, 27 }, { "Rate", 656, 284, 60, 27 },
                                  { "Depth", 747, 284, 60, 27 },  { "LFO", 710, 320, 45, 39 },
                                  { "Gain", 134, 94, 60, 27 },    { "Reverb", 229, 94, 60, 27 },
                                  { "Delay", 135, 185, 60, 27 },  { "Chorus", 228, 185, 60, 27 } };

    for (const auto& l : knobLabels)
        face.label (l.text, l.x, l.y, l.w, l.h);

    const Placed dropDowns[] = { { "Synth Mode", 643, 117, 81, 29 }, { "LFO Type", 643, 153, 81, 29 },
                                 { "Filter Type", 729, 117, 81, 29 }, { "LFO Routing", 729, 153, 81, 29 } };

    for (const auto& d : dropDowns)
        face.dropDown (d.text, d.x, d.y, d.w, d.h);

    struct At { const char* link; int x, y; };
    // Every knob lies within one pixel of one of the ten backgrounds above, so move the two
    // together. "Filter Cutoff" at 748, 215 covers the one at 749, 215.
    const At knobs[] = { { "Gain", 136, 123 },       { "Reverb Mix", 230, 123 },
                         { "Delay Mix", 136, 215 },  { "Chorus Mix", 230, 215 },
                         { "Phaser Mix", 136, 310 }, { "Compressor Mix", 229, 310 },
                         { "Glide Time", 656, 215 }, { "Filter Cutoff", 748, 215 },
                         { "LFO Rate", 655, 310 },   { "LFO Depth", 749, 310 } };

    for (const auto& k : knobs)
        face.knob (k.link, k.x, k.y);

    face.label ("WORKSTATION", 361, 124, 230, 29, 23.0f);

    // A 36 wide fader overlaps its 30 wide strip on both sides: "Attack" spans 385 to 421, its
    // strip 388 to 418.
    const std::pair<const char*, int> faders[] = { { "Attack", 385 }, { "Decay", 434 }, { "Sustain", 485 }, { "Release", 536 } };

    for (const auto& [link, x] : faders)
        face.fader (link, x, 204);

    // The returned handle keeps the tree alive after `face` is destroyed.
    return face.gui;
}
}

juce::ValueTree createGreenDefaultAppState()
{
    return createProjectState (createGreenDefaultGUI());
}

juce::ValueTree createBlankAppState()
{
    return createProjectState (createBlankGUI());
}

// Starts from the blank face and overwrites its three background image properties before the tree
// is wrapped in a project.
juce::ValueTree createEmptyAppState()
{
    auto gui = createBlankGUI();
    gui.setProperty (IDs::bgImageName, juce::String(), nullptr);
    gui.setProperty (IDs::bgImagePath, juce::String(), nullptr);
    gui.setProperty (IDs::bgImageOnOff, false, nullptr);
    return createProjectState (gui);
}
