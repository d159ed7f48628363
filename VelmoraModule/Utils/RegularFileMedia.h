// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

/** Audio and images read from files a user or a document names, each opened through
    Platform::openFile (Utils/RegularFile): never by name in the framework's own calls, which
    would wait on a named pipe put there since the file was looked at. Any thread but the audio
    thread. */
namespace Velmora::Platform
{
    /** As the framework's AudioFormatManager::createReaderFor (File): each format that takes
        the file's extension tries the file in turn; null when none reads it, or when no regular
        file is there. */
    std::unique_ptr<juce::AudioFormatReader> createReaderFor (juce::AudioFormatManager& formats, const juce::File& file);

    /** As the framework's ImageFileFormat::loadFrom (File): an invalid image when none, when
        the file is larger than any image (FileSizeLimits::image; refused unread) and when there
        is no memory for it. */
    juce::Image loadImage (const juce::File& file);

    /** As the framework's ImageCache::getFromFile: decoded once, kept in the framework's image
        cache under the file's path, and shared by later loads of the same path. */
    juce::Image loadCachedImage (const juce::File& file);

    /** A framework input source over a file (for a thumbnail), opened as above each time it is
        read. Its hash is made of the path alone, not the file's time. */
    class RegularFileSource final : public juce::InputSource
    {
    public:
        explicit RegularFileSource (const juce::File& file) : file (file) {}

        juce::InputStream* createInputStream() override;
        juce::InputStream* createInputStreamFor (const juce::String& relatedItemPath) override;
        juce::int64 hashCode() const override { return file.hashCode64(); }

    private:
        juce::File file;
    };
}
