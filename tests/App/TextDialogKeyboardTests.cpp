// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog that asks for text takes the keyboard into its text box as it opens, as the user
// meets it: real clicks and keys through the X server (xdotool, XTEST), first on a bare
// display and then under openbox, which maps the dialog a moment after the program asks and
// hands it the focus by its own rules. What is typed must land in the box: the label takes the
// new text, the folder is made. Also when the user types before the program has caught up (a
// label edited at once after its drop), and in a chooser after its Up button.
#include "App/AppTestSupport.h"
#include "App/Canvas/ElementsTestSupport.h"

#include "App/ShellRig.h"

#include "canvas/Containers/VPanelContainerDesign.h"
#include "canvas/Elements/VLabelDesign.h"
#include "designer/Assets/ComponentTreeBrowser.h"
#include "designer/Assets/ImagesBrowserPage.h"
#include "designer/Layers/LayerPanel.h"
#include "designer/Managers/ContainerManager.h"
#include "designer/Managers/ManagerWindows.h"
#include "designer/Managers/TabManager.h"
#include "editors/Presets/AppPresetBrowser.h"
#include "editors/Presets/PresetManager.h"
#include "export/ExportManager.h"
#include "export/ExportSettingsWindow.h"
#include "export/Expansions/ExpansionBrowser.h"
#include "export/Forms/FormWindow.h"
#include "export/Forms/InstallerBuilderDialog.h"
#include "mapping/Editor/MappingEditor.h"
#include "mapping/SampleBrowser/SampleBrowser.h"
#include "playground/Playground.h"
#include "playground/Tester/PluginFileChooser.h"
#include "playground/Tester/PluginPanel.h"
#include "shell/Services/ChooserFolders.h"
#include "shell/Services/FileChooserService.h"

#include "App/Designer/LayerTestSupport.h"
#include "App/Playground/PlaygroundTestSupport.h"
#include "GUI/DialogKeyboard.h"
#include "Parameters/Expansion.h"
#include "Parameters/GUITree.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/VelmoraAppParameters.h"

#include "Support/DesktopInput.h"
#include "Support/DoubleClickWatch.h"
#include "Support/DragWatch.h"
#include "Support/DesktopWindows.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"
#include "Support/WindowManager.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <unistd.h>

// X11 names an event type as the framework names its key class.
#undef KeyPress

namespace TextDialogKeyboardTests
{
using namespace ElementTests;
using namespace Velmora::Testing;

namespace
{
    /** The program's main window as a desktop shows it: decorated and placed by the window
        manager, when there is one. It goes on the desktop at its final size (a window resized
        between its creation and its first showing may be framed at its first size). */
    struct DesktopWindow final : juce::DocumentWindow
    {
        explicit DesktopWindow (juce::Component& content)
            : juce::DocumentWindow ("Text Dialog Test", juce::Colours::black, 0, false)
        {
            setUsingNativeTitleBar (true);
            setContentNonOwned (&content, true);
            setTopLeftPosition (80, 80);
            addToDesktop();
            setVisible (true);
        }

        void closeButtonPressed() override {}
    };

    ::Window xWindowOf (const juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer != nullptr ? (::Window) peer->getNativeHandle() : ::Window (None);
    }

    /** Whether the window is on the screen, and whether the X input focus is in it. */
    struct WindowState { bool viewable = false, focused = false; };

    WindowState stateOf (::Window window)
    {
        WindowState state;
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr || window == None)
        {
            if (display != nullptr)
                XCloseDisplay (display);

            return state;
        }

        XWindowAttributes attributes;
        state.viewable = XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;

        ::Window focus = None;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);

