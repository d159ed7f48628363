// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Expansions/ExpansionSelection.h"

#include "Parameters/Expansion.h"
#include "Parameters/Identifiers.h"
#include "Utils/Platform.h"
#include "Utils/SafeXml.h"

namespace
{
    bool holdsExpansionRecord (const juce::ValueTree& node)
    {
        return node.isValid()
            && (node.hasProperty (IDs::expansionUuid) || node.hasProperty (IDs::selectedExpansionIndex)
                || node.getChildWithName (IDs::BASE_INSTRUMENT).isValid()
                || node.getChildWithName (IDs::BASE_GUI).isValid());
    }

    /** Copies `source` into the project's child of `type`, or adds a copy when there is none. */
    void copyIntoChild (juce::ValueTree& project, const juce::Identifier& type, const juce::ValueTree& source)
    {
        if (auto child = project.getChildWithName (type); child.isValid())
        {
            child.copyPropertiesAndChildrenFrom (source, nullptr);
            return;
        }

        juce::ValueTree copy (type);
        copy.copyPropertiesAndChildrenFrom (source, nullptr);
        project.appendChild (copy, nullptr);
    }

    juce::File imageInFolder (const juce::File& folder, const juce::String& storedPath)
    {
        const auto name = Velmora::Platform::fileNameOfStoredPath (storedPath);

        if (name.isEmpty() || name == "." || name == "..")
            return {};

        const auto file = folder.getChildFile (name);
        return file.existsAsFile() ? file : juce::File();
    }

    void rewriteImagePaths (juce::ValueTree node, const juce::File& imagesFolder)
    {
        for (const auto& property : ExpansionSelection::getImagePathProperties())
        {
            const auto path = node.getProperty (property).toString();

            if (path.isEmpty())
                continue;

            if (const auto image = imageInFolder (imagesFolder, path); image != juce::File())
                node.setProperty (property, image.getFullPathName(), nullptr);
        }

        for (auto child : node)
            rewriteImagePaths (child, imagesFolder);
    }
}

ExpansionSelection::ExpansionSelection (juce::ValueTree& projectHandle, ExpansionManager& expansionManager)
    : project (projectHandle), manager (expansionManager)
{
}

const juce::Array<juce::Identifier>& ExpansionSelection::getImagePathProperties()
{
    static const juce::Array<juce::Identifier> properties { IDs::bgImagePath,    IDs::stripImagePath, IDs::staticImagePath,
                                                           IDs::onImagePath,    IDs::offImagePath,   IDs::faderImagePath,
                                                           IDs::drumImagePath,  IDs::sampleFilePath };
    return properties;
}

bool ExpansionSelection::hasOldRecord() const
{
    return holdsExpansionRecord (project.getChildWithName (IDs::EXPANSIONS));
}

juce::ValueTree ExpansionSelection::getExpansionRuntime()
{
    if (auto runtime = project.getChildWithName (IDs::EXPANSION_RUNTIME); runtime.isValid())
        return runtime;

    juce::ValueTree runtime (IDs::EXPANSION_RUNTIME);

    if (auto old = project.getChildWithName (IDs::EXPANSIONS); holdsExpansionRecord (old))
    {
        runtime.copyPropertiesAndChildrenFrom (old, nullptr);
        project.appendChild (runtime, nullptr);
        project.removeChild (old, nullptr);
        return runtime;
    }

    runtime.setProperty (IDs::selectedExpansionIndex, -1, nullptr);
    project.appendChild (runtime, nullptr);
    return runtime;
}

void ExpansionSelection::snapshotExpansionBase()
{
    auto runtime = getExpansionRuntime();

    for (const auto& [baseType, sourceType] : { std::pair { IDs::BASE_INSTRUMENT, IDs::INSTRUMENT },
                                                std::pair { IDs::BASE_GUI, IDs::GUI } })
    {
        const auto source = project.getChildWithName (sourceType);

        if (runtime.getChildWithName (baseType).isValid() || ! source.isValid())
            continue;

        juce::ValueTree base (baseType);
        base.copyPropertiesAndChildrenFrom (source, nullptr);
        runtime.appendChild (base, nullptr);
    }
}

