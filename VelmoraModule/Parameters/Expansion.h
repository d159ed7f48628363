// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** One expansion pack: a folder with expansion.xml (one EXPANSION node), an optional
    banner.png and the folders Presets, Samples and GUI (skin.xml, Images).

    Message thread only. The desktop program creates, fills and lists packs; the plug-ins only
    use the expansion folder locations (FileUtil) to find samples.
*/
class Expansion
{
public:
    static inline const juce::String k_metadataFile    { "expansion.xml" };
    static inline const juce::String k_bannerFile      { "banner.png" };
    static inline const juce::String k_presetsFolder   { "Presets" };
    static inline const juce::String k_samplesFolder   { "Samples" };
    static inline const juce::String k_guiFolder       { "GUI" };
    static inline const juce::String k_guiSkinFile     { "skin.xml" };
    static inline const juce::String k_guiImagesFolder { "Images" };

    Expansion() = default;

    /** Reads expansion.xml (and banner.png when present). `expansionFolder` is set even when a
        later step fails. */
    bool loadFromFolder (const juce::File& folder);

    /** The *.xml files directly inside Presets (extension in any letter case), sorted by name;
        none when Presets is not a folder. */
    juce::Array<juce::File> getPresetFiles() const;

    /** The trees of the preset files that parse as XML, in getPresetFiles order. */
    std::vector<juce::ValueTree> loadAllPresets() const;

    bool hasGUISkin() const;
    bool isLoaded() const noexcept { return loaded; }

    /** Creates a new pack folder inside `parent`: the name with space / \ : * ? " < > |
        replaced by '_', its four subfolders and expansion.xml with a fresh UUID.

        Refuses (invalid File, reason in `errorMessage` when given) a name whose folder name is
        still no folder of its own (empty, "." or "..", see FileUtil::checkFolderName), a
        name whose folder already exists, so an existing pack is never overwritten, and texts
        that expansion.xml cannot hold (`SafeXml::checkWritable`: not valid UTF-8, a control
        character), before anything is made. */
    static juce::File createExpansionFolder (const juce::File& parent, const juce::String& name,
                                             const juce::String& author, const juce::String& version,
                                             const juce::String& description,
                                             juce::String* errorMessage = nullptr);

    juce::String name, author, version, description, uuid;
    juce::File expansionFolder;
    juce::Image bannerImage;
    juce::ValueTree metadata;

private:
    bool loaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Expansion)
};

/** The packs found directly inside one root folder, sorted by folder path ignoring case.

    Message thread only. Owns its Expansion objects; listeners are not owned.
*/
class ExpansionManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void expansionListChanged() {}
        virtual void expansionLoaded (int /*index*/) {}
    };

    ExpansionManager() = default;

    /** Sets the root and rescans. */
    void setExpansionsFolder (const juce::File& folder);
    juce::File getExpansionsFolder() const { return expansionsRoot; }

    /** Drops every pack and loads each direct subfolder of the root that holds a readable
        expansion.xml; listeners hear expansionListChanged unless the root is missing. */
    void rescan();

    int getNumExpansions() const noexcept { return expansions.size(); }
    Expansion* getExpansion (int index) const noexcept { return expansions[index]; }

    /** Creates the root when missing, then a new pack inside it. Null on failure, with the
        reason in `errorMessage` when given. */
    Expansion* createExpansion (const juce::String& name, const juce::String& author,
                                const juce::String& version, const juce::String& description,
                                juce::String* errorMessage = nullptr);

    /** Removes the pack from the list, then deletes its folder (links are deleted, not
        followed). The folder is deleted only when it lies inside the root. Returns whether the
        folder is gone; false for an index outside the list. */
    bool deleteExpansion (int index);

    /** The position of the pack a project's expansion record (its EXPANSION_RUNTIME, or an
        older EXPANSIONS node) names: the pack with the recorded uuid, or, for a record without
        a uuid, the pack at the recorded index. -1 when the record names no listed pack. */
    int findRecordedExpansion (const juce::ValueTree& record) const;

    /** Whether a project's expansion record names a pack at all, listed or not. */
    static bool recordNamesAnExpansion (const juce::ValueTree& record);

    /** The expansion record of a project root: EXPANSION_RUNTIME, else an older EXPANSIONS
        node; invalid when there is none. */
    static juce::ValueTree getExpansionRecord (const juce::ValueTree& projectRoot);

    int getSelectedIndex() const noexcept { return selectedIndex; }
    void setSelectedIndex (int index) noexcept { selectedIndex = index; }

    /** Selects the pack at `index` and tells the listeners (expansionLoaded). */
    void selectExpansion (int index)
    {
        selectedIndex = index;
        listeners.call ([index] (Listener& l) { l.expansionLoaded (index); });
    }

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    juce::File expansionsRoot;
    juce::OwnedArray<Expansion> expansions;
    juce::ListenerList<Listener> listeners;
    int selectedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionManager)
};
