// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportManager.h"

#include "export/ExportBuildSequence.h"
#include "export/ExportOptions.h"
#include "export/ExportServiceSettings.h"
#include "export/ExportSettingsWindow.h"
#include "export/ExportStatusWindow.h"
#include "GUI/DialogKeyboard.h"
#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "PluginInfo/PluginCodes.h"
#include "shell/Services/ChooserFolders.h"
#include "Utils/Platform.h"

#include <algorithm>

namespace
{
    // Leads one plug-in export at a time from the settings window to the result in the status
    // window, with `state` deciding which step may come next. beginExport fills the options and
    // shows the settings; onSettingsResult then hands the project to Playground, starts the quick
    // export, or goes through the folder choice and the replace question to publishInto. Both
    // builds run in ExportBuildSequence on its own thread, while a timer calls followBuild to show
    // progress and finish in endExport. The build and this class share the options and the server
    // client, so a new export is refused until the thread has ended.
    const juce::String defaultUserId ("default_user");

    // The identity of the installed template, which the quick test route exports under.
    const juce::String quickCompanyName ("Thornquill");
    const juce::String quickPluginName ("Velmora");
    const juce::String quickUniqueCode ("Vlmo");

    const juce::String waitingText ("Waiting for plugin export on server\nThis might take a few minutes");
    const juce::String stillRunningText ("An export is still running. Wait until it has ended, then export again.");

    juce::String yesNo (bool value) { return value ? "TRUE" : "FALSE"; }

    // Any type other than fxType counts as an instrument.
    VelmoraPluginInfo::PluginKind kindOf (int pluginType)
    {
        return pluginType == ExportManager::ExportOptions::fxType ? VelmoraPluginInfo::PluginKind::effect
                                                                  : VelmoraPluginInfo::PluginKind::instrument;
    }

    // juce::String's plain constructor expects ASCII text, so these bytes have to go through
    // fromUTF8.
    const juce::String dash (juce::String::fromUTF8 (" \xe2\x80\x94 "));

    /** A path as the status shows it: relative to the export folder when it lies inside. */
    juce::String shownPath (const juce::File& file, const juce::File& folder)
    {
        return file.isAChildOf (folder) ? file.getRelativePathFrom (folder) : file.getFullPathName();
    }
}

ExportManager::ExportManager()
    : ExportManager (defaultUserId, ExportServiceSettings::loadFromProgramSettings())
{
}

ExportManager::ExportManager (const juce::String& userId, ServerExportClient::Service service)
    : memoryLog (std::make_unique<VMemoryLog>()),
      options (std::make_unique<ExportOptions>())
{
    // Made in the body, where the log it refers to exists already, whatever order the members are
    // declared in.
    serverClient = std::make_unique<ServerExportClient> (userId, *memoryLog, std::move (service));
}

ExportManager::~ExportManager()
{
    // Stopped first, so that no tick follows a build that is being taken down.
    stopTimer();

    if (buildSequence != nullptr && buildSequence->isThreadRunning())
    {
        // The exit flag is seen only where the build looks for it, so the server client is told to
        // cancel as well.
        buildSequence->signalThreadShouldExit();
        serverClient->cancel();
    }

    // Destroyed here, ahead of the other members, because its remote stage calls back into this
    // object and uses the options and the client.
    buildSequence = nullptr;
}

void ExportManager::log (const juce::String& text)
{
    memoryLog->message (logUnit, text);
}

juce::String ExportManager::getPluginTypeName() const
{
    return options->pluginType == ExportOptions::fxType ? "FX Plugin" : "Instrument";
}

//==============================================================================
void ExportManager::beginExport (juce::Component* parent, const juce::ValueTree& projectState, const juce::Image& image)
{
    // A cancelled export may still be finishing its current step; it ends by itself, and
    // until then a new one would share its options and files.
    if (state == building || state == writingData || (buildSequence != nullptr && buildSequence->isThreadRunning()))
    {
        notify (stillRunningText);
        return;
    }

    // Reached while the settings are up or a finished or failed export still shows its result; the
    // request is dropped without a message. The state becomes idle again when that window is
    // dismissed.
    if (state != idle)
        return;

    memoryLog->clear();
    state = settingsShown;
    parentComponent = parent;
    screenshot = image;
    // The options point at the member `screenshot`, not at the caller's image, which may be gone
    // before the build reads it. Null stands for no image.
    options->screenshot = screenshot.isValid() ? &screenshot : nullptr;

    // A deep copy, so edits made to the project during the export do not change what is exported.
    options->projectState = projectState.createCopy();
    options->instrumentParameters = std::make_unique<InstrumentParameters> (options->projectState.getChildWithName (IDs::INSTRUMENT));
    options->takeIdentityFrom (*options->instrumentParameters);
    // The options outlive a single export, so both platforms are switched on again here whatever
    // the last one chose.
    options->exportMac = options->exportWindows = true;

    showSettingsWindow (parent);
}

