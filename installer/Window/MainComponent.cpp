// SPDX-License-Identifier: GPL-3.0-or-later
#include "Window/MainComponent.h"

#include "Window/UninstallEndText.h"
#include "Worker/InstallRecords.h"
#include "Worker/DeletionGuard.h"

using Velmora::Installer::InstallManifest;

namespace
{
    // Drives the installer's window and the background thread that installs or uninstalls. A click
    // is checked on the message thread, which sets a busy flag, locks the controls and starts the
    // thread; run() then picks the worker's sequence from the flags. The worker's reports are
    // posted back to the message thread, where one of three end handlers clears the flags, unlocks
    // the controls and calls refreshInstallState(). That method reads the manifest again, and its
    // result decides between Install and Launch and whether Uninstall shows.
    const juce::Colour lightGrey (0xffd3d3d3);
    const juce::Colour warningOrange (0xffffa500);
    const juce::Colour failureRed (0xffff4500);
    const juce::Colour successGreen (0xff44dd88);

    const juce::String installText ("Install Velmora");
    const juce::String launchText ("Launch Velmora");
    const juce::String administratorText (juce::CharPointer_UTF8 ("Please run this installer as Administrator "
                                                                  "(right-click \xe2\x86\x92 Run as administrator)."));
    const juce::String readyText ("Click Install to begin. This will install Velmora and all engine files.");

    constexpr int buttonWidth = 130;
    constexpr int buttonGap = 12;

    constexpr int cancelWaitMs = 4000;
    // Only the first, limited wait of the destructor; when it runs out, the destructor goes on
    // waiting without a limit.
    constexpr int destructionWaitMs = 2000;
}

// `services` is declared before `worker` and `installFolder`, so it is filled before they read
// from it; keep that order in the class. The parameter has been moved from, so the body must use
// the member. The payload pointer is dereferenced here and must not be null. The worker learns of
// a stop request through the lambda, which reads the thread's exit flag.
AllInOneInstaller::MainComponent::MainComponent (Velmora::Installer::InstallerServices servicesToUse)
    : juce::Thread ("Installer"),
      services (std::move (servicesToUse)),
      worker (*services.payload, services.roots, *this, [this] { return threadShouldExit(); }),
      installFolder (services.roots.defaultInstallFolder())
{
    auto setUpLabel = [this] (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        addAndMakeVisible (label);
    };

    setUpLabel (titleLabel, "Velmora 2.5 Installer", juce::Font (26.0f, juce::Font::bold), juce::Colours::white);
    titleLabel.setJustificationType (juce::Justification::centred);
    setUpLabel (subtitleLabel, "Plugin Development Platform by Thornquill", juce::Font (13.0f), juce::Colour (0xffaaaaaa));
    subtitleLabel.setJustificationType (juce::Justification::centred);
    setUpLabel (locationLabel, "Install Location:", juce::Font (13.0f), juce::Colour (0xffdddddd));

    locationField.setMultiLine (false);
    locationField.setText (installFolder.getFullPathName(), juce::dontSendNotification);
    locationField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2a2a2a));
    locationField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    locationField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff444444));
    addAndMakeVisible (locationField);

    browseButton.setButtonText ("Browse...");
    addAndMakeVisible (browseButton);

    setUpLabel (statusLabel, {}, juce::Font (14.0f), lightGrey);
    statusLabel.setJustificationType (juce::Justification::centred);

    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff44aa66));
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff2a2a2a));
    // Added hidden: showBusy() shows the bar and showIdle() hides it again.
    addChildComponent (progressBar);

    installButton.setButtonText (installText);
    uninstallButton.setButtonText ("Uninstall");
    cancelButton.setButtonText ("Cancel");

    for (auto* button : { &installButton, &uninstallButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (button == &installButton ? 0xff225533 : 0xff552222));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }

    addAndMakeVisible (installButton);
    // Stays hidden until refreshInstallState() finds records of an installation.
    addChildComponent (uninstallButton);
    addAndMakeVisible (cancelButton);

    for (auto* button : { &browseButton, &installButton, &uninstallButton, &cancelButton })
        button->addListener (this);

    // Start-up: the administrator check.
    const bool administrator = hasAdministratorRights();

    if (! administrator)
    {
        setStatus (administratorText, warningOrange);
        // refreshInstallState() does not change whether this button is enabled, so it stays
        // disabled below, even when a manifest turns its text into the launch text.
        installButton.setEnabled (false);
    }

    setSize (640, 420);
    // Has to come before the status is chosen: it fills storedManifest and refusedRecords and sets
    // installFolder to the folder the manifest names.
    refreshInstallState();

    // Keeps the administrator warning on screen instead of replacing it with one of the texts
    // below.
    if (! administrator)
        return;

    if (storedManifest.has_value())
        setStatus ("Detected install at " + installFolder.getFullPathName() + ".");
    else if (refusedRecords.isNotEmpty())
        setStatus ("The install records found here are refused: "
                       + refusedRecords.upToLastOccurrenceOf (Velmora::Installer::InstallRecords::nothingRemoved, false, false) + ".",
                   warningOrange);
    else
        setStatus (readyText);
}

