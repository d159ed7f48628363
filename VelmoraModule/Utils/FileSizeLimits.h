// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

/** The largest file of each kind that is read whole (`Platform::readWholeFile`): above any file
    of that kind the program makes in ordinary use, so that only a damaged or hostile file meets
    one, and below what would take the machine's memory (or, but for projects, hold the message
    thread for seconds). A larger file is refused by its size, before a byte of it is read, with
    the size and the limit named. The README lists them.

    What the program writes of such a kind is held to the same limit (`fits`, the one rule for
    both): a save whose file would be larger writes nothing, keeps the file there as it was and
    says why (Platform::checkSizeToWrite), so nothing the program saves is a file it then
    refuses to open. */
namespace Velmora::FileSizeLimits
{
    inline constexpr size_t mebibyte = size_t (1) << 20;

    /** Projects, GUI templates, expansion skins and the project tree of a data container:
        their images and fonts are carried inside as Base64 text. A large face (a dozen
        full-size backgrounds, a few dozen film strips, a family of fonts, some of them for
        Chinese or Japanese text) takes several hundred megabytes, and a project with an
        expansion applied carries its own face a second time (the base copy that gives it back):
        close to a gigabyte. Saving or opening one takes some three times its size in memory
        beside the open project (four where one picture is most of it), and tens of seconds. */
    inline constexpr size_t project = 1024 * mebibyte;

    /** An expansion's preset: one preset with its layers and samples (a few hundred bytes
        each, tens of thousands of samples in a deeply sampled instrument). */
    inline constexpr size_t preset = 64 * mebibyte;

    /** The program's settings (`VelmoraAppData.xml`), the audio device setup, an expansion's
        metadata and the export service's settings: a few kilobytes each. */
    inline constexpr size_t settings = 16 * mebibyte;

    /** An FX chain preset: 46 numbers in a few kilobytes. */
    inline constexpr size_t fxPreset = mebibyte;

    /** A font file (the largest families take some tens of megabytes). */
    inline constexpr size_t font = 256 * mebibyte;

    /** An image file (a photograph of many megapixels takes some tens of megabytes). */
    inline constexpr size_t image = 256 * mebibyte;

    /** The identity record (`PluginInfo.dat`): a few hundred bytes. The processor's reader
        and the factory's take no larger one, so both accept and refuse the same files. */
    inline constexpr size_t identityRecord = mebibyte;

    /** A sample file deciphered as a whole. */
    inline constexpr size_t sample = 4096 * mebibyte;

    /** Whether a file of `size` bytes is one of at most `limit` bytes: the one rule by which
        a reader takes a file (readWholeFile; the tree of a data container) and a writer of
        that kind writes one (Platform::checkSizeToWrite). */
    constexpr bool fits (std::uint64_t size, size_t limit) noexcept
    {
        return size <= (std::uint64_t) limit;
    }

    /** A kind of file the program writes and reads whole, as a writer names it when what it
        would write is larger than the kind's limit: the limit its reader applies, whose limit
        it is in the reader's own words ("projects": "… more than the limit of … for projects")
        and what the user can do about it. */
    struct Kind
    {
        size_t limit;
        const char* kinds;
        const char* remedy;
    };

    inline constexpr Kind projectFiles { project, "projects",
        "Make the design's embedded pictures and fonts smaller or fewer (a smaller background or film strip, "
        "a font file not used), or remove the applied expansion (the project keeps a second copy of the design "
        "while one is applied), and save again" };

    inline constexpr Kind templateFiles { project, "templates",
        "Make the design's embedded pictures and fonts smaller or fewer (a smaller background or film strip, "
        "a font file not used), or save fewer elements as the template" };

    inline constexpr Kind skinFiles { project, "expansion skins",
        "Make the design's embedded pictures and fonts smaller or fewer (a smaller background or film strip, "
        "a font file not used), and add the skin again" };

    inline constexpr Kind containerTrees { project, "the project in a plug-in's data",
        "Make the design's embedded pictures and fonts smaller or fewer (a smaller background or film strip, "
        "a font file not used), and export again" };

    inline constexpr Kind presetFiles { preset, "an expansion's presets",
        "Split the preset's layers or samples over two presets and add them again" };

    inline constexpr Kind settingsFiles { settings, "settings",
        "Remove from the file what the program did not write there, or move it aside to start from the default settings" };

    inline constexpr Kind expansionMetadata { settings, "an expansion's metadata",
        "Give the expansion a shorter name, author, version or description" };

    inline constexpr Kind audioSetup { settings, "the audio device setup",
        "Choose the audio and MIDI devices again in the settings" };

    inline constexpr Kind fxPresetFiles { fxPreset, "FX chain presets",
        "Set the preset's effect values again (one of them holds a long text, not a number) and save again" };
}
