// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Host/FaceWindow.h"
#include "Support/ImageFiles.h"
#include "Window/MainComponent.h"

namespace InstallerWindowTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;
using MainComponent = AllInOneInstaller::MainComponent;

namespace
{
    /** The window's services over temporary roots, with every outside effect recorded. */
    struct WindowFixture
    {
        // `roots` is built from `temp` in the initialiser list, and the callbacks below capture
        // `this`, so a fixture must stay where it was made and outlive the component using its
        // services. The tests declare it before the component for that reason.
        explicit WindowFixture (std::shared_ptr<const Installer::PayloadSource> payload = makeTestPayload())
            : roots (makeRoots (temp.getFile()))
        {
            services.roots = roots;
            services.payload = std::move (payload);
            // The path is compared as text with `readOnly` at each call, not once at construction,
            // so a test can take a folder and everything below it out of reach by setting that
            // member afterwards.
            services.canWriteTo = [this] (const juce::File& f) { return ! f.getFullPathName().startsWith (readOnly.getFullPathName()); };
            services.launch = [this] (const juce::File& program) { launched.add (program); };
            services.quit = [this] { ++quits; };
            // The answer comes back before this call returns, where a real chooser would answer
            // later, so a test can check the field right after its click on Browse. `chosenFolder`
            // is read at the moment of the call.
            services.chooseFolder = [this] (const juce::File&, std::function<void (const juce::File&)> chosen) { chosen (chosenFolder); };
        }

        // Kept apart from the constructor so that a test can first change the fixture or the files
        // below its roots. The window reads the records as it is made, so what it should find has
        // to be there by now.
        std::unique_ptr<MainComponent> makeComponent() { return std::make_unique<MainComponent> (services); }

        // Has to stay above `roots`: members are initialised in the order they are declared, and
        // `roots` takes its paths from this folder. It is also destroyed after all the members
        // below it.
        TempFolder temp;
        Installer::InstallRoots roots;
        Installer::InstallerServices services;
        // Stands for no place below the temporary roots, so `canWriteTo` answers true for all of
        // them until a test points this at one.
        juce::File readOnly { "/nonexistent-read-only" };
        juce::File chosenFolder;
        juce::Array<juce::File> launched;
        int quits = 0;
    };

