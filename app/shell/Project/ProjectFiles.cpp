// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/ProjectFiles.h"

#include "shell/ComponentParentTabs.h"
#include "shell/Home/ProjectScan.h"
#include "shell/Project/ProjectFileIO.h"
#include "shell/Project/ProjectOpenTrace.h"
#include "shell/Project/ProjectWrite.h"

#include "GUI/FontLibrary.h"
#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/VUndoManager.h"
#include "Parameters/VelmoraAppParameters.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/InterruptedSaves.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/SafeXml.h"
#include "Utils/TextFile.h"

#include <exception>

namespace
{
    // Opens, saves and creates projects, and imports templates, fonts and licences into the open
    // one. An open checks for an interrupted save, reads the root type, loads and prepares a
    // separate tree, and only then replaces the project, clears undo and tells the settings and
    // the hooks. A save writes the tree through ProjectWrite and records the result in
    // `filesSeen`, which later saves are compared with. While an open resumes after a question,
    // `answeredSource` says which file to read in place of the named one. Choosers and questions
    // answer later, so their callbacks hold weak references.
    const juce::String projectPattern ("*.vlmra");
    const juce::String templatePattern ("*.vlmraTemplate");
    const juce::Colour dialogTextColour (0xffffffff);
    const juce::Colour dialogOutlineColour (0xff00807d);

    juce::String rootTypeForTrace (const juce::String& type)
    {
        return type.isNotEmpty() ? type : juce::String ("(unreadable)");
    }
}

ProjectFiles::ProjectFiles (juce::ValueTree& projectHandle, VelmoraAppParameters& appSettings, juce::Component* parentComponent)
    : project (projectHandle), settings (appSettings), parent (parentComponent)
{
}

ProjectFiles::~ProjectFiles() = default;

void ProjectFiles::setChooserLauncher (ChooserLauncher launcher)
{
    chooserLauncher = std::move (launcher);
}

void ProjectFiles::launchChooser (const FileChoice& choice, ChooserResult result)
{
    // Without a chooser (no hub), nothing can be chosen: the same as a cancelled dialog.
    if (chooserLauncher)
        chooserLauncher (choice, std::move (result));
}

// Tells the owner, through an optional hook, that another project is in place; called once the
// tree and the settings both describe it.
void ProjectFiles::projectWasReplaced()
{
    if (hooks.projectReplaced)
        hooks.projectReplaced();
}

// Recorded steps belong to the project that was open before, so they are dropped whenever another
// takes its place. The undo manager may not exist, and then there is nothing to clear.
void ProjectFiles::clearUndoHistory()
{
    if (auto* undo = VUndoManager::get())
        undo->clearUndoHistory();
}

void ProjectFiles::loadImportedFontsOfProject()
{
    if (const auto gui = project.getChildWithName (IDs::GUI); gui.isValid())
        FontLibrary::loadImportedFonts (gui);
}

// Works on the loaded tree before it becomes the project, so nothing that watches the project sees
// it half prepared. The files that could not be carried replace the earlier list in
// `filesLeftOut`.
void ProjectFiles::prepareTree (juce::ValueTree& tree)
{
    filesLeftOut = assignComponentParentTabs (tree);
}

//==============================================================================
void ProjectFiles::newProject()
{
    // Points `project` at a fresh tree; listeners on this handle are told of a redirect, while
    // other handles keep the former tree. closeProject() instead refills the existing tree.
    project = ProjectFileIO::makeNewProject();
    clearUndoHistory();

    const auto name = project.getChildWithName (IDs::INSTRUMENT).getProperty (IDs::instrumentName).toString();
    settings.newProject (name);
    projectWasReplaced();
}

void ProjectFiles::closeProject()
{
    // The tree object stays the same, so handles held elsewhere follow the change.
    ProjectFileIO::replaceContents (project, ProjectFileIO::makeClosedProject());
    clearUndoHistory();

    // Runs once the new contents are in place, since it has to act on them and not on the project
    // just closed.
    if (hooks.restoreExpansion)
        hooks.restoreExpansion();

    settings.newProject ("Untitled");
    projectWasReplaced();
}

