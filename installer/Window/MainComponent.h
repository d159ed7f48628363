// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AllInOneInstaller.h"
#include "Window/InstallerServices.h"
#include "Worker/InstallWorker.h"

#include <atomic>
#include <optional>

/** The installer's one screen: title, install location with Browse, status line, progress bar
    and the Install (Launch), Uninstall and Cancel (Close) buttons.

    It is also the worker thread "Installer": startInstall, and startUninstall once the user has
    confirmed in the question it shows inside this window, set a busy flag on the message
    thread and start the thread, which runs one sequence of the InstallWorker
    and reports back only through posted calls, which hold a SafePointer. Cancel (Close) asks
    the worker to stop, waits for it at most 4000 ms and quits; the destructor waits 2000 ms, and
    longer should the worker still run, since the worker uses this component (it stops before
    its next file and is never killed mid-write). Everything else runs on the message thread. */
class AllInOneInstaller::MainComponent : public juce::Component,
                                         public juce::Button::Listener,
                                         public juce::Thread,
                                         private Velmora::Installer::InstallWorker::Reporter
{
public:
    explicit MainComponent (Velmora::Installer::InstallerServices services);
    ~MainComponent() override;

    void startInstall();

    /** Asks, inside this window, whether to remove the installation; the uninstall begins only
        when the user answers "Uninstall". */
    void startUninstall();

    /** Brings the buttons, the location and the stored manifest in line with the manifest file. */
    void refreshInstallState();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Read-only views for tests and the window.
    const juce::Label& getStatusLabel() const noexcept         { return statusLabel; }
    juce::TextEditor& getLocationField() noexcept              { return locationField; }
    juce::TextButton& getInstallButton() noexcept              { return installButton; }
    juce::TextButton& getUninstallButton() noexcept            { return uninstallButton; }
    juce::TextButton& getCancelButton() noexcept               { return cancelButton; }
    juce::TextButton& getBrowseButton() noexcept               { return browseButton; }
    const juce::ProgressBar& getProgressBar() const noexcept   { return progressBar; }
    double getProgress() const noexcept                        { return progress; }
    const juce::File& getInstallFolder() const noexcept        { return installFolder; }
    bool isInLaunchMode() const noexcept                       { return launchMode; }
    bool isBusy() const noexcept                               { return installing || uninstalling; }
    const std::optional<Velmora::Installer::InstallManifest>& getStoredManifest() const noexcept { return storedManifest; }

    /** There are records of an installation: a manifest, or one the worker refuses. */
    bool hasRecords() const noexcept { return storedManifest.has_value() || refusedRecords.isNotEmpty(); }

    /** The open uninstall question, or null. */
    juce::AlertWindow* getConfirmation() const noexcept { return confirmation.get(); }

private:
    void run() override;

    // Reporter: called on the worker thread, forwarded to the message thread.
    void progressChanged (double value, const juce::String& text) override;
    void archiveProgressChanged (double value, int entry, int numEntries) override;
    void operationFailed (const juce::String& message) override;
    void installFinished (const Velmora::Installer::InstallManifest& manifest, const juce::File& folder) override;
    void uninstallFinished (const juce::Array<juce::File>& leftInPlace, const juce::Array<juce::File>& untrustedPlaces) override;

    void confirmationAnswered (int result);
    juce::Array<juce::Component*> controlsHeldByQuestion();
    void beginUninstall();
    void handleFailure (const juce::String& message);
    void handleInstallEnd (const Velmora::Installer::InstallManifest& manifest, const juce::File& folder);
    void handleUninstallEnd (const juce::Array<juce::File>& leftInPlace, const juce::Array<juce::File>& untrustedPlaces);

    void launchOrQuit();
    void cancelOrClose();
    bool stopWorker (int timeoutMs);
    void showBusy (const juce::String& status);
    void showIdle();
    void setStatus (const juce::String& text, juce::Colour colour);
    void setStatus (const juce::String& text);
    void setInstallButtonLaunching (bool launching);
    bool hasAdministratorRights() const;
    template <typename Function> void post (Function&& function);

    Velmora::Installer::InstallerServices services;
    Velmora::Installer::InstallWorker worker;

    juce::File installFolder;
    double progress = 0.0;
    std::atomic<bool> installing { false }, uninstalling { false }, uninstallConfirmed { false };
    bool launchMode = false;
    std::optional<Velmora::Installer::InstallManifest> storedManifest;
    juce::String refusedRecords;   // the worker's reason, when a manifest is there but refused

    juce::Label titleLabel, subtitleLabel, locationLabel;
    juce::TextEditor locationField;
    juce::TextButton browseButton;
    juce::Label statusLabel;
    juce::ProgressBar progressBar { progress };
    juce::TextButton installButton, uninstallButton, cancelButton;
    std::unique_ptr<juce::AlertWindow> confirmation;
    juce::Array<bool> enabledBeforeQuestion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