        // The focus may be on the window or inside it; never above it.
        for (int depth = 0; depth < 8 && focus != None && focus != PointerRoot && ! state.focused; ++depth)
        {
            state.focused = focus == window;
            ::Window root = None, parent = None, *children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, focus, &root, &parent, &children, &count) == 0)
                break;

            if (children != nullptr)
                XFree (children);

            focus = parent == root ? ::Window (None) : parent;
        }

        XCloseDisplay (display);
        return state;
    }

    /** Runs xdotool, delivering the program's messages meanwhile. */
    bool xdotool (const juce::StringArray& words)
    {
        juce::ChildProcess tool;
        juce::StringArray command { "xdotool" };
        command.addArray (words);

        if (! tool.start (command, juce::ChildProcess::wantStdErr))
            return false;

        AppTests::pumpUntil ([&] { return ! tool.isRunning(); }, 20000);
        return tool.waitForProcessToFinish (20000) && tool.getExitCode() == 0;
    }

    /** How often a test sends a double click that reached the program too slowly to be one. */
    constexpr int maxDoubleClickTries = 5;

    /** Double-clicks where the pointer is, delivering the program's messages meanwhile; again
        while the two clicks reach the program too far apart to be one (see DoubleClickWatch). */
    bool doubleClickHere()
    {
        DoubleClickWatch watch;

        for (int attempt = 0; attempt < maxDoubleClickTries; ++attempt)
        {
            watch.reset();

            if (! xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }))
                return false;

            if (! AppTests::pumpUntil ([&] { return watch.sawTwoClicks(); }, 20000))
            {
                ADD_FAILURE() << "the program did not take both clicks: " << watch.describe();
                return false;
            }

            if (! watch.cameTooSlowly())
                return true;

            AppTests::pumpUntil ([&] { return watch.isPastDoubleClickTime(); }, 5000);
        }

        ADD_FAILURE() << "xdotool's double click came too slowly in every try: " << watch.describe();
        return false;
    }

    /** How often a test sends a gesture that the window manager kept from the program. */
    constexpr int maxDragTries = 3;

    /** Clicks the middle of `target`, where the pointer is, and moves the pointer a pixel on; again
        while the window manager kept the click from the program: the program handled the move
        and no press (see DragWatch). */
    bool clickHere (juce::Component& target)
    {
        auto* top = target.getTopLevelComponent();
        const auto nudged = top->getLocalPoint (&target, target.getLocalBounds().getCentre()) + juce::Point<int> (1, 0);
        DragWatch watch;

        for (int attempt = 0; attempt < maxDragTries; ++attempt)
        {
            watch.reset (top->localPointToGlobal (nudged));

            if (! xdotool ({ "click", "1", "mousemove", "--window", juce::String ((juce::uint64) xWindowOf (*top)),
                             juce::String (nudged.x), juce::String (nudged.y) }))
                return false;

            AppTests::pumpUntil ([&] { return watch.cameToTheEnd(); }, 5000);

            if (! watch.cameToTheEndWithoutThePress())
                return true;
        }

        ADD_FAILURE() << "the window manager kept the click from the program in every try: " << watch.describe();
        return false;
    }

    /** Clicks (or double-clicks) the middle of a component through the X server. A window
        manager may still move a window it has just shown, so the click waits until the program
        sees the pointer over the component. */
    bool clickOn (juce::Component& target, int clicks)
    {
        auto* top = target.getTopLevelComponent();

        for (int attempt = 0; attempt < 50 && ! target.isMouseOver (true); ++attempt)
        {
            const auto at = top->getLocalPoint (&target, target.getLocalBounds().getCentre());

            if (! xdotool ({ "mousemove", "--window", juce::String ((juce::uint64) xWindowOf (*top)), juce::String (at.x),
                             juce::String (at.y) }))
                return false;

            AppTests::pumpUntil ([&] { return target.isMouseOver (true); }, 200);
        }

        if (! target.isMouseOver (true))
            return false;

        return clicks == 2 ? doubleClickHere() : clicks == 1 ? clickHere (target) : xdotool ({ "click", "--repeat", juce::String (clicks), "--delay", "120", "1" });
    }

    juce::String describeFocus()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (focused == nullptr)
            return "nothing";

        return juce::String (typeid (*focused).name()) + " \"" + focused->getName() + "\" in \""
             + focused->getTopLevelComponent()->getName() + "\"";
    }

    /** Waits until the dialog is on the screen and holds the X input focus, as a user waits
        until it shows (in front, its title bar lit) before typing; false (and why) when it never
        does. */
    ::testing::AssertionResult waitUntilShown (const std::function<juce::Component*()>& dialog)
    {
        const auto shown = AppTests::pumpUntil ([&]
        {
            auto* window = dialog();
            const auto state = window != nullptr ? stateOf (xWindowOf (*window)) : WindowState();
            return state.viewable && state.focused;
        }, 20000);

        if (! shown)
        {
            auto* window = dialog();
            const auto state = window != nullptr ? stateOf (xWindowOf (*window)) : WindowState();
            return ::testing::AssertionFailure() << "the dialog " << (window == nullptr ? "never opened"
                                                                      : ! state.viewable ? "never came on the screen"
                                                                                         : "never got the X input focus")
                                                 << "; the keyboard is in " << describeFocus();
        }

        // The moment a person takes to see it.
        AppTests::pumpMessages (150);
        return ::testing::AssertionSuccess();
    }

    /** Types the text and Return wherever the keyboard is, as a person would. */
    bool typeAndConfirm (const juce::String& text, juce::Component& dialog, const juce::String& screenshotName)
    {
        const auto typed = xdotool ({ "type", "--delay", "40", text });

        // What the dialog shows before Return, for the test's artefacts.
        AppTests::pumpMessages (60);
        saveScreenshot (dialog, screenshotName);

        return typed && xdotool ({ "key", "Return" });
    }

    juce::Component* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;

            if (auto* inner = findButton (*child, text))
                return inner;
        }

        return nullptr;
    }

    /** Double-clicks a label of the designer, types its new text and presses Return. */
    void editLabelByTyping (const juce::String& stage)
    {
        auto text = node (IDs::LABEL, { 200, 150, 180, 48 }, { { &IDs::labelIndex, 0 }, { &IDs::text, "Cutoff" },
                                                               { &IDs::textColor, "ffffffff" }, { &IDs::fontHeight, 20.0 } });
        CanvasRig rig (projectWith ({ text }, 600, 400));
        auto& canvas = rig.build();
        DesktopWindow window (canvas);
        auto* label = designAt<VLabelDesign> (canvas, ElementKind::label);
        ASSERT_NE (label, nullptr);
        ASSERT_TRUE (AppTests::pumpUntil ([&] { return stateOf (xWindowOf (window)).viewable; }, 20000));

        ASSERT_TRUE (clickOn (*label, 2));
        ASSERT_TRUE (waitUntilShown ([&] { return (juce::Component*) label->getEditWindow(); }));
        ASSERT_TRUE (typeAndConfirm ("Resonance", *label->getEditWindow(), "text-dialog-edit-label-" + stage + ".png"));

        EXPECT_TRUE (AppTests::pumpUntil ([&] { return rig.child (1)[IDs::text].toString() == "Resonance"; }))
            << "the label reads \"" << rig.child (1)[IDs::text].toString() << "\"; the keyboard is in " << describeFocus();
        EXPECT_TRUE (AppTests::pumpUntil ([&] { return label->getEditWindow() == nullptr; })) << "the dialog is still open";
    }

    /** Clicks "New Folder" in the sample browser, types the folder's name and presses Return. */
    void makeFolderByTyping (const juce::String& stage)
    {
        TempFolder appData;
        Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, appData.getFile());
        const juce::ScopeGuard noOverride { [] { Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, {}); } };

        SampleBrowser browser;
        browser.setSize (300, 600);
        DesktopWindow window (browser);
        auto* newFolder = findButton (browser, "New Folder");
        ASSERT_NE (newFolder, nullptr);
        ASSERT_TRUE (AppTests::pumpUntil ([&] { return stateOf (xWindowOf (window)).viewable; }, 20000));

        ASSERT_TRUE (clickOn (*newFolder, 1));
        ASSERT_TRUE (waitUntilShown ([&] { return (juce::Component*) browser.getAlertWindow(); }));
        EXPECT_EQ (browser.getAlertWindow()->getName(), "Create New Folder");
        ASSERT_TRUE (typeAndConfirm ("Pads", *browser.getAlertWindow(), "text-dialog-new-folder-" + stage + ".png"));

        const auto made = browser.getLibraryRoot().getChildFile ("Pads");
        EXPECT_TRUE (AppTests::pumpUntil ([&] { return made.isDirectory(); }))
            << "no folder was made (the keyboard is in " << describeFocus() << "); the browser shows \""
            << (browser.getAlertWindow() != nullptr ? browser.getAlertWindow()->getName() + ": " + browser.getAlertMessage()
                                                    : juce::String ("no message"))
            << "\"";
    }
}

TEST (TextDialogs, TakeTheKeyboardIntoTheirTextBoxAsTheyOpen)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedDisplayLock display;

    const struct Stage { const char* label; const char* name; bool hasWindowManager, focusesNewWindows; } stages[] {
        { "on a display without a window manager",                   "bare",             false, false },
        { "under openbox, which gives a new window the focus",       "openbox",          true,  true },
        { "under openbox set never to give a new window the focus",  "openbox-no-focus", true,  false },
    };

    for (const auto& stage : stages)
    {
        SCOPED_TRACE (stage.label);
        std::unique_ptr<ScopedWindowManager> manager;

        if (stage.hasWindowManager)
        {
            manager = std::make_unique<ScopedWindowManager> (stage.focusesNewWindows);
            ASSERT_TRUE (manager->isRunning());
        }

        {
            SCOPED_TRACE ("Edit Label");
            editLabelByTyping (stage.name);
        }

        {
            SCOPED_TRACE ("Create New Folder");
            makeFolderByTyping (stage.name);
        }
    }
}

namespace
{
    /** The openbox this process started (see ScopedWindowManager), or 0. */
    pid_t openboxStartedHere()
    {
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            // "pid (name) state parent ..."
            const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            const auto parent = stat.fromLastOccurrenceOf (")", false, false).trim().fromFirstOccurrenceOf (" ", false, false).getIntValue();

            if (stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false) == "openbox" && parent == getpid())
                return (pid_t) stat.getIntValue();
        }

        return 0;
    }
}

