// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace VelmoraPluginInfo
{
/** The characters of a plug-in or manufacturer code: each is one byte of the code (a printable
    ASCII character), so a code of exactly this many is its own four bytes, and two codes that
    differ make two plug-ins. Every field that takes a code takes at most this many: the
    project's "Unique Code" row and the export form's IDs. */
inline constexpr int codeCharacters = 4;

/** The kinds of plug-in an export makes of one project. */
enum class PluginKind
{
    instrument,
    effect
};

/** The plug-in code under which a plug-in of `kind`, made from a project with `uniqueCode`,
    registers: the last word of each of its class identifiers, stored in the identity record as
    `codeFromText` stores a code (the first character in the lowest byte).

    Hosts know a plug-in by its class identifiers alone, so an instrument and an effect of one
    project must not share them:
    - an instrument takes the first four bytes of the unique code, as every earlier export did;
    - an effect takes four letters of its own (the first upper-case), made from those four bytes
      alone: the same project always gives the same effect code, and it is never the
      instrument's.

    Every place that builds, shows or compares a plug-in's code asks this function. The effect's
    codes are stored in hosts' sessions: the way they are made never changes. Any thread. */
std::int32_t pluginCodeFor (const juce::String& uniqueCode, PluginKind kind) noexcept;

/** The four characters of a code as the identity record stores it (lowest byte first), for
    showing; a byte that is not a printable ASCII character shows as "?". */
juce::String codeText (std::int32_t code);
}
