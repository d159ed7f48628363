// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in codes an export gives an instrument and an effect of one project: hosts know a
// plug-in by its class identifiers, whose last word is this code, so the two must differ, and
// both must stay what earlier exports and stored sessions hold.
#include "PluginInfo/PluginCodes.h"
#include "PluginInfo/PluginInfo.h"

#include <gtest/gtest.h>

namespace PluginCodesTests
{
using VelmoraPluginInfo::Data;
using VelmoraPluginInfo::PluginKind;
using VelmoraPluginInfo::codeText;
using VelmoraPluginInfo::pluginCodeFor;

TEST (PluginCodes, AnEffectHasAStablePrintableCodeOfItsOwnAndAnInstrumentKeepsItsCode)
{
    // Sessions hold these: an effect exported again must register as it did.
    struct Case { const char* label; const char* uniqueCode; const char* effectCode; };
    const Case cases[] = {
        { "letters",                     "Abcd", "NSMS" },
        { "the installed template's",    "Vlmo", "UddA" },
        { "the export form's default",   "MyP1", "NSCu" },
        { "spaces",                      "    ", "XAQC" },
        { "the last printable",          "~~~~", "VbZA" },
        { "longer: the first four only", "Abcdefg", "NSMS" },
        { "whose letters come out as its own", "Wpkt", "Xpkt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto instrument = pluginCodeFor (c.uniqueCode, PluginKind::instrument);
        const auto effect = pluginCodeFor (c.uniqueCode, PluginKind::effect);

        EXPECT_EQ (instrument, Data::codeFromText (c.uniqueCode)) << "an instrument keeps the code its earlier exports had";
        EXPECT_EQ (codeText (effect), juce::String (c.effectCode));
        EXPECT_NE (effect, instrument);
        EXPECT_EQ (pluginCodeFor (c.uniqueCode, PluginKind::effect), effect) << "the same project gives the same code";
    }
}

// Every code of four printable characters (a sample of them: every character in each place,
// the others varied through the range), and every code of four letters starting upper-case
// (the effect codes themselves, whose own effect codes must differ too).
TEST (PluginCodes, NoEffectCodeIsItsInstrumentsAndEveryOneIsFourLettersFirstUpperCase)
{
    const auto check = [] (const char (&code)[5])
    {
        const juce::String text (code);
        const auto instrument = pluginCodeFor (text, PluginKind::instrument);
        const auto effect = codeText (pluginCodeFor (text, PluginKind::effect));

        if (pluginCodeFor (text, PluginKind::effect) == instrument || effect.length() != 4
            || ! juce::CharacterFunctions::isUpperCase (effect[0]) || ! effect.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        {
            ADD_FAILURE() << "\"" << text << "\" gives the effect code \"" << effect << "\"";
            return false;
        }

        return true;
    };

    for (int a = 0x20; a <= 0x7e; ++a)
        for (int b = 0x20; b <= 0x7e; b += 7)
            for (int c = 0x20; c <= 0x7e; c += 11)
                for (const int d : { 'a', 'Z', '0', '~' })
                {
                    const char code[5] { (char) a, (char) b, (char) c, (char) d, 0 };
                    const char turned[5] { (char) d, (char) c, (char) b, (char) a, 0 };

                    if (! check (code) || ! check (turned))
                        return;
                }

    const juce::String letters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

    for (int a = 0; a < 26; ++a)
        for (int b = 0; b < 52; ++b)
            for (int c = 0; c < 52; c += 3)
                for (int d = 0; d < 52; d += 5)
                {
                    const char code[5] { (char) letters[a], (char) letters[b], (char) letters[c], (char) letters[d], 0 };

                    if (! check (code))
                        return;
                }
}
}
