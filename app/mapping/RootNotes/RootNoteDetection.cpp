// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/RootNotes/RootNoteDetection.h"

#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <vector>

namespace RootNoteDetection
{
namespace
{
    const std::regex& noteNamePattern()
    {
        // Compiled once; matched only from a position where a note name may start.
        static const std::regex pattern ("[A-Ga-g][#bB]?-?\\d{1,2}", std::regex::ECMAScript);
        return pattern;
    }

    bool isNoteLetter (juce::juce_wchar c) noexcept
    {
        return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g');
    }

    /** A lower-case letter right after another letter belongs to a word ("Snare02", "Pad01"). */
    bool mayStartNoteName (const juce::String& text, int index)
    {
        const auto c = text[index];

        if (! isNoteLetter (c))
            return false;

        return juce::CharacterFunctions::isUpperCase (c) || index == 0
               || ! juce::CharacterFunctions::isLetter (text[index - 1]);
    }

    int pitchClassOf (char letter) noexcept
    {
        switch (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) letter))
        {
            case 'C': return 0;
            case 'D': return 2;
            case 'E': return 4;
            case 'F': return 5;
            case 'G': return 7;
            case 'A': return 9;
            case 'B': return 11;
            default:  return -1;
        }
    }

    /** Reads a signed decimal int the way std::stoi does; false without digits or out of range. */
    bool readInt (const std::string& text, int& value)
    {
        errno = 0;
        char* end = nullptr;
        const auto parsed = std::strtol (text.c_str(), &end, 10);

        if (end == text.c_str() || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
            return false;

        value = (int) parsed;
        return true;
    }

    /** Finds the positions in the first `numSamples` samples where the channel average
        changes sign with a magnitude above the noise threshold. Reads in blocks of bounded
        size, so a header claiming thousands of channels costs no more memory than a stereo
        file. False when the file cannot be read. */
    bool findZeroCrossings (juce::AudioFormatReader& reader, int numSamples, std::vector<int>& crossings)
    {
        constexpr float minimumMagnitude = 0.05f;
        constexpr int maxValuesPerBlock = 1 << 18;

        const auto numChannels = juce::jmax (1, (int) reader.numChannels);
        const auto blockLength = juce::jmax (1, maxValuesPerBlock / numChannels);
        const auto scale = 1.0f / (float) numChannels;
        juce::AudioBuffer<float> block (numChannels, blockLength);
        bool isPositive = false;

        for (juce::int64 start = 0; start < numSamples; start += blockLength)
        {
            const auto length = (int) juce::jmin ((juce::int64) blockLength, numSamples - start);

            if (! reader.read (&block, 0, length, start, true, numChannels > 1))
                return false;

            for (int i = 0; i < length; ++i)
            {
                float sample = block.getSample (0, i);

                if (numChannels > 1)
                {
                    for (int channel = 1; channel < numChannels; ++channel)
                        sample += block.getSample (channel, i);

                    sample *= scale;
                }

                const auto position = (int) start + i;
                const bool candidate = sample > 0.0f;

                if (position == 0)
                    isPositive = candidate;
                else if (candidate != isPositive && std::abs (sample) > minimumMagnitude)
                {
                    isPositive = candidate;
                    crossings.push_back (position);
                }
            }
        }

        return true;
    }
}

int parseRootNote (const juce::String& text)
{
    if (text.isEmpty())
        return -1;

    for (int index = 0; index < text.length(); ++index)
    {
        if (! mayStartNoteName (text, index))
            continue;

        // A note name is at most five characters ("Db-12"); look no further than that.
        const auto candidate = text.substring (index, index + 5).toStdString();
        std::smatch match;

        if (std::regex_search (candidate, match, noteNamePattern(), std::regex_constants::match_continuous))
            return noteNameToMidiNote (match.str());
    }

    return -1;
}

int noteNameToMidiNote (const std::string& noteName)
{
    if (noteName.size() < 2)
        return -1;

    auto pitchClass = pitchClassOf (noteName[0]);

    if (pitchClass < 0)
        return -1;

    size_t octaveStart = 1;
    const auto accidental = noteName[1];

    if (accidental == '#' || accidental == 'b' || accidental == 'B')
    {
        if (noteName.size() < 3)
            return -1;

        pitchClass += accidental == '#' ? 1 : -1;
        octaveStart = 2;
    }

    int octave = 0;

    // Octaves beyond -3 to 11 hold no note even after an accidental moved them by one.
    if (! readInt (noteName.substr (octaveStart), octave) || octave < -3 || octave > 11)
        return -1;

    if (pitchClass < 0)         // C flat: B of the octave below
    {
        pitchClass = 11;
        --octave;
    }
    else if (pitchClass > 11)   // B sharp: C of the octave above
    {
        pitchClass = 0;
        ++octave;
    }

    // C-2 is note 0; octaves -2 to 10 are the only ones that can hold a MIDI note.
    if (octave < -2 || octave > 10)
        return -1;

    const auto note = (octave + 2) * 12 + pitchClass;
    return note <= 127 ? note : -1;
}

int detectRootNoteFromAudio (const juce::File& file)
{
    if (! Velmora::Platform::isRegularFile (file))
        return -1;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = Velmora::Platform::createReaderFor (formats, file);

    if (reader == nullptr || reader->lengthInSamples <= 1)
        return -1;

    // The rate counts in whole hertz. Kept as a double: a damaged header may hold a rate or a
    // length no int can take.
    const auto sampleRate = std::trunc (reader->sampleRate);

    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return -1;

    auto windowLength = std::trunc (reader->sampleRate * 0.5);

    if (windowLength < 3.0)
        windowLength = 2.0;

    const auto numSamples = (int) juce::jmin (windowLength, (double) reader->lengthInSamples, (double) INT_MAX);
    std::vector<int> crossings;

    if (! findZeroCrossings (*reader, numSamples, crossings) || crossings.size() < 8)
        return -1;

    // A full period spans three crossings: j to j + 2.
    std::vector<int> periods;

    for (size_t j = 0; j + 2 < crossings.size(); j += 2)
        if (const auto period = crossings[j + 2] - crossings[j]; period > 0)
            periods.push_back (period);

    if (periods.empty())
        return -1;

    std::sort (periods.begin(), periods.end());
    const auto period = periods[periods.size() / 2];
    const auto frequencyHz = sampleRate / (double) period;

    if (! std::isfinite (frequencyHz) || frequencyHz <= 50.0 || frequencyHz >= 2000.0)
        return -1;

    // nearbyint rounds a value exactly halfway to the even neighbour.
    const auto note = std::nearbyint (12.0 * std::log2 (frequencyHz / 440.0) + 69.0);
    return juce::jlimit (0, 127, (int) note);
}
}
