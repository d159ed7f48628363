// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/EarlierExport.h"
#include "export/ExportStatus.h"
#include "export/ServerExportClient.h"
#include "GUI/FileChooser.h"
#include "PluginInfo/PluginInfo.h"
#include "Utils/VMemoryLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ChooserFolders;
class ExportBuildSequence;

/** Turns the open project into a plug-in: the bundle (template copy, module information,
    identity record), the macOS build of the export web service, the data container and their
    placement.

    The manager asks for the export's settings in its settings window, then runs one of two
    routes while its status window shows a label, a progress bar, "Ok" and "Cancel":
    - publish: into a folder the user chooses, the bundle zip, the web service's build (when
      macOS is selected and a service is configured) and the data container;
    - quick test ("Test as Velmora"): only the data container, under the installed template's
      own identity, into the application-data folder where that template finds it.
    Every step adds a line to the report log; after a failure "Copy Report" copies it.

    The work runs on the build sequence's thread ("ExportBuild"); a 500 ms timer on the
    message thread reads its published state and updates the status window. No continuation
    is posted, so nothing reaches a destroyed manager. Create, use and destroy the manager on
    the message thread; the bundle operations run on whichever thread calls them.
*/
class ExportManager : private juce::Timer
{
public:
    struct ExportOptions;
    class ResourceExportThread;
    class SettingsWindow;
    class StatusWindow;

    /** Where the current export stands, as the timer last saw it. */
    enum State { idle = 0, settingsShown = 1, building = 2, writingData = 3, finished = 4, failed = 5 };

    /** The settings window's button results. */
    enum SettingsResult { cancelResult = 0, playgroundResult = 1, publishResult = 2, quickTestResult = 3 };

    /** The unit name of every report line an export stage writes. */
    static constexpr const char* logUnit = "Export";

    /** A manager for the user "default_user" with the web service of the program settings. */
    ExportManager();
    ExportManager (const juce::String& userId, ServerExportClient::Service service);
    ~ExportManager() override;

    ExportOptions& getOptions() noexcept { return *options; }
    const ExportOptions& getOptions() const noexcept { return *options; }
    VMemoryLog& getMemoryLog() noexcept { return *memoryLog; }
    ServerExportClient& getServerClient() noexcept { return *serverClient; }

    /** Appends a report line under the unit "Export". Any thread. */
    void log (const juce::String& text);

    //==============================================================================
    /** Starts an export of a copy of `projectState`: shows the settings window over `parent`
        (may be null), pre-filled from the project's INSTRUMENT node. Does nothing while an
        export is under way. The screenshot (may be invalid) goes into the data container. */
    void beginExport (juce::Component* parent, const juce::ValueTree& projectState, const juce::Image& screenshot);

    /** The settings window's result: cancel, publish (asks for the folder; names that cannot
        become file names keep the window up with the reason), quick test, or the Playground
        (hands the project copy, plug-in name and type to `onSendToPlayground`). */
    void onSettingsResult (int result);

    /** Receives "Export to Playground" (project copy, plug-in name, plug-in type); set by the
        program's export, which knows the Playground page. */
    std::function<void (const juce::ValueTree& project, const juce::String& pluginName, int pluginType)> onSendToPlayground;

    /** The publish route after the folder chooser; anything but an existing folder ends the
        export silently (idle). When the folder already holds an export of the same name (its
        bundle zip, macOS zip or data folder), the user is asked first; "Cancel" ends the
        export (idle) with the earlier one untouched. */
    void startPublishExport (const juce::File& chosenFolder);

    /** The quick test route. */
    void startQuickExport();

    /** Stops a running export (the build sequence and the web-service client) without
        waiting for it: the build ends at its next step and removes what it had begun to
        write. After a failure it copies the report to the clipboard instead, after a
        success it opens the export folder. */
    void cancelExport();

    int getState() const noexcept { return state; }
    SettingsWindow* getSettingsWindow() const noexcept { return settingsWindow.get(); }
    StatusWindow* getStatusWindow() const noexcept { return statusWindow.get(); }
    ExportBuildSequence* getBuildSequence() const noexcept { return buildSequence.get(); }

    //==============================================================================
    /** Asks for the publish route's folder and hands the choice (or an empty file) back. */
    using FolderChooser = std::function<void (std::function<void (const juce::File&)> chosen)>;

    /** Replaces the framework's asynchronous folder chooser (tests). */
    void setFolderChooser (FolderChooser chooser) { folderChooser = std::move (chooser); }

    /** Where the folder chooser starts is remembered here (the program settings); without it
        the chooser starts in the user's documents. */
    void setChooserFolders (ChooserFolders* folders) noexcept { chooserFolders = folders; }