AllInOneInstaller::MainComponent::~MainComponent()
{
    // The posted calls and the worker use this component: it goes only once the worker has
    // stopped (see stopWorker).
    if (! stopWorker (destructionWaitMs))
        waitForThreadToExit (-1);
}

//==============================================================================
void AllInOneInstaller::MainComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1a1a2e), 0.0f,
                                                       juce::Colour (0xff16213e), (float) getHeight()));
    g.fillAll();
    g.setColour (juce::Colour (0xff333355));
    // The line lies directly under the subtitle: the margin of 24 plus 42 for the title and 22 for
    // the subtitle makes 88. Change it together with resized().
    g.fillRect (0, 88, getWidth(), 1);
}

// Cuts strips off the top of the area one after another, so each position follows from the heights
// above it. Call it again whenever the progress bar or a button is shown or hidden, since both
// change the layout; showBusy() and refreshInstallState() do so.
void AllInOneInstaller::MainComponent::resized()
{
    auto area = getLocalBounds().reduced (24);
    const auto contentX = area.getX();
    const auto contentWidth = area.getWidth();

    titleLabel.setBounds (area.removeFromTop (42));
    subtitleLabel.setBounds (area.removeFromTop (22));
    area.removeFromTop (16);
    locationLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (4);

    auto row = area.removeFromTop (28);
    browseButton.setBounds (row.removeFromRight (100));
    row.removeFromRight (8);
    locationField.setBounds (row);

    area.removeFromTop (16);
    statusLabel.setBounds (area.removeFromTop (50));
    area.removeFromTop (12);

    // A hidden bar takes no room. At the window's height of 420 the buttons start at y 234 without
    // the bar and at y 270 with it.
    if (progressBar.isVisible())
    {
        progressBar.setBounds (area.removeFromTop (24));
        area.removeFromTop (12);
    }

    juce::Array<juce::Button*> row2;

    for (auto* button : { &installButton, &uninstallButton, &cancelButton })
        if (button->isVisible())
            row2.add (button);

    // Centres the visible buttons as one group. At a width of 640 the content is 592 wide from x
    // 24: two buttons take 2 * 130 + 12 = 272 and start at x 184, three take 414 and start at x
    // 113.
    const auto rowWidth = row2.size() * buttonWidth + (row2.size() - 1) * buttonGap;
    auto x = contentX + (contentWidth - rowWidth) / 2;
    const auto height = juce::jmin (36, area.getHeight());

    for (auto* button : row2)
    {
        button->setBounds (x, area.getY(), buttonWidth, height);
        x += buttonWidth + buttonGap;
    }
}