void ProjectFiles::loadProject()
{
    // Where the last project chooser was answered; at first where Save As puts projects and
    // the home page lists them.
    launchChooser ({ "Choose an existing Velmora Project", chooserFolders.startFolder (ChooserFolders::projects, getProjectsFolder()),
                     projectPattern, false, false },
                   [weakThis = juce::WeakReference<ProjectFiles> (this)] (const juce::File& file)
                   {
                       // An empty file means the chooser was cancelled; a null reference means
                       // this object went away while it was open.
                       if (weakThis == nullptr || file == juce::File())
                           return;

                       // Remembered before the open is tried, so the folder is kept even if the
                       // project turns out to be unreadable.
                       weakThis->chooserFolders.remember (ChooserFolders::projects, file);
                       weakThis->openChosenProject (file);
                   });
}

void ProjectFiles::openChosenProject (const juce::File& file)
{
    // When this asks, the open stops here and the same method is run again after the answer. On
    // that second pass `answeredSource` is set, so it is not asked again and goes on below.
    if (askedAboutInterruptedSave ("project", file, [] (ProjectFiles& files, const juce::File& f) { files.openChosenProject (f); }))
        return;

    // The kind is taken from the file that will really be read, which may be the copy of an
    // interrupted save.
    switch (ProjectFileIO::readFileKind (readFrom (file)))
    {
        case ProjectFileIO::FileKind::project:
        {
            auto loaded = loadOrExplain (file);

            // loadOrExplain() has already shown the reason, and the open project has not been
            // touched yet.
            if (! loaded.isValid())
                return;

            prepareTree (loaded);
            project = loaded;
            clearUndoHistory();
            // Given the named file even when the copy was read, so that later saves go to the
            // project's own file and not to the copy.
            settings.loadProjectFile (file);
            projectWasReplaced();
            loadImportedFontsOfProject();
            return;
        }

        case ProjectFileIO::FileKind::oldProject:
            launchOldProjectWarning();
            return;

        case ProjectFileIO::FileKind::other:
        case ProjectFileIO::FileKind::unreadable:
            // Called for the warning it shows; the returned tree is not used, and the open project
            // stays.
            loadOrExplain (file);
            return;
    }
}

// Loads through loadAndNote() and shows a warning on failure, returning an invalid tree. Callers
// therefore test isValid() and leave without a message of their own.
juce::ValueTree ProjectFiles::loadOrExplain (const juce::File& file)
{
    auto loaded = loadAndNote (file);

    if (loaded.wasOk())
    {
        // Tells the callback in askedAboutInterruptedSave() that the resumed open got its content;
        // without this mark, a project read from the copy would not be flagged as unsaved.
        if (answeredSource.has_value())
            answeredSource->loaded = true;

        return loaded.tree;
    }

    // Names the file that was read, so a damaged copy is not blamed on the project file.
    explainNotOpened ("project", readFrom (file), loaded.result);
    return {};
}

//==============================================================================
bool ProjectFiles::askedAboutInterruptedSave (const juce::String& kind, const juce::File& file,
                                              std::function<void (ProjectFiles&, const juce::File&)> reopen)
{
    // An answer already in hand ends the cycle: the reopened method comes through here again and
    // must go on to load instead of asking a second time.
    if (answeredSource.has_value() || ! Velmora::FileReplacement::findInterruptedSave (file).has_value())
        return false;

    // thenOpen() looks for the copy once more. If it has vanished since the check above, the
    // callback runs at once with the file itself, and the open is already done when this returns.
    interruptedSaveQuestion.thenOpen (kind, file, [weakThis = juce::WeakReference<ProjectFiles> (this), kind, file, reopen]
                                                  (const juce::File& source, Velmora::Platform::Reading reading, bool fromCopy)
    {
        if (weakThis == nullptr)
            return;

        auto& files = *weakThis;
        // Set just for the reopen call below, which reads it through readFrom() and readingNow().
        // `loaded` starts false and is raised by loadOrExplain().
        files.answeredSource = AnsweredSource { source, reading, fromCopy, false };
        reopen (files, file);
        // Must be read before the reset below, which discards the mark.
        const auto opened = files.answeredSource.has_value() && files.answeredSource->loaded;
        // Left in place, it would make the next open of another file read this source and skip its
        // own question.
        files.answeredSource.reset();

        // The copy's content is the file's project, not yet saved to it: Save writes it there.
        if (fromCopy && opened && kind == "project")
            files.settings.projectDataChanged();
    });

    // True tells the caller to return: the question has taken over the open and runs it again if
    // the user does not cancel.
    return true;
}

