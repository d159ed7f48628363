// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Neighbours/AssetBrowserPanel.h"
#include "shell/Neighbours/ExpansionsPage.h"
#include "shell/Neighbours/ExportService.h"
#include "shell/Neighbours/GuiDesignerPage.h"
#include "shell/Neighbours/PlaygroundPage.h"
#include "shell/Neighbours/TemplateDrawerPanel.h"
#include "shell/Services/FileChooserService.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

class ExpansionManager;
class InstrumentParameters;

/** What the hub is built with besides the project: the makers of its neighbour subsystems and
    the services it hands down. A maker left empty leaves that page or feature out; tests pass
    small fakes. Everything here is called on the message thread.
*/
struct ShellServices
{
    /** Called once before the audio device is opened (tests add a device type here). */
    std::function<void (juce::AudioDeviceManager&)> prepareDeviceManager;

    std::unique_ptr<FileChooserService> fileChooser;

    std::function<std::unique_ptr<GuiDesignerPage> (juce::ValueTree projectState, InstrumentParameters&,
                                                    juce::MidiKeyboardState&)> makeGuiDesigner;
    /** The layer side panel of the dock's "Layers" tab, over the project and the designer's
        canvas; made again with every new designer, and deleted before the canvas goes. */
    std::function<std::unique_ptr<juce::Component> (juce::ValueTree projectState, GuiDesignerPage::Canvas&)> makeLayerManager;
    std::function<std::unique_ptr<ExportService>()> makeExportService;
    std::function<std::unique_ptr<ExpansionsPage> (ExpansionManager&, InstrumentParameters&)> makeExpansionsPage;
    std::function<std::unique_ptr<PlaygroundPage>()> makePlayground;
    std::function<std::unique_ptr<AssetBrowserPanel>()> makeAssetBrowser;

    /** The FX and synth editor pages' centre canvas and the FX page's module tree, used when
        the designer offers none; the hub then shows them on those pages itself. */
    std::function<std::unique_ptr<CenterCanvas>()> makeCenterCanvas;
    std::function<std::unique_ptr<ModuleBrowser>()> makeModuleBrowser;

    /** What the side panel frames on the FX editor page (the FX asset panel); `onTemplate` is
        raised with a template's name when the user picks one there. */
    std::function<std::unique_ptr<juce::Component> (std::function<void (const juce::String&)> onTemplate)> makeFXAssetPanel;

    /** What the side panel frames on the GUI designer page (the GUI assets browser), given the
        hub's file chooser for its imports. */
    std::function<std::unique_ptr<juce::Component> (FileChooserService*)> makeGuiAssetsBrowser;

    /** The template strip at the foot of the GUI designer page's centre column. */
    std::function<std::unique_ptr<TemplateDrawerPanel>()> makeTemplateDrawer;
};
