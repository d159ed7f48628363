// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/Project/ChangedOnDiskQuestion.h"
#include "shell/Project/FilesSeen.h"
#include "shell/Project/InterruptedSaveQuestion.h"
#include "shell/Services/ChooserFolders.h"

#include "Parameters/ProjectFile.h"

#include <functional>
#include <memory>
#include <optional>

class VelmoraAppParameters;

/** Creating, opening and saving the open project and its GUI templates, and importing fonts
    and licence texts into it.

    Works on the hub's project-tree handle (a reference to the hub's member, so "make the hub
    refer to the new tree" is an assignment here) and on the program settings. It never
    rebuilds pages: a loader replaces the tree and calls `hooks.projectReplaced`, and the hub
    rebuilds on its next timer tick. New, Open and Close also clear the undo history, so an
    undo never acts on the previous project.

    Every save and every load prepares the tree (`assignComponentParentTabs`: the tabs of the
    elements on tabbed containers, the embedded fonts and images), so the tabs are right from
    the first save or export on; a load prepares the tree it read before it takes its place,
    so an opened project is not marked unsaved, and a save writes a prepared copy (see
    ProjectWrite), so the undo history still holds after it. An image or font the project
    names that cannot be read does not stop a save: the project is written without it and a
    warning lists what was left out. Nothing changes before the user has chosen where to save.

    File choosers are asked for through a launcher (the hub's file-chooser service). At most
    one warning window is kept, each replacing the previous one.

    Message thread only.
*/
class ProjectFiles
{
public:
    /** What a file chooser is asked for. */
    struct FileChoice
    {
        juce::String title;
        juce::File initialLocation;
        juce::String patterns;
        bool forSaving = false;
        bool forFolder = false;
    };

    /** Called with the chosen file, or with an invalid File when the user cancelled. */
    using ChooserResult = std::function<void (const juce::File&)>;
    using ChooserLauncher = std::function<void (const FileChoice&, ChooserResult)>;

    /** What the hub does around the file operations; each may be left empty. */
    struct Hooks
    {
        /** A loader replaced the project: check for missing samples and reload on the next tick. */
        std::function<void()> projectReplaced;

        /** Rebuild the engine host and the pages now (New From Template). */
        std::function<void()> reloadNow;

        /** Re-apply the project's recorded expansion (Close, home-page open, auto-load). */
        std::function<void()> restoreExpansion;

        /** The tree a save writes for the project (by default the project itself): while the
            face is tried in test mode, a copy without the trial values. */
        std::function<juce::ValueTree (const juce::ValueTree& project)> treeToWrite;
    };

    ProjectFiles (juce::ValueTree& projectHandle, VelmoraAppParameters& settings, juce::Component* parent);
    ~ProjectFiles();

    Hooks hooks;

    void setChooserLauncher (ChooserLauncher launcher);

    //==============================================================================
    void newProject();
    void closeProject();

    /** Opens the project chooser; the chosen file is opened by `openChosenProject`.

        Every way of opening shows "Could not open project" with the file and the reason when
        the file is missing, empty, not XML, cut short or not a project, and leaves the open
        project as it was. */
    void loadProject();
    void openChosenProject (const juce::File& file);

    /** Opens a project from a known path (home page), tracing every step. */
    void loadProjectFromFile (const juce::File& file);

    /** Opens an entry of the recent-projects menu, tracing every step. */
    void openRecentProject (const juce::File& file);

    /** At start-up: opens the project edited last, if any. The engine host is built before
        this runs, so it returns true when a project was loaded and the hub must reload. One
        whose save was interrupted (a whole copy of it counts) is not opened at start: once the
        program is up, the question an open asks (InterruptedSaveQuestion) is asked, so that
        its whole new content is not forgotten, and the answer opens it as the home page does. */
    bool autoLoadRecentProject();

    //==============================================================================
    /** Save to the current file, or Save As when there is none (or its folder is gone).
        `done` hears whether the project was written. Save and Save As write only once
        `checkBeforeWriting` lets them. */
    void saveProject (std::function<void (bool written)> done = {});
    void saveProjectAs (std::function<void (bool written)> done = {});
    void saveProjectAsTemplate();

    /** The write behind Save and Save As: `writeProjectFile`, then only a complete write
        clears the unsaved flag and updates the recent list, and makes `file` the project's own
        file (so the next Save writes there without asking); a failure shows "Save Failed". A
        complete write that had to leave files out shows which (`getFilesLeftOut`). A file
        whose path the settings cannot hold is saved but not listed in the recent projects:
        "Saved, Not in Recent Projects" says so and why, once for that file. */
    bool writeProject (const juce::File& file);

    /** What every save writes (Save, Save As, the save on quit): the project as a save takes
        it (`hooks.treeToWrite`), prepared, with the sample key fields reset (ProjectWrite).
        Shows nothing and leaves the unsaved flag alone; a completed write notes the file as it
        left it (FilesSeen), which the next save expects to find there. */
    juce::Result writeProjectFile (const juce::File& file);

    /** Before a save writes `file` (Save, Save As, the save on quit or before another project
        opens): runs `write` at once when the file is as this program last opened or saved it
        there (FilesSeen), or when the program never had a file there and nothing stands there.
        Otherwise someone changed, replaced or removed it meanwhile, or put a file there, and
        the user is asked (ChangedOnDiskQuestion): "Overwrite" runs `write`, "Save As..." runs
        `saveAs`, "Cancel" runs `cancelled`, and nothing is written before the answer. */
    void checkBeforeWriting (const juce::File& file, std::function<void()> write, std::function<void()> saveAs,
                             std::function<void()> cancelled);

