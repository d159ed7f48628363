// SPDX-License-Identifier: GPL-3.0-or-later
// A face designed on the program's designer page is exported through the hub's export and
// shows, in a host, the knob where it was designed; turning it moves the parameter it links.
#include "App/ShellRig.h"
#include "ExportTestSupport.h"
#include "designer/Page/GUIDesigner.h"
#include "export/ExportManagerService.h"
#include "export/ExportSettingsWindow.h"
#include "export/ExportStatusWindow.h"
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/TreeValues.h"
#include "Support/ImageFiles.h"
#include "Support/PluginHost.h"
#include "Support/ShippedAssets.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

namespace DesignedFaceEndToEndTests
{
using namespace Velmora::Testing;

namespace
{
    /** Drags with the X server's pointer (the hosted face runs its own framework copy, so only
        real pointer events reach it), pumping this process's loop until the drag is done. */
    bool dragOnScreen (juce::Point<int> from, juce::Point<int> to)
    {
        juce::StringArray command { "xdotool", "mousemove", "--sync", juce::String (from.x), juce::String (from.y),
                                    "mousedown", "1", "sleep", "0.1" };

        for (int step = 1; step <= 6; ++step)
        {
            const auto p = from + (to - from) * step / 6;
            command.addArray ({ "mousemove", "--sync", juce::String (p.x), juce::String (p.y), "sleep", "0.05" });
        }

        command.addArray ({ "mouseup", "1" });

        juce::ChildProcess xdotool;

        if (! xdotool.start (command))
            return false;

        pumpUntil ([&] { return ! xdotool.isRunning(); }, 500);   // rounds of 20 ms
        PluginHost::pumpMessages (100);
        return xdotool.getExitCode() == 0;
    }

    bool differs (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
               + std::abs (a.getBlue() - b.getBlue()) > 24;
    }
}

TEST (DesignedFaceEndToEnd, AKnobDesignedOnTheDesignerPageTurnsFilterCutoffInTheExportedInstrument)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    installShippedAssets();
    auto state = createGreenDefaultAppState();
    InstrumentParameters (state.getChildWithName (IDs::INSTRUMENT)).setInstrumentName ("Designed");

    TempFolder folder;
    const auto exported = getArtefactsFolder().getChildFile ("exported");
    const auto bundle = exported.getChildFile ("Designed.vst3");
    const auto module = bundle.getChildFile ("Contents/x86_64-linux/Designed.so");
    juce::Rectangle<int> knobBounds;
    int faceWidth = 0;