void ExportManager::showSettingsWindow (juce::Component* parent)
{
    settingsWindow = std::make_unique<SettingsWindow> (*options, parent);
    statusWindow = std::make_unique<StatusWindow> (parent);

    log ("Export process initiated");
    log ("Plugin Type: " + getPluginTypeName());
    log ("Instrument: " + options->pluginName);
    log ("Company: " + options->companyName);
    log ("Unique ID: " + options->uniqueCode);

    showSettingsModal();
}

// Also used to bring the window back after refused settings, since each modal run delivers just
// one result.
void ExportManager::showSettingsModal()
{
    // The callback can arrive after this object is gone, so it holds a weak reference and checks
    // it.
    juce::WeakReference<ExportManager> self (this);
    // The last argument keeps JUCE from deleting the window on dismissal; settingsWindow owns it,
    // and its fields are read afterwards.
    settingsWindow->enterModalState (true, juce::ModalCallbackFunction::create ([self] (int result)
    {
        if (self != nullptr)
            self->onSettingsResult (result);
    }), false);

    Velmora::DialogKeyboard::giveToFirstTextBox (*settingsWindow);
}

void ExportManager::onSettingsResult (int result)
{
    // A result counts only while the settings step is current, so a late or repeated one cannot
    // start a second export.
    if (state != settingsShown || settingsWindow == nullptr)
        return;

    // Called directly while the window is still up: end its modal state, whose callback
    // brings the result back here.
    if (settingsWindow->isCurrentlyModal (false))
    {
        settingsWindow->exitModalState (result);
        return;
    }

    settingsWindow->setVisible (false);

    if (result == cancelResult)
    {
        // Called while the state is still settingsShown, so it takes the plain cancelling path;
        // cancelExport does not reset the state itself.
        cancelExport();
        state = idle;
        return;
    }

    // Taken over before the result is looked at, so Playground and validate() both see the names
    // as typed. The quick export replaces them again.
    options->pluginName = settingsWindow->getPluginName();
    options->companyName = settingsWindow->getCompanyName();

    if (result == quickTestResult)
    {
        startQuickExport();
    }
    else if (result == playgroundResult)
    {
        log ("Export to Playground");

        if (onSendToPlayground)
        {
            onSendToPlayground (options->projectState, options->pluginName, options->pluginType);
            log ("Plugin sent to Playground: " + options->pluginName);
        }
        else
        {
            log ("Error: Could not find MainComponent for Playground export");
        }

        // Playground needs no build, so the manager is free for the next export whether or not a
        // handler was there.
        state = idle;
    }
    else if (result == publishResult)
    {
        // The names become folder and file names: a name that cannot be one is refused here,
        // and the window stays up to correct it.
        if (const auto valid = options->validate(); valid.failed())
        {
            log ("Settings refused: " + valid.getErrorMessage());
            settingsWindow->setMessage (valid.getErrorMessage());
            settingsWindow->setVisible (true);
            showSettingsModal();
            // The state stays settingsShown, which lets the corrected settings come through the
            // same path again.
            return;
        }

        doPublishExport();
    }
    else
    {
        state = idle;
    }
}

void ExportManager::doPublishExport()
{
    juce::WeakReference<ExportManager> self (this);
    auto chosen = [self] (const juce::File& folder)
    {
        if (self != nullptr)
            self->startPublishExport (folder);
    };

    // A chooser that has been set takes the place of the native one and gets the same callback, so
    // both routes meet in startPublishExport.
    if (folderChooser)
    {
        folderChooser (std::move (chosen));
        return;
    }

    // Kept in a member because launchAsync returns at once and the chooser has to live until its
    // callback.
    nativeChooser = std::make_unique<Velmora::FileChooser> ("Choose a location to save your finished plugin...",
                                                         getExportStartFolder());
    nativeChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [chosen] (const Velmora::FileChooser& chooser) { chosen (chooser.getResult()); });
}

