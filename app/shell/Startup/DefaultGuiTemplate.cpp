// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Startup/DefaultGuiTemplate.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Utils/RealPath.h"
#include "Utils/SafeXml.h"
#include "Utils/SafeXmlWriter.h"

namespace DefaultGuiTemplate
{
namespace
{
    // Builds the stock face as a tree in memory, saves it as a template file and puts the face
    // read from that file into a project. writeIfMissing calls create only when nothing has the
    // file's name, so an existing template is kept. loadInto reads the same name and reports
    // false, with the project unchanged, when it finds no usable face.
    constexpr int canvasWidth = 800, canvasHeight = 600;

    // A ValueTree is a handle to shared data, so setting properties on the by-value parameter
    // changes the caller's node; returning it lets the call sit inside appendChild. The list holds
    // pointers to identifiers, which must not be null.
    juce::ValueTree with (juce::ValueTree node, std::initializer_list<std::pair<const juce::Identifier*, juce::var>> values)
    {
        for (const auto& [id, value] : values)
            node.setProperty (*id, value, nullptr);

        return node;
    }
}

juce::ValueTree create()
{
    juce::ValueTree gui (IDs::GUI);
    gui.setProperty (IDs::name, "Default", nullptr);
    gui.setProperty (IDs::guiW, canvasWidth, nullptr);
    gui.setProperty (IDs::guiH, canvasHeight, nullptr);
    gui.setProperty (IDs::bgImageOnOff, false, nullptr);
    gui.setProperty (IDs::editorShowGrid, true, nullptr);
    gui.setProperty (IDs::editorGridW, 20, nullptr);
    gui.setProperty (IDs::editorGridH, 20, nullptr);

    gui.appendChild (with (createCustomLabelState (0, 1, 300, 20, 200, 40, "ffffffff", "MY PLUGIN", 30.0f, "Arial Regular"),
                           { { &IDs::linkID, "titleLabel" } }), nullptr);
    gui.appendChild (with (createMidiMeterState (0, 2, 40, 20, canvasWidth, canvasHeight),
                           { { &IDs::w, 40 }, { &IDs::h, 40 } }), nullptr);

    // Knob and label n share a column: n = 1 gives x 100 with the numbers 3 and 4, n = 4 gives x
    // 550 with 9 and 10. The elements before the loop use 1 and 2 and those after it go on from
    // 11, so another column would need the later ones renumbered. Labels count from 1 because the
    // title is label 0.
    for (int n = 1; n <= 4; ++n)
    {
        const auto x = 100 + 150 * (n - 1);
        gui.appendChild (with (createKnobState (n - 1, 2 * n + 1, x, 120, canvasWidth, canvasHeight),
                               { { &IDs::linkID, "knob" + juce::String (n) } }), nullptr);
        gui.appendChild (with (createLabelState (n, 2 * n + 2, x, 180, canvasWidth, canvasHeight, 14.0, "Control " + juce::String (n)),
                               { { &IDs::w, 80 }, { &IDs::h, 20 } }), nullptr);
    }

    gui.appendChild (with (createFaderState (0, 11, 700, 100, canvasWidth, canvasHeight),
                           { { &IDs::linkID, "outputFader" } }), nullptr);
    gui.appendChild (createVUMeterState (0, 12, 300, 210, canvasWidth, canvasHeight), nullptr);
    gui.appendChild (with (createKeyboardState (0, 13, 50, 450, canvasWidth, canvasHeight),
                           { { &IDs::w, 700 }, { &IDs::h, 100 } }), nullptr);
    // The large centred drop-down; "L Out" makes the designed face list the presets in it.
    gui.appendChild (with (createInstrumentDropDownState (0, 14, 300, 380, canvasWidth, canvasHeight),
                           { { &IDs::linkID, linkIDs[(size_t) lPresetSelect] } }), nullptr);
    return gui;
}

bool writeIfMissing (const juce::File& templatesFolder)
{
    const auto file = templatesFolder.getChildFile (fileName);

    // Only existence is tested, not content, so true does not promise that loadInto will accept
    // the file.
    if (file.exists())
        return true;

    // createDirectory also succeeds when the folder is already there; if it fails, no write is
    // tried.
    return templatesFolder.createDirectory() && SafeXml::writeTree (create(), file, Velmora::FileSizeLimits::templateFiles).wasOk();
}

bool loadInto (juce::ValueTree& projectState, const juce::File& templatesFolder)
{
    const auto file = templatesFolder.getChildFile (fileName);

    if (! Velmora::Platform::isRegularFile (file))
        return false;

    // A default face whose save was cut short is not taken: the stock face stays.
    const auto gui = SafeXml::readTree (file, Velmora::FileSizeLimits::project, nullptr, Velmora::Platform::Reading::document);
    auto existing = projectState.getChildWithName (IDs::GUI);

    // Both conditions are checked before the project is touched: a failed read has no GUI type,
    // and a project without a face has no place to put one.
    if (! gui.hasType (IDs::GUI) || ! existing.isValid())
        return false;

    auto face = gui.createCopy();
    ensureImagesState (face);

    // The index is taken before the removal, since a removed child has none. Adding the new face
    // at that index keeps its siblings in order, and the null undo manager keeps the swap out of
    // the undo history.
    const auto position = projectState.indexOf (existing);
    projectState.removeChild (existing, nullptr);
    projectState.addChild (face, position, nullptr);
    return true;
}
}