    /** Where the publish route's folder chooser starts: the folder the last export went to,
        else the user's documents. */
    juce::File getExportStartFolder() const;

    /** Replaces the question asked before an earlier export is replaced (tests). */
    void setReplaceQuestion (EarlierExport::Question question) { replaceQuestion = std::move (question); }

    /** Replaces the system clipboard that "Copy Report" writes to (tests). */
    void setClipboard (std::function<void (const juce::String&)> clipboard) { copyToClipboard = std::move (clipboard); }

    /** Replaces opening the export folder in the system's file manager (tests). */
    void setFolderOpener (std::function<void (const juce::File&)> opener) { folderOpener = std::move (opener); }

    /** Replaces the message box that tells why an export cannot start now (tests). */
    void setNotifier (std::function<void (const juce::String&)> newNotifier) { notifier = std::move (newNotifier); }

    /** The period of the timer that reads the export's progress, 500 ms by default. */
    void setStatusPollMs (int milliseconds) { statusPollMs = juce::jmax (1, milliseconds); }

    //==============================================================================
    /** Writes the plug-in bundle of the template for options.pluginType, renamed after the
        identity record, as a zip archive. Every entry unpacks readable for every user (files
        0644, the module and the folders 0755). When `container` is given the bundle carries
        it as Contents/Resources/PluginData.rom. True when the whole archive was written; on
        any failure (also a stop that `shouldStop` asks for) the target is left untouched or
        removed, never half-written. */
    bool exportWindowsVST3 (const juce::File& zipFile, const VelmoraPluginInfo::Data& identity,
                            const juce::File& container = {}, const std::function<bool()>& shouldStop = {});

    /** Writes the bundle unpacked into `folder` (created when missing): folder/<name>.vst3,
        carrying `container` when one is given, with the permissions the zip stores (folders
        and the module 0755, files 0644; where the file system holds no modes, those it
        gives). An earlier bundle of that name is replaced whole, and only once the new one is
        in place; on failure it is back under its name, or, where it cannot go back (something
        put at the name meanwhile, a failing disk), kept under a free name beside it
        (BundleArchive::place), and the failure names the file, the reason and where the
        earlier bundle is (the report holds it too). */
    juce::Result exportVST3ToFolder (const juce::File& folder, const VelmoraPluginInfo::Data& identity,
                                     const juce::File& container = {});

    /** The plug-in of the options, whole, unpacked into `folder`: the data container written
        as every export writes it, the identity record built from the options (plug-in and
        manufacturer codes, version) and the bundle of the options' template carrying both.
        A failure, naming the file and the reason (which the report holds too), when the
        options are refused or either the container or the bundle could not be written: a
        bundle without its data is never left behind. Runs on the calling thread. */
    juce::Result exportPluginToFolder (const juce::File& folder);

    /** The data container's name, in a bundle's Resources folder and in the "_Data" folder. */
    static constexpr const char* containerFileName = "PluginData.rom";

    /** The zip entry of the data container in the bundle of `pluginName`. */
    static juce::String containerEntryName (const juce::String& pluginName);

private:
    void showSettingsWindow (juce::Component* parent);
    void showSettingsModal();
    void showStatusWindow();
    void doPublishExport();
    void publishInto (const juce::File& folder);
    void startBuild();
    ExportProduct runRemoteStage (const VelmoraPluginInfo::Data& identity, const std::function<bool()>& shouldStop);
    juce::String describeProducts() const;
    void openExportFolder();
    void notify (const juce::String& message);
    void timerCallback() override;
    void followBuild();
    void endExport (bool ok, const juce::String& label);
    double computeProgress() const;
    juce::String getPluginTypeName() const;

    // Declared in the order of their lifetimes: the threads use the log, the options and the
    // client, so those are destroyed last.
    std::unique_ptr<VMemoryLog> memoryLog;
    std::unique_ptr<ExportOptions> options;
    juce::Image screenshot;
    std::unique_ptr<ServerExportClient> serverClient;
    std::unique_ptr<ExportBuildSequence> buildSequence;
    std::unique_ptr<SettingsWindow> settingsWindow;
    std::unique_ptr<StatusWindow> statusWindow;
    std::unique_ptr<Velmora::FileChooser> nativeChooser;

    FolderChooser folderChooser;
    ChooserFolders* chooserFolders = nullptr;
    EarlierExport::Question replaceQuestion;
    juce::Component::SafePointer<juce::Component> parentComponent;
    std::function<void (const juce::String&)> copyToClipboard;
    std::function<void (const juce::File&)> folderOpener;
    std::function<void (const juce::String&)> notifier;
    int statusPollMs = 500;
    int state = idle;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExportManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportManager)
};