juce::File ExportManager::getExportStartFolder() const
{
    const auto documents = Velmora::Platform::getFolder (Velmora::Platform::Folder::userDocuments);
    // Without remembered folders the documents folder is the start; with them it is the fallback
    // handed over.
    return chooserFolders != nullptr ? chooserFolders->startFolder (ChooserFolders::pluginExports, documents) : documents;
}

void ExportManager::startPublishExport (const juce::File& folder)
{
    if (state != settingsShown)
        return;

    // Anything but an existing folder ends this export quietly. Without the reset to idle, later
    // calls of beginExport would be dropped.
    if (! folder.isDirectory())
    {
        state = idle;
        return;
    }

    // Remembered before the question below, so the choice is kept even when the user decides
    // against replacing.
    if (chooserFolders != nullptr)
        chooserFolders->remember (ChooserFolders::pluginExports, folder);

    // An earlier export of this name is replaced only when the user says so.
    const auto earlier = EarlierExport::findPublished (folder, options->pluginName, options->exportWindows, options->exportMac);

    if (earlier.isEmpty())
    {
        publishInto (folder);
        return;
    }

    log ("Earlier export found: " + earlier.joinIntoString (", "));
    juce::WeakReference<ExportManager> self (this);
    // The answer may come much later, so the folder is captured by value, and both the manager and
    // its state are checked again before anything starts.
    auto answer = [self, folder] (bool replace)
    {
        if (self == nullptr || self->state != settingsShown)
            return;

        if (replace)
        {
            self->log ("Earlier export replaced");
            self->publishInto (folder);
        }
        else
        {
            self->log ("Export cancelled: the earlier export is kept");
            // Nothing has been written by this point, so declining only has to free the manager.
            self->state = idle;
        }
    };

    // Said when the bundle it replaces is of the other kind or registers as another plug-in.
    VelmoraPluginInfo::Data identity;
    options->buildIdentity (identity);
    const auto zipName = options->pluginName + ExportOptions::bundleZipSuffix;
    // Only an earlier zip is read for its bundle; when other files alone were found, describe gets
    // an empty Bundle.
    const auto earlierBundle = earlier.contains (zipName) ? EarlierExport::readZippedBundle (folder.getChildFile (zipName), options->pluginName)
                                                          : EarlierExport::Bundle {};
    const auto message = EarlierExport::describe (folder, earlier, options->pluginName, earlierBundle,
                                                  { kindOf (options->pluginType), identity.getPluginID(), identity.getManufacturerID() });

    if (replaceQuestion)
        replaceQuestion (EarlierExport::questionTitle, message, std::move (answer));
    else
        EarlierExport::askInWindow (parentComponent.getComponent(), EarlierExport::questionTitle, message, std::move (answer));
}

void ExportManager::publishInto (const juce::File& folder)
{
    options->exportFolder = folder;
    // Cleared each time, since an earlier quick export leaves it set, and it would suppress the
    // remote stage and change the progress scale.
    options->quickExport = false;

    log ("Publish export");
    log ("Platform windows: " + yesNo (options->exportWindows));
    log ("Platform macOS: " + yesNo (options->exportMac));
    log ("Export dir: " + folder.getFullPathName());

    VelmoraPluginInfo::Data identity;
    options->buildIdentity (identity);
    const auto& record = identity.getBinaryData();
    log ("Plugin info: " + juce::Base64::toBase64 (record.data(), record.size()));
    log ("Plugin code: " + VelmoraPluginInfo::codeText (identity.getPluginID()) + ", manufacturer code: "
         + VelmoraPluginInfo::codeText (identity.getManufacturerID()));

    log ("Plugin Type at export start: " + getPluginTypeName());

    // Set before the timer starts: followBuild stops the timer in any state but building and
    // writingData.
    state = building;
    showStatusWindow();
    startBuild();
}