    // Runs the message loop on the calling thread until `condition` holds, and returns false once
    // the time is up, so callers wrap it in ASSERT_TRUE. A condition that already holds returns at
    // once, without any message being dispatched.
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            // Looked at after the condition, so one that came true during the last slice still
            // counts as met, even when the time has run out meanwhile.
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            // A plain sleep would not do: what a worker posts to the message thread is delivered
            // only while this loop runs. The 10 ms slice bounds how long a condition that has come
            // true waits to be noticed.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return true;
    }

    void click (Mouse& mouse, juce::Button& button)
    {
        mouse.click (button, button.getLocalBounds().getCentre());
    }

    // Searches the direct children only, not their children, and compares the whole text with its
    // case. The first match wins, and null means there is none.
    juce::Button* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    /** A payload whose program resource, when `holding`, is handed out only once `release` is
        signalled: a worker held inside its first file. */
    struct HeldPayload final : Installer::PayloadSource
    {
        explicit HeldPayload (std::shared_ptr<const Installer::PayloadSource> toHold) : inner (std::move (toHold)) {}

        // Runs on the installing thread. `entered` is set before the wait, so a test that sees it
        // knows the worker has reached the program file and cannot get past it until `release` is
        // signalled. Other ids, or `holding` left false, go straight to `inner`.
        Installer::PayloadBytes find (int id) const override
        {
            if (holding && id == Installer::programPayload)
            {
                entered = true;
                // -1 means no time limit: a test that holds the worker has to signal `release`
                // itself, or the thread never leaves this call.
                release.wait (-1);
            }

            return inner->find (id);
        }

        std::shared_ptr<const Installer::PayloadSource> inner;
        // A plain bool, so it has to be set before the install starts, while no second thread
        // reads it.
        bool holding = false;
        // Mutable because `find` is const, and atomic because the worker writes it while the test
        // thread polls it.
        mutable std::atomic<bool> entered { false };
        // `true` makes this a manual-reset event: once signalled it stays open, so a later request
        // for the program would not be held again.
        juce::WaitableEvent release { true };
    };

    // Gives the first alert window among the top-level windows, or null while there is none, which
    // lets a test use it as the condition of `pumpUntil`.
    juce::AlertWindow* findMessageBox()
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                return box;

        return nullptr;
    }

    juce::String statusOf (MainComponent& c) { return c.getStatusLabel().getText(); }
    juce::Colour statusColourOf (MainComponent& c) { return c.getStatusLabel().findColour (juce::Label::textColourId); }

    // Filled by position in the tests, so the order of the fields matters: swapping two of the
    // bools would still compile. { "Launch Velmora", true, true, true, "Close", false } reads as
    // Launch enabled, Uninstall shown and enabled, Close, and no progress bar.
    struct ButtonRow { juce::String install; bool installEnabled; bool uninstallShown; bool uninstallEnabled; juce::String cancel; bool barShown; };

    // Uses EXPECT throughout, so one call reports every part of the row that is wrong, and `state`
    // tells which of a test's several calls it was.
    void expectRow (MainComponent& c, const ButtonRow& row, const char* state)
    {
        EXPECT_EQ (c.getInstallButton().getButtonText(), row.install) << state;
        EXPECT_EQ (c.getInstallButton().isEnabled(), row.installEnabled) << state;
        EXPECT_EQ (c.getUninstallButton().isVisible(), row.uninstallShown) << state;
        EXPECT_EQ (c.getUninstallButton().isEnabled(), row.uninstallEnabled) << state;
        EXPECT_EQ (c.getCancelButton().getButtonText(), row.cancel) << state;
        EXPECT_EQ (c.getProgressBar().isVisible(), row.barShown) << state;
        // Browse and the location field have no entry in the row because they follow one rule in
        // each state checked: usable exactly when the component is not busy.
        EXPECT_EQ (c.getBrowseButton().isEnabled(), ! c.isBusy()) << state;
        EXPECT_EQ (c.getLocationField().isEnabled(), ! c.isBusy()) << state;
    }
}

TEST (InstallerWindow, ButtonsFollowTheStatesOfAnInstallAndAnUninstall)
{
    // GTEST_SKIP returns from the test body, so this has to come before any component or window is
    // made.
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // Declared in this order so that they are destroyed in reverse: the window goes before the
    // component it shows, and the component before the fixture its services point back to.
    WindowFixture f;
    auto component = f.makeComponent();
    FaceWindow window (*component);
    Mouse mouse;

    expectRow (*component, { "Install Velmora", true, false, false, "Cancel", false }, "fresh");
    EXPECT_EQ (statusOf (*component), "Click Install to begin. This will install Velmora and all engine files.");
    EXPECT_EQ (component->getLocationField().getText(), f.roots.defaultInstallFolder().getFullPathName());
    // With Uninstall hidden the button stands at 184. Once Uninstall appears beside it, the check
    // below expects 113, which is 71 pixels further left.
    EXPECT_EQ (component->getInstallButton().getX(), 184);

    click (mouse, component->getInstallButton());
    // There is no pumpUntil between the click and this check, so the window has to show the
    // running state by the time the click returns, not only when the worker first reports.
    expectRow (*component, { "Install Velmora", false, false, false, "Cancel", true }, "installing");
    EXPECT_EQ (statusOf (*component), "Installing Velmora 2.5...");

    ASSERT_TRUE (pumpUntil ([&] { return ! component->isBusy(); }));
    // One button serves both purposes: Install turns into Launch once there is an installation.
    // Cancel turns into Close because nothing is left to cancel.
    expectRow (*component, { "Launch Velmora", true, true, true, "Close", false }, "installed");
    EXPECT_EQ (statusOf (*component), "Installation complete.");
    EXPECT_EQ (statusColourOf (*component), juce::Colour (0xff44dd88));
    EXPECT_EQ (component->getInstallButton().getX(), 113);
    EXPECT_DOUBLE_EQ (component->getProgress(), 1.0);

    saveScreenshot (*component, "installer-window-installed.png");

    // The uninstall asks first, inside the window.
    click (mouse, component->getUninstallButton());
    // ASSERT rather than EXPECT, since the lines below dereference the question.
    ASSERT_NE (component->getConfirmation(), nullptr);
    EXPECT_EQ (component->getConfirmation()->getParentComponent(), component.get());
    // Asking is not yet working: the uninstall starts only when the question is answered with
    // Uninstall.
    EXPECT_FALSE (component->isBusy());
    saveScreenshot (*component, "installer-uninstall-question.png");
    click (mouse, *findButton (*component->getConfirmation(), "Uninstall"));
    EXPECT_EQ (component->getConfirmation(), nullptr);
    // The first button is disabled but keeps its Launch text while the uninstall runs; it goes
    // back to Install only when the removal has ended.
    expectRow (*component, { "Launch Velmora", false, true, false, "Cancel", true }, "uninstalling");
    EXPECT_EQ (statusOf (*component), "Uninstalling Velmora...");

    ASSERT_TRUE (pumpUntil ([&] { return ! component->isBusy(); }));
    // The same row as at the start except for the last button, which stays Close after a finished
    // run.
    expectRow (*component, { "Install Velmora", true, false, false, "Close", false }, "removed");
    EXPECT_EQ (statusOf (*component), "Uninstall completed successfully.");
    EXPECT_FALSE (f.roots.defaultInstallFolder().getChildFile ("Velmora").exists());
    // Neither finished run closes the window by itself.
    EXPECT_EQ (f.quits, 0);
}