    // The program's window goes before the plug-in's opens: both would open at one place.
    {
        ShellServices services;
        services.makeGuiDesigner = GUIDesigner::create;
        services.makeExportService = [] { return std::make_unique<ExportManagerService>(); };
        ShellRig rig (state, std::move (services));
        auto& hub = rig.hub();

        // The designer page, as the program shows it.
        ASSERT_TRUE (hub.isPageAvailable (MainComponent::guiDesignerPage));
        hub.setPage (MainComponent::guiDesignerPage);
        auto* page = dynamic_cast<GUIDesigner*> (hub.getGuiDesigner());
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (page->isShowing());
        auto& canvas = *page->getGUIView();
        auto gui = page->getGuiTree();

        // An empty face with one knob, linked to "Filter Cutoff" as the hub's connect mode links.
        page->clearDesign();
        const juce::Point<int> designed (320, 180);
        canvas.addKnob (designed.x, designed.y);
        auto knob = gui.getChild (gui.getNumChildren() - 1);
        ASSERT_TRUE (knob.hasType (IDs::KNOB));
        canvas.setComponentLinkID (gui.indexOf (knob) + 1, "Filter Cutoff");
        EXPECT_EQ (knob[IDs::linkID].toString(), "Filter Cutoff");
        knobBounds = GUIView::getNodeBounds (knob);
        faceWidth = TreeValues::getInt (gui, IDs::guiW);
        ASSERT_EQ (knobBounds.getPosition(), designed);

        // The hub's export: the settings window, this system only, a folder the test names.
        auto& manager = dynamic_cast<ExportManagerService&> (*hub.getExportService()).getManager();
        manager.setStatusPollMs (20);
        manager.setFolderChooser ([&folder] (auto chosen) { chosen (folder.getFile()); });

        hub.launchExportDialog();
        auto* settings = manager.getSettingsWindow();
        ASSERT_NE (settings, nullptr);
        ASSERT_TRUE (manager.getOptions().screenshot != nullptr);
        EXPECT_EQ (manager.getOptions().screenshot->getBounds(), canvas.getLocalBounds()) << "the picture is the canvas's";
        settings->getPlatformBox().setSelectedItemIndex (2, juce::sendNotificationSync);
        settings->getTextEditor ("Plugin Name")->setText ("Designed");
        settings->getTextEditor ("Company Name")->setText ("Thornquill");
        settings->triggerButtonClick ("Publish Plug-in");

        ASSERT_TRUE (pumpUntil ([&] { return manager.getState() == ExportManager::finished || manager.getState() == ExportManager::failed; },
                                9000));
        ASSERT_EQ (manager.getState(), ExportManager::finished) << manager.getMemoryLog().getBuffer();
        manager.getStatusWindow()->getOkButton().triggerClick();
        pumpUntil ([&] { return manager.getState() == ExportManager::idle; }, 250);

        // The bundle as a user installs it, kept among the artefacts.
        Velmora::Platform::deleteRecursively (bundle);
        ASSERT_TRUE (juce::ZipFile (folder.getFile().getChildFile ("Designed_VST3.zip")).uncompressTo (exported).wasOk());
        ASSERT_TRUE (module.existsAsFile());
        Velmora::Platform::deleteRecursively (module.getSiblingFile ("Designed_Data"));
        ASSERT_TRUE (folder.getFile().getChildFile ("Designed_Data").copyDirectoryTo (module.getSiblingFile ("Designed_Data")));
    }

    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error, 48000.0, 512);
    ASSERT_NE (plugin, nullptr) << error;

    juce::AudioProcessorParameter* cutoff = nullptr;

    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (64) == "Filter Cutoff")
            cutoff = parameter;

    ASSERT_NE (cutoff, nullptr);

    EditorWindow window (*plugin);
    auto* editor = window.getEditor();
    ASSERT_NE (editor, nullptr);
    PluginHost::pumpMessages (200);
    const auto shot = window.snapshot();
    ASSERT_TRUE (shot.isValid());
    saveImage (shot, "exported-designed-face.png");

    // The face is the designed size; the knob covers its place on the black face, and nothing
    // else is drawn.
    ASSERT_EQ (editor->getWidth(), faceWidth);
    ASSERT_EQ (shot.getWidth(), editor->getWidth());
    const juce::Colour background (0xff000000);
    int changedInside = 0, changedOutside = 0;

    for (int y = 0; y < shot.getHeight(); y += 2)
        for (int x = 0; x < shot.getWidth(); x += 2)
            if (differs (shot.getPixelAt (x, y), background))
                ++(knobBounds.contains (x, y) ? changedInside : changedOutside);

    EXPECT_GT (changedInside, knobBounds.getWidth() * knobBounds.getHeight() / 4 / 4) << "no knob at its designed place";
    EXPECT_LT (changedOutside, changedInside / 4) << "something is drawn away from the knob";

    // Turning the knob upwards raises "Filter Cutoff" in the host.
    cutoff->setValueNotifyingHost (0.2f);
    PluginHost::pumpMessages (200);
    const auto before = cutoff->getValue();
    const auto centre = editor->getScreenPosition() + knobBounds.getCentre();
    ASSERT_TRUE (dragOnScreen (centre, centre.translated (0, -80)));
    EXPECT_TRUE (pumpUntil ([&] { return cutoff->getValue() > before + 0.05f; }, 150))
        << "before " << before << ", after " << cutoff->getValue();
}
}
