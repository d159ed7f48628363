// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace Velmora::Testing
{
    /** A text holding bytes that are not UTF-8, in a form the framework's strings take in
        without complaint and then copy or step past their block. */
    struct InvalidUtf8Form
    {
        const char* label;
        std::string bytes;
    };

    /** Overlong forms (which the framework's own check lets through), a Latin-1 name (as in
        sample folders unpacked from other systems) and an overlong space (which the framework's
        trim takes for a space), each inside a little text. */
    inline const std::vector<InvalidUtf8Form>& invalidUtf8Forms()
    {
        static const std::vector<InvalidUtf8Form> forms {
            { "four-byte overlong", "ol\xf0\x8c\xb1\x8b\xf0\x8c\xb1\x8b\xf0\x8c\xb1\x8b\xf0\x8c\xb1\x8b" },
            { "three-byte overlong", "a\xe0\x80\xaf" "b\xe0\x80\xaf" "c" },
            { "two-byte overlong", "a\xc0\xaf" "b\xc0\xaf" "c" },
            { "Latin-1", "caf\xe9-\xe9t\xe9" },
            { "overlong space", "\xc0\xa0" },
        };

        return forms;
    }

    /** A string holding `bytes` as they are, valid UTF-8 or not, as the framework's core makes
        one of outside bytes without checking them (a dropped file's path; a lone surrogate also
        comes from UTF-16 text with an unpaired half). Not juce::String::fromUTF8: every binary
        reads bytes through that strictly. */
    inline juce::String stringHolding (const std::string& bytes)
    {
        return { juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()) };
    }

    /** A text the system hands over (a folder name, a variable, a link's target, a device's
        description) holding bytes that are not UTF-8, and how a message shows it. */
    struct SystemTextForm
    {
        const char* label;
        std::string bytes;
        std::string shown; ///< the bytes outside printable ASCII as \xNN
    };

    /** Texts that are not valid UTF-8 by our rule yet sit in the framework's strings: a lone
        surrogate (which the framework's own check takes), an overlong form and a Latin-1
        byte, each with how a message shows it. */
    inline const std::vector<SystemTextForm>& textsNotUtf8()
    {
        static const std::vector<SystemTextForm> forms {
            { "a surrogate", "Kick \xED\xA0\x80 Audio", "Kick \\xED\\xA0\\x80 Audio" },
            { "an overlong form", "Kick \xC0\xAF Audio", "Kick \\xC0\\xAF Audio" },
            { "a Latin-1 byte", "Caf\xE9 Audio", "Caf\\xE9 Audio" },
        };

        return forms;
    }

    inline std::string repeatedText (const std::string& text, int times)
    {
        std::string result;

        for (int i = 0; i < times; ++i)
            result += text;

        return result;
    }

    /** Overlong forms, and Latin-1 and Windows-1252 bytes that the framework reads as a zero
        character: it sizes its string up to there and then copies the whole text, so the ten
        and more bytes after it are written past the block (an overlong form is sized as the
        shorter form it stands for; a string's block has some bytes to spare, so the overlong
        forms are repeated). Each is a whole file name (no '/'). */
    inline const std::vector<SystemTextForm>& systemTextForms()
    {
        static const std::vector<SystemTextForm> forms {
            { "two-byte overlong slashes", "ol" + repeatedText ("\xC0\xAF", 24), ("ol" + repeatedText ("\\xC0\\xAF", 24)) },
            { "three-byte overlong slashes", "ol" + repeatedText ("\xE0\x80\xAF", 12), ("ol" + repeatedText ("\\xE0\\x80\\xAF", 12)) },
            { "Latin-1 a grave", "Sortie voil\xE0 du salon principal", "Sortie voil\\xE0 du salon principal" },
            { "Latin-1 eth", "Sta\xF0ur heimilisins", "Sta\\xF0ur heimilisins" },
            { "Latin-1 A grave", "\xC0 propos du salon", "\\xC0 propos du salon" },
            { "Windows-1252 euro", "Prix 20\x80 et quelques centimes", "Prix 20\\x80 et quelques centimes" },
        };

        return forms;
    }
}