// The file to take content from: the answered source while an open resumes, otherwise the named
// file. The named file remains the project's identity in the settings.
juce::File ProjectFiles::readFrom (const juce::File& file) const
{
    return answeredSource.has_value() ? answeredSource->readFrom : file;
}

Velmora::Platform::Reading ProjectFiles::readingNow() const
{
    return answeredSource.has_value() ? answeredSource->reading : Velmora::Platform::Reading::document;
}

void ProjectFiles::explainNotOpened (const juce::String& kind, const juce::File& file, const juce::Result& failure,
                                     const juce::String& afterwards)
{
    // The reason names the file too; it is said once, above it. Only where the reason names
    // it first: a path the reason names later (a copy beside it) may begin with the file's.
    auto reason = failure.getErrorMessage();

    // Cuts the path and the space before it. With "/p/a.vlmra", 10 characters long, 11 are
    // removed, and "The file /p/a.vlmra is empty" reads "The file is empty".
    if (const auto at = reason.indexOf (" " + file.getFullPathName()); at >= 0)
        reason = reason.replaceSection (at, 1 + file.getFullPathName().length(), {});

    showWarning ("Could not open " + kind,
                 "Could not open the " + kind + ":\n" + file.getFullPathName() + "\n\n" + reason + "\n\n" + afterwards);
}

// Opens a project given by path and refills the existing tree, where openChosenProject() and
// openRecentProject() assign a new one. Each stage is written to the trace, so the last entry
// shows how far an open came.
void ProjectFiles::loadProjectFromFile (const juce::File& file)
{
    writeProjectOpenTrace ("loadProjectFromFile begin: " + file.getFullPathName());

    if (askedAboutInterruptedSave ("project", file, [] (ProjectFiles& files, const juce::File& f) { files.loadProjectFromFile (f); }))
    {
        writeProjectOpenTrace ("loadProjectFromFile asked about an interrupted save");
        return;
    }

    // Looks at the named file, even when the copy is to be read. The load is still tried, because
    // that produces the message for the user.
    if (! Velmora::Platform::isRegularFile (file))
    {
        writeProjectOpenTrace ("loadProjectFromFile file missing");
        loadOrExplain (file);
        return;
    }

    // An exception from reading or from the hooks ends the open here and is written to the trace,
    // so it does not reach the caller.
    try
    {
        // Read once and kept as text, because the trace wants the name while the decisions below
        // want the kind.
        const auto rootType = ProjectFileIO::readRootType (readFrom (file));
        const auto kind = ProjectFileIO::kindOfRootType (rootType);
        writeProjectOpenTrace ("loadProjectFromFile loaded tree: " + rootTypeForTrace (rootType));

        if (kind == ProjectFileIO::FileKind::oldProject)
        {
            writeProjectOpenTrace ("loadProjectFromFile old project warning");
            launchOldProjectWarning();
            return;
        }

        if (kind != ProjectFileIO::FileKind::project)
        {
            writeProjectOpenTrace ("loadProjectFromFile invalid format");
            loadOrExplain (file);
            return;
        }

        writeProjectOpenTrace ("loadProjectFromFile loading instrument from disk");
        // Reads the file a second time, now in full; it can still fail though the root was right,
        // for instance when the document has no INSTRUMENT.
        auto loaded = loadOrExplain (file);

        if (! loaded.isValid())
        {
            writeProjectOpenTrace ("loadProjectFromFile invalid format");
            return;
        }

        prepareTree (loaded);
        // Everything that can refuse the file has passed by now; from here on the former project
        // is gone.
        ProjectFileIO::replaceContents (project, loaded);
        clearUndoHistory();
        writeProjectOpenTrace ("loadProjectFromFile instrument loaded");

        // The expansion is restored from the new contents, before the settings and the replaced
        // hook announce the project.
        if (hooks.restoreExpansion)
            hooks.restoreExpansion();

        writeProjectOpenTrace ("loadProjectFromFile expansion runtime applied");

        settings.loadProjectFile (file);
        projectWasReplaced();
        writeProjectOpenTrace ("loadProjectFromFile loadProjectFlag set");

        loadImportedFontsOfProject();
        writeProjectOpenTrace ("loadProjectFromFile imported fonts loaded");
    }
    catch (const std::exception& e)
    {
        writeProjectOpenTrace ("loadProjectFromFile exception: " + juce::String (e.what()));
    }
    catch (...)
    {
        writeProjectOpenTrace ("loadProjectFromFile unknown exception");
    }
}

