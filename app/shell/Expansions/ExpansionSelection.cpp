// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Expansions/ExpansionSelection.h"

#include "Parameters/Expansion.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/SafeXml.h"

namespace
{
    // Merges an expansion pack's presets and skin into the project tree and can take them out
    // again using copies stored in that tree. Browser choices enter at `applyExpansionSelection`,
    // loaded projects at `restoreExpansionFromProject`; both hand a pack to `applyPacks`, which
    // copies the old state, changes the tree, then stores the copies and the record. The
    // EXPANSION_RUNTIME node is the shared state: it names the applied pack and holds what
    // `restoreExpansionBase` puts back. The manager's selected index has to be set before a pack
    // is applied, because the record takes it from there.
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
            // Filled in place, so handles held elsewhere to this child stay attached to the
            // project. The child keeps its own type, which lets a BASE_INSTRUMENT node fill
            // INSTRUMENT.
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

        // An empty name or a dot name would resolve to the folder itself or its parent, not to an
        // image in it.
        if (name.isEmpty() || name == "." || name == "..")
            return {};

        const auto file = folder.getChildFile (name);
        return Velmora::Platform::isRegularFile (file) ? file : juce::File();
    }

    // Walks the whole tree. `node` is a handle, so although it is passed by value, changes reach
    // the caller's tree. A path whose image is not in the folder stays as stored.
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

// Returns the record and creates it if need be: an existing one as it is, an old one converted,
// otherwise one without a pack. Since it can add a child, code that merely looks for a record uses
// `getChildWithName` or `hasOldRecord` first.
juce::ValueTree ExpansionSelection::getExpansionRuntime()
{
    if (auto runtime = project.getChildWithName (IDs::EXPANSION_RUNTIME); runtime.isValid())
        return runtime;

    juce::ValueTree runtime (IDs::EXPANSION_RUNTIME);

    if (auto old = project.getChildWithName (IDs::EXPANSIONS); holdsExpansionRecord (old))
    {
        // A tree's type cannot be changed, so the contents are copied to a new node and the old
        // one is removed; the next call finds the new record at once.
        runtime.copyPropertiesAndChildrenFrom (old, nullptr);
        project.appendChild (runtime, nullptr);
        project.removeChild (old, nullptr);
        return runtime;
    }

    runtime.setProperty (IDs::selectedExpansionIndex, -1, nullptr);
    project.appendChild (runtime, nullptr);
    return runtime;
}

bool ExpansionSelection::applyExpansionPresets (const Expansion& expansion)
{
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);

    if (! instrument.isValid())
        return false;

    // The presets the pack gives, found before anything is taken away: a pack without any
    // leaves the instrument exactly as it is.
    std::vector<juce::ValueTree> given;

    for (const auto& tree : expansion.loadAllPresets())
    {
        if (! tree.isValid())
            continue;

        // A loaded tree may be a PRESET itself or an INSTRUMENT, from which the first PRESET is
        // taken. Other types give an invalid tree and are skipped.
        const auto preset = tree.hasType (IDs::PRESET)     ? tree
                          : tree.hasType (IDs::INSTRUMENT) ? tree.getChildWithName (IDs::PRESET)
                                                           : juce::ValueTree();

        if (preset.isValid())
            given.push_back (preset);
    }

    if (given.empty())
        return false;

    // Backwards, so a removal does not shift the children still to be visited.
    for (int i = instrument.getNumChildren(); --i >= 0;)
        if (instrument.getChild (i).hasType (IDs::PRESET))
            instrument.removeChild (i, nullptr);

    // Presets follow the children that are left. With two of those, three presets land at
    // positions 2, 3 and 4 while their `presetIndex` runs 0, 1, 2.
    auto position = instrument.getNumChildren();
    int inserted = 0;
    juce::String firstName;

    for (const auto& preset : given)
    {
        // A tree can have just one parent, and a preset taken from an INSTRUMENT already has one.
        auto copy = preset.createCopy();
        copy.setProperty (IDs::presetIndex, inserted, nullptr);

        if (inserted == 0)
            firstName = copy.getProperty (IDs::presetName, "Preset 1").toString();

        instrument.addChild (copy, position++, nullptr);
        ++inserted;
    }

    // The former selection could point past the end of the new list, so it moves to the first
    // preset.
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.setProperty (IDs::selectedPreset, firstName, nullptr);
    return true;
}

bool ExpansionSelection::replaceGUIFromExpansion (const Expansion& expansion)
{
    if (! expansion.hasGUISkin())
        return false;

    const auto guiFolder = expansion.expansionFolder.getChildFile (Expansion::k_guiFolder);
    auto skin = SafeXml::readTree (guiFolder.getChildFile (Expansion::k_guiSkinFile));

    if (! skin.isValid())
        return false;

    // Done while the skin is still outside the project, so listeners on the project get the paths
    // already rewritten.
    rewriteImagePaths (skin, guiFolder.getChildFile (Expansion::k_guiImagesFolder));
    ensureImagesState (skin);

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
    // The project just before this pack changes it; kept only when the pack changes something.
    const auto instrumentBefore = project.getChildWithName (IDs::INSTRUMENT).createCopy();
    // Deep copies are needed, as a plain handle would show the pack's changes too. An absent child
    // gives an invalid copy, which `keepProjectBeforePacks` skips.
    const auto guiBefore = project.getChildWithName (IDs::GUI).createCopy();

    // Two separate calls, so a pack without presets still gets its skin applied.
    const auto presetsApplied = applyExpansionPresets (expansion);
    const auto skinApplied = replaceGUIFromExpansion (expansion);

    if (! presetsApplied && ! skinApplied)
        return false;

    // Comes before the record is written, because it asks whether a pack was already applied and
    // must judge by the earlier choice, not by this pack's own entry.
    keepProjectBeforePacks (instrumentBefore, guiBefore);
    recordExpansionSelection (&expansion);
    return true;
}

void ExpansionSelection::keepProjectBeforePacks (const juce::ValueTree& instrumentBefore, const juce::ValueTree& guiBefore)
{
    auto runtime = getExpansionRuntime();

    // While a pack is applied the copies are the project from before the first of them, and
    // stay. Copies under a record that names no pack were left by an earlier choice and are
    // older than the project: the project as it is now takes their place.
    const auto packApplied = ExpansionManager::recordNamesAnExpansion (runtime);

    for (const auto& [baseType, source] : { std::pair { IDs::BASE_INSTRUMENT, instrumentBefore },
                                            std::pair { IDs::BASE_GUI, guiBefore } })
    {
        auto base = runtime.getChildWithName (baseType);

        // Pack A makes both copies; choosing pack B next finds them and A in the record, so they
        // still show the project before A.
        if (! source.isValid() || (base.isValid() && packApplied))
            continue;

        if (! base.isValid())
        {
            base = juce::ValueTree (baseType);
            runtime.appendChild (base, nullptr);
        }

        base.copyPropertiesAndChildrenFrom (source, nullptr);
    }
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
        // The copies live in the record, so they go back before it is removed.
        const auto restored = restoreExpansionBase();
        manager.setSelectedIndex (-1);
        auto runtime = project.getChildWithName (IDs::EXPANSION_RUNTIME);

        if (runtime.isValid())
            project.removeChild (runtime, nullptr);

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

    // Checked first, since `getExpansionRuntime` would add an empty record to a project that has
    // none.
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

    // Selected before applying, because `recordExpansionSelection` stores the manager's index, and
    // the pack may now sit at another position than the one recorded.
    manager.selectExpansion (position);

    if (applyPacks (*expansion))
        tellProjectChanged();
}