bool ExpansionSelection::applyExpansionPresets (const Expansion& expansion)
{
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);

    if (! instrument.isValid())
        return false;

    const auto loaded = expansion.loadAllPresets();

    if (loaded.empty())
        return false;

    std::vector<juce::ValueTree> removed;

    for (int i = instrument.getNumChildren(); --i >= 0;)
    {
        if (auto child = instrument.getChild (i); child.hasType (IDs::PRESET))
        {
            removed.insert (removed.begin(), child);
            instrument.removeChild (i, nullptr);
        }
    }

    auto position = instrument.getNumChildren();
    int inserted = 0;
    juce::String firstName;

    for (const auto& tree : loaded)
    {
        if (! tree.isValid())
            continue;

        auto preset = tree.hasType (IDs::PRESET)     ? tree
                    : tree.hasType (IDs::INSTRUMENT) ? tree.getChildWithName (IDs::PRESET)
                                                     : juce::ValueTree();

        if (! preset.isValid())
            continue;

        auto copy = preset.createCopy();
        copy.setProperty (IDs::presetIndex, inserted, nullptr);

        if (inserted == 0)
            firstName = copy.getProperty (IDs::presetName, "Preset 1").toString();

        instrument.addChild (copy, position++, nullptr);
        ++inserted;
    }

    if (inserted > 0)
    {
        instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        instrument.setProperty (IDs::selectedPreset, firstName, nullptr);
        return true;
    }

    for (auto& preset : removed)
        instrument.appendChild (preset, nullptr);

    return false;
}

bool ExpansionSelection::replaceGUIFromExpansion (const Expansion& expansion)
{
    if (! expansion.hasGUISkin())
        return false;

    const auto guiFolder = expansion.expansionFolder.getChildFile (Expansion::k_guiFolder);
    auto skin = SafeXml::readTree (guiFolder.getChildFile (Expansion::k_guiSkinFile));

    if (! skin.isValid())
        return false;

    rewriteImagePaths (skin, guiFolder.getChildFile (Expansion::k_guiImagesFolder));

    if (auto gui = project.getChildWithName (IDs::GUI); gui.isValid())
        gui.copyPropertiesAndChildrenFrom (skin, nullptr);
    else
        project.appendChild (skin, nullptr);

    return true;
}

bool ExpansionSelection::restoreExpansionBase()
{
    const auto runtime = project.getChildWithName (IDs::EXPANSION_RUNTIME);

    if (! runtime.isValid())
        return false;

    bool restored = false;

    if (const auto base = runtime.getChildWithName (IDs::BASE_INSTRUMENT); base.isValid())
    {
        copyIntoChild (project, IDs::INSTRUMENT, base);
        restored = true;
    }

    if (const auto base = runtime.getChildWithName (IDs::BASE_GUI); base.isValid())
    {
        copyIntoChild (project, IDs::GUI, base);
        restored = true;
    }

    return restored;
}

void ExpansionSelection::recordExpansionSelection (const Expansion* expansion)
{
    auto runtime = getExpansionRuntime();
    runtime.setProperty (IDs::selectedExpansionIndex, manager.getSelectedIndex(), nullptr);
    runtime.setProperty (IDs::expansionUuid, expansion != nullptr ? expansion->uuid : juce::String(), nullptr);
    runtime.setProperty (IDs::expansionName, expansion != nullptr ? expansion->name : juce::String(), nullptr);
}

bool ExpansionSelection::applyPacks (const Expansion& expansion)
{
    snapshotExpansionBase();
    const auto presetsApplied = applyExpansionPresets (expansion);
    const auto skinApplied = replaceGUIFromExpansion (expansion);

    if (! presetsApplied && ! skinApplied)
        return false;

    recordExpansionSelection (&expansion);
    return true;
}

void ExpansionSelection::tellProjectChanged()
{
    if (projectChanged)
        projectChanged();
}

void ExpansionSelection::applyExpansionSelection (const Expansion* expansion)
{
    if (expansion != nullptr)
    {
        if (! applyPacks (*expansion))
            return;
    }
    else
    {
        const auto restored = restoreExpansionBase();
        manager.setSelectedIndex (-1);
        auto runtime = project.getChildWithName (IDs::EXPANSION_RUNTIME);

        if (runtime.isValid())
            project.removeChild (runtime, nullptr);

        // Taking the record away changes the project even when it held no copies to put back.
        if (runtime.isValid() && ! restored)
            tellProjectChanged();

        if (! restored)
            return;
    }

    tellProjectChanged();

    if (reloadNow)
        reloadNow();
}

void ExpansionSelection::restoreExpansionFromProject()
{
    auto runtime = project.getChildWithName (IDs::EXPANSION_RUNTIME);

    if (! runtime.isValid() && hasOldRecord())
        runtime = getExpansionRuntime();

    if (! runtime.isValid())
    {
        manager.setSelectedIndex (-1);
        return;
    }

    const auto position = manager.findRecordedExpansion (runtime);
    auto* expansion = position >= 0 ? manager.getExpansion (position) : nullptr;

    if (expansion == nullptr)
    {
        manager.setSelectedIndex (-1);

        // A pack that is gone (or not found here) leaves the project with its presets and skin,
        // and the record keeps the copies of the project's own instrument and design: until
        // the project no longer names the pack, they are all that is left of them.
        if (! ExpansionManager::recordNamesAnExpansion (runtime))
            project.removeChild (runtime, nullptr);

        return;
    }

    manager.selectExpansion (position);

    if (applyPacks (*expansion))
        tellProjectChanged();
}
