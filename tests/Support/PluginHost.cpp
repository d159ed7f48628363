// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/PluginHost.h"
#include "Utils/FolderListing.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Velmora::Testing
{
// Makes renamed copies of built plug-in bundles, hosts them in process through JUCE and reads back
// what their editors show. A bundle from copyBundle goes to PluginHost::load, which scans it with
// describe and returns an instance already prepared, ready for render, the state calls or an
// EditorWindow. The window's constructor, destructor and snapshot run the message loop themselves,
// so timers and callbacks can fire inside them. Failures come back as an empty File, a null
// pointer or a null Image, which callers must check.
juce::File builtInstrumentModule() { return juce::File (VELMORA_INSTRUMENT_MODULE_PATH); }
juce::File builtEffectModule()     { return juce::File (VELMORA_EFFECT_MODULE_PATH); }

juce::File bundleOfModule (const juce::File& module)
{
    return module.getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::File copyBundle (const juce::File& builtModule, const juce::File& folder, const juce::String& name,
                       const std::vector<std::uint8_t>& identityRecord)
{
    const auto source = bundleOfModule (builtModule);
    const auto bundle = folder.getChildFile (name + ".vst3");
    // Copying merges into a folder that exists, so without this a PluginInfo.dat from an earlier
    // copy could survive into one made with no record.
    Velmora::Platform::deleteRecursively (bundle);

    if (! source.copyDirectoryTo (bundle))
        return {};

    // The architecture folder's name is taken from the built module's own path, so the copy works
    // for whichever architecture was built.
    const auto binaryFolder = bundle.getChildFile ("Contents").getChildFile (builtModule.getParentDirectory().getFileName());

    // A real copy per bundle: the dynamic loader takes links to one file for one module.
    if (! binaryFolder.getChildFile (builtModule.getFileName()).moveFileTo (binaryFolder.getChildFile (name + ".so")))
        return {};

    if (! identityRecord.empty())
    {
        const auto resources = bundle.getChildFile ("Contents").getChildFile ("Resources");
        resources.createDirectory();

        if (! resources.getChildFile ("PluginInfo.dat").replaceWithData (identityRecord.data(), identityRecord.size()))
            return {};
    }

    return bundle;
}

PluginHost::PluginHost()
{
    formats.addFormat (new juce::VST3PluginFormat());
}

juce::OwnedArray<juce::PluginDescription> PluginHost::describe (const juce::File& bundle)
{
    juce::OwnedArray<juce::PluginDescription> found;

    for (auto* format : formats.getFormats())
        format->findAllTypesForFile (found, bundle.getFullPathName());

    return found;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (const juce::File& bundle, juce::String& error,
                                                             double sampleRate, int blockSize)
{
    const auto descriptions = describe (bundle);

    if (descriptions.isEmpty())
    {
        error = "no plug-in class found in " + bundle.getFullPathName();
        return {};
    }

    auto instance = formats.createPluginInstance (*descriptions[0], sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        // Comes before preparing, since it can change the channel counts that render sizes its
        // buffers by.
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

juce::AudioBuffer<float> PluginHost::render (juce::AudioPluginInstance& plugin, int numBlocks,
                                             const juce::MidiBuffer& midi, int blockSize)
{
    // processBlock works in place, one buffer carrying input in and output out, so it needs the
    // larger count: an instrument with 0 inputs and 2 outputs gets 2 channels.
    const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::AudioBuffer<float> output (plugin.getTotalNumOutputChannels(), numBlocks * blockSize);

    for (int i = 0; i < numBlocks; ++i)
    {
        // The buffer still holds the previous block's output, which an effect would otherwise take
        // as its input; every block is thus fed silence.
        block.clear();
        juce::MidiBuffer blockMidi;

        if (i == 0)
            blockMidi = midi;

        plugin.processBlock (block, blockMidi);

        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            output.copyFrom (ch, i * blockSize, block, ch, 0, blockSize);
    }

    return output;
}

juce::MemoryBlock PluginHost::getState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

void PluginHost::setState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

void PluginHost::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// displayLock is declared before editor, so it is held before the editor is created and released
// only after the editor is gone.
EditorWindow::EditorWindow (juce::AudioPluginInstance& plugin)
    : editor (plugin.createEditorIfNeeded())
{
    if (editor != nullptr)
    {
        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        PluginHost::pumpMessages (300);
    }
}

EditorWindow::~EditorWindow()
{
    if (editor != nullptr)
    {
        // The processor keeps a pointer to its active editor and must drop it before the editor is
        // deleted; the plug-in therefore has to outlive this window.
        if (auto* processor = editor->getAudioProcessor())
            processor->editorBeingDeleted (editor.get());

        editor = nullptr;
        PluginHost::pumpMessages (50);
    }
}

// The plug-in draws its face into its own X window inside ours, so the pixels are read back
// from the X server rather than by repainting the host-side component.
juce::Image EditorWindow::snapshot()
{
    PluginHost::pumpMessages (200);

    auto* peer = editor != nullptr ? editor->getPeer() : nullptr;
    // A second connection can read the window because X window ids are valid across the whole
    // server.
    auto* display = XOpenDisplay (nullptr);

    if (peer == nullptr || display == nullptr)
    {
        if (display != nullptr)
            XCloseDisplay (display);

        return {};
    }

    const auto window = (::Window) peer->getNativeHandle();
    XWindowAttributes attributes;
    juce::Image result;

    if (XGetWindowAttributes (display, window, &attributes) != 0)
    {
        // XGetImage fails with an X error if the rectangle leaves the window, so the size is cut
        // to the smaller: a window 800 wide and an editor 600 wide give 600.
        const auto width = juce::jmin (attributes.width, editor->getWidth());
        const auto height = juce::jmin (attributes.height, editor->getHeight());

        if (auto* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::ARGB, width, height, false);
            juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto p = XGetPixel (image, x, y);
                    // Pixels are read as 0xRRGGBB, so 0x336699 gives red 0x33, green 0x66 and blue
                    // 0x99; this Colour constructor makes them opaque.
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff),
                                                               (juce::uint8) ((p >> 8) & 0xff),
                                                               (juce::uint8) (p & 0xff)));
                }

            XDestroyImage (image);
        }
    }

    XCloseDisplay (display);
    return result;
}
}