// Under openbox set never to give a new window the focus, "Edit Label" opened with everything,
// Return too, typed with its double click now and then stayed open with "Label" for good, the
// keyboard in the main window. The program hears that its window came on the screen and got the
// focus only through the X server's events; a question it asks the X server meanwhile reads
// them into a queue it looks at only when more come in, and after the last key nothing more
// came. Here openbox is held still while the dialog opens and the keys come (as on a loaded
// machine), and the question is asked once openbox has shown and activated the dialog, before
// the program handled that: what was typed must still land in the dialog, which takes Return.
TEST (TextDialogs, KeysTypedBeforeTheDialogShowsLandInItWhenTheProgramHearsOfItLate)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedDisplayLock display;
    const ScopedWindowManager manager (false);
    ASSERT_TRUE (manager.isRunning());
    const auto openbox = openboxStartedHere();

    if (openbox == 0)
        GTEST_SKIP() << "the window manager on this display was not started by the test";

    juce::Component content;
    content.setSize (400, 300);
    content.setWantsKeyboardFocus (true);
    DesktopWindow window (content);
    ASSERT_TRUE (waitUntilShown ([&] { return (juce::Component*) &window; }));
    content.grabKeyboardFocus();

    ASSERT_EQ (kill (openbox, SIGSTOP), 0);
    juce::ScopeGuard resumed { [openbox] { kill (openbox, SIGCONT); } };

    juce::AlertWindow dialog ("Edit Label", "Enter new text:", juce::MessageBoxIconType::QuestionIcon);
    dialog.addTextEditor ("text", "Label");
    dialog.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    struct Painted final : juce::Component
    {
        void paint (juce::Graphics&) override { seen = true; }
        bool seen = false;
    } painted;
    painted.setSize (8, 8);
    dialog.addCustomComponent (&painted);
    int result = -1;
    dialog.enterModalState (true, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    Velmora::DialogKeyboard::giveToFirstTextBox (dialog);
    const juce::ScopeGuard closed { [&] { dialog.exitModalState (0); } };

    // Typed with the click that opened it: the keys wait for the dialog.
    for (const auto c : juce::String ("Reverb"))
        window.getPeer()->handleKeyPress (juce::KeyPress (juce::CharacterFunctions::toLowerCase (c),
                                                          juce::CharacterFunctions::isUpperCase (c) ? juce::ModifierKeys::shiftModifier : 0, c));

    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (dialog.getTextEditorContents ("text"), "Label") << "the keys did not wait for the dialog";
    ASSERT_EQ (result, -1);

    // The program goes on meanwhile: it paints the dialog, which is not on the screen yet.
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return painted.seen; }, 20000));

    // Openbox puts the dialog on the screen and activates it while the program's messages are
    // not delivered (so this waits without them), and is held still again: nothing more comes
    // from it. Then the program asks the X server where the focus is.
    ASSERT_EQ (kill (openbox, SIGCONT), 0);
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (! stateOf (xWindowOf (dialog)).focused && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    ASSERT_TRUE (stateOf (xWindowOf (dialog)).viewable) << "openbox never put the dialog on the screen";
    ASSERT_EQ (kill (openbox, SIGSTOP), 0);
    dialog.getPeer()->isFocused();

    EXPECT_TRUE (AppTests::pumpUntil ([&] { return result >= 0; }, 20000))
        << "the dialog is still open, and reads \"" << dialog.getTextEditorContents ("text") << "\"; the keyboard is in " << describeFocus();
    EXPECT_EQ (result, 1);
    EXPECT_EQ (dialog.getTextEditorContents ("text"), "Reverb");
}

namespace
{
    /** The newest window of that type on the desktop. */
    template <typename Window>
    Window* newestWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = dynamic_cast<Window*> (desktop.getComponent (i)))
                return window;

        return nullptr;
    }

    /** The text box inside `root` that holds `text` (or is named so). */
    juce::TextEditor* textBoxWith (juce::Component* root, const juce::String& text)
    {
        if (root == nullptr)
            return nullptr;

        for (auto* child : root->getChildren())
        {
            if (auto* box = dynamic_cast<juce::TextEditor*> (child); box != nullptr && (box->getText() == text || box->getName() == text))
                return box;

            if (auto* inner = textBoxWith (child, text))
                return inner;
        }

        return nullptr;
    }

    juce::TextEditor* alertField (juce::AlertWindow* alert, const juce::String& name)
    {
        return alert != nullptr ? alert->getTextEditor (name) : nullptr;
    }

    /** What a case opened: its fixture, kept until the case ends, and the box that asks for the text. */
    struct Opened
    {
        std::shared_ptr<void> fixture;
        juce::TextEditor* box = nullptr;
    };

    template <typename Fixture, typename Open>
    Opened openWith (Open open)
    {
        auto fixture = std::make_shared<Fixture>();
        auto* box = open (*fixture);
        return { fixture, box };
    }

    struct CanvasFixture
    {
        CanvasRig rig { projectWith ({ node (IDs::LABEL, { 40, 40, 150, 40 }, { { &IDs::labelIndex, 0 }, { &IDs::text, "Cutoff" } }),
                                       createPanelContainerState (0, 300, 40, "layer_1") }) };
        GUIView& canvas = rig.build();
    };

    struct LibraryFixture
    {
        LibraryFixture()  { Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, appData.getFile()); }
        ~LibraryFixture() { Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, {}); }

        TempFolder appData;
        SampleBrowser browser;
    };

    struct ProjectFixture
    {
        juce::ValueTree project = createProjectState();
        InstrumentParameters instrument { project.getChildWithName (IDs::INSTRUMENT) };
    };

    struct PresetManagerFixture : ProjectFixture { PresetManager manager { instrument }; };
    struct PresetBrowserFixture : ProjectFixture { AppPresetBrowser browser { instrument, {} }; };
    struct ExpansionFixture : ProjectFixture { ExpansionManager expansions; ExpansionBrowser browser { expansions, instrument }; };

    struct LayersFixture
    {
        LayersFixture() { panel.setLayers ({ LayerTests::layerRow ("Front", 0), LayerTests::layerRow ("Back", 1) }); }
        LayerPanel panel;
    };

    struct ImagesFixture
    {
        TempFolder root;
        FakeFileChooser chooser;
        GuiAssetsBrowser::ImagesBrowserPage page { root.getFile(), chooser };
    };

    struct ExportFixture
    {
        juce::ValueTree project = createGreenDefaultAppState();
        ExportManager manager;
    };

    /** A window the case opened without making it modal, deleted when the case ends. */
    struct WindowFixture
    {
        ~WindowFixture() { delete window.getComponent(); }
        juce::ValueTree gui = createGUIState();
        juce::Component::SafePointer<juce::Component> window;
    };

    struct PluginChooserFixture
    {
        TempFolder folder;
        PluginFileChooser chooser;
    };

    struct ChooserFixture
    {
        TempFolder folder;
        std::unique_ptr<FileChooserService> chooser = FileChooserService::createNative();
    };
}