void ExportManager::startQuickExport()
{
    log ("Quick export");
    // The quick export has no remote stage, so it begins in the state whose progress comes from
    // the data stage.
    state = writingData;
    showStatusWindow();

    options->exportFolder = FileUtil::getPluginAppDataDir (quickCompanyName, quickPluginName);
    // From here the names typed in the settings window are replaced by the fixed identity, in the
    // options only; the copied project state is not touched.
    options->companyName = quickCompanyName;
    options->pluginName = quickPluginName;
    options->uniqueCode = quickUniqueCode;
    options->manufacturerCode = {};   // the installed template's own identity is used
    options->pluginVersion = {};
    options->quickExport = true;

    log ("Quick export output directory: " + options->exportFolder.getFullPathName());
    log ("Quick export output file: " + options->exportFolder.getChildFile ("PluginData.rom").getFullPathName());
    startBuild();
}

void ExportManager::showStatusWindow()
{
    if (statusWindow == nullptr)
        statusWindow = std::make_unique<StatusWindow> (nullptr);

    // The same window may have shown an earlier result, so it is cleared before it is shown again.
    statusWindow->reset();

    juce::WeakReference<ExportManager> self (this);
    // Runs for every way the status window is dismissed. The window is only hidden here, as
    // statusWindow still owns it.
    statusWindow->enterModalState (true, juce::ModalCallbackFunction::create ([self] (int result)
    {
        if (self == nullptr)
            return;

        if (self->statusWindow != nullptr)
            self->statusWindow->setVisible (false);

        // Must come before the state is set to idle: cancelExport reads the state to tell Open
        // Folder, Copy Report and Cancel apart.
        if (result == StatusWindow::secondResult)
            self->cancelExport();

        // Idle even if a cancelled build is still winding down; beginExport therefore asks the
        // thread as well.
        self->state = idle;
    }), false);
}

void ExportManager::startBuild()
{
    // An earlier build that ignored its cancel is still finishing: show its window again.
    if (buildSequence != nullptr && buildSequence->isThreadRunning())
        return;

    // Replaces the previous sequence, which the check above has shown to have ended.
    buildSequence = std::make_unique<ExportBuildSequence> (*this);

    // Set before startThread, so the build cannot get going without it. A quick export or one
    // without macOS has no remote stage.
    if (! options->quickExport && options->exportMac)
        buildSequence->setRemoteStage ([this] (const VelmoraPluginInfo::Data& identity, const std::function<bool()>& shouldStop)
        {
            return runRemoteStage (identity, shouldStop);
        });

    buildSequence->startThread();
    startTimer (statusPollMs);
}

// Makes the macOS part through the web service and reports it as made, skipped or failed. Each
// early return carries the reason shown in the summary, and nothing is sent until the service, its
// address and the download file have all been settled.
ExportProduct ExportManager::runRemoteStage (const VelmoraPluginInfo::Data& identity, const std::function<bool()>& shouldStop)
{
    using Product = ExportBuildSequence::Product;
    const auto& service = serverClient->getService();

    if (! service.isConfigured())
    {
        log ("macOS build skipped: no export web service is configured (settings key "
             + juce::String (ExportServiceSettings::urlKey) + " or " + ExportServiceSettings::urlVariable + ")");
        // Skipped, not failed: when the build succeeds otherwise, followBuild words the result as
        // finished with a platform skipped.
        return { "macOS", Product::Outcome::skipped, ExportBuildSequence::noServiceReason() };
    }

    // The bearer token travels with every request: never over plain http to another machine.
    if (const auto address = ServerExportClient::checkServiceAddress (service.baseUrl); address.failed())
    {
        log ("macOS build refused: " + address.getErrorMessage());
        return { "macOS", Product::Outcome::failed, address.getErrorMessage() };
    }

    juce::String error;
    // Created before the request, so a missing place for the download is found before the service
    // is put to work.
    options->serverResultFile = options->createWorkFile (".zip", &error);

    if (options->serverResultFile == nullptr)
    {
        const auto why = "no private folder for the download could be made: " + error;
        log ("macOS build failed: " + why);
        return { "macOS", Product::Outcome::failed, why };
    }

    const auto& record = identity.getBinaryData();

    // The service builds the plug-in under the code of its kind, the one its record carries.
    const ServerExportClient::ExportRequest request { serverClient->getUserId(), options->pluginName, options->companyName,
                                                      VelmoraPluginInfo::codeText (identity.getPluginID()), "mac", "au",
                                                      juce::Base64::toBase64 (record.data(), record.size()) };

    const auto ok = serverClient->runExport (options->serverResultFile->getFile(), request, shouldStop);

    // A stop asked for by the user is not logged as a failure. The function may be empty, so it is
    // tested before it is called.
    if (! (shouldStop && shouldStop()))
        log (ok ? "Server export finished" : "Server export failed");

    if (ok)
        return { "macOS", Product::Outcome::made, {} };

    // The status window shows the reason: a long or many-line answer of the service would
    // push its buttons off the screen (the report keeps the whole answer).
    return { "macOS", Product::Outcome::failed,
             ServerExportClient::clipAnswer (serverClient->getStatusMessage().fromFirstOccurrenceOf ("Export failed: ", false, false)) };
}

