// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace Velmora::Testing
{
    /** Text another program offers on the clipboard as UTF8_STRING, and the UTF-8 of what a
        text editor is to take from it: the text itself when it is UTF-8, else its bytes read as
        Windows-1252. */
    struct PastedText
    {
        const char* label;
        std::string offered;
        std::string expected;
    };

    /** UTF-8 as it is, and bytes that are not: a lead byte at the end (the framework's strings
        read past it), Latin-1 letters (the framework took 'é' for a tab and 'ü' for a character
        that swallows what follows), stray lead and continuation bytes and an overlong NUL (text
        after them was lost) and a surrogate. */
    inline const std::vector<PastedText>& pastedTexts()
    {
        static const std::vector<PastedText> texts {
            { "UTF-8", "Gr\xC3\xBCn \xE2\x99\xAB", "Gr\xC3\xBCn \xE2\x99\xAB" },
            { "a lead byte at the end", "abc\xF0", "abc\xC3\xB0" },
            { "Latin-1", "caf\xE9", "caf\xC3\xA9" },
            { "Latin-1 before more text", "\xFC" "ber alles", "\xC3\xBC" "ber alles" },
            { "E0 in the middle", "a\xE0z", "a\xC3\xA0z" },
            { "80 in the middle", "a\x80z", "a\xE2\x82\xACz" },
            { "overlong NUL (C0 80) in the middle", "a\xC0\x80z", "a\xC3\x80\xE2\x82\xACz" },
            { "surrogate (ED A0 80)", "a\xED\xA0\x80z", "a\xC3\xAD\xC2\xA0\xE2\x82\xACz" },
        };

        return texts;
    }
}
