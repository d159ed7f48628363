// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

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
    file is written after a project is opened or saved (asynchronously) and when the object is
    destroyed, as a project file is (`SafeXml::writeTree`): checked and read back before it
    replaces the old file, which stays when the new text would not read or would be larger than
    the settings' limit (FileSizeLimits::settings), as a file grown by hand and then by the
    program could be. A path the file
    could not hold (`SafeXml::checkText`: not valid UTF-8 text, a control character) is not
    remembered: the settings keep what they held, and the program goes on with the file. A
    settings file that cannot be read is renamed aside (VelmoraAppData.unreadable.xml) and the
    defaults are used, so it is never overwritten. Each of these is said once, through the
    report function the owner gives (the program's start-up log).

    Message thread only, except `hasUnsavedChanges`, which may be read from any thread.
*/
class VelmoraAppParameters : public juce::AsyncUpdater
{
public:
    static constexpr int maxRecentProjects = 8;

    /** `mainWindow` (not owned, may be null) gets the title; it must outlive this object.
        `report` (may be empty) is told, once each, why the settings file was set aside, why a
        save was refused and which path was not remembered. */
    explicit VelmoraAppParameters (juce::Component* mainWindow, std::function<void (const juce::String&)> report = {});
    ~VelmoraAppParameters() override;

    void newProject (const juce::String& instrumentName);
    void loadProjectFile (const juce::File& file);

    /** The project was written to `file`, which is its file from now on. Fails, saying why,
        when the file could not join the recent projects (its path is no text the settings
        file can hold); the project was saved all the same. */
    juce::Result projectSaved (const juce::File& file);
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
    juce::Result updateRecentlyOpened (const juce::File& file);
    void trimRecentOpens();
    void readSettingsFile();
    void projectFileBecameCurrent (const juce::File& file);

    /** Whether `path` is text the settings may hold; says once why not. */
    bool mayRemember (const juce::String& path);
    /** Ok when `path` is text the settings may hold; otherwise says once why not and fails
        saying it. */
    juce::Result checkRememberable (const juce::String& path);
    void report (const juce::String& message);

    juce::ValueTree state;
    juce::String lastEditedFileName, currentLoadedFileName;
    bool existingProjectIsLoaded = false;
    juce::Component* const docWindow;
    std::atomic<bool> unsavedChanges { false };
    juce::String windowTitle;
    juce::OwnedArray<RecentlyOpenedParameters> recentlyOpened;

    // False when an unreadable settings file could not be moved aside: it is then left alone.
    bool mayWriteSettingsFile = true;

    std::function<void (const juce::String&)> reporter;
    juce::StringArray reported;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraAppParameters)
};
