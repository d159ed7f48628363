// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes the framework's parts take as UTF-8 (String::fromUTF8) are read strictly in every
// binary: UTF-8 as it is, anything else as Windows-1252. Seen here through a WAV file's
// broadcast description, which other programs write in their own code page, and through the
// texts of another program's selection, which the framework reads only so far.
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace FrameworkTextsTests
{
namespace
{
    /** A short WAV file whose broadcast description holds `description`, byte for byte. */
    juce::MemoryBlock wavDescribedAs (const std::string& description)
    {
        // Written by the framework with a placeholder of the same length, then patched.
        const std::string placeholder (description.size(), 'Q');
        juce::MemoryBlock bytes;

        {
            auto metadata = juce::WavAudioFormat::createBWAVMetadata (placeholder, "Velmora", "", juce::Time(), 0, "");
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                new juce::MemoryOutputStream (bytes, false), 44100.0, 1, 16, metadata, 0));
            juce::AudioBuffer<float> silence (1, 16);
            silence.clear();
            writer->writeFromAudioSampleBuffer (silence, 0, 16);
        }

        auto* data = static_cast<char*> (bytes.getData());
        const auto* found = std::search (data, data + bytes.getSize(), placeholder.begin(), placeholder.end());

        if (found != data + bytes.getSize())
            std::memcpy (data + (found - data), description.data(), description.size());

        return bytes;
    }
}

TEST (FrameworkTexts, BytesTakenAsUtf8ThatAreNotAreReadAsWindows1252)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        const char* expected;   ///< UTF-8
    };

    const Case cases[] {
        { "UTF-8", "Fl\xC3\xBCgel \xE2\x99\xAB", "Fl\xC3\xBCgel \xE2\x99\xAB" },
        { "Latin-1", "Fl\xFCgel caf\xE9", "Fl\xC3\xBCgel caf\xC3\xA9" },
        { "Windows-1252", "20\x80 \x93quoted\x94", "20\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D" },
        { "a lead byte at the end", "Kick \xF0", "Kick \xC3\xB0" },
        { "an overlong NUL", "a\xC0\x80z", "a\xC3\x80\xE2\x82\xACz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto wav = wavDescribedAs (c.bytes);
        std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (wav, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::bwavDescription], juce::String (juce::CharPointer_UTF8 (c.expected)));
    }
}

// The framework reads another program's selection up to 400,000 bytes: a longer text arrives
// cut there, possibly inside a character. Only that character is lost; a text handed over
// whole that ends inside a character is still no UTF-8.
TEST (FrameworkTexts, ATextCutWhereASelectionIsReadLosesOnlyItsCutLastCharacter)
{
    constexpr size_t limit = 400000;

    const auto repeated = [] (const std::string& unit, size_t bytes)
    {
        std::string text;

        while (text.size() < bytes)
            text += unit;

        return text.substr (0, bytes);
    };

    const std::string kanji ("\xE6\x97\xA5"), emoji ("\xF0\x9F\x8E\xB9");
    const std::string kanjiAs1252 ("\xC3\xA6\xE2\x80\x94\xC2\xA5");   // its bytes read as Windows-1252
    const auto kanjiAtLimit = repeated (kanji, limit);           // the last one cut after its first byte
    const auto asciiThenEmoji = std::string (limit - 2, 'a') + emoji.substr (0, 2);

    struct Case
    {
        const char* label;
        std::string bytes;
        std::string expected;   ///< UTF-8
    };

    const Case cases[] {
        { "cut inside a three-byte character", kanjiAtLimit, kanjiAtLimit.substr (0, limit - 1) },
        { "cut inside a four-byte character", asciiThenEmoji, std::string (limit - 2, 'a') },
        { "ending on a whole character at the limit", repeated (kanji, limit - 1) + "z", repeated (kanji, limit - 1) + "z" },
        { "shorter, ending inside a character", repeated (kanji, 3001), repeated (kanjiAs1252, 1000 * 7) + "\xC3\xA6" },
        { "at the limit, ending in a byte no character begins with", std::string (limit - 1, 'a') + "\xFF", std::string (limit - 1, 'a') + "\xC3\xBF" },
        { "at the limit, cut inside a surrogate", std::string (limit - 2, 'a') + "\xED\xA0", std::string (limit - 2, 'a') + "\xC3\xAD\xC2\xA0" },
        { "at the limit, a stray byte before the cut", "\xE9z" + repeated (kanji, limit - 2),
          "\xC3\xA9z" + repeated (kanjiAs1252, (limit - 2) / 3 * 7) + "\xC3\xA6\xE2\x80\x94" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto text = juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size());
        EXPECT_TRUE (text.toStdString() == c.expected) << "got " << text.getNumBytesAsUTF8() << " bytes, expected " << c.expected.size();
    }
}
}