// The window reads the records of an earlier installation as it opens, before anything is
// judged: reading makes no folder for them, so nothing is made in a place the install would
// refuse (a shared data folder another account may change) unless an install is asked for.
TEST (InstallerWindow, OpeningItMakesNoFolderForTheRecords)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    WindowFixture f;
    // Checked beforehand, since the check at the end would prove nothing about the window if the
    // folder had been there from the start.
    ASSERT_FALSE (f.roots.manifestFolder().exists());

    // It reads them as it is made.
    auto component = f.makeComponent();
    FaceWindow window (*component);

    EXPECT_FALSE (f.roots.manifestFolder().exists()) << f.roots.manifestFolder().getFullPathName();
    EXPECT_EQ (component->getInstallButton().getButtonText(), "Install Velmora");
}

TEST (InstallerWindow, DetectsAnInstallationAndLaunchesItsProgram)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // Launch starts the installed program when it is there, and the installer quits either way.
    struct Case { const char* label; bool programRemoved; };

    for (const auto& c : { Case { "the program is there", false }, Case { "the program has gone", true } })
    {
        SCOPED_TRACE (c.label);
        WindowFixture f;
        // Deliberately not the default folder: the field can show this path only if the window
        // took it from the records.
        const auto folder = f.temp.getFile().getChildFile ("elsewhere/Velmora");

        RecordingReporter reporter;
        // Called directly on the test's thread, so the files and the records are in place when it
        // returns and the window made below finds them.
        Installer::InstallWorker (*f.services.payload, f.roots, reporter, nullptr).performInstall (folder);
        ASSERT_EQ (reporter.installEnds, 1);

        if (c.programRemoved)
        {
            // Only the program goes. The records stay, so the window still reports the
            // installation and offers Launch in this case too.
            ASSERT_TRUE (folder.getChildFile ("Velmora").deleteFile());
        }

        auto component = f.makeComponent();
        FaceWindow window (*component);
        Mouse mouse;

        EXPECT_EQ (statusOf (*component), "Detected install at " + folder.getFullPathName() + ".");
        EXPECT_EQ (component->getLocationField().getText(), folder.getFullPathName());
        EXPECT_TRUE (component->getUninstallButton().isVisible());
        EXPECT_TRUE (component->getInstallButton().isVisible());
        EXPECT_TRUE (component->getInstallButton().isEnabled());
        EXPECT_EQ (component->getInstallButton().getButtonText(), "Launch Velmora");

        click (mouse, component->getInstallButton());
        // With the program gone the list has to be empty: the window must not hand a missing file
        // to `launch`.
        EXPECT_EQ (f.launched, c.programRemoved ? juce::Array<juce::File>() : juce::Array<juce::File> { folder.getChildFile ("Velmora") });
        EXPECT_EQ (f.quits, 1);
    }
}

