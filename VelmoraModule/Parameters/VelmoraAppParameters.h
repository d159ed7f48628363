// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** One recent-project entry: a RECENTLY_OPENED node of the settings tree (shared handle). */
class RecentlyOpenedParameters
{
public:
    explicit RecentlyOpenedParameters (juce::ValueTree node);

    juce::String getProjectName() const;
    void setProjectName (const juce::String& name);
    juce::String getFilePath() const;
    void setFilePath (const juce::String& path);

    /** Stored as ISO 8601 with separators and milliseconds; an unreadable text reads as the
        epoch, so such an entry counts as the oldest. */
    juce::Time getLastOpenedAt() const;
    void setLastOpenedAt (juce::Time time);

    juce::ValueTree getState() const { return state; }

    /** Whether this entry's time is strictly earlier than the other's. */
    bool openedBefore (const RecentlyOpenedParameters& other) const;

    /** A new RECENTLY_OPENED node for the file, stamped now. */
    static juce::ValueTree createTreeFor (const juce::File& file);

private:
    juce::ValueTree state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecentlyOpenedParameters)
};

/** The desktop program's settings: the project edited last, the open project, up to eight
    recent projects, the folder each kind of file chooser was last answered in, and the main
    window's title with its unsaved mark.

    Kept in VelmoraAppData.xml (root VELMORA_APP_STATE) beside the other per-user files. The
    file is written through a temporary file after a project is opened or saved (asynchronously)
    and when the object is destroyed. A settings file that cannot be read is renamed aside
    (VelmoraAppData.unreadable.xml) and the defaults are used, so it is never overwritten.

    Message thread only, except `hasUnsavedChanges`, which may be read from any thread.
*/
class VelmoraAppParameters : public juce::AsyncUpdater
{
public:
    static constexpr int maxRecentProjects = 8;

    /** `mainWindow` (not owned, may be null) gets the title; it must outlive this object. */
    explicit VelmoraAppParameters (juce::Component* mainWindow);
    ~VelmoraAppParameters() override;

    void newProject (const juce::String& instrumentName);
    void loadProjectFile (const juce::File& file);
    void projectSaved (const juce::File& file);
    void projectDataChanged();

    /** Updates the window title, then saves the settings. */
    void handleAsyncUpdate() override;

    bool hasProjectToAutoLoad() const;
    juce::File getLastEditedFile() const;
    juce::File getCurrentProjectFile() const;
    bool isProjectLoaded() const noexcept { return existingProjectIsLoaded; }
    bool hasUnsavedChanges() const noexcept { return unsavedChanges.load(); }

    /** The entries, newest first (equal times keep their stored order); owned by this object. */
    juce::Array<RecentlyOpenedParameters*> getRecentlyOpened() const;

    /** The folder where a file chooser for `purpose` (a name such as "projects", usable as an
        XML attribute name) was last answered, while it is still a folder; otherwise an invalid
        File. */
    juce::File getChooserFolder (const juce::String& purpose) const;

    /** Remembers `folder` for the choosers of `purpose`; the settings file is written soon
        after. Nothing changes for a purpose that is no valid name or a folder that does not exist. */
    void setChooserFolder (const juce::String& purpose, const juce::File& folder);

private:
    bool saveToDisk();
    void updateWindowTitle();
    void updateRecentlyOpened (const juce::File& file);
    void trimRecentOpens();
    void readSettingsFile();
    void projectFileBecameCurrent (const juce::File& file);

    juce::ValueTree state;
    juce::String lastEditedFileName, currentLoadedFileName;
    bool existingProjectIsLoaded = false;
    juce::Component* const docWindow;
    std::atomic<bool> unsavedChanges { false };
    juce::String windowTitle;
    juce::OwnedArray<RecentlyOpenedParameters> recentlyOpened;

    // False when an unreadable settings file could not be moved aside: it is then left alone.
    bool mayWriteSettingsFile = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraAppParameters)
};