// Follows the same path as openChosenProject(), with trace entries and without remembering a
// chooser folder, since no chooser was used.
void ProjectFiles::openRecentProject (const juce::File& file)
{
    writeProjectOpenTrace ("createOpenFileFunction begin: " + file.getFullPathName());

    if (askedAboutInterruptedSave ("project", file, [] (ProjectFiles& files, const juce::File& f) { files.openRecentProject (f); }))
        return;

    const auto rootType = ProjectFileIO::readRootType (readFrom (file));
    const auto kind = ProjectFileIO::kindOfRootType (rootType);
    writeProjectOpenTrace ("createOpenFileFunction loaded tree: " + rootTypeForTrace (rootType));

    if (kind == ProjectFileIO::FileKind::oldProject)
    {
        launchOldProjectWarning();
        return;
    }

    if (kind != ProjectFileIO::FileKind::project)
    {
        // A missing or foreign file, too, ends in a warning and not in silence, and the current
        // project stays open.
        loadOrExplain (file);
        return;
    }

    writeProjectOpenTrace ("createOpenFileFunction loading instrument from disk");
    auto loaded = loadOrExplain (file);

    if (! loaded.isValid())
        return;

    // Prepared while still separate: once assigned, listeners on the project would see each
    // change.
    prepareTree (loaded);
    project = loaded;
    clearUndoHistory();
    writeProjectOpenTrace ("createOpenFileFunction loaded instrument state");
    settings.loadProjectFile (file);
    projectWasReplaced();
    writeProjectOpenTrace ("createOpenFileFunction loading imported fonts");
    loadImportedFontsOfProject();
    writeProjectOpenTrace ("createOpenFileFunction queued reload");
}

// Loads the last project at start and returns whether it did. Failures show no dialog here; the
// caller gets false and goes on without that project.
bool ProjectFiles::autoLoadRecentProject()
{
    if (! settings.hasProjectToAutoLoad())
        return false;

    const auto file = settings.getLastEditedFile();

    // A save of it that was cut short is asked about once the program is up: the whole new
    // content is beside it, and the user would not know to look for it.
    if (Velmora::FileReplacement::findInterruptedSave (file).has_value())
    {
        // Queued on the message loop, so the question comes up after start-up has moved on. The
        // weak reference covers a program that closes before the message is delivered.
        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<ProjectFiles> (this), file]
                                         {
                                             if (weakThis != nullptr)
                                                 weakThis->loadProjectFromFile (file);
                                         });
        // False, though the project may still open: that now depends on the user's answer.
        return false;
    }

    if (ProjectFileIO::readFileKind (file) != ProjectFileIO::FileKind::project)
        return false;

    // loadAndNote() is used directly, and not loadOrExplain(), so that a failure shows no warning
    // during start-up.
    auto loaded = loadAndNote (file).tree;

    if (! loaded.isValid())
        return false;

    prepareTree (loaded);
    ProjectFileIO::replaceContents (project, loaded);
    clearUndoHistory();

    if (hooks.restoreExpansion)
        hooks.restoreExpansion();

    settings.loadProjectFile (file);
    loadImportedFontsOfProject();
    // projectWasReplaced() is not called on this path; the result is what tells the caller that
    // the project is in place.
    return true;
}

//==============================================================================
juce::File ProjectFiles::getUsableProjectFile() const
{
    // An empty result means there is no file to save to, and saveProject() then asks for one.
    if (! settings.isProjectLoaded())
        return {};

    const auto file = settings.getCurrentProjectFile();

    if (file == juce::File())
        return {};

    // The file itself may be gone as long as its folder is there, because a save can create it
    // again. With the folder gone too, the project counts as having no file.
    return file.existsAsFile() || file.getParentDirectory().isDirectory() ? file : juce::File();
}