// Records that are there but refused are no fresh start: the window says why, as the worker
// does, and offers Uninstall, which ends with that refusal and removes nothing.
TEST (InstallerWindow, RefusedRecordsAreShownWithTheWorkersReasonAndCanBeUninstalled)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    struct Case
    {
        const char* label;
        // Runs after a successful install and before the window is made, so each case spoils
        // records that were good until then.
        std::function<void (WindowFixture&)> arrange;
        // A function rather than a text, because the message holds the manifest's path, which lies
        // in a temporary folder and is known only once the fixture exists.
        std::function<juce::String (const juce::File& manifest)> reason;   // before "; nothing was removed."
    };

    const std::vector<Case> cases {
        { "the manifest is a link",
          [] (WindowFixture& f)
          {
              // The manifest itself is kept unchanged under another name and linked from its old
              // place, so the link is the only reason for a refusal. The move has to come first:
              // `false` tells createSymbolicLink not to replace an existing file.
              const auto aside = f.temp / "manifest aside.json";
              ASSERT_TRUE (f.roots.manifestFile().moveFileTo (aside));
              ASSERT_TRUE (aside.createSymbolicLink (f.roots.manifestFile(), false));
          },
          [] (const juce::File& m) { return m.getFullPathName() + " is a symbolic link, so the install manifest may have been written by someone else"; } },
        { "the manifest is larger than the reader takes",
          [] (WindowFixture& f)
          {
              // Opening an existing file this way appends to it. A manifest of n bytes therefore
              // grows to n + `maxSizeInBytes`, which is over the limit as long as the manifest was
              // not empty.
              juce::FileOutputStream out (f.roots.manifestFile());
              ASSERT_TRUE (out.openedOk());
              ASSERT_TRUE (out.writeRepeatedByte (' ', Installer::ManifestFile::maxSizeInBytes));
          },
          [] (const juce::File& m) { return m.getFullPathName() + " is larger than 1048576 bytes, so it is not read as an install manifest"; } },
        { "the manifest holds no manifest",
          [] (WindowFixture& f) { ASSERT_TRUE (f.roots.manifestFile().replaceWithText ("[]")); },
          [] (const juce::File& m) { return m.getFullPathName() + " cannot be read as an install manifest"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WindowFixture f;
        RecordingReporter reporter;
        Installer::InstallWorker (*f.services.payload, f.roots, reporter, nullptr).performInstall (f.roots.defaultInstallFolder());
        ASSERT_EQ (reporter.installEnds, 1);
        c.arrange (f);

        auto component = f.makeComponent();
        FaceWindow window (*component);
        Mouse mouse;
        // Worked out once and used in both texts below, so the window at opening and the worker at
        // uninstalling have to give the same reason word for word.
        const auto reason = c.reason (f.roots.manifestFile());

        EXPECT_EQ (statusOf (*component), "The install records found here are refused: " + reason + ".");
        EXPECT_EQ (statusColourOf (*component), juce::Colour (0xffffa500));
        // Uninstall is shown as it is for a good installation, but the first button says Install
        // rather than Launch, since refused records do not tell which program to start.
        expectRow (*component, { "Install Velmora", true, true, true, "Cancel", false }, "refused records");
        saveScreenshot (*component, "installer-refused-records.png");

        click (mouse, component->getUninstallButton());
        ASSERT_NE (component->getConfirmation(), nullptr);
        click (mouse, *findButton (*component->getConfirmation(), "Uninstall"));
        ASSERT_TRUE (pumpUntil ([&] { return ! component->isBusy(); }));

        EXPECT_EQ (statusOf (*component), "Uninstall failed: " + reason + "; nothing was removed.");
        // Uninstall is still offered after the failure, because the records it was refused over
        // are still there. Only Cancel has changed to Close.
        expectRow (*component, { "Install Velmora", true, true, true, "Close", false }, "refused");
        EXPECT_TRUE (f.roots.defaultInstallFolder().getChildFile ("Velmora").existsAsFile());
    }
}

TEST (InstallerWindow, WithoutAdministratorRightsInstallIsDisabledAndRefused)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // The Programs folder cannot be written: the administrator check fails.
    WindowFixture f;
    // Set before the component is made, so that the window already finds the prefix, and all below
    // it, closed to writing when it opens.
    f.readOnly = f.roots.installPrefix;
    auto component = f.makeComponent();
    FaceWindow window (*component);
    Mouse mouse;

    // The arrow is U+2192, written as its three UTF-8 bytes. CharPointer_UTF8 is needed because a
    // juce::String made from a plain char pointer expects ASCII.
    const juce::String warning (juce::CharPointer_UTF8 ("Please run this installer as Administrator "
                                                        "(right-click \xe2\x86\x92 Run as administrator)."));
    EXPECT_EQ (statusOf (*component), warning);
    EXPECT_EQ (statusColourOf (*component), juce::Colour (0xffffa500));
    EXPECT_FALSE (component->getInstallButton().isEnabled());

    saveScreenshot (*component, "installer-window-not-administrator.png");

    // Another location changes nothing: the check is of the Programs folder.
    f.chosenFolder = f.temp.getFile().getChildFile ("mine");
    click (mouse, component->getBrowseButton());
    EXPECT_EQ (component->getLocationField().getText(), f.chosenFolder.getFullPathName());
    EXPECT_FALSE (component->getInstallButton().isEnabled());
    EXPECT_EQ (statusOf (*component), warning);

    // An install asked for all the same is refused in a message box, and nothing else happens.
    component->startInstall();
    // `startInstall` is called directly because the disabled button would not take a click. The
    // box may appear only after the call has returned, so the loop has to run until it is there.
    ASSERT_TRUE (pumpUntil ([] { return findMessageBox() != nullptr; }));
    auto* box = findMessageBox();
    EXPECT_EQ (box->getName(), "Administrator Required");
    saveScreenshot (*box, "installer-administrator-required.png");
    EXPECT_FALSE (component->isBusy());
    EXPECT_EQ (statusOf (*component), warning);
    EXPECT_FALSE (f.chosenFolder.exists());
    // Dismisses the box, which would otherwise stay modal and keep input from the windows of the
    // tests that follow.
    box->exitModalState (0);
}