//==============================================================================
void AllInOneInstaller::MainComponent::buttonClicked (juce::Button* button)
{
    if (button == &browseButton)
    {
        // The chooser answers later, when this component may already be gone; the callback
        // therefore tests the SafePointer before it touches anything.
        juce::Component::SafePointer<MainComponent> safe (this);
        services.chooseFolder (installFolder, [safe] (const juce::File& folder)
        {
            if (safe == nullptr || folder == juce::File())
                return;

            // Judged as a typed folder is when Install is clicked: a refused one never enters the field.
            if (const auto own = Velmora::Installer::DeletionGuard (safe->services.roots)
                                     .checkInstallLocation (folder, Velmora::Installer::PayloadNames::of (*safe->services.payload));
                own.failed())
                safe->setStatus (own.getErrorMessage(), failureRed);
            else
                safe->locationField.setText (folder.getFullPathName(), true);
        });
    }
    else if (button == &installButton)
    {
        // One button has two roles, and launchMode, not the button's text, decides which applies.
        // Whoever changes one has to keep the other in step.
        if (launchMode)
            launchOrQuit();
        else
            startInstall();
    }
    else if (button == &uninstallButton)
    {
        startUninstall();
    }
    else if (button == &cancelButton)
    {
        cancelOrClose();
    }
}

// When the program file is not in the install folder, nothing is started and the installer just
// quits.
void AllInOneInstaller::MainComponent::launchOrQuit()
{
    const auto program = installFolder.getChildFile (Velmora::Installer::InstallNames::programFile);

    if (program.existsAsFile())
        services.launch (program);

    services.quit();
}

void AllInOneInstaller::MainComponent::cancelOrClose()
{
    if (isThreadRunning())
        stopWorker (cancelWaitMs);

    services.quit();
}

// Asks the worker to stop and waits for it at most `timeoutMs`; true once it has stopped. The
// worker stops before its next file, so nothing is left half-written. It is never killed: the
// framework's kill cancels the thread, whose unwinding its thread entry does not let through,
// and that ends the whole process.
bool AllInOneInstaller::MainComponent::stopWorker (int timeoutMs)
{
    signalThreadShouldExit();
    return waitForThreadToExit (timeoutMs);
}

//==============================================================================
void AllInOneInstaller::MainComponent::startInstall()
{
    // The busy flags are cleared by the end handlers on the message thread, not by run(), so an
    // operation counts as busy until its result has been handled.
    if (isBusy())
        return;

    // Asked again here because this method is public and can be reached without the button that
    // the constructor disables.
    if (! hasAdministratorRights())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Administrator Required",
                                                "This installer requires administrator privileges.\n"
                                                "Please right-click the installer and select 'Run as administrator'.");
        return;
    }

    const auto text = locationField.getText().trim();
    // A juce::File must be built from an absolute path. Empty or relative text, such as "Velmora",
    // becomes the invalid File and is turned away below.
    const auto location = juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
    // Set before the checks, so a refused location also becomes the folder where the next Browse
    // starts.
    installFolder = location;

    if (location == juce::File())
    {
        setStatus ("Please choose a valid install location.");
        return;
    }

    // Only a folder of Velmora's own can be removed again by the uninstall.
    if (const auto own = Velmora::Installer::DeletionGuard (services.roots)
                             .checkInstallLocation (location, Velmora::Installer::PayloadNames::of (*services.payload));
        own.failed())
    {
        setStatus (own.getErrorMessage(), failureRed);
        return;
    }

    // The flag has to be set before the thread starts, because run() reads it to choose the
    // sequence. `uninstalling` is known to be false here, as isBusy() was.
    installing = true;
    launchMode = false;
    showBusy ("Installing Velmora 2.5...");

    if (! isThreadRunning())
        startThread();
}