// Writes without any dialog and leaves the reporting to the caller. The lists of left-out files
// and notes are replaced even when the write fails, so they describe the latest attempt.
juce::Result ProjectFiles::writeProjectFile (const juce::File& file)
{
    const auto outcome = ProjectWrite::write (project, hooks.treeToWrite, file);
    filesLeftOut = outcome.filesLeftOut;
    saveNotes = outcome.notes;

    // What this save left there is what the next one expects to find.
    if (outcome.result.wasOk())
        filesSeen.saved (file);

    return outcome.result;
}

// Writes and then reports. False means that the write failed and the settings were not touched;
// true can still come with a warning about left-out files, the recent list or cleared leftovers.
bool ProjectFiles::writeProject (const juce::File& file)
{
    const auto written = writeProjectFile (file);

    if (written.failed())
    {
        showWarning ("Save Failed", "Could not save project to:\n" + file.getFullPathName()
                                        + "\n\n" + written.getErrorMessage());
        return false;
    }

    // From now on the project is this file: Save, and Save on quit, write here without asking.
    const auto listed = settings.projectSaved (file);

    // The first save of a new project makes this file its own, so the next saveProject() finds it
    // through getUsableProjectFile().
    if (! settings.isProjectLoaded())
        settings.loadProjectFile (file);

    juce::StringArray notes;

    if (! filesLeftOut.isEmpty())
        notes.add ("These files could not be read, so it does not carry them:\n" + filesLeftOut.joinIntoString ("\n"));

    // Said once for each file: every later Save to it would only repeat it.
    const auto notListed = listed.failed() && file != fileNotInRecentProjects;

    // Saving twice to the same unlisted file warns once. Just the latest such file is remembered,
    // so going to another one and back warns again.
    if (notListed)
    {
        fileNotInRecentProjects = file;
        notes.add ("It could not be added to the recent projects: " + listed.getErrorMessage() + ".");
    }

    // What the save cleared away beside the file first (leftovers of a save cut short).
    for (const auto& note : saveNotes)
        juce::Logger::writeToLog (note);

    if (! saveNotes.isEmpty())
        notes.add (saveNotes.joinIntoString ("\n"));

    // One window carries all the notes, since a second showWarning() would replace the first. The
    // title follows the gravest: left-out files before the recent list, and that before plain
    // notes.
    if (! notes.isEmpty())
        showWarning (! filesLeftOut.isEmpty() ? "Saved Without Some Files" : notListed ? "Saved, Not in Recent Projects" : "Saved",
                     "The project was saved to:\n" + file.getFullPathName() + "\n\n" + notes.joinIntoString ("\n\n"));

    return true;
}

// Saves to the project's own file, or turns into Save As when it has none. `done` is moved into
// whichever path runs, so it must not be used here afterwards.
void ProjectFiles::saveProject (std::function<void (bool)> done)
{
    if (const auto file = getUsableProjectFile(); file != juce::File())
    {
        writeProjectChecked (file, std::move (done));
        return;
    }

    saveProjectAs (std::move (done));
}

juce::File ProjectFiles::getProjectsFolder()
{
    // Created on demand, so that a chooser has a folder to start in; a folder that already exists
    // is left as it is.
    const auto folder = ProjectScan::getDefaultProjectsFolder();
    folder.createDirectory();
    return folder;
}

juce::File ProjectFiles::withProjectExtension (const juce::File& chosen)
{
    // An empty file stays empty, so a cancelled choice does not turn into a name. The test ignores
    // case: "Piano.VLMRA" is kept, while "Piano v1.2" becomes "Piano v1.2.vlmra".
    if (chosen == juce::File() || chosen.hasFileExtension (".vlmra"))
        return chosen;

    // Appended, not swapped: "Piano v1.2" is a name, not a file of type ".2".
    return chosen.getSiblingFile (chosen.getFileName() + ".vlmra");
}

// The name for a suggested file: that of the project's own file if it has one, else the
// instrument's. Characters not allowed in file names are dropped, so "Piano/Bass" gives
// "PianoBass".
juce::String ProjectFiles::getProjectName() const
{
    const auto ownFile = getUsableProjectFile();
    const auto name = juce::File::createLegalFileName (ownFile != juce::File()
                                                           ? ownFile.getFileNameWithoutExtension()
                                                           : project.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString())
                          .trim();

    // A name of dots and spaces alone would name no file of its own.
    return name.removeCharacters (". ").isNotEmpty() ? name : juce::String ("Untitled");
}

