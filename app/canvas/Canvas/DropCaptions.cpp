// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Canvas/DropCaptions.h"

namespace
{
    // Builds a caption from a component name with two ordered tables of search keys and display
    // texts. captionFor takes the module prefix from the first table and remembers which
    // characters of the name it covered. That span then rules out short names that straddle the
    // end of the module word. In both tables the order decides between several keys in one name:
    // "visualeq" has to precede "eq", which it contains.
    struct Entry
    {
        const char* key;
        const char* text;
    };

    // Tested in this order; the first key the name contains (ignoring case) wins.
    const Entry prefixes[] = {
        { "reverb", "Rev" }, { "delay", "Dly" }, { "chorus", "Chr" }, { "phaser", "Phs" }, { "compressor", "Cmp" },
        { "visualeq", "VEQ" }, { "eq", "EQ" }, { "drive", "Drv" }, { "filter", "Flt" }, { "gain", "Out" },
        { "limiter", "Out" }, { "bitcrusher", "Bit" }, { "tremolo", "Trm" }, { "flanger", "Flg" }, { "autopan", "Pan" },
    };

    // The first accepted key wins here too: "visualEqLowGain" becomes "VEQ:Low", since "Low"
    // stands before "Gain".
    const Entry shortNames[] = {
        { "Mix", "Mix" }, { "Size", "Size" }, { "Damp", "Damp" }, { "Time", "Time" }, { "Feedback", "FB" },
        { "Rate", "Rate" }, { "Depth", "Depth" }, { "Threshold", "Thresh" }, { "Ratio", "Ratio" },
        { "Attack", "Atk" }, { "Release", "Rel" }, { "Makeup", "Makeup" }, { "Low", "Low" }, { "Mid", "Mid" },
        { "High", "High" }, { "Drive", "Drive" }, { "Cutoff", "Cutoff" }, { "Gain", "Gain" }, { "Bits", "Bits" },
        { "Downsample", "DnSmp" },
    };
}

namespace DropCaptions
{
juce::String captionFor (const juce::String& componentName)
{
    juce::String prefix;
    int prefixStart = -1, prefixEnd = -1;

    for (const auto& entry : prefixes)
    {
        if (const auto at = componentName.indexOfIgnoreCase (entry.key); at >= 0)
        {
            prefix = entry.text;
            prefixStart = at;
            prefixEnd = at + (int) std::strlen (entry.key);
            break;
        }
    }

    // A short name that begins inside the module word and runs past it is no word of the
    // name ("tremoloWaveform" holds "low" across "tremolo" and "Waveform").
    const auto holds = [&] (const juce::String& key)
    {
        // Searching on from each rejected hit lets a later, proper occurrence count. In
        // "tremoloWaveform" the module word covers 0 to 7 (end excluded) and "low" runs from 5 to
        // 8, so it is rejected. A key that ends within the module word is accepted: "driveAmount"
        // gives "Drv:Drive". Without a module both bounds are -1 and no hit is rejected.
        for (auto at = componentName.indexOfIgnoreCase (key); at >= 0;
             at = componentName.indexOfIgnoreCase (at + 1, key))
            if (! (at >= prefixStart && at < prefixEnd && at + key.length() > prefixEnd))
                return true;

        return false;
    };

    auto shortName = componentName;

    for (const auto& entry : shortNames)
    {
        if (holds (entry.key))
        {
            shortName = entry.text;
            break;
        }
    }

    return prefix.isNotEmpty() ? prefix + ":" + shortName : shortName;
}
}