void AllInOneInstaller::MainComponent::startUninstall()
{
    // The second test keeps a repeated call from replacing a question that is still open.
    if (isBusy() || confirmation != nullptr)
        return;

    // Read again from the disk, since the records may have changed after the last refresh. The
    // reason for a refusal is only asked for when there is no usable manifest.
    storedManifest = worker.readManifest();
    refusedRecords = storedManifest.has_value() ? juce::String() : worker.whyTheManifestIsRefused();

    // Records that are there but refused are uninstalled all the same: the worker then ends
    // with why it removes nothing.
    if (! storedManifest.has_value() && refusedRecords.isEmpty())
    {
        setStatus ("No existing installation found.");
        uninstallButton.setEnabled (false);
        return;
    }

    // The question sits inside the installer's window, so it cannot get lost behind it; while
    // it shows, nothing else but Cancel (which quits) can be started.
    confirmation = std::make_unique<juce::AlertWindow> ("Uninstall Velmora",
                                                        "Remove Velmora from this computer?\n\n"
                                                        "The program, both plug-ins, the shortcuts and\n"
                                                        "the files this installer wrote are removed.\n"
                                                        "Files you added yourself, such as your own\n"
                                                        "images and templates, stay where they are.",
                                                        juce::MessageBoxIconType::QuestionIcon);
    // In the window before its buttons come, so that it lays itself out to the window's width.
    addAndMakeVisible (*confirmation);
    // The numbers are the answers that reach confirmationAnswered(): 1 starts the uninstall, 0
    // does not. Return and Escape trigger the same two buttons.
    confirmation->addButton ("Uninstall", 1, juce::KeyPress (juce::KeyPress::returnKey));
    confirmation->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // AlertWindow stores each button's return value as its command ID. The question is an ordinary
    // child here, not a modal window, so its buttons' own click action is replaced by a call that
    // passes that number on.
    for (auto* child : confirmation->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->onClick = [this, answer = button->getCommandID()] { confirmationAnswered (answer); };

    // Records the state of each control in the order of controlsHeldByQuestion(). Without it,
    // answering the question would enable an Install button that was disabled for lack of
    // administrator rights.
    enabledBeforeQuestion.clear();

    for (auto* c : controlsHeldByQuestion())
    {
        enabledBeforeQuestion.add (c->isEnabled());
        c->setEnabled (false);
    }

    confirmation->setCentrePosition (getLocalBounds().getCentre());
    // Gives the question the keyboard, so that Return and Escape reach it.
    confirmation->grabKeyboardFocus();
}

// The order matters: startUninstall() saves the enabled states by position in this list and
// confirmationAnswered() restores them by the same position. The Cancel button is left out so that
// the user can still quit.
juce::Array<juce::Component*> AllInOneInstaller::MainComponent::controlsHeldByQuestion()
{
    return { &installButton, &browseButton, &uninstallButton, &locationField };
}

void AllInOneInstaller::MainComponent::confirmationAnswered (int result)
{
    // A second answer, for example another click before the window has been deleted, finds no
    // question and does nothing.
    if (confirmation == nullptr)
        return;

    // Called from one of the question's buttons, so the question goes once that click is over.
    removeChildComponent (confirmation.get());
    // The empty callback exists only to own the window: it is deleted along with the callback,
    // after the button's click has returned. A shared_ptr is used because the callback must be
    // copyable. release() also makes `confirmation` null at once, so startUninstall() can ask
    // again.
    juce::MessageManager::callAsync ([answered = std::shared_ptr<juce::AlertWindow> (confirmation.release())] {});

    const auto controls = controlsHeldByQuestion();

    // Restored before the uninstall begins. The other way round, this loop would enable again the
    // controls that showBusy() has just locked.
    for (int i = 0; i < controls.size(); ++i)
        controls[i]->setEnabled (enabledBeforeQuestion[i]);

    if (result == 1)
        beginUninstall();
}

void AllInOneInstaller::MainComponent::beginUninstall()
{
    // Tested again because time has passed while the question was open.
    if (isBusy() || ! hasRecords())
        return;

    uninstalling = true;
    installing = false;
    // Permission for a single run: run() takes it with exchange(false), so a later uninstall needs
    // an answer of its own.
    uninstallConfirmed = true;
    showBusy ("Uninstalling Velmora...");

    if (! isThreadRunning())
        startThread();
}

// Locks whatever could change the operation under way, above all the location, and leaves Cancel
// usable. The end handlers undo this through showIdle() and refreshInstallState().
void AllInOneInstaller::MainComponent::showBusy (const juce::String& status)
{
    for (juce::Component* c : { (juce::Component*) &installButton, (juce::Component*) &browseButton,
                                (juce::Component*) &uninstallButton, (juce::Component*) &locationField })
        c->setEnabled (false);

    cancelButton.setButtonText ("Cancel");
    // The progress bar holds a reference to this variable, so assigning it is enough to move the
    // bar. It is only written on the message thread.
    progress = 0.0;
    progressBar.setVisible (true);
    setStatus (status, lightGrey);
    // The bar has just become visible and needs its strip, which moves the buttons down.
    resized();
}

// Runs on the worker thread. It reads installFolder without a lock, which relies on the message
// thread setting it before the start and on the controls staying locked meanwhile. The flags are
// left set on return; the posted end handler clears them.
void AllInOneInstaller::MainComponent::run()
{
    if (installing)
        worker.performInstall (installFolder);
    else if (uninstalling)
        worker.performUninstall (uninstallConfirmed.exchange (false));
}

//==============================================================================
template <typename Function>
void AllInOneInstaller::MainComponent::post (Function&& function)
{
    juce::Component::SafePointer<MainComponent> safe (this);
    juce::MessageManager::callAsync ([safe, function = std::forward<Function> (function)]() mutable
    {
        if (auto* component = safe.getComponent())
            function (*component);
    });
}

void AllInOneInstaller::MainComponent::progressChanged (double value, const juce::String& text)
{
    post ([value, text] (MainComponent& c)
    {
        c.progress = value;
        // Only the text changes, so the colour set by showBusy() stays.
        c.statusLabel.setText (text, juce::dontSendNotification);
        c.repaint();
    });
}

void AllInOneInstaller::MainComponent::archiveProgressChanged (double value, int entry, int numEntries)
{
    post ([value, entry, numEntries] (MainComponent& c)
    {
        c.progress = value;
        // Entry 3 of 120 reads "Extracting engine resources (3 / 120)...".
        c.statusLabel.setText ("Extracting engine resources (" + juce::String (entry) + " / " + juce::String (numEntries) + ")...",
                               juce::dontSendNotification);
    });
}

// Each of the worker's three end reports is posted to a handler of its own, and all the changes to
// the flags and controls happen there.
void AllInOneInstaller::MainComponent::operationFailed (const juce::String& message)
{
    post ([message] (MainComponent& c) { c.handleFailure (message); });
}

void AllInOneInstaller::MainComponent::installFinished (const InstallManifest& manifest, const juce::File& folder)
{
    post ([manifest, folder] (MainComponent& c) { c.handleInstallEnd (manifest, folder); });
}

void AllInOneInstaller::MainComponent::uninstallFinished (const juce::Array<juce::File>& leftInPlace,
                                                          const juce::Array<juce::File>& untrustedPlaces)
{
    post ([leftInPlace, untrustedPlaces] (MainComponent& c) { c.handleUninstallEnd (leftInPlace, untrustedPlaces); });
}

// The flags go down before refreshInstallState(), which reads the records only when nothing is
// busy. After a failed uninstall whose manifest is still readable, the button therefore offers
// Launch again; without a manifest it offers Install.
void AllInOneInstaller::MainComponent::handleFailure (const juce::String& message)
{
    setStatus (message, failureRed);
    installing = false;
    uninstalling = false;
    showIdle();
    refreshInstallState();
}

// The values set here are provisional: the refresh at the end reads the manifest back from the
// disk, and that result decides the launch mode, the location and the Uninstall button.
void AllInOneInstaller::MainComponent::handleInstallEnd (const InstallManifest& manifest, const juce::File& folder)
{
    progress = 1.0;
    launchMode = true;
    installing = false;
    uninstalling = false;
    storedManifest = manifest;
    setStatus ("Installation complete.", successGreen);
    setInstallButtonLaunching (true);
    uninstallButton.setVisible (true);
    uninstallButton.setEnabled (true);
    locationField.setText (folder.getFullPathName(), juce::dontSendNotification);
    showIdle();
    refreshInstallState();
}

void AllInOneInstaller::MainComponent::handleUninstallEnd (const juce::Array<juce::File>& leftInPlace,
                                                           const juce::Array<juce::File>& untrustedPlaces)
{
    progress = 1.0;
    launchMode = false;
    installing = false;
    uninstalling = false;

    // An installation without a whole list of its files keeps what may be the user's: say where.
    setStatus (Velmora::Installer::uninstallEndText (leftInPlace, untrustedPlaces), successGreen);
    setInstallButtonLaunching (false);
    uninstallButton.setVisible (false);
    // Forgotten here, but the refresh below looks at the disk once more. Should records still be
    // there, the Uninstall button comes back.
    storedManifest.reset();
    showIdle();
    refreshInstallState();
}

// What every end of an operation shares: the controls usable again, the bar gone, Close.
void AllInOneInstaller::MainComponent::showIdle()
{
    installButton.setEnabled (true);
    browseButton.setEnabled (true);
    locationField.setEnabled (true);
    progressBar.setVisible (false);
    cancelButton.setButtonText ("Close");
}

// During an operation the records may be half changed, so they are not read then and only the
// Uninstall button is updated. Otherwise the disk decides everything: a usable manifest means
// launch mode, and a refused one still allows an uninstall.
void AllInOneInstaller::MainComponent::refreshInstallState()
{
    const bool busy = isBusy();

    if (! busy)
    {
        storedManifest = worker.readManifest();
        // Clears an old reason once a manifest is accepted, so that after this step at most one of
        // the two is set.
        refusedRecords = storedManifest.has_value() ? juce::String() : worker.whyTheManifestIsRefused();
        launchMode = storedManifest.has_value();
    }

    uninstallButton.setVisible (hasRecords());
    uninstallButton.setEnabled (hasRecords() && ! busy);

    if (storedManifest.has_value() && ! busy)
    {
        // The recorded folder replaces whatever was typed, so that Launch looks for the program
        // where it was installed.
        installFolder = storedManifest->installDir;
        locationField.setText (installFolder.getFullPathName(), juce::dontSendNotification);
        setInstallButtonLaunching (true);
    }
    else if (! busy && ! launchMode)
    {
        setInstallButtonLaunching (false);
    }

    // The Uninstall button may have appeared or gone, so the row of buttons has to be centred
    // again.
    resized();
}

//==============================================================================
void AllInOneInstaller::MainComponent::setStatus (const juce::String& text, juce::Colour colour)
{
    statusLabel.setColour (juce::Label::textColourId, colour);
    setStatus (text);
}

// Keeps the colour of the previous status. Use the other overload where a warning or failure
// colour may still be set and would mislead.
void AllInOneInstaller::MainComponent::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

void AllInOneInstaller::MainComponent::setInstallButtonLaunching (bool launching)
{
    installButton.setButtonText (launching ? launchText : installText);
}

// The administrator check: the Programs folder (Program Files) can be written.
bool AllInOneInstaller::MainComponent::hasAdministratorRights() const
{
    // Asked afresh at each call and not remembered, so startInstall() judges the rights as they
    // are at the click.
    return services.canWriteTo (services.roots.installPrefix);
}