juce::File ProjectFiles::suggestProjectFile() const
{
    const auto folder = chooserFolders.startFolder (ChooserFolders::projects, getProjectsFolder());
    const auto name = getProjectName();
    const auto file = folder.getChildFile (name + ".vlmra");

    // The project's own file may be suggested though it exists, as saving over it is the usual
    // wish. Another project's file is not offered.
    if (! file.exists() || file == getUsableProjectFile())
        return file;

    // Counts up from 2 to the first free name: with "Piano.vlmra" and "Piano 2.vlmra" taken by
    // other projects, it suggests "Piano 3.vlmra".
    for (int number = 2;; ++number)
        if (const auto numbered = folder.getChildFile (name + " " + juce::String (number) + ".vlmra"); ! numbered.exists())
            return numbered;
}

void ProjectFiles::saveProjectAs (std::function<void (bool)> done)
{
    // Nothing changes before a file is chosen: a cancelled chooser leaves the project as it was.
    launchChooser ({ "Choose a location to save your Velmora Project As...", suggestProjectFile(), projectPattern,
                     true, false },
                   [weakThis = juce::WeakReference<ProjectFiles> (this), done = std::move (done)] (const juce::File& file)
                   {
                       if (weakThis == nullptr || file == juce::File())
                       {
                           // Whoever waits for the save must hear that none took place, so a
                           // cancelled chooser answers false.
                           if (done)
                               done (false);

                           return;
                       }

                       // Where a project was written is where the next project chooser starts.
                       weakThis->writeProjectChecked (withProjectExtension (file), done, [weakThis, file]
                                                      {
                                                          // Only the folder matters for the next chooser, and
                                                          // it is the same with or without the added
                                                          // extension.
                                                          if (weakThis != nullptr)
                                                              weakThis->chooserFolders.remember (ChooserFolders::projects, file);
                                                      });
                   });
}

void ProjectFiles::saveProjectAsTemplate()
{
    // Tested before the chooser opens, so the user is not asked for a place when there is nothing
    // to save.
    const auto gui = project.getChildWithName (IDs::GUI);

    if (! gui.isValid())
        return;

    launchChooser ({ "Choose a location to save your GUI Template...", FileUtil::getTemplatesDirectory(),
                     templatePattern, true, false },
                   [weakThis = juce::WeakReference<ProjectFiles> (this)] (const juce::File& file)
                   {
                       if (file == juce::File() || weakThis == nullptr)
                           return;

                       // The face as it stands once trying it ends (no trial clicks in it).
                       auto& files = *weakThis;
                       // Asked for after the choice, because the project may have changed while
                       // the chooser was open. Without the hook the project is written as it
                       // stands.
                       const auto saved = files.hooks.treeToWrite ? files.hooks.treeToWrite (files.project) : files.project;
                       const auto savedGui = saved.getChildWithName (IDs::GUI);

                       if (! savedGui.isValid())
                           return;

                       const auto target = ProjectFileIO::templateFileFor (file);

                       // The GUI is copied out so that it becomes a root of its own; `true` writes
                       // it as XML, under the size limit for templates.
                       const auto written = ProjectFileIO::writeTree (savedGui.createCopy(), target, true,
                                                                      Velmora::FileSizeLimits::templateFiles);

                       if (written.failed())
                           files.showWarning ("Save Failed", "Could not save the GUI template to:\n" + target.getFullPathName()
                                                                 + "\n\n" + written.getErrorMessage());
                   });
}

