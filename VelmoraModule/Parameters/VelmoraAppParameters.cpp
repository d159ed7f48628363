// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/VelmoraAppParameters.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Utils/SafeXml.h"
#include "Utils/SafeXmlWriter.h"

#include <algorithm>

namespace
{
    // The properties set here are the ones the constructor reads back. The text "null" matters:
    // `hasProjectToAutoLoad` compares with it, so a first start opens nothing. Like the other
    // settings writes, these pass a null undo manager and so leave no undo step.
    juce::ValueTree createDefaultState()
    {
        juce::ValueTree tree (IDs::VELMORA_APP_STATE);
        tree.setProperty (IDs::lastEditedFileName, "null", nullptr);
        tree.setProperty (IDs::currentLoadedFileName, "null", nullptr);
        tree.setProperty (IDs::existingProjectIsLoaded, false, nullptr);
        return tree;
    }

    /** The stored texts "null" and "none" are not paths; they still name a file of that name,
        taken relative to the working folder, as they always have. */
    juce::File fileAt (const juce::String& path)
    {
        // The framework's File constructor expects an absolute path and asserts on a relative one
        // in debug builds, hence the test first.
        return juce::File::isAbsolutePath (path) ? juce::File (path)
                                                 : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

//==============================================================================
RecentlyOpenedParameters::RecentlyOpenedParameters (juce::ValueTree node)
    : state (std::move (node))
{
}

juce::String RecentlyOpenedParameters::getProjectName() const         { return state[IDs::projectName].toString(); }
void RecentlyOpenedParameters::setProjectName (const juce::String& n) { state.setProperty (IDs::projectName, n, nullptr); }
juce::String RecentlyOpenedParameters::getFilePath() const            { return state[IDs::projectFilePath].toString(); }
void RecentlyOpenedParameters::setFilePath (const juce::String& p)    { state.setProperty (IDs::projectFilePath, p, nullptr); }

juce::Time RecentlyOpenedParameters::getLastOpenedAt() const
{
    return juce::Time::fromISO8601 (state[IDs::lastOpenedAt].toString());
}

void RecentlyOpenedParameters::setLastOpenedAt (juce::Time time)
{
    state.setProperty (IDs::lastOpenedAt, time.toISO8601 (true), nullptr);
}

bool RecentlyOpenedParameters::openedBefore (const RecentlyOpenedParameters& other) const
{
    // Strict, so two equal times are "before" in neither direction. The sort in
    // `getRecentlyOpened` needs that of its comparison, and `trimRecentOpens` relies on it to pick
    // the first of equally old entries.
    return getLastOpenedAt().toMilliseconds() < other.getLastOpenedAt().toMilliseconds();
}

juce::ValueTree RecentlyOpenedParameters::createTreeFor (const juce::File& file)
{
    juce::ValueTree node (IDs::RECENTLY_OPENED);
    node.setProperty (IDs::projectName, file.getFileName(), nullptr);
    // This text is also the entry's key: `updateRecentlyOpened` compares it with a file's full
    // path to find an existing entry.
    node.setProperty (IDs::projectFilePath, file.getFullPathName(), nullptr);
    node.setProperty (IDs::lastOpenedAt, juce::Time::getCurrentTime().toISO8601 (true), nullptr);
    return node;
}

//==============================================================================
VelmoraAppParameters::VelmoraAppParameters (juce::Component* mainWindow, std::function<void (const juce::String&)> report)
    : docWindow (mainWindow), reporter (std::move (report))
{
    // Must come first: it fills `state`, which everything below reads. It may already call
    // `report`, which works because the reporter was set in the initialiser list.
    readSettingsFile();

    // The members are working copies of the settings. They can differ from `state` later, when a
    // project's path is one the settings cannot hold.
    lastEditedFileName = state[IDs::lastEditedFileName].toString();
    currentLoadedFileName = state[IDs::currentLoadedFileName].toString();
    existingProjectIsLoaded = state[IDs::existingProjectIsLoaded];
    unsavedChanges = false;
    windowTitle = "Velmora";

    // Entries whose project no longer exists are collected first and removed after the loop, since
    // removing a child while iterating would shift the children under the iterator.
    juce::Array<juce::ValueTree> gone;

    for (const auto& child : state)
    {
        if (! child.hasType (IDs::RECENTLY_OPENED))
            continue;

        // The wrapper shares the node with `state`, so a new time set through it goes straight
        // into the settings tree and is saved with it.
        if (fileAt (child[IDs::projectFilePath].toString()).exists())
            recentlyOpened.add (new RecentlyOpenedParameters (child));
        else
            gone.add (child);
    }

    for (const auto& child : gone)
        state.removeChild (child, nullptr);
}

VelmoraAppParameters::~VelmoraAppParameters()
{
    // The queued update is dropped because its save is made directly on the next line. It must not
    // stay pending when the AsyncUpdater base is destroyed.
    cancelPendingUpdate();
    saveToDisk();
}

void VelmoraAppParameters::readSettingsFile()
{
    const auto file = FileUtil::getVelmoraAppDataFileWindows();

    if (! file.exists())
    {
        state = createDefaultState();
        return;
    }

    juce::String why;

    // `tree` stays in scope in the else branch. A valid tree there was read but has the wrong
    // root, so `why` is written here; for an invalid one `why` keeps what `readTree` left in it.
    if (auto tree = SafeXml::readTree (file, Velmora::FileSizeLimits::settings, &why); tree.hasType (IDs::VELMORA_APP_STATE))
    {
        state = tree;
        return;
    }
    else if (tree.isValid())
    {
        why = "its root element is " + tree.getType().toString() + ", not " + IDs::VELMORA_APP_STATE.toString();
    }

    // Unreadable: keep it for whoever wants to look at it, and start from the defaults.
    const auto aside = file.getSiblingFile ("VelmoraAppData.unreadable.xml").getNonexistentSibling (false);
    // The sibling name is a free one, so a file set aside at an earlier start is kept too. If the
    // move fails, the flag stays false for the life of this object and `saveToDisk` writes
    // nothing.
    mayWriteSettingsFile = file.moveFileTo (aside);
    state = createDefaultState();

    report ("The settings file " + file.getFullPathName() + " could not be read (" + why + "). "
            + (mayWriteSettingsFile ? "It is kept as " + aside.getFullPathName() + ", and the settings start from their defaults."
                                    : juce::String ("It could not be moved aside, so it is left as it is and the settings are not saved.")));
}

juce::Result VelmoraAppParameters::checkRememberable (const juce::String& path)
{
    // The settings file's own rule: a path it could not give back is not taken in.
    const auto checked = SafeXml::checkText (path);

    if (checked.failed())
        report ("The settings do not remember a path that " + checked.getErrorMessage() + ".");

    return checked;
}

bool VelmoraAppParameters::mayRemember (const juce::String& path)
{
    return checkRememberable (path).wasOk();
}

void VelmoraAppParameters::report (const juce::String& message)
{
    // Settings are saved often: each reason is told once.
    if (reported.contains (message))
        return;

    // Recorded before the reporter runs, so a reporter that leads back here with the same message
    // does not repeat it. It is recorded even when there is no reporter.
    reported.add (message);

    if (reporter)
        reporter (message);
}

//==============================================================================
void VelmoraAppParameters::newProject (const juce::String& instrumentName)
{
    unsavedChanges = true;
    currentLoadedFileName = "none";
    // No save is triggered here: the change reaches the disk with the next save, at the latest in
    // the destructor. `lastEditedFileName` is left alone, so the previous project remains the one
    // to load automatically.
    state.setProperty (IDs::currentLoadedFileName, currentLoadedFileName, nullptr);
    existingProjectIsLoaded = false;
    windowTitle = "Velmora - " + instrumentName;
    updateWindowTitle();
}

// The common part of opening and saving a project. It only prepares the title and the settings;
// both callers then trigger the asynchronous update that shows the title and writes the file.
void VelmoraAppParameters::projectFileBecameCurrent (const juce::File& file)
{
    lastEditedFileName = file.getFullPathName();
    currentLoadedFileName = lastEditedFileName;

    // The program goes on with the file; the settings keep the last one they can write.
    if (mayRemember (lastEditedFileName))
    {
        // Both properties change together or not at all, so after a refused path the settings
        // still hold the earlier pair.
        state.setProperty (IDs::lastEditedFileName, lastEditedFileName, nullptr);
        state.setProperty (IDs::currentLoadedFileName, currentLoadedFileName, nullptr);
    }

    unsavedChanges = false;
    windowTitle = "Velmora - " + file.getFileNameWithoutExtension();
}

void VelmoraAppParameters::loadProjectFile (const juce::File& file)
{
    projectFileBecameCurrent (file);
    existingProjectIsLoaded = true;
    state.setProperty (IDs::existingProjectIsLoaded, true, nullptr);
    // The result is not needed here: a refused path has already gone to `report`, and the project
    // is open regardless.
    updateRecentlyOpened (file);
    // Triggers that arrive before the message loop runs are merged, so several changes in a row
    // cost one write.
    triggerAsyncUpdate();
}

juce::Result VelmoraAppParameters::projectSaved (const juce::File& file)
{
    projectFileBecameCurrent (file);
    // Kept rather than returned at once, so that the title and the settings are updated even when
    // the file could not be listed.
    const auto listed = updateRecentlyOpened (file);
    triggerAsyncUpdate();
    return listed;
}

void VelmoraAppParameters::projectDataChanged()
{
    unsavedChanges = true;
    // Cheap enough to run for each edit: once the title carries its "*", `updateWindowTitle` finds
    // the same text and leaves the window alone.
    updateWindowTitle();
}

void VelmoraAppParameters::handleAsyncUpdate()
{
    updateWindowTitle();
    saveToDisk();
}

//==============================================================================
bool VelmoraAppParameters::hasProjectToAutoLoad() const
{
    // The comparison comes first so that a real file called "null" in the working folder is not
    // taken for a project.
    return lastEditedFileName != "null" && fileAt (lastEditedFileName).exists();
}

juce::File VelmoraAppParameters::getLastEditedFile() const    { return fileAt (lastEditedFileName); }
juce::File VelmoraAppParameters::getCurrentProjectFile() const { return fileAt (currentLoadedFileName); }

juce::Array<RecentlyOpenedParameters*> VelmoraAppParameters::getRecentlyOpened() const
{
    juce::Array<RecentlyOpenedParameters*> entries;

    for (auto* entry : recentlyOpened)
        entries.add (entry);

    // The arguments are swapped to put the newest first: entries of 10:00 and 12:00 come out as
    // 12:00, 10:00. Only the copied pointers are sorted; `recentlyOpened` keeps its order.
    std::stable_sort (entries.begin(), entries.end(), [] (const RecentlyOpenedParameters* a, const RecentlyOpenedParameters* b)
                      { return b->openedBefore (*a); });
    return entries;
}

//==============================================================================
juce::File VelmoraAppParameters::getChooserFolder (const juce::String& purpose) const
{
    // Checked before an Identifier is made from it, as the purpose becomes an attribute name in
    // the settings file.
    if (! juce::XmlElement::isValidXmlName (purpose))
        return {};

    // Without a CHOOSER_FOLDERS node or this property, the lookup gives an empty text, which the
    // next test turns into an invalid File.
    const auto path = state.getChildWithName (IDs::CHOOSER_FOLDERS)[juce::Identifier (purpose)].toString();

    // Only a full path that still names a folder: anything else starts the chooser elsewhere.
    if (! juce::File::isAbsolutePath (path))
        return {};

    const juce::File folder (path);
    return folder.isDirectory() ? folder : juce::File();
}

void VelmoraAppParameters::setChooserFolder (const juce::String& purpose, const juce::File& folder)
{
    // `mayRemember` stands last because it can report; a bad purpose or a missing folder is turned
    // down silently.
    if (! juce::XmlElement::isValidXmlName (purpose) || ! folder.isDirectory() || ! mayRemember (folder.getFullPathName()))
        return;

    auto folders = state.getOrCreateChildWithName (IDs::CHOOSER_FOLDERS, nullptr);
    const juce::Identifier key (purpose);

    // Answering a chooser in the same folder again causes no write.
    if (folders[key].toString() == folder.getFullPathName())
        return;

    folders.setProperty (key, folder.getFullPathName(), nullptr);
    triggerAsyncUpdate();
}

//==============================================================================
bool VelmoraAppParameters::saveToDisk()
{
    if (! mayWriteSettingsFile)
        return false;

    const auto file = FileUtil::getVelmoraAppDataFileWindows();

    if (const auto written = SafeXml::writeTree (state, file, Velmora::FileSizeLimits::settingsFiles); written.failed())
    {
        // `state` keeps its changes after a failed write, so the next save tries them again.
        report ("The settings were not saved. " + written.getErrorMessage());
        return false;
    }

    return true;
}

void VelmoraAppParameters::updateWindowTitle()
{
    const auto title = windowTitle + (unsavedChanges ? "*" : "");

    if (docWindow != nullptr && docWindow->getName() != title)
        docWindow->setName (title);
}

juce::Result VelmoraAppParameters::updateRecentlyOpened (const juce::File& file)
{
    const auto path = file.getFullPathName();

    // The report is made once per reason, but the failure is returned each time, so the caller can
    // tell the user at every save.
    if (const auto checked = checkRememberable (path); checked.failed())
        return juce::Result::fail ("its path " + checked.getErrorMessage() + ", and the settings file, "
                                   "which keeps the recent projects, cannot hold that");

    for (auto* entry : recentlyOpened)
    {
        if (entry->getFilePath() == path)
        {
            // The entry keeps its place, since `getRecentlyOpened` sorts by time. The list has not
            // grown, so no trimming is needed.
            entry->setLastOpenedAt (juce::Time::getCurrentTime());
            return juce::Result::ok();
        }
    }

    if (file.exists())
    {
        // One node goes into both the tree and the wrapper; `trimRecentOpens` later finds the
        // tree's child through that shared handle.
        const auto node = RecentlyOpenedParameters::createTreeFor (file);
        state.appendChild (node, nullptr);
        recentlyOpened.add (new RecentlyOpenedParameters (node));
    }

    trimRecentOpens();
    return juce::Result::ok();
}

void VelmoraAppParameters::trimRecentOpens()
{
    while (recentlyOpened.size() > maxRecentProjects)
    {
        int oldest = 0;

        for (int i = 1; i < recentlyOpened.size(); ++i)
            if (recentlyOpened[i]->openedBefore (*recentlyOpened[oldest]))
                oldest = i;

        // The node leaves the tree first: removing the wrapper from the OwnedArray deletes it, and
        // its handle with it.
        state.removeChild (recentlyOpened[oldest]->getState(), nullptr);
        recentlyOpened.remove (oldest);
    }
}
