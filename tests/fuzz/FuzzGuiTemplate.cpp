// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a GUI template dropped onto the design canvas, as the template browser drops
// one: the file lies in the templates folder, the canvas reads it through the guarded reader
// and pastes its elements at the drop point. The canvas over a small blank face is then laid
// out, painted as a whole, and its selection of the pasted elements moved, copied and pasted
// again, which is where the coordinates a file gives meet arithmetic.
#include "FuzzSupport.h"

#include "canvas/Canvas/GUIView.h"

#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace
{
    juce::File templateFile;

    void dropTemplateOnto (GUIView& canvas, juce::Point<int> at)
    {
        auto* description = new juce::DynamicObject();
        description->setProperty ("source", "TemplateBrowser");
        description->setProperty ("templateFile", templateFile.getFullPathName());
        canvas.itemDropped ({ juce::var (description), nullptr, at });
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A private HOME: the templates folder (and anything the canvas writes) goes there.
    FuzzSupport::usePrivateHome();

    // The designs' diagnostic lines would only slow the run down.
    std::cout.setstate (std::ios::failbit);

    FuzzSupport::initialiseMessageThread();
    templateFile = FileUtil::getTemplatesDirectory().getChildFile ("Dropped.vlmraTemplate");

    if (! templateFile.getParentDirectory().createDirectory())
        std::abort();

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! templateFile.replaceWithData (data, size))
        std::abort();

    auto face = createBlankGUI();
    face.setProperty (IDs::guiW, 400, nullptr);
    face.setProperty (IDs::guiH, 300, nullptr);
    auto project = createProjectState (face);
    juce::MidiKeyboardState keyboard;

    {
        GUIView canvas (project, keyboard);
        const auto childrenBefore = project.getChildWithName (IDs::GUI).getNumChildren();

        dropTemplateOnto (canvas, { 120, 80 });
        dropTemplateOnto (canvas, { canvas.getWidth() - 1, canvas.getHeight() - 1 });
        canvas.resized();

        juce::Image picture (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        canvas.paintToImage (picture);

        // The pasted elements as a selection: outlined, nudged, copied and pasted once more.
        const auto count = project.getChildWithName (IDs::GUI).getNumChildren();
        juce::Array<int> pasted;

        for (int position = childrenBefore + 1; position <= count; ++position)
            pasted.add (position);

        canvas.setSelection (pasted);
        canvas.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0));
        canvas.copySelectedComponents();
        canvas.pasteComponents (10, 10);
        canvas.paintToImage (picture);
        FuzzSupport::deliverPostedMessages();
    }

    FuzzSupport::deliverPostedMessages();
    return 0;
}
