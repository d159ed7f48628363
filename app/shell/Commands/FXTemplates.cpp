// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Commands/FXTemplates.h"

#include "shell/Neighbours/GuiDesignerPage.h"

#include "Parameters/VUndoManager.h"

#include <vector>

namespace
{
    // A knob has no y of its own because each template puts its knobs in one row at `knobY`; a
    // button carries both coordinates.
    struct Knob { int x; const char* caption; const char* link; };

    struct Button { int x, y; const char* caption; const char* link; };

    struct Template
    {
        // Both the name that `getNames()` lists and the key that `addControls()` looks for, so a
        // change here changes both together.
        const char* name;
        const char* title;
        int titleX;
        std::vector<Knob> knobs;
        std::vector<Button> buttons;   // at most one
        int faderX;
    };

    const std::vector<Template>& templates()
    {
        // Built on the first call and then shared, so references into it stay valid. Each row
        // gives name, title, title x, knobs, buttons and fader x; the `{}` before the last number
        // means no button.
        static const std::vector<Template> list {
            { "Simple Reverb", "REVERB", 200,
              { { 50, "Mix", "Reverb Mix" }, { 130, "Size", "Reverb Size" }, { 210, "Damp", "Reverb Damping" }, { 290, "Width", "Reverb Width" } },
              {}, 400 },
            { "Simple Delay", "DELAY", 200,
              { { 50, "Mix", "Delay Mix" }, { 130, "Time", "Delay Time" }, { 210, "Feedback", "Delay Feedback" } },
              {}, 350 },
            { "Chorus Flanger", "CHORUS/FLANGER", 200,
              { { 50, "Mix", "Chorus Mix" }, { 130, "Rate", "Chorus Rate" }, { 210, "Depth", "Chorus Depth" } },
              {}, 350 },
            { "Compressor", "COMPRESSOR", 250,
              { { 50, "Thresh", "Compressor Threshold" }, { 130, "Ratio", "Compressor Ratio" }, { 230, "Attack", "Compressor Attack" },
                { 310, "Release", "Compressor Release" }, { 410, "Makeup", "Compressor Makeup" } },
              {}, 500 },
            { "3-Band EQ", "3-BAND EQ", 200,
              { { 80, "Low", "EQ Low Gain" }, { 180, "Mid", "EQ Mid Gain" }, { 280, "High", "EQ High Gain" } },
              {}, 400 },
            { "Distortion", "DISTORTION", 200,
              { { 100, "Drive", "Drive" } },
              { { 200, 90, "Enable", "Drive On/Off" } }, 320 },
            { "Phaser", "PHASER", 200,
              { { 80, "Mix", "Phaser Mix" }, { 180, "Rate", "Phaser Rate" } },
              {}, 320 },
            { "Tremolo", "TREMOLO", 200,
              { { 80, "Rate", "Tremolo Rate" }, { 180, "Depth", "Tremolo Depth" } },
              {}, 320 },
            { "Bit Crusher", "BIT CRUSHER", 200,
              { { 80, "Bits", "Bitcrusher Bits" }, { 180, "Rate", "Bitcrusher Downsample" } },
              {}, 320 },
            { "Gate", "GATE", 250,
              { { 50, "Thresh", "Gate Threshold" }, { 130, "Ratio", "Gate Ratio" }, { 230, "Attack", "Gate Attack" },
                { 310, "Release", "Gate Release" } },
              {}, 420 },
        };

        return list;
    }

    constexpr int titleY = 20, knobY = 80, faderY = 60;
}

juce::StringArray FXTemplates::getNames()
{
    juce::StringArray names;

    for (const auto& t : templates())
        names.add (t.name);

    return names;
}

bool FXTemplates::addControls (GuiDesignerPage& designer, const juce::String& name)
{
    for (const auto& t : templates())
    {
        // Compares the text exactly, including case, so callers should pass a name as `getNames()`
        // returned it.
        if (name != t.name)
            continue;

        // The whole template is one undo step.
        const VUndoManager::ScopedStep step ("Add FX Template");
        // The undo step opens only after a match and lasts until the return below, so an unknown
        // name opens none. For "Distortion" it covers the title at 200, 20, the "Drive" knob at
        // 100, 80, the "Enable" button at 200, 90 and the fader at 320, 60.
        designer.addTextLabel (t.titleX, titleY, t.title);

        // The link goes before the caption in these calls, the reverse of the order in the
        // structs. Both are plain strings, so the compiler would not notice a swap.
        for (const auto& knob : t.knobs)
            designer.addLinkedKnob (knob.x, knobY, knob.link, knob.caption);

        for (const auto& button : t.buttons)
            designer.addLinkedButton (button.x, button.y, button.link, button.caption);

        // The same link and caption for each template; only the x position comes from the table.
        designer.addLinkedFader (t.faderX, faderY, "Gain", "Output");
        return true;
    }

    // No template has this name, and the designer has not been touched.
    return false;
}