TEST (InstallerWindow, RejectsABlankLocationAndShowsFailures)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    auto payload = makeTestPayload();
    // The install then gets as far as asking for the program and fails there, which makes a
    // failure during the work rather than a refusal before it.
    payload->remove (Installer::programPayload);
    WindowFixture f (payload);
    auto component = f.makeComponent();
    FaceWindow window (*component);
    Mouse mouse;

    // Spaces rather than an empty text, so a check for emptiness alone would let this through.
    component->getLocationField().setText ("   ", true);
    click (mouse, component->getInstallButton());
    EXPECT_EQ (statusOf (*component), "Please choose a valid install location.");
    EXPECT_FALSE (component->isBusy());

    // The same component goes on to a second attempt, which shows that the refusal above left it
    // ready to install.
    component->getLocationField().setText (f.roots.defaultInstallFolder().getFullPathName(), true);
    click (mouse, component->getInstallButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! component->isBusy(); }));

    EXPECT_EQ (statusOf (*component), "Installation failed: Failed to extract Velmora");
    EXPECT_EQ (statusColourOf (*component), juce::Colour (0xffff4500));
    // Uninstall stays hidden: a failed first install does not count as an installation.
    expectRow (*component, { "Install Velmora", true, false, false, "Close", false }, "failed");

    // Uninstall without a manifest is stopped before any work.
    component->startUninstall();
    // Called directly because the button is hidden in this state.
    EXPECT_EQ (statusOf (*component), "No existing installation found.");
    EXPECT_FALSE (component->isBusy());
}