//==============================================================================
void ProjectFiles::newProjectFromTemplate (const juce::File& file)
{
    if (file == juce::File())
        return;

    // Read as a project is read, before anything changes: a template that is not readable
    // XML (its text not UTF-8, say) is said so and the open project stays. Nothing a template
    // names is ever opened. A file that is gone, or a document that is no GUI, still gives
    // the new empty project.
    std::unique_ptr<juce::XmlElement> document;

    // Asked before the template is read or the project replaced, so Cancel leaves everything as it
    // was. After an answer this method starts again from the top.
    if (askedAboutInterruptedSave ("template", file, [] (ProjectFiles& files, const juce::File& f) { files.newProjectFromTemplate (f); }))
        return;

    if (Velmora::Platform::isRegularFile (file))
    {
        // The answered way of reading is passed on, so that a file the user chose to open as it is
        // gets read with `asItIs`.
        auto read = ProjectFile::readDocument (readFrom (file), "template", readingNow());

        if (read.result.failed())
        {
            explainNotOpened ("template", readFrom (file), read.result);
            return;
        }

        document = std::move (read.element);
    }

    // The former project ends here. What follows can only add the template's GUI to the new one,
    // so each early return below leaves a plain new project.
    newProject();

    if (document == nullptr)
        return;

    const auto templateGUI = SafeXml::toValueTree (*document);

    if (! templateGUI.hasType (IDs::GUI))
        return;

    // Refills the GUI the new project already has, which keeps that tree object; one is appended
    // only where there is none.
    if (auto gui = project.getChildWithName (IDs::GUI); gui.isValid())
        gui.copyPropertiesAndChildrenFrom (templateGUI, nullptr);
    else
        project.appendChild (templateGUI.createCopy(), nullptr);

    auto gui = project.getChildWithName (IDs::GUI);
    // Comes after the copy, which replaced the children of the GUI and with them anything that had
    // been set up there.
    ensureImagesState (gui);

    // newProject() has just told the settings of a fresh project; with the template's GUI in it,
    // the project has content that is not saved.
    settings.projectDataChanged();

    if (hooks.reloadNow)
        hooks.reloadNow();
}

void ProjectFiles::importFont (const juce::File& file)
{
    // The order matters: a file that is not a valid font is turned away before the import is
    // tried.
    if (! FontLibrary::isValidFontFile (file) || ! FontLibrary::importUserAssetFont (file))
        return;

    // The font stays imported even when the project has no GUI to record it in.
    auto gui = project.getChildWithName (IDs::GUI);

    if (! gui.isValid())
        return;

    // The name written into the project if no asset font has this file; the search below stops at
    // the first match.
    juce::String name ("null");

    for (const auto& font : FontLibrary::getAssetFonts())
    {
        if (font.file == file)
        {
            name = font.getFullFontName();
            break;
        }
    }

    // Records name and path under the GUI, where loadImportedFontsOfProject() looks when the
    // project is opened again. The change is not undoable.
    juce::ValueTree entry (IDs::IMPORTEDFONT);
    entry.setProperty (IDs::importedFontName, name, nullptr);
    entry.setProperty (IDs::importedFontPath, file.getFullPathName(), nullptr);
    gui.appendChild (entry, nullptr);
}

void ProjectFiles::importEula (const juce::File& file)
{
    // Far longer than any licence: a file that is larger fails as an unreadable one does, and
    // nothing changes. A licence written on Windows (not UTF-8) is read in its encoding there.
    constexpr size_t maxLicenceBytes = 16 << 20;
    const auto text = Velmora::TextFile::readHandWritten (file, maxLicenceBytes);

    // An unreadable or empty text leaves the licence already stored in the project as it was.
    if (text && text->isNotEmpty())
        project.setProperty (IDs::eula, ProjectFileIO::encodeEula (*text), nullptr);
}

//==============================================================================
void ProjectFiles::launchOldProjectWarning()
{
    // The callers return after this without loading, so the project that was open stays open.
    showWarning ("Project not Compatible:",
                 "You are attempting to load a pre-v1.4.2 Velmora project which is no longer compatible "
                 "with new versions of Velmora");
}

// Shows a message without waiting for it to be closed, so the caller goes on at once. The text is
// also kept in `lastWarningMessage`.
void ProjectFiles::showWarning (const juce::String& title, const juce::String& message)
{
    lastWarningMessage = message;
    // One window is held at a time: a new warning destroys the one before it, still open or not.
    alertWindow = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon, parent);
    alertWindow->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alertWindow->setColour (juce::AlertWindow::textColourId, dialogTextColour);
    alertWindow->setColour (juce::AlertWindow::outlineColourId, dialogOutlineColour);

    // The callback only hides the window, since `alertWindow` owns it (hence false at the end).
    // The weak pointer covers a window that a later warning has already replaced.
    alertWindow->enterModalState (true, juce::ModalCallbackFunction::create (
                                            [weakWindow = juce::Component::SafePointer<juce::AlertWindow> (alertWindow.get())] (int)
                                            {
                                                if (weakWindow != nullptr)
                                                    weakWindow->setVisible (false);
                                            }),
                                  false);
}