// Every dialog of the program that asks for text opens with the keyboard in its text box, so
// what the user types lands there (on this display; the test above drives two of them through
// the X server, also under a window manager). The alert windows among them gave it to their
// first button.
TEST (TextDialogs, EveryDialogThatAsksForTextOpensWithTheKeyboardInIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedDisplayLock display;

    const struct { const char* label; std::function<Opened()> open; } cases[] {
        { "Edit Label (designer label)", []
          {
              return openWith<CanvasFixture> ([] (CanvasFixture& f)
              {
                  auto* label = designAt<VLabelDesign> (f.canvas, ElementKind::label);
                  const auto at = label->getLocalBounds().getCentre().toFloat();
                  label->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                                             juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                             label, label, juce::Time::getCurrentTime(), at,
                                                             juce::Time::getCurrentTime(), 2, false));
                  return alertField (label->getEditWindow(), "text");
              });
          } },
        { "Save Template (designer selection)", []
          {
              return openWith<CanvasFixture> ([] (CanvasFixture& f)
              {
                  f.canvas.saveSelectionAsTemplate();
                  return alertField (dynamic_cast<juce::AlertWindow*> (f.canvas.getPendingDialog()), "name");
              });
          } },
        { "Rename Panel (panel container)", []
          {
              return openWith<CanvasFixture> ([] (CanvasFixture& f)
              {
                  auto* panel = designAt<VPanelContainerDesign> (f.canvas, ElementKind::panelContainer);
                  const auto menu = panel->createPanelMenu();
                  panel->handlePanelMenuResult (AppTests::findMenuItem (menu, "Rename...")->itemID, 2);
                  return alertField (newestWindow<juce::AlertWindow>(), "name");
              });
          } },
        { "Create New Folder (sample browser)", []
          {
              return openWith<LibraryFixture> ([] (LibraryFixture& f)
              {
                  f.browser.createNewFolder();
                  return alertField (f.browser.getAlertWindow(), "folderName");
              });
          } },
        { "Rename Layer (layer list)", []
          {
              return openWith<LayersFixture> ([] (LayersFixture& f)
              {
                  f.panel.getContent().showRenamePopup (0);
                  return alertField (newestWindow<juce::AlertWindow>(), "name");
              });
          } },
        { "New Folder (designer images)", []
          {
              return openWith<ImagesFixture> ([] (ImagesFixture& f)
              {
                  dynamic_cast<juce::Button*> (findButton (f.page, "+ Folder"))->triggerClick();
                  AppTests::pumpMessages();
                  return alertField (f.page.getFolderDialog(), "n");
              });
          } },
        { "Add Preset (preset manager)", []
          {
              return openWith<PresetManagerFixture> ([] (PresetManagerFixture& f)
              {
                  f.manager.getAddPresetButton().triggerClick();
                  AppTests::pumpMessages();
                  return alertField (f.manager.getConfirmWindow(), "Preset name");
              });
          } },
        { "New Category (preset browser)", []
          {
              return openWith<PresetBrowserFixture> ([] (PresetBrowserFixture& f)
              {
                  f.browser.getButton ("New Category").triggerClick();
                  AppTests::pumpMessages();
                  return alertField (f.browser.getPendingDialog(), "name");
              });
          } },
        { "Export Velmora Plug-In (export settings)", []
          {
              return openWith<ExportFixture> ([] (ExportFixture& f)
              {
                  f.manager.beginExport (nullptr, f.project, juce::Image (juce::Image::ARGB, 8, 8, true));
                  return alertField (f.manager.getSettingsWindow(), "Plugin Name");
              });
          } },
        { "Installer Builder (export form)", []
          {
              return openWith<WindowFixture> ([] (WindowFixture& f)
              {
                  auto form = std::make_unique<InstallerBuilderDialog>();
                  auto* box = &form->getNameEditor();
                  f.window = FormWindow::launch (std::move (form), "Installer Builder");
                  return box;
              });
          } },
        { "Create Expansion (expansions page)", []
          {
              return openWith<ExpansionFixture> ([] (ExpansionFixture& f)
              {
                  f.browser.showCreateDialog();
                  return textBoxWith (newestWindow<juce::DialogWindow>(), "Name");
              });
          } },
        { "Tab Manager", []
          {
              return openWith<WindowFixture> ([] (WindowFixture& f)
              {
                  auto container = createTabbedContainerState (0, 1, 10, 10, 300, 200);
                  f.gui.appendChild (container, nullptr);
                  auto* window = TabManagerWindow::launch (container);
                  f.window = window;
                  return &dynamic_cast<TabManager*> (window->getContentComponent())->nameField;
              });
          } },
        { "Container Manager", []
          {
              return openWith<WindowFixture> ([] (WindowFixture& f)
              {
                  auto panel = createPanelContainerState (0, 40, 40, "layer_1");
                  f.gui.appendChild (panel, nullptr);
                  auto* window = ContainerManagerWindow::launch (panel);
                  f.window = window;
                  return &dynamic_cast<ContainerManager*> (window->getContentComponent())->nameField;
              });
          } },
        { "a file to save (Save As and the other save choosers)", []
          {
              return openWith<ChooserFixture> ([] (ChooserFixture& f)
              {
                  f.chooser->chooseFileToSave ("Save one", f.folder / "Untitled.vlmra", "*.vlmra", [] (const juce::File&) {});
                  return textBoxWith (newestWindow<juce::FileChooserDialogBox>(), "Untitled.vlmra");
              });
          } },
        { "New Folder (a chooser that saves)", []
          {
              return openWith<ChooserFixture> ([] (ChooserFixture& f)
              {
                  f.chooser->chooseFileToSave ("Save one", f.folder / "Untitled.vlmra", "*.vlmra", [] (const juce::File&) {});
                  AppTests::pumpUntil ([] { return newestWindow<juce::FileChooserDialogBox>() != nullptr; });

                  if (auto* newFolder = dynamic_cast<juce::Button*> (findButton (*newestWindow<juce::FileChooserDialogBox>(), "New Folder")))
                      newFolder->triggerClick();

                  AppTests::pumpUntil ([] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; });
                  return alertField (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()), "Folder Name");
              });
          } },
        { "a file or a folder to open (Load Plugin)", []
          {
              return openWith<PluginChooserFixture> ([] (PluginChooserFixture& f)
              {
                  f.chooser.chooseFileToOpen ("Open one", f.folder.getFile(), "*.vst3", [] (const juce::File&) {});
                  return textBoxWith (newestWindow<juce::FileChooserDialogBox>(), {});
              });
          } },
    };

    for (const auto underWindowManager : { false, true })
    {
        SCOPED_TRACE (underWindowManager ? "under openbox" : "on this display");
        std::unique_ptr<ScopedWindowManager> manager;

        if (underWindowManager)
        {
            manager = std::make_unique<ScopedWindowManager>();
            ASSERT_TRUE (manager->isRunning());
        }

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            auto opened = c.open();
            ASSERT_NE (opened.box, nullptr) << "the dialog or its text box was not found";
            const juce::Component::SafePointer<juce::Component> window (opened.box->getTopLevelComponent());
            const juce::Component::SafePointer<juce::TextEditor> box (opened.box);

            // The X server sends the keys to the window that holds its input focus: once the
            // dialog does (on the bare display at once, under openbox once it activated it),
            // what is typed lands in the box, which then has the keyboard.
            ASSERT_TRUE (AppTests::pumpUntil ([&] { return stateOf (xWindowOf (*window)).focused; }, 20000))
                << "the dialog never got the X input focus";
            AppTests::pumpUntil ([&] { return box->hasKeyboardFocus (false); }, 2000);
            window->getPeer()->handleKeyPress (juce::KeyPress ('z', {}, 'z'));
            EXPECT_TRUE (box->getText().containsChar ('z') && box->hasKeyboardFocus (false))
                << "the box reads \"" << box->getText() << "\", and the keyboard is in " << describeFocus();

            // Escape typed there still closes the dialog, as it did before its box had the keyboard.
            if (box->hasKeyboardFocus (false))
            {
                window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
                EXPECT_TRUE (AppTests::pumpUntil ([&] { return window == nullptr || ! window->isShowing(); }))
                    << "Escape left the dialog open";
            }

            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            AppTests::pumpMessages();
            opened.fixture.reset();
            AppTests::pumpMessages();
        }
    }
}
namespace
{
    /** The component browser beside the design canvas in one window, as the designer page has
        them: an entry dragged from the browser is dropped on the canvas. */
    struct BrowserAndCanvas final : juce::Component
    {
        explicit BrowserAndCanvas (GUIView& canvasToShow) : canvas (canvasToShow)
        {
            addAndMakeVisible (browser);
            addAndMakeVisible (canvas);
            setSize (browserWidth + canvas.getWidth(), juce::jmax (440, canvas.getHeight()));
        }

