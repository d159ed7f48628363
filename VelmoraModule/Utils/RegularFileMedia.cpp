// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RegularFileMedia.h"

#include "Utils/RegularFile.h"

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
    if (auto stream = openRegularFile (file))
    {
        juce::BufferedInputStream buffered (*stream, 8192);
        return juce::ImageFileFormat::loadFrom (buffered);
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
