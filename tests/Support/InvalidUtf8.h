// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
}