        void resized() override
        {
            browser.setBounds (0, 0, browserWidth, getHeight());
            canvas.setTopLeftPosition (browserWidth, 0);
        }

        /** The browser's "Label" entry, in this component. */
        juce::Rectangle<int> labelEntry()
        {
            auto& tree = browser.getTree();

            for (int c = 0; c < browser.getRoot().getNumSubItems(); ++c)
            {
                auto* category = browser.getRoot().getSubItem (c);

                for (int i = 0; i < category->getNumSubItems(); ++i)
                    if (auto* entry = dynamic_cast<ComponentTreeBrowser::Item*> (category->getSubItem (i)); entry != nullptr && entry->name == "Label")
                        return getLocalArea (&tree, entry->getItemPosition (true));
            }

            ADD_FAILURE() << "the browser lists no Label";
            return {};
        }

        bool pointerIsOnLabelEntry()
        {
            return labelEntry().contains (getLocalPoint (nullptr, juce::Desktop::getMousePosition()));
        }

        static constexpr int browserWidth = 220;
        ComponentTreeBrowser browser;
        GUIView& canvas;
    };

    /** xdotool's words for moving the pointer to `at` in `component`. */
    juce::StringArray pointerTo (juce::Component& component, juce::Point<int> at)
    {
        auto* top = component.getTopLevelComponent();
        const auto inWindow = top->getLocalPoint (&component, at);
        return { "mousemove", "--window", juce::String ((juce::uint64) xWindowOf (*top)), juce::String (inWindow.x),
                 juce::String (inWindow.y) };
    }

    /** Types `text` and then, when asked, presses Return, through xdotool (whose "type" takes
        every word after it for text). With `deliver` the program handles what comes meanwhile;
        without, the keys wait in the X server until it does, as they do while it is busy. */
    bool typeThrough (const juce::String& text, bool thenReturn, bool deliver)
    {
        const auto run = [deliver] (const juce::StringArray& words)
        {
            return deliver ? xdotool (words) : Velmora::Testing::runXdotool (words);
        };

        return (text.isEmpty() || run ({ "type", "--delay", "40", text }))
            && (! thenReturn || run ({ "key", "Return" }));
    }
}

// Under openbox, "Edit Label" opened by a double click right after the label was dropped lost
// the first letters typed and added the rest to the old text ("Labelverb"), every time. The
// program is still busy with the drop when the user starts typing: the keys typed before it
// has handled the double click wait in the X server (here: xdotool runs while the program
// handles nothing), and those typed after the dialog shows come at once. The first key typed
// replaces the old text, and none is lost.
TEST (TextDialogs, EditLabelRightAfterADropTakesEverythingTyped)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedDisplayLock display;

    const struct Stage { const char* label; const char* name; bool hasWindowManager, focusesNewWindows; } stages[] {
        { "on a display without a window manager",                   "bare",             false, false },
        { "under openbox, which gives a new window the focus",       "openbox",          true,  true },
        { "under openbox set never to give a new window the focus",  "openbox-no-focus", true,  false },
    };

    const struct Typing { const char* label; const char* name; juce::String atOnce, onceShown; } typings[] {
        { "everything, Return too, typed with the double click",                 "at-once",  "Reverb", {} },
        { "the first letters typed with the double click, the rest once it shows", "split",    "Re",     "verb" },
        { "everything typed once the dialog shows",                              "after",    {},       "Reverb" },
    };

    for (const auto& stage : stages)
    {
        SCOPED_TRACE (stage.label);
        std::unique_ptr<ScopedWindowManager> manager;

        if (stage.hasWindowManager)
        {
            manager = std::make_unique<ScopedWindowManager> (stage.focusesNewWindows);
            ASSERT_TRUE (manager->isRunning());
        }

        for (const auto& typed : typings)
        {
            SCOPED_TRACE (typed.label);
            DoubleClickWatch watch;
            bool cameTooSlowly = false;

            // One try: a new label dropped, double-clicked and typed into.
            const auto tryOnce = [&]
            {
                CanvasRig rig (projectWith ({}, 600, 400));
                auto& canvas = rig.build();
                BrowserAndCanvas content (canvas);
                DesktopWindow window (content);
                ASSERT_TRUE (AppTests::pumpUntil ([&] { return stateOf (xWindowOf (window)).viewable; }, 20000));

                // The drag from the browser's Label entry and the drop at (200, 160) on the canvas,
                // as fast as xdotool moves; again while the window manager kept the whole drag
                // from the program (see DragWatch).
                const auto dropped = [&] { return designAt<VLabelDesign> (canvas, ElementKind::label) != nullptr; };
                DragWatch dragWatch;

                for (int attempt = 0; attempt < maxDragTries && ! dropped(); ++attempt)
                {
                    // The pointer on the entry, where the window manager put the window and once
                    // the browser has laid its entries out.
                    for (int move = 0; move < 50 && ! content.pointerIsOnLabelEntry(); ++move)
                    {
                        ASSERT_TRUE (xdotool (pointerTo (content, content.labelEntry().getCentre())));
                        AppTests::pumpUntil ([&] { return content.pointerIsOnLabelEntry(); }, 200);
                    }

                    ASSERT_TRUE (content.pointerIsOnLabelEntry());

                    const auto entry = content.labelEntry().getCentre();
                    const auto drop = content.getLocalPoint (&canvas, juce::Point<int> (200, 160));
                    const auto end = drop + juce::Point<int> (20, 20);
                    auto drag = juce::StringArray { "mousedown", "1" };
                    drag.addArray (pointerTo (content, entry + juce::Point<int> (12, 0)));
                    drag.addArray (pointerTo (content, (entry + drop) / 2));
                    drag.addArray (pointerTo (content, drop));
                    drag.addArray ({ "mouseup", "1" });
                    drag.addArray (pointerTo (content, end));
                    dragWatch.reset (content.localPointToGlobal (end));
                    ASSERT_TRUE (Velmora::Testing::runXdotool (drag));

                    ASSERT_TRUE (AppTests::pumpUntil ([&] { return dropped() || dragWatch.cameToTheEndWithoutThePress(); }, 20000))
                        << "the drop added no label: " << dragWatch.describe();
                }

                ASSERT_TRUE (dropped()) << "the window manager kept every drag from the program: " << dragWatch.describe();
                AppTests::pumpMessages (100);
                const juce::Component::SafePointer<VLabelDesign> label (designAt<VLabelDesign> (canvas, ElementKind::label));
                const auto editWindow = [&] { return label != nullptr ? label->getEditWindow() : nullptr; };
                const auto labelNode = rig.gui().getChildWithName (IDs::LABEL);
                ASSERT_NE (label, nullptr);
                ASSERT_EQ (labelNode[IDs::text].toString(), "Label");

                // The double click on the new label and the first keys, sent before the program
                // handles any of them.
                watch.reset();
                ASSERT_TRUE (Velmora::Testing::runXdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }));
                ASSERT_TRUE (typeThrough (typed.atOnce, typed.onceShown.isEmpty(), false));
                ASSERT_TRUE (AppTests::pumpUntil ([&] { return watch.sawTwoClicks(); }, 20000)) << watch.describe();

                if ((cameTooSlowly = watch.cameTooSlowly()))
                {
                    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
                    AppTests::pumpMessages();
                    return;
                }

                if (typed.onceShown.isNotEmpty())
                {
                    ASSERT_TRUE (waitUntilShown ([&] { return (juce::Component*) editWindow(); }));
                    saveScreenshot (*editWindow(), "text-dialog-label-after-drop-" + juce::String (stage.name) + "-"
                                                                 + typed.name + ".png");
                    ASSERT_TRUE (typeThrough (typed.onceShown, true, true));
                }

                // Return gave the label the dialog's text and closed the dialog.
                const auto edited = AppTests::pumpUntil ([&]
                {
                    return labelNode[IDs::text].toString() != "Label" && editWindow() == nullptr;
                }, 20000);
                EXPECT_TRUE (edited) << "the dialog " << (editWindow() != nullptr ? "is still open, and reads \""
                                                              + editWindow()->getTextEditorContents ("text") + "\""
                                                          : juce::String ("left the label as it was"));
                EXPECT_EQ (labelNode[IDs::text].toString(), "Reverb") << "the keyboard is in " << describeFocus();

                juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
                AppTests::pumpMessages();
            };

            for (int attempt = 0; attempt < maxDoubleClickTries; ++attempt)
            {
                tryOnce();

                if (! cameTooSlowly || ::testing::Test::HasFatalFailure())
                    break;

                AppTests::pumpUntil ([&] { return watch.isPastDoubleClickTime(); }, 5000);
            }

            if (::testing::Test::HasFatalFailure())
                return;

            EXPECT_FALSE (cameTooSlowly) << "xdotool's double click came too slowly in every try: " << watch.describe();
        }
    }
}