    /** The question asked before a save writes over a file that changed on disk. */
    ChangedOnDiskQuestion& getChangedOnDiskQuestion() noexcept { return changedOnDisk; }

    /** The images and fonts the last save or load could not read, one line each. */
    const juce::StringArray& getFilesLeftOut() const noexcept { return filesLeftOut; }

    /** The current project file when Save may write to it (it exists, or its folder does). */
    juce::File getUsableProjectFile() const;

    //==============================================================================
    /** Results of the New From Template, Import Font and Import EULA choosers.

        A template that cannot be read (empty, not XML, its text not UTF-8) shows "Could not
        open template" with the file and the reason, as an unreadable project does, and leaves
        the open project as it was. */
    void newProjectFromTemplate (const juce::File& file);
    void importFont (const juce::File& file);
    void importEula (const juce::File& file);

    /** "VelmoraProjects" in the user's documents, the folder the home page lists; created when
        missing. Open and Save As start there until a project chooser has been answered
        elsewhere; from then on they start where the last one was. */
    static juce::File getProjectsFolder();

    /** The project's name as a file name: the open project's file name, or the instrument's
        name for a project without a file ("Untitled" when it has none). */
    juce::String getProjectName() const;

    /** What Save As (and the save on quit) offers: the project's name with ".vlmra" in the folder
        the project choosers last used. The project's own file when that is where it lies; a
        free name beside any other file of that name, so accepting the offer never replaces
        another project. */
    juce::File suggestProjectFile() const;

    /** Where the project choosers start, as the program settings remember it. */
    ChooserFolders& getChooserFolders() noexcept { return chooserFolders; }

    /** The chosen file with ".vlmra" appended unless it already ends in it (any case), so a
        name typed without the extension is listed by Open and the home page. */
    static juce::File withProjectExtension (const juce::File& chosen);

    //==============================================================================
    void launchOldProjectWarning();
    void showWarning (const juce::String& title, const juce::String& message);

    /** What every open of a project or a template asks when a save of the file was cut short
        as it wrote into it (a whole copy of it counts): open the copy, open the file as it is,
        or cancel. A project opened from the copy is the file's project, unsaved: its next
        Save writes the file whole (which ends the copy); the copy stays where it is. */
    InterruptedSaveQuestion& getInterruptedSaveQuestion() noexcept { return interruptedSaveQuestion; }

    /** The warning shown last (kept until the next one replaces it), or null. */
    juce::AlertWindow* getAlertWindow() const noexcept { return alertWindow.get(); }
    const juce::String& getLastWarningMessage() const noexcept { return lastWarningMessage; }

private:
    void launchChooser (const FileChoice& choice, ChooserResult result);

    /** What an open reads once the interrupted-save question was answered: the copy, or the
        file as it is; none otherwise (the file, as a document). */
    struct AnsweredSource
    {
        juce::File readFrom;
        Velmora::Platform::Reading reading = Velmora::Platform::Reading::document;
        bool fromCopy = false, loaded = false;
    };

    /** True when a copy of an interrupted save of `file` counts and the question was asked:
        the open stops there, and the answer runs `reopen` (the same open) reading what was
        chosen. False when the open goes on (no such copy, or the answer is being carried out). */
    bool askedAboutInterruptedSave (const juce::String& kind, const juce::File& file, std::function<void (ProjectFiles&, const juce::File&)> reopen);
    /** The file an open reads for `file`: the copy chosen in answer, else `file`. */
    juce::File readFrom (const juce::File& file) const;
    Velmora::Platform::Reading readingNow() const;

    /** The project of the file, or an invalid tree after showing why it cannot be opened. */
    juce::ValueTree loadOrExplain (const juce::File& file);
    /** "Could not open <kind>", the file, the reason, and what became of the open project
        (`afterwards`: by default, that it stays). */
    void explainNotOpened (const juce::String& kind, const juce::File& file, const juce::Result& failure,
                           const juce::String& afterwards = "The open project was left as it was.");
    void projectWasReplaced();
    void clearUndoHistory();
    void loadImportedFontsOfProject();
    void prepareTree (juce::ValueTree& tree);
    /** ProjectFile::load, noting the file as it was read (FilesSeen). */
    ProjectFile::LoadResult loadAndNote (const juce::File& file);
    /** writeProject once checkBeforeWriting lets it, then `written` (when it was); "Save As..."
        goes to saveProjectAs. */
    void writeProjectChecked (const juce::File& file, std::function<void (bool written)> done,
                              std::function<void()> written = {});

    juce::ValueTree& project;
    VelmoraAppParameters& settings;
    ChooserFolders chooserFolders { settings };
    juce::Component* const parent;

    ChooserLauncher chooserLauncher;
    std::unique_ptr<juce::AlertWindow> alertWindow;
    juce::String lastWarningMessage;
    juce::StringArray filesLeftOut;
    juce::StringArray saveNotes;          // what the last save did beside the file first
    InterruptedSaveQuestion interruptedSaveQuestion { parent };
    std::optional<AnsweredSource> answeredSource;
    juce::File fileNotInRecentProjects;   // the last file that was said not to be listed
    FilesSeen filesSeen;
    ChangedOnDiskQuestion changedOnDisk { parent };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectFiles)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectFiles)
};