TEST (InstallerWindow, RefusesALocationThatIsNotAFolderOfItsOwn)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    WindowFixture f;
    auto component = f.makeComponent();
    FaceWindow window (*component);
    Mouse mouse;

    // Three folders that hold other things as well: the home folder, which juce::File expands from
    // "~", the Programs folder and the desktop. Installing straight into one of them would mix
    // Velmora's files with the user's.
    for (const auto& location : { juce::File ("~"), f.roots.installPrefix, f.roots.desktop })
    {
        SCOPED_TRACE (location.getFullPathName());
        component->getLocationField().setText (location.getFullPathName(), true);
        click (mouse, component->getInstallButton());

        EXPECT_TRUE (statusOf (*component).startsWith ("Velmora needs a folder of its own: " + location.getFullPathName()))
            << statusOf (*component);
        EXPECT_EQ (statusColourOf (*component), juce::Colour (0xffff4500));
        EXPECT_FALSE (component->isBusy());
        EXPECT_FALSE (location.getChildFile ("Velmora").exists());
    }

    // A path holding a surrogate, as a chooser may hand it over or the field hold it: the
    // program could not start from there, and it never enters the field or the records.
    const juce::File surrogate (f.roots.installPrefix.getFullPathName() + juce::String (juce::CharPointer_UTF8 ("/caf\xed\xa0\x80")));
    const auto before = component->getLocationField().getText();
    f.chosenFolder = surrogate;
    click (mouse, component->getBrowseButton());
    EXPECT_EQ (component->getLocationField().getText(), before) << "the chosen path entered the field";
    // The bytes ED A0 80 at the end of the path decode to U+D800, half of a surrogate pair, which
    // valid UTF-8 may not contain.
    EXPECT_TRUE (statusOf (*component).contains ("its path is not valid UTF-8")) << statusOf (*component);

    component->getLocationField().setText (surrogate.getFullPathName(), true);
    click (mouse, component->getInstallButton());
    EXPECT_FALSE (component->isBusy());
    // Only the absence of an install is checked here, not the wording of the refusal.
    EXPECT_FALSE (statusOf (*component).startsWith ("Installing")) << statusOf (*component);

    saveScreenshot (*component, "installer-location-refused.png");
    EXPECT_FALSE (f.roots.manifestFile().exists());
}