namespace
{

    /** What the user does in the chooser, in order. */
    struct Step
    {
        enum Kind { clickUp, doubleClickInList, type, pressReturn, answerMissing } kind;
        juce::String text;   ///< typed; the entry double-clicked; for answerMissing, the name the message must give
    };
}

// In the Playground's "Load Plugin or Sample" chooser, after its Up button the text typed was
// lost and Return answered with the folder shown, as if it were a file: the tester said
// "Unsupported file type" and the next chooser started above it. Typing after any click goes
// into the name box, Return opens the file or plug-in named there, enters a folder (the one
// shown, with nothing typed, stays), and says so of a name that names nothing; the next
// chooser starts where the last file or plug-in was chosen, as every chooser of the program does.
TEST (TextDialogs, TheLoadChooserTakesWhatIsTypedAfterItsUpButton)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedDisplayLock display;
    const TempFolder folder;
    const auto samples = folder / "Samples", deeper = samples.getChildFile ("Deeper"), plugins = folder / "Plugins";
    ASSERT_TRUE (deeper.createDirectory().wasOk());
    ASSERT_TRUE (plugins.getChildFile ("Reverb.vst3").createDirectory().wasOk());
    ASSERT_TRUE (Velmora::Testing::writeTestSample (samples.getChildFile ("kick.wav")).existsAsFile());

    const struct Case
    {
        const char* label;
        juce::File start;
        std::vector<Step> steps;
        juce::String status;   ///< the tester's status at the end
        juce::File stillShown;  ///< the folder the chooser shows when it stays open, else none
        juce::File nextStart;
    } cases[] {
        { "a file's name typed after Up", deeper,
          { { Step::clickUp, {} }, { Step::type, "kick.wav" }, { Step::pressReturn, {} } },
          "Loaded sample: kick.wav", {}, samples },
        { "Return with nothing typed after Up", deeper,
          { { Step::clickUp, {} }, { Step::pressReturn, {} } },
          "Opening file browser...", samples, deeper },
        { "a folder's name, then a plug-in's", samples,
          { { Step::clickUp, {} }, { Step::type, "Plugins" }, { Step::pressReturn, {} }, { Step::type, "Reverb.vst3" }, { Step::pressReturn, {} } },
          "Loaded: Reverb", {}, plugins },
        { "a folder opened in the list, then a plug-in's name", samples,
          { { Step::clickUp, {} }, { Step::doubleClickInList, "Plugins" }, { Step::type, "Reverb.vst3" }, { Step::pressReturn, {} } },
          "Loaded: Reverb", {}, plugins },
        { "a name that names nothing", deeper,
          { { Step::clickUp, {} }, { Step::type, "kick.wa" }, { Step::pressReturn, {} }, { Step::answerMissing, "kick.wa" },
            { Step::type, "kick.wav" }, { Step::pressReturn, {} } },
          "Loaded sample: kick.wav", {}, samples },
    };

    for (const auto underWindowManager : { false, true })
    {
        SCOPED_TRACE (underWindowManager ? "under openbox" : "on a display without a window manager");
        std::unique_ptr<ScopedWindowManager> manager;

        if (underWindowManager)
        {
            manager = std::make_unique<ScopedWindowManager>();
            ASSERT_TRUE (manager->isRunning());
        }

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            VelmoraAppParameters settings (nullptr);
            ChooserFolders chooserFolders (settings);
            chooserFolders.remember (ChooserFolders::plugins, c.start);

            Playground page;
            page.setChooserFolders (&chooserFolders);
            page.getEngine().setPluginLoader (std::make_unique<Velmora::Testing::FakePluginLoader>());
            page.setSize (1400, 800);
            const auto open = [&]
            {
                page.getTester().getLoadButton().triggerClick();
                juce::FileChooserDialogBox* box = nullptr;
                EXPECT_TRUE (AppTests::pumpUntil ([&] { return (box = AppTests::showingChooserNamed ("Load Plugin or Sample")) != nullptr; }, 10000));
                return box;
            };

            auto* chooser = open();
            ASSERT_NE (chooser, nullptr);
            auto* browser = AppTests::firstChildOfType<juce::FileBrowserComponent> (*chooser);
            ASSERT_NE (browser, nullptr);
            ASSERT_EQ (browser->getRoot().getFullPathName(), c.start.getFullPathName());
            ASSERT_TRUE (waitUntilShown ([&] { return (juce::Component*) AppTests::showingChooserNamed ("Load Plugin or Sample"); }));
            const juce::Component::SafePointer<juce::Component> shown (chooser);

            for (const auto& step : c.steps)
            {
                switch (step.kind)
                {
                    case Step::clickUp:
                    {
                        const auto before = browser->getRoot();
                        auto* up = AppTests::firstChildOfType<juce::DrawableButton> (*browser);
                        ASSERT_NE (up, nullptr);
                        ASSERT_TRUE (clickOn (*up, 1));
                        ASSERT_TRUE (AppTests::pumpUntil ([&] { return browser->getRoot() == before.getParentDirectory(); }));
                        break;
                    }

                    case Step::doubleClickInList:
                    {
                        auto* list = AppTests::firstChildOfType<juce::FileListComponent> (*browser);
                        ASSERT_NE (list, nullptr);
                        const auto entry = browser->getRoot().getChildFile (step.text);
                        int row = -1;
                        ASSERT_TRUE (AppTests::pumpUntil ([&]
                        {
                            for (int i = 0; i < list->directoryContentsList.getNumFiles() && ! list->directoryContentsList.isStillLoading(); ++i)
                                if (list->directoryContentsList.getFile (i) == entry)
                                    row = i;

                            return row >= 0;
                        }, 10000)) << step.text << " is not listed";

                        const auto rowBounds = list->getRowPosition (row, true);
                        ASSERT_TRUE (xdotool (pointerTo (*list, rowBounds.getCentre())));
                        ASSERT_TRUE (AppTests::pumpUntil ([&] { return rowBounds.contains (list->getMouseXYRelative()); }));
                        ASSERT_TRUE (doubleClickHere());
                        ASSERT_TRUE (AppTests::pumpUntil ([&] { return browser->getRoot() == entry; })) << step.text << " was not opened";
                        break;
                    }

                    case Step::type:
                        ASSERT_TRUE (typeThrough (step.text, false, true));
                        break;

                    case Step::pressReturn:
                        ASSERT_TRUE (typeThrough ({}, true, true));
                        AppTests::pumpMessages (200);
                        break;

                    case Step::answerMissing:
                    {
                        juce::AlertWindow* message = nullptr;
                        ASSERT_TRUE (AppTests::pumpUntil ([&] { return (message = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }, 10000))
                            << "nothing says that the name names nothing";
                        EXPECT_EQ (message->getName(), "File Not Found");
                        EXPECT_TRUE (message->getDescription().contains ("\"" + step.text + "\"")) << message->getDescription();
                        ASSERT_TRUE (waitUntilShown ([&] { return (juce::Component*) dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); }));
                        saveScreenshot (*message, juce::String ("load-chooser-missing-name-") + (underWindowManager ? "openbox" : "bare") + ".png");
                        ASSERT_TRUE (typeThrough ({}, true, true));
                        ASSERT_TRUE (AppTests::pumpUntil ([&] { return juce::Component::getCurrentlyModalComponent() == shown.getComponent(); }));
                        ASSERT_TRUE (waitUntilShown ([&] { return shown.getComponent(); }));
                        break;
                    }
                }
            }

            if (c.stillShown != juce::File())
            {
                ASSERT_NE (shown.getComponent(), nullptr) << "the chooser answered; the tester says \"" << page.getTester().getStatus() << "\"";
                EXPECT_EQ (browser->getRoot().getFullPathName(), c.stillShown.getFullPathName());
                chooser->exitModalState (0);
                ASSERT_TRUE (AppTests::pumpUntil ([&] { return shown == nullptr; }));
                EXPECT_EQ (page.getTester().getStatus(), "No file selected");
            }
            else
            {
                EXPECT_TRUE (AppTests::pumpUntil ([&] { return shown == nullptr; }, 10000))
                    << "the chooser is still open; the keyboard is in " << describeFocus();
                EXPECT_EQ (page.getTester().getStatus(), c.status);
            }

            if (auto* next = open())
            {
                auto* nextBrowser = AppTests::firstChildOfType<juce::FileBrowserComponent> (*next);
                ASSERT_NE (nextBrowser, nullptr);
                EXPECT_EQ (nextBrowser->getRoot().getFullPathName(), c.nextStart.getFullPathName()) << "where the next chooser starts";
                const juce::Component::SafePointer<juce::Component> nextShown (next);
                next->exitModalState (0);
                AppTests::pumpUntil ([&] { return nextShown == nullptr; });
            }

            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            AppTests::pumpMessages();
        }
    }
}
}

