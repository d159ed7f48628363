// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/ProjectWrite.h"

#include "shell/ComponentParentTabs.h"
#include "shell/Project/ProjectFileIO.h"

#include "Parameters/Identifiers.h"

namespace ProjectWrite
{
namespace
{
    // Saves a project through a prepared copy, then carries back into the live tree what can go
    // there without moving its children. write gives the project its tabs and image names, copies
    // it, prepares and writes the copy, and only after a successful write resets the project's own
    // key fields and calls keepEmbeddedData. That merge overwrites the values of a matching node
    // or appends a copy, without an undo manager, so it adds no undo steps.
    void takeValues (juce::ValueTree target, const juce::ValueTree& source)
    {
        for (int i = 0; i < source.getNumProperties(); ++i)
        {
            const auto name = source.getPropertyName (i);
            target.setProperty (name, source[name], nullptr);
        }
    }

    juce::ValueTree fontNamed (const juce::ValueTree& design, const juce::var& name)
    {
        for (const auto& child : design)
            if (child.hasType (IDs::FONT) && child[IDs::fontName] == name)
                return child;

        return {};
    }

    // A ValueTree is a handle to a shared node, so setting values through these by-value arguments
    // changes the project itself. The append needs a copy because a node can have only one parent.
    void updateOrAppend (juce::ValueTree parent, const juce::ValueTree& written, const juce::ValueTree& existing)
    {
        if (existing.isValid())
            takeValues (existing, written);
        else
            parent.appendChild (written.createCopy(), nullptr);
    }
}

void keepEmbeddedData (juce::ValueTree& design, const juce::ValueTree& writtenDesign)
{
    if (! design.isValid() || ! writtenDesign.isValid())
        return;

    for (const auto& font : writtenDesign)
        if (font.hasType (IDs::FONT))
            updateOrAppend (design, font, fontNamed (design, font[IDs::fontName]));

    auto images = design.getChildWithName (IDs::IMAGES);
    const auto writtenImages = writtenDesign.getChildWithName (IDs::IMAGES);

    // A face that came without a place for its pictures gets the written one: the project must
    // hold the copies once their files are gone, or the next save writes none.
    if (! images.isValid())
    {
        if (writtenImages.isValid())
            design.appendChild (writtenImages.createCopy(), nullptr);

        return;
    }

    for (const auto& image : writtenImages)
        updateOrAppend (images, image, images.getChildWithName (image.getType()));
}

Outcome write (juce::ValueTree& project, const TreeToWrite& treeToWrite, const juce::File& file)
{
    Outcome outcome;

    // Tabs and names are values only: the project takes them as the file does.
    assignTabsAndImageNames (project);

    // The deep copy comes after the tabs are set, so it has them too, and it keeps the next steps
    // off the project even when `treeToWrite` hands back the project's own node.
    auto written = (treeToWrite ? treeToWrite (project) : project).createCopy();
    outcome.filesLeftOut = assignComponentParentTabs (written);
    ProjectFileIO::resetSampleKeyFields (written);

    outcome.result = ProjectFileIO::writeTree (written, file, true, Velmora::FileSizeLimits::projectFiles, &outcome.notes);

    if (outcome.result.failed())
        return outcome;

    // Done only now, so a failed write leaves the project's key fields as they were.
    ProjectFileIO::resetSampleKeyFields (project);

    auto design = project.getChildWithName (IDs::GUI);
    keepEmbeddedData (design, written.getChildWithName (IDs::GUI));
    return outcome;
}
}
