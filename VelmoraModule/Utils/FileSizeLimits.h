// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

/** The largest file of each kind that is read whole (`Platform::readWholeFile`): far above any
    real file of that kind, so that only a damaged or hostile file meets one, and far below what
    would hold the message thread for seconds or take the machine's memory. A larger file is
    refused by its size, before a byte of it is read, with the size and the limit named. The
    README lists them. */
namespace Velmora::FileSizeLimits
{
    inline constexpr size_t mebibyte = size_t (1) << 20;

    /** Projects, GUI templates, expansion skins and the project tree of a data container:
        their images and fonts are carried inside as text, which takes a large design to tens
        of megabytes. */
    inline constexpr size_t project = 512 * mebibyte;

    /** An expansion's preset: one preset with its layers and samples. */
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
}
