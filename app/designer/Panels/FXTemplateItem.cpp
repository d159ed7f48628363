// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Panels/FXTemplateItem.h"

// Builds the fixed template list anew on each call, so callers own their copy; TemplatesTab makes
// one tile per entry, in this order.
std::vector<FXTemplateItem> FXTemplateItem::builtIn()
{
    // Values follow the struct's member order. The `{}` is the null thumbnail, which makes the
    // tile draw its placeholder. PanelServices passes on the first value, the name, so rewording
    // it changes what the loader is asked for.
    return {
        { "Channel Strip", "EQ + Compressor + Output", "Multi", {}, "channel_strip" },
        { "Multi-FX", "Reverb + Delay + Chorus", "Multi", {}, "multi_fx" },
        { "Simple Reverb", "Room/Hall reverb", "Reverb", {}, "simple_reverb" },
        { "Simple Delay", "Echo/delay effect", "Delay", {}, "simple_delay" },
        { "Chorus Flanger", "Modulation effect", "Modulation", {}, "chorus_flanger" },
        { "Compressor", "Dynamics processor", "Dynamics", {}, "compressor" },
        { "3-Band EQ", "Equalizer", "EQ", {}, "eq_3band" },
        { "Distortion", "Saturation/overdrive", "Distortion", {}, "distortion" },
        { "Phaser", "Phase modulation", "Modulation", {}, "phaser" },
        { "Tremolo", "Amplitude mod", "Modulation", {}, "tremolo" },
        { "Bit Crusher", "Lo-fi effect", "Lo-Fi", {}, "bitcrusher" },
        { "Gate", "Noise gate", "Dynamics", {}, "gate" },
    };
}
