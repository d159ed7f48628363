// SPDX-License-Identifier: GPL-3.0-or-later
// The installer builder writes an Inno Setup script for the exported plug-in into
// Desktop/InstallerScripts and says where, or why it could not.
#include "FormTestSupport.h"
#include "export/Forms/InstallerBuilderDialog.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace InstallerBuilderDialogTests
{
using namespace Velmora::Testing;

namespace
{
    // Drives the installer form through clicks in an on-screen window, then checks the script on
    // disk and the alerts the form raised. A BuilderRig launches the form with its alerts diverted
    // into a record, and its destructor closes the window and deletes the InstallerScripts folder.
    // The table tests build a new rig for each case, edit the fields and click Generate. The
    // desktop folder is shared by the tests, so one rig has to be gone before the next can count
    // on an empty folder. Scripts are compared with golden files or searched line by line.
    juce::File desktop()
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop);
    }

    /** The builder in its dialog window, alerts recorded, removed with what it wrote. */
    struct BuilderRig
    {
        // Members are built in declaration order and destroyed in reverse, so the lock is taken
        // before the form is launched and let go after the other members are gone.
        ScopedDisplayLock displayLock;
        // The form's alert handler keeps a pointer to this record, so the record has to outlive
        // the form. The destructor body closes the window before the members go.
        AlertRecord alerts;
        // Turns null when the window is deleted, which is what closeAndWait and the Cancel test
        // wait for.
        juce::Component::SafePointer<juce::DialogWindow> window;
        // Not owned: the form is handed to the launched window, so this pointer must not be used
        // once the window has closed.
        InstallerBuilderDialog* builder = nullptr;

        explicit BuilderRig (const juce::String& pluginName = "My Plugin")
        {
            auto form = std::make_unique<InstallerBuilderDialog> (pluginName);
            // Set before the launch, so that an alert raised while the window opens is recorded as
            // well.
            form->setAlertHandler (alerts.handler());
            // Taken before the move below, which leaves `form` null.
            builder = form.get();
            window = FormWindow::launch (std::move (form), "Installer Builder");
            // clickOn needs a peer and a showing target, so the messages that bring the window up
            // have to run first.
            pumpMessagesUntil ([this] { return builder->isShowing(); });
        }

        ~BuilderRig()
        {
            closeAndWait (window);
            Velmora::Platform::deleteRecursively (desktop().getChildFile ("InstallerScripts"));
        }

        // Clicks Generate and reads back the script named after the text now in the name editor:
        // "My Plugin Installer" gives "My Plugin Installer_Setup.iss". A file that does not exist
        // reads as empty text, so the tests of failures can call this too and look at the alert
        // alone. Splitting into lines drops the line ends.
        juce::StringArray generate()
        {
            clickOn (builder->getGenerateButton());
            const auto script = desktop().getChildFile ("InstallerScripts").getChildFile (builder->getNameEditor().getText() + "_Setup.iss");
            return juce::StringArray::fromLines (script.loadFileAsString());
        }
    };
}

