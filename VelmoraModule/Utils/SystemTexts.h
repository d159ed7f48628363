// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The texts the system hands a program or plug-in, checked before any string is made of them:
    the variables, the working folder, the targets of links, the binary's own path, the
    descriptions of audio devices and the user's folders file.

    The framework makes strings of such bytes as they are, and a string of bytes that are not
    valid UTF-8 (a Latin-1 name from another system, an overlong form) is written past the end
    of its block. Every binary that links this module, plug-ins and fuzz targets included, is
    linked with `-Wl,--wrap=` for the calls those bytes come from (cmake/VelmoraSystemTexts.cmake),
    so the framework's calls, and ours, land in the wrappers of SystemTexts.cpp:
    - getenv: a value that is not UTF-8 reads as unset;
    - getcwd: a working folder that is not UTF-8 reads as the home folder;
    - readlink: a target that is not UTF-8 reads as no link, so the path is read through;
    - dladdr: the program's own file is named "/proc/self/exe", which the framework resolves
      through readlink (the name it was called by is whatever its caller chose); a module's
      file name that is not UTF-8 reads as empty;
    - snd_device_name_get_hint (ALSA): a device's name, description or direction that is not
      UTF-8 reads as missing;
    - juce::File::getSpecialLocation: the user folders that ~/.config/user-dirs.dirs names are
      read from it strictly (a line that is not UTF-8 counts as unset: the default folder), for
      the framework's own callers too (its file browser, its settings files) and ours;
    - juce::String::fromUTF8, as every part of the framework but its core calls it (the core's
      own calls are inside one object and never reach a wrapper): bytes that are not valid
      UTF-8 (Utf8::isValid, up to a NUL byte) are read as Windows-1252 (TextFile), the rest as
      the framework reads them. A text of exactly 400,000 bytes, where the framework stops
      reading a selection, loses only a character cut short at its very end
      (Utf8::lengthOfWholeCharacters) and is read as UTF-8 when the rest is; a shorter text
      ending inside a character was handed over whole and is not UTF-8. That is the text of
      the clipboard and of the primary selection
      as every text editor pastes it (the framework's own rows, its file browser's boxes, the
      installer's and the plug-ins' editors alike), a WAV file's broadcast description, and
      our own calls (whose texts a strict reader has already checked);
    - juce::String::createStringFromData, as the framework's parts outside its core call it (a
      WAV file's INFO texts): text behind a UTF-16 byte-order mark as the framework reads it,
      any other (after a UTF-8 byte-order mark) by the rule of fromUTF8 above;
    - juce::MemoryBlock::toString and juce::URL::removeEscapeChars, through which the framework
      makes the paths of files dropped from another program: bytes that are not UTF-8 are
      written as %XX, and escapes that decode to such bytes (or to a zero byte) stay as they
      were, so such a path names nothing and its drop target refuses it by name (DroppedPaths).
    Folder listings are closed the same way in FolderListing (readdir).

    Any thread but the audio thread.
*/
namespace Velmora::Platform
{
    /** The path of the binary this code runs in, byte for byte: in a program its own file as
        the system started it (links resolved, read from /proc/self/exe), in a plug-in the
        module's file as the host loaded it. Empty when the system does not say (no /proc, as
        in a container or chroot without it). */
    std::string getOwnPathBytes();

    /** Whether getOwnPathBytes names the binary in valid UTF-8. When it does not (its bytes
        are not UTF-8, or the system does not say), no string names the binary or anything
        beside it: the program and the installer stop before the framework starts, and a
        plug-in keeps its default identity and reads nothing beside itself or its host
        (getRunningModuleFile gives no file). */
    bool isOwnPathText();
}