TEST (InstallerWindow, AChosenFolderIsJudgedAsATypedOneBeforeAnythingIsWritten)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    WindowFixture f;
    auto component = f.makeComponent();
    FaceWindow window (*component);
    Mouse mouse;

    // A name holding a line break is a valid name, which the list of installed files cannot keep.
    const auto lineBreak = f.temp / "nl\nx";
    // Made for real, so that the refusal can only be about the name and not about a folder that is
    // missing.
    ASSERT_TRUE (lineBreak.createDirectory());

    struct Case
    {
        const char* label;
        juce::File folder;
        // Only a part of the message, looked for with `contains`, as the full text may also hold a
        // path.
        const char* refusal;
    };

    // A folder of 4059 bytes, below which the install would write paths longer than the
    // uninstall reads.
    auto longPath = f.temp.getFile().getFullPathName().toStdString();

    // Adds names of 255 bytes, the longest that common file systems take, with a slash before
    // each. From a temporary path of 30 bytes, 15 rounds give 30 + 15 * 256 = 3870; one more would
    // make 4126, so the loop stops.
    while (longPath.size() + 256 <= 4059)
        longPath.append ("/").append (std::string (255, 'b'));

    // Fills up to exactly 4059 bytes. In the example above that is a slash and 4059 - 3870 - 1 =
    // 188 letters. The folder itself is within the 4095 bytes the system takes, but leaves only 36
    // for a slash and whatever is written below it.
    longPath.append ("/").append (std::string (4059 - longPath.size() - 1, 'c'));

    const std::vector<Case> cases {
        { "a name holding a line break", lineBreak, "its path holds a line break, which the list of installed files cannot keep" },
        { "the home folder", juce::File ("~"), "Velmora needs a folder of its own" },
        { "a folder holding the Programs folder", f.roots.installPrefix.getParentDirectory(), "holds the Programs folder" },
        { "a folder in the asset library, which the uninstall keeps", f.roots.assetLibrary().getChildFile ("Mine"),
          "lies inside Velmora's asset library" },
        { "the maker's folder, which holds the data folder", f.roots.userData.getChildFile ("Thornquill"), "holds Velmora's data folder" },
        { "the data folder", f.roots.dataDirectory(), "is Velmora's data folder" },
        { "a folder in the folder of the install records", f.roots.manifestFolder().getChildFile ("Mine"),
          "lies inside the folder of Velmora's install records" },
        { "a folder in the VST3 folder, whose bundles hosts load", f.roots.vst3Folder.getChildFile ("Velmora"), "lies inside the VST3 folder" },
        { "a folder of 4059 bytes", juce::File (juce::String (longPath)),
          "longer than the system takes (4095 bytes), which the uninstall could not remove; choose a folder whose path is at most " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Read afresh for each case and compared after Browse: a refused folder has to leave the
        // earlier text alone, not clear it.
        const auto before = component->getLocationField().getText();
        f.chosenFolder = c.folder;
        click (mouse, component->getBrowseButton());
        EXPECT_EQ (component->getLocationField().getText(), before) << "the chosen folder entered the field";
        EXPECT_TRUE (statusOf (*component).contains (c.refusal)) << statusOf (*component);
        EXPECT_EQ (statusColourOf (*component), juce::Colour (0xffff4500));

        // The same folder in the field is refused by Install, before anything is written.
        component->getLocationField().setText (c.folder.getFullPathName(), true);
        click (mouse, component->getInstallButton());
        EXPECT_FALSE (component->isBusy());
        EXPECT_TRUE (statusOf (*component).contains (c.refusal)) << statusOf (*component);
        // Repeated for every case, so a refusal that comes too late, after some file or record was
        // written, fails under the label of its own case.
        EXPECT_TRUE (installationBelow (f.temp.getFile(), f.roots).isEmpty());
        EXPECT_FALSE (f.roots.manifestFile().exists());
        EXPECT_FALSE (component->getUninstallButton().isVisible());
        EXPECT_EQ (component->getInstallButton().getButtonText(), "Install Velmora");
        // Puts an acceptable location back, so that the next case does not start with this one's
        // refused folder in the field.
        component->getLocationField().setText (f.roots.defaultInstallFolder().getFullPathName(), true);
    }
}

TEST (InstallerWindow, CancelStopsTheWorkerWithATimeLimitThenQuits)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // A worker that stops at once, and one held inside its first file for longer than Cancel
    // waits: Cancel quits after the wait either way and the held worker is not killed; once
    // let go it stops before its next file.
    for (const bool held : { false, true })
    {
        SCOPED_TRACE (held ? "held worker" : "worker that stops");
        auto payload = std::make_shared<HeldPayload> (makeTestPayload());
        payload->holding = held;
        // The fixture shares the payload, and the test keeps its own pointer to set and signal it
        // while the worker runs.
        WindowFixture f (payload);
        auto component = f.makeComponent();
        FaceWindow window (*component);
        Mouse mouse;

        click (mouse, component->getInstallButton());

        if (held)
        {
            // Without this wait Cancel could reach the worker before its first file, and it would
            // stop at once like the other one.
            ASSERT_TRUE (pumpUntil ([&] { return payload->entered.load(); }));
        }

        // The wait takes place inside the click, on the message thread, so timing the click
        // measures how long Cancel waited.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        click (mouse, component->getCancelButton());
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_EQ (f.quits, 1);
        EXPECT_EQ (component->isThreadRunning(), held);

        if (held)
        {
            // A lower bound only: Cancel has to give a worker that does not answer at least this
            // long before it quits without it.
            EXPECT_GE (waited, 3900.0);
            // Has to come before the component is destroyed, as the worker is still inside `find`
            // and waits there without a limit.
            payload->release.signal();
            ASSERT_TRUE (pumpUntil ([&] { return ! component->isThreadRunning(); }));
            // An install that was cancelled leaves no records, so the next window would not take
            // it for an installation.
            EXPECT_FALSE (f.roots.manifestFile().exists());
        }

        // Whatever was written is whole: no temporary file is left anywhere below the roots.
        for (const auto& file : f.temp.getFile().findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            EXPECT_FALSE (file.getFileName().startsWith (".")) << file.getFullPathName();
    }
}
}