TEST (InstallerBuilder, TheDefaultValuesWriteTheGoldenScriptAndSayWhere)
{
    BuilderRig rig;
    ASSERT_NE (rig.builder, nullptr);
    EXPECT_EQ (rig.window->getName(), "Installer Builder");

    // The form is tall enough for its whole layout: every row, the button row last, keeps its
    // height (a 500-pixel form would leave the buttons none).
    for (auto* button : { &rig.builder->getGenerateButton(), &rig.builder->getNextButton(), &rig.builder->getCancelButton() })
    {
        EXPECT_EQ (button->getHeight(), 30);
        EXPECT_TRUE (rig.builder->getLocalBounds().contains (button->getBounds()));
    }

    clickOn (rig.builder->getGenerateButton());

    const auto script = desktop().getChildFile ("InstallerScripts/My Plugin Installer_Setup.iss");
    ASSERT_TRUE (script.existsAsFile());

    // Compared as raw bytes, so that a change of line ends or encoding fails as well as a change
    // of text.
    juce::MemoryBlock written, golden;
    ASSERT_TRUE (script.loadFileAsData (written));
    ASSERT_TRUE (getTestDataFolder().getChildFile ("InstallerScripts/My Plugin Installer_Setup.iss").loadFileAsData (golden));
    EXPECT_TRUE (written == golden) << "written:\n" << written.toString();

    // last() takes the back of a vector, which must not be empty, so this has to stop the test
    // before the lines below.
    ASSERT_FALSE (rig.alerts.empty());
    EXPECT_TRUE (rig.alerts.lastIsInfo());
    EXPECT_EQ (rig.alerts.last().title, "Installer Script Generated");
    EXPECT_EQ (rig.alerts.last().message,
               "Installer script generated:\n" + script.getFullPathName()
                   + "\n\nTo build the installer:\n1. Install Inno Setup (https://jrsoftware.org/isdl.php)\n"
                     "2. Open the .iss file in Inno Setup\n3. Click Build > Compile to create the installer\n");

    // A second run with the same name replaces the script.
    rig.builder->getVersionEditor().setText ("2.0.0");
    clickOn (rig.builder->getGenerateButton());
    // The line breaks on both sides tie the match to a whole line and check that the script uses
    // Windows line ends.
    EXPECT_TRUE (script.loadFileAsString().contains ("\r\nAppVersion=2.0.0\r\n"));
    // A count of one shows that the second run left no numbered copy or temporary file beside the
    // script.
    EXPECT_EQ (script.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    saveScreenshot (*rig.builder, "installer-builder.png");
}

TEST (InstallerBuilder, TheFieldsShapeTheScript)
{
    TempFolder folder;
    const auto licence = folder / "Licence.txt";
    ASSERT_TRUE (licence.replaceWithText ("Terms"));

    struct Case
    {
        const char* label;
        juce::String pluginName;
        // Runs on the form while it is showing, so an edit may click and type as well as set
        // values.
        std::function<void (InstallerBuilderDialog&)> edit;
        // An entry in `present` has to equal a whole line of the script, while an entry in
        // `absent` may not occur even as part of a line.
        juce::StringArray present, absent;
    };

    const Case cases[] = {
        { "toggles off: the sections stay, empty", "My Plugin",
          [] (InstallerBuilderDialog& b) { b.getDesktopToggle().setToggleState (false, juce::sendNotificationSync);
                                           b.getStartMenuToggle().setToggleState (false, juce::sendNotificationSync); },
          { "[Tasks]", "[Icons]" }, { "desktopicon", "{group}", "{autodesktop}" } },
        { "licence chosen through Browse...", "My Plugin",
          [&] (InstallerBuilderDialog& b)
          {
              b.setFileChooser ([&] (auto chosen) { chosen (licence); });
              clickOn (b.getBrowseButton());
          },
          { "LicenseFile=" + licence.getFullPathName() }, {} },
        { "licence that does not exist", "My Plugin",
          [&] (InstallerBuilderDialog& b) { b.getEulaEditor().setText ((folder / "Gone.txt").getFullPathName()); },
          {}, { "LicenseFile=" } },
        { "the exported plug-in's name", "Alpha Synth",
          [] (InstallerBuilderDialog&) {},
          { "Source: \"..\\VelmoraExports\\Alpha Synth.vst3\\*\"; DestDir: \"{commoncf}\\VST3\\Alpha Synth.vst3\"; "
            "Flags: ignoreversion recursesubdirs createallsubdirs",
            "Name: \"{group}\\Alpha Synth\"; Filename: \"{commoncf}\\VST3\\Alpha Synth.vst3\"" },
          { "YourPlugin", ".exe" } },
        { "a typed welcome text and name", "My Plugin",
          [] (InstallerBuilderDialog& b) { typeInto (b.getNameEditor(), "Beta Setup");
                                           // The line feed is written as %n and the percent sign
                                           // is doubled, so two lines of input become one line of
                                           // the script.
                                           b.getWelcomeEditor().setText ("Hello\n100% sure"); },
          { "AppName=Beta Setup", "OutputBaseFilename=Beta Setup_Setup", "WelcomeLabel2=Hello%n100%% sure" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new rig for each case: the one before has deleted its folder, so an older script
        // cannot satisfy this case.
        BuilderRig rig (c.pluginName);
        c.edit (*rig.builder);
        const auto lines = rig.generate();
        ASSERT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message;

        for (const auto& line : c.present)
            EXPECT_TRUE (lines.contains (line)) << line << "\n" << lines.joinIntoString ("\n");

        for (const auto& text : c.absent)
            for (const auto& line : lines)
                EXPECT_FALSE (line.contains (text)) << line;

        // Every section is there; an empty one is followed at once by the blank line before the next.
        for (const auto* section : { "[Tasks]", "[Icons]", "[Files]", "[Run]" })
        {
            // Gives -1 when no line equals the section header, so the assertion has to come before
            // index + 1 is used.
            const auto index = lines.indexOf (section);
            ASSERT_GE (index, 0) << section;

            // The case with both toggles off is recognised by "desktopicon" among its absent
            // texts. [Files] and [Run] are left out because the toggles empty just the other two.
            if (c.absent.contains ("desktopicon") && juce::String (section) != "[Files]" && juce::String (section) != "[Run]")
            {
                EXPECT_EQ (lines[index + 1], "") << section;
            }
        }

        // For the case with a licence the position counts too: its line comes directly after
        // SolidCompression=yes.
        if (c.present.contains ("LicenseFile=" + licence.getFullPathName()))
        {
            EXPECT_EQ (lines.indexOf ("LicenseFile=" + licence.getFullPathName()), lines.indexOf ("SolidCompression=yes") + 1);
        }
    }
}

// Each block is a scope of its own, so its rig closes the window and clears the script folder
// before the next block begins. The first two blocks use names that are refused, the last two put
// an obstacle in the file system.
TEST (InstallerBuilder, ANameThatIsNoFileNameOrAFailedWriteIsReportedInsteadOfSuccess)
{
    const auto scripts = desktop().getChildFile ("InstallerScripts");

    {
        SCOPED_TRACE ("a name that would leave the folder");
        BuilderRig rig;
        // Taken as a path below InstallerScripts, this name would lead to Escaped_Setup.iss on the
        // desktop itself, which is the file looked for below.
        typeInto (rig.builder->getNameEditor(), "../Escaped");
        rig.generate();
        ASSERT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_TRUE (rig.alerts.last().message.contains ("Installer name"));
        EXPECT_FALSE (desktop().getChildFile ("Escaped_Setup.iss").exists());
    }

    {
        SCOPED_TRACE ("a name too long for its script's file name");
        BuilderRig rig;
        // "_Setup.iss" has 10 bytes, so 245 bytes of name make a file name of 255, and 246 are one
        // too many.
        typeInto (rig.builder->getNameEditor(), juce::String::repeatedString ("i", 246));
        rig.generate();
        ASSERT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_TRUE (rig.alerts.last().message.startsWith ("Installer name: the name has 246 bytes (in UTF-8). It may have at most 245, "
                                                           "so that the name followed by \"_Setup.iss\" fits"))
            << rig.alerts.last().message;
    }

    {
        SCOPED_TRACE ("the script folder cannot be made");
        BuilderRig rig;
        // The file that plays the obstacle needs its parent folder, which may not exist yet;
        // creating one that exists does no harm.
        desktop().createDirectory();
        ASSERT_TRUE (scripts.replaceWithText ("a file where the folder belongs"));
        rig.generate();
        ASSERT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_EQ (rig.alerts.last().title, "Installer Builder");
        EXPECT_TRUE (rig.alerts.last().message.contains (scripts.getFullPathName()));
        // The next block creates a folder of this name, which a file left here would prevent.
        scripts.deleteFile();
    }

    {
        SCOPED_TRACE ("the script cannot be written");
        BuilderRig rig;
        const auto inTheWay = scripts.getChildFile ("My Plugin Installer_Setup.iss");
        ASSERT_TRUE (inTheWay.createDirectory().wasOk());
        // The file inside keeps the folder from being removed or replaced as an empty one could
        // be, so the write has to fail.
        ASSERT_TRUE (inTheWay.getChildFile ("keep").replaceWithText ("a folder where the script belongs"));
        rig.generate();
        ASSERT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_NE (rig.alerts.last().title, "Installer Script Generated");
        EXPECT_TRUE (rig.alerts.last().message.contains ("My Plugin Installer_Setup.iss"));
    }
}

TEST (InstallerBuilder, NextTellsWhatIsComingAndCancelClosesTheWindow)
{
    BuilderRig rig;
    clickOn (rig.builder->getNextButton());
    ASSERT_TRUE (rig.alerts.lastIsInfo());
    EXPECT_EQ (rig.alerts.last().title, "Next Step");
    EXPECT_EQ (rig.alerts.last().message, "Advanced installer options coming soon: file associations, custom scripts, etc.");

    clickOn (rig.builder->getCancelButton());
    // The window goes away through the message loop, so the test pumps messages until the safe
    // pointer is null. After that rig.builder points to a deleted form.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.window == nullptr; }, 5000));
    EXPECT_FALSE (desktop().getChildFile ("InstallerScripts").exists());
}

TEST (InstallerBuilder, EveryFieldIsWrittenAsTheSetupCompilerReadsIt)
{
    // Braces, quotes and percent signs wherever a field can hold them: doubled "{" where the
    // compiler expands constants, doubled quotes inside quoted parameters, "%%" in messages.
    TempFolder folder;
    // The file has to exist under this very name, because a licence that does not exist is left
    // out of the script.
    const auto licence = folder / "Licence {1} \"q\" 100%.txt";
    ASSERT_TRUE (licence.replaceWithText ("Terms"));

    BuilderRig rig ("Alpha {Synth} 50%");
    auto& b = *rig.builder;
    b.getNameEditor().setText ("Braces {and} 100%");
    b.getVersionEditor().setText ("1.0 \"beta\" {rc} 5%");
    b.getDescriptionEditor().setText ("The \"best\" {synth} at 100%");
    b.getWelcomeEditor().setText ("Hello \"friend\" {you}\n100% sure");
    b.getDirectoryEditor().setText ("C:\\Program Files\\{Alpha} 100%");
    b.getEulaEditor().setText (licence.getFullPathName());
    clickOn (b.getGenerateButton());
    ASSERT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message;

    // The file name keeps its braces and percent sign as typed; the doubling belongs to the
    // script's text.
    const auto script = desktop().getChildFile ("InstallerScripts/Braces {and} 100%_Setup.iss");
    // The licence lies in a temporary folder, so the golden script holds a placeholder for its
    // path. The path goes in unchanged, which means that its braces, quotes and percent sign are
    // expected without doubling.
    const auto golden = getTestDataFolder().getChildFile ("InstallerScripts/Braces {and} 100%_Setup.iss").loadFileAsString()
                            .replace ("@EULA@", licence.getFullPathName());
    EXPECT_EQ (script.loadFileAsString(), golden);
}

TEST (InstallerBuilder, AFieldTheScriptCannotHoldIsRefusedAndNothingIsWritten)
{
    struct Case
    {
        const char* label;
        std::function<void (InstallerBuilderDialog&)> edit;
        // A part of the expected warning, or null for a case that has to succeed.
        const char* reason;
    };

    // The cases also mark where refusal begins: "{Setup}" is a valid name but "Setup {#x}" is not,
    // and a version of two spaces counts as empty.
    const Case cases[] = {
        { "a line break in the version", [] (auto& b) { b.getVersionEditor().setText ("1.0\n[Run]"); }, "Version: the text holds a line break" },
        { "a line break in the description", [] (auto& b) { b.getDescriptionEditor().setText ("a\r\nb"); }, "Description: the text holds a line break" },
        { "a line break in the default folder", [] (auto& b) { b.getDirectoryEditor().setText ("C:\\A\nB"); }, "Default Install Directory: the text holds a line break" },
        { "a line break in the licence file", [] (auto& b) { b.getEulaEditor().setText ("/tmp/a\nLicenseFile=/etc/passwd"); }, "EULA File: the text holds a line break" },
        { "a control character in the welcome text", [] (auto& b) { b.getWelcomeEditor().setText (juce::String ("a") + juce::String::charToString (7)); }, "Welcome Text: the text holds" },
        { "a preprocessor directive", [] (auto& b) { b.getDescriptionEditor().setText ("{#SetupSetting(\"AppName\")}"); }, "Description: the text holds \"{#\"" },
        { "a preprocessor directive in a name", [] (auto& b) { b.getNameEditor().setText ("Setup {#x}"); }, "Installer name: the text holds \"{#\"" },
        { "an empty version", [] (auto& b) { b.getVersionEditor().setText ("  "); }, "Version: enter the version" },
        { "a folder that is no Windows folder", [] (auto& b) { b.getDirectoryEditor().setText ("{autopf}\\My Plugin"); }, "is no full Windows folder" },
        { "a quote in the default folder", [] (auto& b) { b.getDirectoryEditor().setText ("C:\\My \"Plugin\""); }, "is no full Windows folder" },
        { "a braced name still passes", [] (auto& b) { b.getNameEditor().setText ("{Setup}"); }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        BuilderRig rig;
        c.edit (*rig.builder);
        clickOn (rig.builder->getGenerateButton());
        const auto scripts = desktop().getChildFile ("InstallerScripts");

        if (c.reason == nullptr)
        {
            EXPECT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message;
            continue;
        }

        ASSERT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_EQ (rig.alerts.last().title, "Installer Builder");
        EXPECT_TRUE (rig.alerts.last().message.contains (c.reason)) << rig.alerts.last().message;
        // The count is zero for a missing folder as well as an empty one, so a refused form may
        // have created the folder but no script.
        EXPECT_EQ (scripts.getNumberOfChildFiles (juce::File::findFiles), 0);
    }
}
}