namespace TextDialogKeyboardTests
{
namespace
{
    /** The name box of a chooser's browser. */
    juce::TextEditor* nameBoxOf (juce::FileChooserDialogBox& chooser)
    {
        auto* browser = AppTests::firstChildOfType<juce::FileBrowserComponent> (chooser);
        return browser != nullptr ? AppTests::firstChildOfType<juce::TextEditor> (*browser) : nullptr;
    }

    int samplesInFirstLayer (MainComponent& hub)
    {
        return hub.getEngineHost()->getInstrumentParameters().getCurrentPreset()->getLayerParameters (0)->getNumSamples();
    }

    /** Clicks the middle of a component, the pointer first taken off it: the program still
        takes it for over the button that opened a chooser which has closed since. */
    bool clickAfresh (juce::Component& target)
    {
        return xdotool ({ "mousemove", "1", "1" }) && AppTests::pumpUntil ([&] { return ! target.isMouseOver (true); })
            && clickOn (target, 1);
    }

    /** Clicks the button that opens the chooser titled `title` until it shows (at most three
        times): under openbox the first click on the main window after a chooser closed is now
        and then not delivered to the program, here as with any window. */
    bool openChooserWith (juce::Component& button, const juce::String& title)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (clickAfresh (button) && AppTests::pumpUntil ([&] { return AppTests::showingChooserNamed (title) != nullptr; }, 3000))
                return true;

        return false;
    }

    /** Clicks the entry `name` in the chooser's list through the X server, with Ctrl held
        when asked (which adds it to those picked). */
    ::testing::AssertionResult clickEntry (juce::FileChooserDialogBox& chooser, const juce::String& name, bool withCtrl)
    {
        auto* browser = AppTests::firstChildOfType<juce::FileBrowserComponent> (chooser);
        auto* list = browser != nullptr ? AppTests::firstChildOfType<juce::FileListComponent> (*browser) : nullptr;

        if (list == nullptr)
            return ::testing::AssertionFailure() << "the chooser has no list";

        const auto entry = browser->getRoot().getChildFile (name);
        int row = -1;
        AppTests::pumpUntil ([&]
        {
            for (int i = 0; i < list->directoryContentsList.getNumFiles() && ! list->directoryContentsList.isStillLoading(); ++i)
                if (list->directoryContentsList.getFile (i) == entry)
                    row = i;

            return row >= 0;
        }, 10000);

        if (row < 0)
            return ::testing::AssertionFailure() << name << " is not listed";

        const auto rowBounds = list->getRowPosition (row, true);

        if (! xdotool (pointerTo (*list, rowBounds.getCentre()))
            || ! AppTests::pumpUntil ([&] { return rowBounds.contains (list->getMouseXYRelative()); }))
            return ::testing::AssertionFailure() << "the pointer never reached " << name;

        const auto clicked = withCtrl ? xdotool ({ "keydown", "ctrl", "click", "1", "keyup", "ctrl" }) : xdotool ({ "click", "1" });
        return clicked ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "xdotool failed";
    }
}

