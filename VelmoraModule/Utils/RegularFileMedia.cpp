// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RegularFileMedia.h"

#include "Utils/FileSizeLimits.h"
#include "Utils/RegularFile.h"

#include <new>

namespace Velmora::Platform
{
std::unique_ptr<juce::AudioFormatReader> createReaderFor (juce::AudioFormatManager& formats, const juce::File& file)
{
    std::unique_ptr<RegularFileStream> stream;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        if (stream == nullptr && (stream = openRegularFile (file)) == nullptr)
            return {};

        // A format that refuses the file leaves the stream to the next one, from its start.
        if (auto* reader = format->createReaderFor (stream.get(), false))
        {
            stream.release();
            return std::unique_ptr<juce::AudioFormatReader> (reader);
        }

        if (! stream->setPosition (0))
            stream.reset();
    }

    return {};
}

juce::Image loadImage (const juce::File& file)
{
    // Some decoders take the whole stream into memory first: the file is read whole, under the
    // images' limit, so a larger file is refused unread.
    try
    {
        if (const auto whole = readWholeFile (file, FileSizeLimits::image); whole.wasRead() && ! whole.bytes.isEmpty())
            return juce::ImageFileFormat::loadFrom (whole.bytes.getData(), whole.bytes.getSize());
    }
    catch (const std::bad_alloc&)
    {
    }

    return {};
}

juce::Image loadCachedImage (const juce::File& file)
{
    const auto hashCode = file.hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hashCode);

    if (image.isNull())
    {
        image = loadImage (file);
        juce::ImageCache::addImageToCache (image, hashCode);
    }

    return image;
}

juce::InputStream* RegularFileSource::createInputStream()
{
    return openRegularFile (file).release();
}

juce::InputStream* RegularFileSource::createInputStreamFor (const juce::String& relatedItemPath)
{
    return openRegularFile (file.getSiblingFile (relatedItemPath)).release();
}
}