void ExportManager::notify (const juce::String& message)
{
    if (notifier)
        notifier (message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Export Plugin", message);
}

//==============================================================================
void ExportManager::timerCallback()
{
    followBuild();
}

// One timer tick. While the build runs it turns the phase into a text and a progress value; once
// it is finished, the products and the phase it stopped in decide the closing message, and
// endExport stops the timer.
void ExportManager::followBuild()
{
    // Also the way out after the window was dismissed, which sets the state to idle while the
    // build may still be running.
    if (buildSequence == nullptr || statusWindow == nullptr || (state != building && state != writingData))
    {
        stopTimer();
        return;
    }

    using Phase = ExportBuildSequence::Phase;
    const auto phase = buildSequence->getPhase();

    if (buildSequence->isFinished())
    {
        // Set ahead of the verdict, so failed exports list what became of each platform too.
        statusWindow->setSummary (describeProducts());

        if (buildSequence->succeeded())
        {
            log ("Resource export finished");
            const auto& products = buildSequence->getProducts();
            // A build can succeed with a platform skipped, so success alone does not earn the
            // plain message.
            const auto allMade = std::all_of (products.begin(), products.end(), [] (const auto& product)
            {
                return product.outcome == ExportBuildSequence::Product::Outcome::made;
            });

            endExport (true, allMade ? "Export finished successfully!" : "Export finished, with a platform skipped");
            return;
        }

        const auto text = buildSequence->getStatusText();

        // Asked before the phase, because having no plug-in at all says more than the stage where
        // the build stopped.
        if (buildSequence->madeNothing())
        {
            log ("Nothing was exported");
            endExport (false, "Export failed: no plug-in was made");
        }
        else if (phase == Phase::bundle)
        {
            log ("Windows VST3 export failed");
            endExport (false, "VST3 export failed");
        }
        else if (phase == Phase::remote)
        {
            endExport (false, "Export failed");
        }
        else
        {
            // The prefix is cut off because the label below adds it again. A text without it gives
            // an empty reason.
            const auto reason = text.fromFirstOccurrenceOf ("Export failed: ", false, false);
            log ("Resource export failed: " + reason);
            endExport (false, "Export failed: " + reason);
        }

        return;
    }

    if (phase == Phase::data)
    {
        // Moves computeProgress on to its last share, so it has to happen before the progress is
        // set below.
        state = writingData;
        statusWindow->setStatusText (buildSequence->getStatusText());
    }
    else if (phase == Phase::remote)
    {
        // Other client states leave the text that is already shown.
        const auto clientState = serverClient->getState();

        if (clientState == ServerExportClient::waitingForServer)
            statusWindow->setStatusText (waitingText);
        else if (clientState == ServerExportClient::downloading)
            statusWindow->setStatusText ("Downloading plugins");
    }
    else if (phase == Phase::bundle)
    {
        statusWindow->setStatusText ("Exporting VST3 plugin...");
    }

    statusWindow->setProgress (computeProgress());
}

// A publish export is counted in thirds: waiting for the server, downloading, writing data. A
// download at 0.5 gives (1 + 0.5) / 3 = 0.5, and a data stage at 0.5 gives (0.5 + 2) / 3, about
// 0.83. A quick export has the data stage alone, so 0.5 stays 0.5.
double ExportManager::computeProgress() const
{
    const auto quick = options->quickExport;
    const auto divisor = quick ? 1.0 : 3.0;

    if (state == building)
    {
        // Before the remote stage nothing measurable has happened, so the bar stays at the start.
        if (buildSequence == nullptr || buildSequence->getPhase() != ExportBuildSequence::Phase::remote)
            return 0.0;

        // A finished download keeps its share until the data-file stage takes over.
        const auto clientState = serverClient->getState();
        // Adds the waiting third once the download has begun. A failed client does not count as
        // finished here.
        const auto downloading = clientState == ServerExportClient::downloading
                                 || (clientState == ServerExportClient::finished && serverClient->isSuccessful()) ? 1.0 : 0.0;
        return juce::jlimit (0.0, 1.0, (downloading + serverClient->getProgress()) / divisor);
    }

    if (state == writingData)
    {
        // Outside the data phase this is 0, which leaves a publish export at two thirds and a
        // quick one at the start.
        const auto done = buildSequence != nullptr && buildSequence->getPhase() == ExportBuildSequence::Phase::data
                              ? buildSequence->getDataStageProgress() : 0.0;
        return juce::jlimit (0.0, 1.0, (done + (quick ? 0.0 : 2.0)) / divisor);
    }

    return 1.0;
}

void ExportManager::endExport (bool ok, const juce::String& label)
{
    // The state set here also decides what the second button does, since cancelExport reads it
    // when the window is dismissed.
    state = ok ? finished : failed;
    stopTimer();
    log ("Export process ended");

    // What was cleared up from a cut-short export is added on its own line, on success and failure
    // alike.
    statusWindow->setStatusText (options->leftovers.isNotEmpty() ? label + "\n" + options->leftovers : label);
    statusWindow->setProgress (1.0);
    statusWindow->setOkEnabled (true);

    // The button stays disabled when the export folder does not exist.
    if (ok)
        statusWindow->setSecondButton ("Open Folder", options->exportFolder.isDirectory());
    else
        statusWindow->setSecondButton ("Copy Report", true);
}

// Builds the summary with one line for each product. After a success the folder and the written
// files follow, split by whether they lie inside the export folder.
juce::String ExportManager::describeProducts() const
{
    using Outcome = ExportBuildSequence::Product::Outcome;
    const auto& folder = options->exportFolder;
    juce::StringArray lines;

    for (const auto& product : buildSequence->getProducts())
    {
        // For a made product the detail is a path, for the others a reason, so only the first goes
        // through shownPath.
        if (product.outcome == Outcome::made)
            lines.add (product.platform + ": " + shownPath (juce::File (product.detail), folder));
        else
            lines.add (product.platform + ": " + (product.outcome == Outcome::skipped ? "skipped" : "failed") + dash + product.detail);
    }

    // After a failure the list ends here, so no folder or files are presented as a result.
    if (! buildSequence->succeeded())
        return lines.joinIntoString ("\n");

    juce::StringArray inFolder, elsewhere;

    for (const auto& file : buildSequence->getWrittenFiles())
        (file.isAChildOf (folder) ? inFolder : elsewhere).add (shownPath (file, folder));

    lines.add ("Folder: " + folder.getFullPathName());

    if (! inFolder.isEmpty())
        lines.add ("Files: " + inFolder.joinIntoString (", "));

    // shownPath leaves these as full paths, since they lie outside the export folder.
    for (const auto& path : elsewhere)
        lines.add ("For testing on this computer: " + path);

    return lines.joinIntoString ("\n");
}

void ExportManager::openExportFolder()
{
    const auto& folder = options->exportFolder;

    // The folder may have been removed or renamed since the export ended.
    if (! folder.isDirectory())
        return;

    if (folderOpener)
        folderOpener (folder);
    else
        folder.startAsProcess();
}

// Serves the status window's second button in all its roles: it opens the folder after a success,
// copies the log after a failure, and otherwise stops the build. The state is left as it is; the
// callers set it to idle afterwards.
void ExportManager::cancelExport()
{
    if (state == finished)
    {
        openExportFolder();
        return;
    }

    if (state == failed)
    {
        if (copyToClipboard)
            copyToClipboard (memoryLog->getBuffer());
        else
            memoryLog->copyToClipboard();

        return;
    }

    log ("Export cancelled");
    // Stopped at once, so no later tick writes to a window that is being dismissed.
    stopTimer();

    // Answered at once: the build stops at its next step by itself and removes what it had
    // begun to write; until it has ended, a new export is refused.
    if (buildSequence != nullptr && buildSequence->isThreadRunning())
        buildSequence->signalThreadShouldExit();

    // Asked even without a running build, as cancelling in the settings window comes through here
    // too.
    serverClient->cancel();
}