// Under openbox the two sample import choosers, which take several files (Ctrl+I on the Sample
// Editor, the sample browser's Import), opened with nothing in their name box: a click showed
// its outline, but what was typed never appeared and Escape left the chooser open. They take
// typing as every chooser does: a name typed there shows, Escape closes the chooser, and Return
// imports the file named.
TEST (TextDialogs, TheSampleImportChoosersTakeWhatIsTyped)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const TempFolder appData, samples;
    Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, appData.getFile());
    const juce::ScopeGuard noOverride { [] { Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, {}); } };
    for (const auto* name : { "Kick.wav", "Snare.wav" })
        ASSERT_TRUE (Velmora::Testing::writeTestSample (samples / name).existsAsFile());

    const ScopedWindowManager manager;
    ASSERT_TRUE (manager.isRunning());

    ShellServices services;
    services.fileChooser = FileChooserService::createNative();
    ShellRig rig ({}, std::move (services));
    auto& hub = rig.hub();
    auto* sampleBrowser = hub.getSampleBrowser();
    ASSERT_NE (sampleBrowser, nullptr);
    hub.getChooserFolders().remember (ChooserFolders::samples, samples / "Kick.wav");
    hub.setPage (MainComponent::sampleEditorPage);
    ASSERT_TRUE (waitUntilShown ([&] { return (juce::Component*) rig.window.get(); }));

    const struct Case
    {
        const char* label;
        juce::String title;
        std::function<bool()> open;
        std::function<bool()> imported;
    } cases[] {
        { "Ctrl+I on the Sample Editor", "Choose a Sample to import...",
          [&] { return clickAfresh (*hub.getMappingEditor()) && xdotool ({ "key", "ctrl+i" }); },
          [&, before = samplesInFirstLayer (hub)] { return samplesInFirstLayer (hub) == before + 1; } },
        { "the sample browser's Import", "Import audio files",
          [&]
          {
              auto* import = findButton (*sampleBrowser, "Import");
              return import != nullptr && openChooserWith (*import, "Import audio files");
          },
          [&] { return sampleBrowser->getLibraryRoot().findChildFiles (juce::File::findFiles, true, "Kick.wav").size() == 1; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        for (const auto thenReturn : { false, true })
        {
            SCOPED_TRACE (thenReturn ? "a name and Return" : "a name and Escape");
            ASSERT_TRUE (c.open());
            juce::FileChooserDialogBox* chooser = nullptr;
            ASSERT_TRUE (AppTests::pumpUntil ([&] { return (chooser = AppTests::showingChooserNamed (c.title)) != nullptr; }, 10000))
                << "no chooser opened; the keyboard is in " << describeFocus();
            ASSERT_TRUE (waitUntilShown ([&] { return (juce::Component*) AppTests::showingChooserNamed (c.title); }));
            const juce::Component::SafePointer<juce::Component> shown (chooser);
            auto* box = nameBoxOf (*chooser);
            ASSERT_NE (box, nullptr);

            ASSERT_TRUE (typeThrough ("Kick.wav", false, true));
            EXPECT_TRUE (AppTests::pumpUntil ([&] { return box->getText() == "Kick.wav"; }))
                << "the name box reads \"" << box->getText() << "\"; the keyboard is in " << describeFocus();
            saveScreenshot (*chooser, juce::String ("import-chooser-typed-") + (c.title.startsWith ("Import") ? "browser" : "editor") + ".png");

            ASSERT_TRUE (thenReturn ? typeThrough ({}, true, true) : xdotool ({ "key", "Escape" }));
            EXPECT_TRUE (AppTests::pumpUntil ([&] { return shown == nullptr || ! shown->isShowing(); }, 10000))
                << "the chooser is still open; the keyboard is in " << describeFocus();
            EXPECT_EQ (c.imported(), thenReturn) << "what the chooser answered was " << (thenReturn ? "not " : "") << "imported";

            if (shown != nullptr)
                dynamic_cast<juce::FileChooserDialogBox*> (shown.getComponent())->exitModalState (0);

            AppTests::pumpUntil ([&] { return shown == nullptr; });
        }
    }

    // Several files picked in the list are named in the box, which is read-only then (they are
    // the answer); a name typed replaces them, and Return with them picked imports them all.
    for (const auto thenReturn : { false, true })
    {
        SCOPED_TRACE (thenReturn ? "two files picked and Return" : "two files picked, then a name typed");
        auto* import = findButton (*sampleBrowser, "Import");
        ASSERT_TRUE (import != nullptr && openChooserWith (*import, "Import audio files"));
        juce::FileChooserDialogBox* chooser = nullptr;
        ASSERT_TRUE (AppTests::pumpUntil ([&] { return (chooser = AppTests::showingChooserNamed ("Import audio files")) != nullptr; }, 10000));
        ASSERT_TRUE (waitUntilShown ([&] { return (juce::Component*) AppTests::showingChooserNamed ("Import audio files"); }));
        const juce::Component::SafePointer<juce::Component> shown (chooser);
        auto* box = nameBoxOf (*chooser);
        ASSERT_NE (box, nullptr);

        ASSERT_TRUE (clickEntry (*chooser, "Kick.wav", false));
        ASSERT_TRUE (clickEntry (*chooser, "Snare.wav", true));
        EXPECT_TRUE (AppTests::pumpUntil ([&] { return box->getText() == "Kick.wav, Snare.wav"; })) << "the name box reads \"" << box->getText() << "\"";
        EXPECT_TRUE (box->isReadOnly());

        if (thenReturn)
        {
            ASSERT_TRUE (typeThrough ({}, true, true));
            EXPECT_TRUE (AppTests::pumpUntil ([&] { return shown == nullptr || ! shown->isShowing(); }, 10000)) << "the chooser is still open";
            EXPECT_TRUE (AppTests::pumpUntil ([&] { return sampleBrowser->getLibraryRoot().findChildFiles (juce::File::findFiles, true, "Snare.wav").size() == 1; }))
                << "the second file picked was not imported";
        }
        else
        {
            ASSERT_TRUE (typeThrough ("Kick.wav", false, true));
            EXPECT_TRUE (AppTests::pumpUntil ([&] { return box->getText() == "Kick.wav"; }))
                << "the name box reads \"" << box->getText() << "\"; the keyboard is in " << describeFocus();
            EXPECT_FALSE (box->isReadOnly());
            ASSERT_TRUE (xdotool ({ "key", "Escape" }));
            EXPECT_TRUE (AppTests::pumpUntil ([&] { return shown == nullptr || ! shown->isShowing(); }, 10000)) << "the chooser is still open";
        }

        if (shown != nullptr)
            dynamic_cast<juce::FileChooserDialogBox*> (shown.getComponent())->exitModalState (0);

        AppTests::pumpUntil ([&] { return shown == nullptr; });
    }
}
}
