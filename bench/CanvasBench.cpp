// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the design canvas on a large face: building a canvas of 300 knobs (each on a layer of
// its own, with a strip image), one drag step of one knob in it, and adding knobs one by one to
// an empty canvas (30 against 300: the cost per add must not grow with the face). CPU time of
// the message thread, best of nine runs. The program's files go to a temporary HOME.
#include "BenchSupport.h"

#include "canvas/Canvas/GUIView.h"

#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
    constexpr int bigFace = 300;
    constexpr int smallFace = 30;
    constexpr int runs = 9;

    juce::ValueTree emptyProject()
    {
        juce::ValueTree root (IDs::VELMORA_STATE);
        auto gui = createGUIState();
        gui.appendChild (createImagesState(), nullptr);
        root.appendChild (gui, nullptr);
        return root;
    }

    /** 300 knobs spread over the face, each on a layer of its own. */
    juce::ValueTree bigProject()
    {
        auto root = emptyProject();
        auto gui = root.getChildWithName (IDs::GUI);
        auto layers = gui.getChildWithName (IDs::LAYERS);

        for (int i = 0; i < bigFace; ++i)
        {
            auto layer = createGUILayerState ("Knob " + juce::String (i + 1), i);
            layer.setProperty (IDs::layerID, "layer_" + juce::String (i + 1), nullptr);
            layers.appendChild (layer, nullptr);

            auto knob = createKnobState (i, i + 1, (i * 37) % 940, (i * 53) % 430, 1000, 492);
            knob.setProperty (IDs::layerID, "layer_" + juce::String (i + 1), nullptr);
            gui.appendChild (knob, nullptr);
        }

        return root;
    }

    double bestOf (const std::function<double()>& run)
    {
        double best = 0.0;

        for (int i = 0; i < runs; ++i)
        {
            const auto seconds = run();
            best = i == 0 ? seconds : juce::jmin (best, seconds);
        }

        return best;
    }

    /** Seconds for all `count` adds; `lastTen` gets the time of the last ten of them. */
    double addOneByOne (int count, juce::MidiKeyboardState& keyboard, double* lastTen = nullptr)
    {
        auto project = emptyProject();
        GUIView canvas (project, keyboard);
        const auto start = BenchSupport::threadCpuSeconds();
        auto tail = start;

        for (int i = 0; i < count; ++i)
        {
            if (i == count - 10)
                tail = BenchSupport::threadCpuSeconds();

            canvas.addKnob ((i * 37) % 940, (i * 53) % 430);
        }

        if (lastTen != nullptr)
            *lastTen = BenchSupport::threadCpuSeconds() - tail;

        return BenchSupport::threadCpuSeconds() - start;
    }

    /** One step of a knob drag: the press opens the step, the drag writes the new bounds. */
    double dragStep (GUIView& canvas, int step)
    {
        auto* knob = canvas.getElements (ElementKind::knob)[bigFace / 2];
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> press (27.0f, 27.0f);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto event = [&] (juce::Point<float> at)
        {
            return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, knob, knob, now, press, now, 1, true);
        };

        const auto start = BenchSupport::threadCpuSeconds();
        knob->mouseDown (event (press));
        knob->mouseDrag (event (press + juce::Point<float> ((float) (step % 2 == 0 ? 1 : -1), 0.0f)));
        return BenchSupport::threadCpuSeconds() - start;
    }
}

int main()
{
    BenchSupport::BenchFolder home ("velmora-canvas-bench");
    setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);

    const juce::ScopedJuceInitialiser_GUI framework;
    VUndoManager::setHistoryEnabled (true);
    juce::MidiKeyboardState keyboard;

    // The knobs' default strip, where the designer looks for it.
    const auto images = FileUtil::getImagesFile();
    images.createDirectory();
    {
        juce::Image strip (juce::Image::ARGB, 64, 64 * 32, true);
        juce::Graphics g (strip);
        g.fillAll (juce::Colours::orange);
        juce::PNGImageFormat png;
        juce::FileOutputStream out (images.getChildFile ("default_knob.png"));
        png.writeImageToStream (strip, out);
    }

    const auto project = bigProject();
    const auto build = bestOf ([&]
    {
        auto copy = project.createCopy();
        const auto start = BenchSupport::threadCpuSeconds();
        GUIView canvas (copy, keyboard);
        return BenchSupport::threadCpuSeconds() - start;
    });

    auto copy = project.createCopy();
    GUIView canvas (copy, keyboard);
    int step = 0;
    const auto drag = bestOf ([&] { return dragStep (canvas, step++); });

    double smallTail = 0.0, bigTail = 0.0;
    const auto addSmall = bestOf ([&] { return addOneByOne (smallFace, keyboard, &smallTail); });
    const auto addBig = bestOf ([&] { return addOneByOne (bigFace, keyboard, &bigTail); });

    std::printf ("Canvas of %d knobs built:              %8.2f ms\n", bigFace, build * 1000.0);
    std::printf ("One drag step of one knob in it:       %8.3f ms\n", drag * 1000.0);
    std::printf ("Adding %3d knobs one by one:           %8.2f ms\n", smallFace, addSmall * 1000.0);
    std::printf ("Adding %3d knobs one by one:           %8.2f ms (%.1fx the time of %d)\n",
                 bigFace, addBig * 1000.0, addBig / addSmall, smallFace);
    std::printf ("One add onto %3d knobs (of the last run): %6.3f ms; onto %3d: %6.3f ms\n",
                 smallFace - 10, smallTail * 100.0, bigFace - 10, bigTail * 100.0);
    return 0;
}
