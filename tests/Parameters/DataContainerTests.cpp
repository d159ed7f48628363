// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Dadaduzo.h"
#include "Parameters/DadaduzoChunks.h"
#include "Parameters/DadaduzoReader.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Sampler/SampleTexts.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/GrowthRatio.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"
#include "Utils/StatefulXOR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace DataContainerTests
{
namespace
{
using Bytes = std::vector<std::uint8_t>;
using Dadaduzo::ChunkID;

// Reads the whole file in one go and copies it into a vector, so that two states of a container
// can be compared with `==`. The result of the load isn't checked: a file that could not be read
// shows up as an empty vector, and so as a mismatch in the comparing test.
Bytes fileBytes (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (p, p + block.getSize());
}

// The helper returns void because ASSERT_TRUE needs that. A failed write marks the running test as
// failed but leaves only this helper, so the caller still goes on to its next line.
void writeBytes (const juce::File& f, const Bytes& bytes)
{
    ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
}

// Writes the lowest `width` bytes of `value`, least significant first: 0x12345678 with width 4
// becomes 78 56 34 12. Higher bytes are dropped without notice, and `width` must not exceed 8,
// since a shift by 64 or more is undefined for a 64-bit value.
void appendLE (Bytes& out, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

std::string readAll (juce::InputStream& in)
{
    std::string out;
    char buffer[977];   // an odd size, so reads never line up with anything

    // The loop ends at the first read that returns nothing or an error. The guard bounds it at a
    // million reads of up to 977 bytes, so a stream that keeps delivering data ends the helper
    // with a wrong text instead of hanging the test run.
    for (int guard = 0; guard < 1'000'000; ++guard)
    {
        const auto n = in.read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            break;
        out.append (buffer, (size_t) n);
    }

    return out;
}

/** One chunk of a hand-made container; `size` overrides the stored size to fake damage. */
struct ChunkPlan
{
    ChunkID id;
    juce::int64 uid;
    std::string data;
    // Left empty, the stored size is worked out from `data`. It counts the 8 bytes of the unique
    // ID as well, so "alpha" is stored with size 13. Setting it changes the number in the header
    // but not the bytes that follow.
    std::optional<juce::int64> size = {};
};

/** Builds container bytes exactly as the format says, one cipher step per enciphered byte. */
Bytes buildContainer (const std::vector<ChunkPlan>& chunks, std::uint32_t state = 0x9e3779b9u)
{
    Bytes out;

    for (const auto& c : chunks)
    {
        // The start state goes in unenciphered ahead of the chunk. A scan needs it to decipher the
        // rest of the header, and because each chunk carries its own, a container can continue
        // with a state unrelated to the chunk before.
        appendLE (out, state, 4);

        Bytes body;
        appendLE (body, (std::uint32_t) (std::int32_t) c.id, 4);
        // The size is measured from the end of this field, so the next chunk starts at this
        // chunk's offset + 4 + 4 + 8 + size. A first chunk with 5 bytes of data has size 13 and is
        // followed by a chunk at offset 29.
        appendLE (body, (std::uint64_t) c.size.value_or ((juce::int64) c.data.size() + 8), 8);
        appendLE (body, (std::uint64_t) c.uid, 8);
        body.insert (body.end(), c.data.begin(), c.data.end());

        // One keystream runs over identifier, size, unique ID and data without a break. It starts
        // at the first byte after the plain state, which isn't itself enciphered.
        Crypto::StatefulXOR cipher;
        cipher.init (state);
        for (auto& b : body)
            b ^= cipher.advance();

        // The state left after the last data byte becomes the plain state of the next chunk.
        // `advance` takes no input, so this depends on the start state and the number of
        // enciphered bytes, not on what those bytes are.
        state = cipher.getState();
        out.insert (out.end(), body.begin(), body.end());
    }

    return out;
}

// Keeps "not there" apart from "there but empty": a missing chunk gives nullopt, while a chunk
// without data gives an empty string. Tests compare the optional directly and so check both at
// once.
std::optional<std::string> lookUp (Dadaduzo::Reader& reader, ChunkID id, juce::int64 uid)
{
    if (auto stream = reader.findChunk (id, uid))
        return readAll (*stream);

    return std::nullopt;
}

/** A memory stream that records every position it is moved to and notes reads past its end. */
class RecordingStream : public juce::InputStream
{
public:
    // The memory stream is told not to copy, so `bytes` has to outlive this object.
    explicit RecordingStream (const Bytes& bytes) : memory (bytes.data(), bytes.size(), false) {}

    juce::int64 getTotalLength() override { return memory.getTotalLength(); }
    bool isExhausted() override { return memory.isExhausted(); }
    juce::int64 getPosition() override { return memory.getPosition(); }

    bool setPosition (juce::int64 p) override
    {
        // The requested position is noted before it is passed on, so a jump to an impossible place
        // is recorded too, whatever the memory stream then makes of it.
        positions.push_back (p);
        return memory.setPosition (p);
    }

    int read (void* dest, int maxBytes) override
    {
        // Judges the request, not the result: asking for 24 bytes with 10 left sets the flag even
        // though the memory stream would just return 10. Code under test therefore has to check
        // the remaining length before it reads.
        if (memory.getPosition() + maxBytes > memory.getTotalLength())
            readPastEnd = true;
        return memory.read (dest, maxBytes);
    }

    std::vector<juce::int64> positions;
    bool readPastEnd = false;

private:
    juce::MemoryInputStream memory;
};

//==============================================================================
// Audio fixtures: deterministic noise over a sine, with full-scale extremes in it.
struct AudioShape
{
    // Has to stay below 32: `writeWav` computes the largest sample value as (1 << (bits - 1)) - 1
    // in an int and shifts samples up by 32 - bits.
    int bits = 24;
    int channels = 2;
    int frames = 4800;
    double sampleRate = 48000.0;
};

// Writes a WAV file that depends on nothing but `shape` and `seed`, so a test can create it again
// or tell two files apart by seed. It returns a value and so can't use ASSERT: problems are
// reported with EXPECT and the file is returned regardless. The writer is destroyed on return,
// which completes the file's header.
juce::File writeWav (const juce::File& file, const AudioShape& shape, unsigned seed = 1)
{
    file.getParentDirectory().createDirectory();
    // A JUCE file output stream starts at the end of an existing file. Without the delete, a
    // second call for the same path would append a new WAV to the old one.
    file.deleteFile();

    juce::WavAudioFormat wav;
    auto out = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), shape.sampleRate,
                                                                          (unsigned) shape.channels, shape.bits, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer == nullptr)
        return file;
    // The writer owns the stream once it has been created successfully. Releasing it earlier would
    // leak it on the failure path above, and not releasing it would delete it twice.
    out.release();

    std::mt19937 rng (seed);
    // JUCE's integer writer takes samples left-justified in 32 bits. For 16 bits the shift is 16
    // and the largest value 32767; for 24 bits they are 8 and 8388607.
    const auto shift = 32 - shape.bits;
    const auto maxValue = (1 << (shape.bits - 1)) - 1;
    std::vector<std::vector<int>> data ((size_t) shape.channels, std::vector<int> ((size_t) shape.frames));

    for (int ch = 0; ch < shape.channels; ++ch)
        for (int i = 0; i < shape.frames; ++i)
        {
            // The frequency grows with the channel number, so swapped channels are noticed. The
            // sine reaches 80 % of full scale and the noise adds -100 to 100, which leaves the
            // extremes to the two frames set below.
            const auto sine = std::sin (0.01 * i * (ch + 1)) * 0.8 * maxValue;
            const auto noise = (int) (rng() % 201) - 100;
            auto v = juce::jlimit (-maxValue - 1, maxValue, (int) sine + noise);
            // Frames 10 and 11 get the highest and the lowest value the depth can hold, where
            // scaling or rounding faults show first. A shape needs at least 12 frames to contain
            // both.
            if (i == 10) v = maxValue;
            if (i == 11) v = -maxValue - 1;
            // The shift is done on an unsigned value because shifting a negative int left isn't
            // portable. At 16 bits, -32768 becomes 0x80000000, the lowest 32-bit sample.
            data[(size_t) ch][(size_t) i] = (int) ((unsigned) v << shift);
        }

    std::vector<const int*> pointers;
    for (auto& d : data)
        pointers.push_back (d.data());
    // JUCE finds the end of the channel list by this null pointer, not by a count.
    pointers.push_back (nullptr);

    EXPECT_TRUE (writer->write (pointers.data(), shape.frames));
    return file;
}

struct Decoded
{
    juce::String formatName;
    double sampleRate = 0;
    juce::AudioBuffer<float> audio;
};

// Takes over the stream and lets JUCE recognise the format from the content, so `formatName` tells
// what was really stored. A null stream, as a failed lookup returns, and data that no format
// accepts both give nullopt, which lets callers pass a lookup's result straight in.
std::optional<Decoded> decode (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return std::nullopt;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        return std::nullopt;

    Decoded d;
    d.formatName = reader->getFormatName();
    d.sampleRate = reader->sampleRate;
    // The lengths are narrowed to int, which suits the short fixtures here. The buffer is sized
    // from the length the reader reports, so a file whose header claims far more frames than it
    // has would ask for that much memory.
    d.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&d.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return d;
}

std::optional<Decoded> decode (const juce::File& file)
{
    // A file that can't be opened yields a null stream, which the other overload turns into
    // nullopt.
    return decode (std::unique_ptr<juce::InputStream> (file.createInputStream()));
}

//==============================================================================
// Project trees with samples.
juce::ValueTree sampleNode (const juce::String& storedPath, const juce::String& name)
{
    juce::ValueTree s ("SAMPLE");
    s.setProperty ("sampleName", name, nullptr);
    // This text, exactly as given, is what the container's sample key is computed from. The name
    // is only used for display and has no part in the lookup.
    s.setProperty ("sampleFilePath", storedPath, nullptr);
    return s;
}

using Layers = std::vector<std::vector<juce::String>>;

/** VELMORA_STATE > INSTRUMENT > presets > layers > samples, from nested lists of paths. */
juce::ValueTree projectWith (const std::vector<Layers>& presets)
{
    juce::ValueTree root ("VELMORA_STATE");
    juce::ValueTree instrument ("INSTRUMENT");
    // A ValueTree is a handle to shared data, so presets added to `instrument` further down appear
    // under `root` although it was attached while still empty.
    root.addChild (instrument, -1, nullptr);
    root.addChild (juce::ValueTree ("GUI"), -1, nullptr);

    for (const auto& layers : presets)
    {
        juce::ValueTree preset ("PRESET");
        // Gives each preset a child that isn't a layer, ahead of the layers. An export that took
        // children by position instead of by type would trip over it.
        preset.addChild (juce::ValueTree ("visualEQState"), -1, nullptr);

        for (const auto& samples : layers)
        {
            juce::ValueTree layer ("LAYER");
            for (const auto& path : samples)
                layer.addChild (sampleNode (path, Velmora::Platform::fileNameOfStoredPath (path)), -1, nullptr);
            preset.addChild (layer, -1, nullptr);
        }

        instrument.addChild (preset, -1, nullptr);
    }

    return root;
}

juce::ValueTree projectWithOne (const juce::String& path)
{
    // The smallest project with a sample in it: one preset holding one layer holding this one
    // path.
    return projectWith ({ Layers { std::vector<juce::String> { path } } });
}

/** Asks a writer to stop once `seconds` have passed: a writer that would wait for ever ends as
    cancelled, and the test fails instead of hanging. */
std::function<bool()> stopAfter (int seconds)
{
    // The time starts to run here, when the function is made, and not at the first poll. The end
    // point is captured by value, so the returned function can be copied and outlive this call,
    // and the steady clock keeps it independent of changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    return [end] { return std::chrono::steady_clock::now() > end; };
}

/** A container writer whose sample encodings call `raise` once one would grow past `limit`
    bytes: where a real encoding that runs out of memory throws. */
class ThrowingWriter : public Dadaduzo::Writer
{
public:
    // `raiseToUse` is expected to throw. If it returned normally, the write that went past the
    // limit would simply be carried out.
    ThrowingWriter (std::function<void()> raiseToUse, juce::int64 limitToUse)
        : raise (std::move (raiseToUse)), limit (limitToUse)
    {
    }

protected:
    std::unique_ptr<juce::OutputStream> createSampleOutput (juce::MemoryBlock& block) const override
    {
        // The output keeps a reference to this writer for its limit and its function, so it must
        // not outlive the writer.
        return std::make_unique<Output> (block, *this);
    }

private:
    struct Output : juce::MemoryOutputStream
    {
        // The `false` makes the stream replace what the block held instead of appending to it, so
        // the position checked in `write` counts the bytes of this encoding alone.
        Output (juce::MemoryBlock& block, const ThrowingWriter& w) : juce::MemoryOutputStream (block, false), owner (w) {}

        bool write (const void* data, size_t numBytes) override
        {
            // Checked before the bytes are stored, so the write that crosses the line throws and
            // leaves the block as it was. Reaching the limit exactly is still allowed: with 16384,
            // a write that ends at byte 16384 passes.
            if (getPosition() + (juce::int64) numBytes > owner.limit)
                owner.raise();

            return juce::MemoryOutputStream::write (data, numBytes);
        }

        const ThrowingWriter& owner;
    };

    std::function<void()> raise;
    juce::int64 limit;
};

/** Every chunk header of a container file, in file order. */
std::vector<Dadaduzo::Chunks::Header> scanHeaders (const juce::File& container)
{
    std::vector<Dadaduzo::Chunks::Header> headers;
    juce::FileInputStream in (container);
    juce::int64 offset = 0;

    // Starts at offset 0 and follows each header to the next. The walk ends at the first offset
    // where no header can be read, which is the end of an intact file but also the first damaged
    // chunk, so a test that counts headers also learns whether the file is whole up to there.
    while (auto h = Dadaduzo::Chunks::readHeader (in, offset, in.getTotalLength()))
    {
        headers.push_back (*h);
        offset = h->getNextOffset();
    }

    return headers;
}
}

//==============================================================================
TEST (DataContainer, UniqueIDHashesCodePointsWithSlashesUnified)
{
    struct Case { const char* label; juce::String text; juce::int64 expected; };
    // The hash multiplies by 101 and adds the next code point, starting from 0. For "abc": 97,
    // then 97 * 101 + 98 = 9895, then 9895 * 101 + 99 = 999494. The two UTF-8 bytes C3 A9 are the
    // single code point 233 and count once.
    const Case cases[] = {
        { "empty", "", 0 },
        { "one letter", "a", 97 },
        { "abc", "abc", 999494 },
        { "backslash counts as slash", "a\\b", (97 * 101 + '/') * 101 + 'b' },
        { "code points, not UTF-8 bytes", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 233 },
        // 101^10 exceeds 2^64: the value wraps instead of saturating or going wrong-signed.
        { "wraps modulo 2^64", "zzzzzzzzzzz", [] { std::uint64_t v = 0; for (int i = 0; i < 11; ++i) v = v * 101 + 'z'; return (juce::int64) v; }() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (Dadaduzo::getUniqueID (c.text), c.expected);
    }

    // A project saved with Windows separators must lead to the same key as one saved with forward
    // slashes, or its samples would not be found in the container.
    EXPECT_EQ (Dadaduzo::getUniqueID ("C:\\Samples\\Piano\\C4.wav"), Dadaduzo::getUniqueID ("C:/Samples/Piano/C4.wav"));
}

// Pins the file format down byte by byte. A change that this test notices makes containers already
// written unreadable, even if writer and reader still agree with each other.
TEST (DataContainer, ChunkBytesAreLaidOutExactly)
{
    Velmora::Testing::TempFolder temp;
    const auto file = temp / "layout.rom";
    const std::uint32_t start = 0x12345678u;

    // The two trees serialise to different lengths, 4 and 5 bytes, so a writer that restarted the
    // keystream for the second chunk, or stepped it by a wrong count, would produce different
    // bytes.
    const juce::ValueTree first ("T"), second ("UV");
    juce::MemoryOutputStream firstData, secondData;
    first.writeToStream (firstData);
    second.writeToStream (secondData);
    ASSERT_EQ (firstData.getDataSize(), 4u);   // "T\0", no properties, no children

    Dadaduzo::Writer writer;
    ASSERT_TRUE (writer.open (file, start, false));
    ASSERT_TRUE (writer.addInstrument (first));
    ASSERT_TRUE (writer.addInstrument (second));

    // Expected bytes built by hand: plain state, then identifier, size, unique ID and data
    // XORed byte by byte with the keystream; the second chunk starts where the first ended.
    Bytes expected;
    std::uint32_t state = start;

    for (const auto* data : { &firstData, &secondData })
    {
        appendLE (expected, state, 4);
        Bytes body;
        // An instrument chunk has identifier 1 and unique ID 0. Its size is the tree's length plus
        // 8 for the unique ID: 12 for the first chunk and 13 for the second.
        appendLE (body, 1, 4);
        appendLE (body, data->getDataSize() + 8, 8);
        appendLE (body, 0, 8);
        const auto* p = static_cast<const std::uint8_t*> (data->getData());
        body.insert (body.end(), p, p + data->getDataSize());

        Crypto::StatefulXOR cipher;
        cipher.init (state);
        for (auto& b : body)
            b ^= cipher.advance();
        state = cipher.getState();
        expected.insert (expected.end(), body.begin(), body.end());
    }

    EXPECT_EQ (fileBytes (file), expected);
    // Two headers of 24 bytes (4 state, 4 identifier, 8 size, 8 unique ID) and the data make 57
    // bytes. This also guards against a fault shared by `fileBytes` on one side and the hand-built
    // bytes on the other.
    EXPECT_EQ (fileBytes (file).size(), 24u + 4u + 24u + 5u);
    // The writer has to hold the state that follows the last byte written, since that is what the
    // next chunk begins with.
    EXPECT_EQ (writer.getState(), state);
}

TEST (DataContainer, LookupsFindTheFirstChunkWithBothKeys)
{
    using Expect = std::optional<std::string>;
    // In the tables below, `{}` as the expected value means that no chunk may be found, while ""
    // means a chunk that is found and has no data.
    struct Lookup { ChunkID id; juce::int64 uid; Expect expected; };
    struct Case { const char* label; std::vector<ChunkPlan> chunks; std::vector<Lookup> lookups; };

    // Most cases ask for a later chunk first and then for an earlier one. A lookup must find
    // chunks the scan has already passed, and must not settle for a chunk in which just one of the
    // two keys matches.
    const Case cases[] = {
        { "empty container", {},
          { { ChunkID::Instrument, 0, {} }, { ChunkID::Sample, 1, {} } } },
        { "unique ID differs, scan goes on",
          { { ChunkID::Sample, 1, "one" }, { ChunkID::Sample, 2, "two" } },
          { { ChunkID::Sample, 2, "two" }, { ChunkID::Sample, 1, "one" }, { ChunkID::Sample, 3, {} } } },
        { "identifier differs under the same unique ID",
          { { ChunkID::Image, 5, "picture" }, { ChunkID::Sample, 5, "sound" } },
          { { ChunkID::Sample, 5, "sound" }, { ChunkID::Image, 5, "picture" }, { ChunkID::Raw, 5, {} } } },
        { "duplicates: the earlier wins",
          { { ChunkID::Sample, 7, "first" }, { ChunkID::Sample, 7, "second" } },
          { { ChunkID::Sample, 7, "first" } } },
        { "a chunk with no data",
          { { ChunkID::Raw, 3, "" }, { ChunkID::Raw, 4, "after" } },
          { { ChunkID::Raw, 3, "" }, { ChunkID::Raw, 4, "after" } } },
        { "negative unique IDs",
          { { ChunkID::Sample, -42, "minus" }, { ChunkID::Sample, std::numeric_limits<juce::int64>::min(), "lowest" } },
          { { ChunkID::Sample, std::numeric_limits<juce::int64>::min(), "lowest" }, { ChunkID::Sample, -42, "minus" } } },
    };

    Velmora::Testing::TempFolder temp;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The label doubles as the file name, with blanks, colons and commas turned into
        // underscores: "duplicates: the earlier wins" becomes "duplicates__the_earlier_wins.rom".
        // Labels therefore have to be unique and otherwise usable as file names.
        const auto file = temp / (juce::String (c.label).replaceCharacters (" :,", "___") + ".rom");
        writeBytes (file, buildContainer (c.chunks));

        // One reader serves all lookups of a case, so the later ones also test what it keeps from
        // the earlier ones.
        Dadaduzo::Reader reader (file);

        for (const auto& l : c.lookups)
        {
            SCOPED_TRACE ("unique ID " + std::to_string (l.uid));
            EXPECT_EQ (lookUp (reader, l.id, l.uid), l.expected);
        }
    }

    // A chunk without data is just the header: 4 + 4 + 8 + 8 bytes. The damage tests rely on this
    // number for their offsets.
    EXPECT_EQ (buildContainer ({ { ChunkID::Raw, 3, "" } }).size(), 24u);
}

TEST (DataContainer, MissingOrUnreadableFilesGiveNull)
{
    Velmora::Testing::TempFolder temp;

    // A reader that was never given a file has to answer like one whose file is missing, without a
    // crash.
    Dadaduzo::Reader unopened;
    EXPECT_EQ (unopened.findInstrument(), nullptr);

    // The second entry is the temporary folder itself: a path that exists but can't be read as a
    // file, so a check for mere existence would not be enough.
    for (const auto& file : { temp / "does-not-exist.rom", temp.getFile() })
    {
        SCOPED_TRACE (file.getFullPathName());
        Dadaduzo::Reader reader (file);
        EXPECT_EQ (reader.findInstrument(), nullptr);
        EXPECT_EQ (reader.findSample (1), nullptr);
        EXPECT_FALSE (reader.getInstrument().isValid());
    }
}

// Damages a three-chunk container in many ways and checks two things for each: which chunks can
// still be found, and how the scan moves. Chunks ahead of the damage must stay readable. A bad
// size must end the scan, because following it could loop for ever or leave the file.
TEST (DataContainer, DamagedContainersStopTheScanWithoutMovingBack)
{
    const std::string big (100, 'b');
    const std::vector<ChunkPlan> intact { { ChunkID::Sample, 1, "alpha" }, { ChunkID::Sample, 2, big }, { ChunkID::Sample, 3, "gamma" } };
    const auto good = buildContainer (intact);
    // The first chunk takes 24 bytes of header and the 5 of "alpha", so the second starts at 29.
    // With its 100 bytes of data the third starts at 153, and the whole container has 182 bytes.
    const size_t secondChunk = 24 + 5;

    auto withSecondSize = [&] (juce::int64 size)
    {
        // The damaged size is put in before enciphering, so it deciphers to exactly the wanted
        // number. Patching the finished file would give an unpredictable size instead.
        auto chunks = intact;
        chunks[1].size = size;
        return buildContainer (chunks);
    };

    auto cut = [&] (size_t length) { return Bytes (good.begin(), good.begin() + (std::ptrdiff_t) length); };

    auto withGarbageTail = [&]
    {
        auto bytes = good;
        // A fixed seed makes the garbage the same in each run, so a failure can be repeated.
        std::mt19937 rng (7);
        for (int i = 0; i < 200; ++i)
            bytes.push_back ((std::uint8_t) rng());
        return bytes;
    };

    auto garbage = []
    {
        Bytes bytes (4096);
        std::mt19937 rng (11);
        for (auto& b : bytes)
            b = (std::uint8_t) rng();
        return bytes;
    };

    const auto lowest = std::numeric_limits<juce::int64>::min();
    const auto highest = std::numeric_limits<juce::int64>::max();
    // The size with which the second chunk ends exactly at the end of the file: 182 - 29 - 16 =
    // 137, where 16 is what precedes the place sizes are counted from. It is the largest size that
    // is still valid, and one more must be refused.
    const auto exactlyToTheEnd = (juce::int64) (good.size() - secondChunk - 16);

    struct Case { const char* label; Bytes bytes; std::vector<int> found; };
    // A size leads to offset 29 + 16 + size. So -16 leads back to 29, the chunk itself, and -16 -
    // 29 = -45 to offset 0, the first chunk; either would make a trusting scan go round for ever.
    // The lowest and highest sizes would overflow a careless addition. Sizes 0 and 7 have no room
    // for the 8-byte unique ID.
    const Case cases[] = {
        { "intact", good, { 1, 2, 3 } },
        { "cut inside the last chunk's data", cut (good.size() - 1), { 1, 2 } },
        { "cut inside a header", cut (secondChunk + 10), { 1 } },
        { "cut after the plain state", cut (secondChunk + 4), { 1 } },
        { "size pointing back at its own chunk", withSecondSize (-16), { 1 } },
        { "size pointing back at the previous chunk", withSecondSize (-16 - (juce::int64) secondChunk), { 1 } },
        { "lowest size", withSecondSize (lowest), { 1 } },
        { "size 0 (less than the unique ID)", withSecondSize (0), { 1 } },
        { "size 7", withSecondSize (7), { 1 } },
        { "size one past the end", withSecondSize (exactlyToTheEnd + 1), { 1 } },
        { "highest size", withSecondSize (highest), { 1 } },
        { "size that swallows the rest exactly", withSecondSize (exactlyToTheEnd), { 1, 2 } },
        { "garbage after the last chunk", withGarbageTail(), { 1, 2, 3 } },
        { "garbage only", garbage(), {} },
    };

    Velmora::Testing::TempFolder temp;
    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = temp / ("damaged" + juce::String (n++) + ".rom");
        writeBytes (file, c.bytes);

        Dadaduzo::Reader reader (file);

        // The last chunk is asked for first, which sends the scan through the damage before the
        // earlier chunks are wanted. They must still be found after that failure. ID 4 is in no
        // container.
        for (int uid : { 3, 1, 2, 4 })
        {
            SCOPED_TRACE (uid);
            const bool shouldFind = std::find (c.found.begin(), c.found.end(), uid) != c.found.end();
            const auto got = lookUp (reader, ChunkID::Sample, uid);
            EXPECT_EQ (got.has_value(), shouldFind);

            // A chunk whose size swallows the rest holds more than `big`, but starts with it.
            if (got)
            {
                // With size 137 the second chunk has 129 bytes of data: its own 100 and the 29
                // that were the third chunk. Hence the comparison takes the first 100 characters
                // for ID 2 and the first 5 for the other two.
                EXPECT_EQ (got->substr (0, uid == 2 ? big.size() : 5), uid == 1 ? "alpha" : uid == 2 ? big : "gamma");
            }
        }

        EXPECT_FALSE (reader.getInstrument().isValid());

        // The scan itself: positions only grow and nothing is read past the end.
        RecordingStream stream (c.bytes);
        // A fresh index, so the scan starts at the beginning. ID 99 is in none of the containers,
        // which forces the scan as far as it can get.
        Dadaduzo::Chunks::Index index;
        EXPECT_FALSE (index.find (stream, (juce::int64) c.bytes.size(), (std::int32_t) ChunkID::Sample, 99).has_value());
        EXPECT_TRUE (std::is_sorted (stream.positions.begin(), stream.positions.end()));
        EXPECT_FALSE (stream.readPastEnd);
        // A chunk takes at least 24 bytes, so this is the most seeks a scan with one seek per
        // chunk can need. For the intact container it is 182 / 24 + 1 = 8. A scan that crawled
        // ahead byte by byte would pass the sorting check but not this one.
        EXPECT_LE (stream.positions.size(), c.bytes.size() / 24 + 1);
    }
}

TEST (DataContainer, OpenCreatesEmptiesOrAppends)
{
    Velmora::Testing::TempFolder temp;
    // Neither folder exists yet, so `open` has to create both.
    const auto file = temp / "deep/er/PluginData.rom";

    Dadaduzo::Writer writer;
    ASSERT_TRUE (writer.open (file, 1));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
    ASSERT_TRUE (writer.addInstrument (juce::ValueTree ("OLD")));

    Dadaduzo::Reader reader (file);
    EXPECT_EQ (reader.getInstrument().getType().toString(), "OLD");
    // Asked before the append below, so that the reader has already been to the end of the file
    // once and has to notice that it grew.
    EXPECT_EQ (reader.findChunk (ChunkID::Raw, 9), nullptr);

    // Appending: the same reader finds old and new chunks alike.
    Dadaduzo::Writer appender;
    // The start state 77 has nothing to do with the state the first writer ended in. That is
    // allowed, since each chunk stores its own start state in plain form.
    ASSERT_TRUE (appender.open (file, 77, true));
    juce::MemoryBlock raw ("raw!", 4);
    juce::Image image (juce::Image::ARGB, 3, 2, true);
    image.setPixelAt (2, 1, juce::Colours::red);
    ASSERT_TRUE (appender.addImage (9, image));

    EXPECT_EQ (reader.getInstrument().getType().toString(), "OLD");
    auto png = reader.findChunk (ChunkID::Image, 9);
    ASSERT_NE (png, nullptr);
    const auto loaded = juce::PNGImageFormat().decodeImage (*png);
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getWidth(), 3);
    // PNG is lossless, so the pixel can be compared exactly. Position (2, 1) is the last one of
    // the 3 x 2 image and would move if width and height were swapped.
    EXPECT_EQ (loaded.getPixelAt (2, 1), juce::Colours::red);

    // Starting over empties the file, and the same reader notices.
    ASSERT_TRUE (appender.open (file, 5, false));
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_EQ (reader.findChunk (ChunkID::Image, 9), nullptr);
    ASSERT_TRUE (appender.addInstrument (juce::ValueTree ("NEW")));
    EXPECT_EQ (reader.getInstrument().getType().toString(), "NEW");
    EXPECT_EQ (reader.findChunk (ChunkID::Image, 9), nullptr);

    // An image that is no image is refused before anything is written.
    const auto before = file.getSize();
    // Comparing the size afterwards makes sure that not even a header was left behind, which would
    // make the scan stop or misread whatever is appended next.
    EXPECT_FALSE (appender.addImage (1, juce::Image()));
    EXPECT_EQ (file.getSize(), before);
}

// A reader that remembers chunk positions must not rely on the file's length to tell whether they
// still hold. All three containers here have two chunks of 28 bytes, 56 bytes in total.
TEST (DataContainer, AReaderSeesAContainerRewrittenToTheSameLength)
{
    Velmora::Testing::TempFolder temp;
    const auto file = temp / "rewritten.rom";

    writeBytes (file, buildContainer ({ { ChunkID::Sample, 1, "aaaa" }, { ChunkID::Sample, 2, "bbbb" } }, 10));
    Dadaduzo::Reader reader (file);
    EXPECT_EQ (lookUp (reader, ChunkID::Sample, 2), "bbbb");
    // Looking for a missing chunk makes the reader go through the whole file, so by now it has
    // seen all there is to remember.
    EXPECT_EQ (lookUp (reader, ChunkID::Sample, 3), std::nullopt);

    // Same length, chunks swapped, another start state: what the reader remembered is stale.
    writeBytes (file, buildContainer ({ { ChunkID::Sample, 2, "cccc" }, { ChunkID::Sample, 1, "dddd" } }, 20));
    EXPECT_EQ (lookUp (reader, ChunkID::Sample, 1), "dddd");
    EXPECT_EQ (lookUp (reader, ChunkID::Sample, 2), "cccc");

    // Same length again, and a chunk the reader had found missing is there now.
    writeBytes (file, buildContainer ({ { ChunkID::Sample, 2, "eeee" }, { ChunkID::Sample, 3, "ffff" } }, 20));
    // With the same start state and lengths, the first 24 bytes of the file match the previous
    // version's. The chunks differ in their data and in the second one's unique ID, so comparing
    // the length and the first header would not reveal the change.
    EXPECT_EQ (lookUp (reader, ChunkID::Sample, 3), "ffff");
    EXPECT_EQ (lookUp (reader, ChunkID::Sample, 1), std::nullopt);
}

TEST (DataContainer, SamplesDecodeToTheSourceFrames)
{
    using Dadaduzo::SampleBitDepth;
    using Dadaduzo::SampleCompression;

    struct Case
    {
        const char* label;
        int sourceBits;
        SampleCompression compression;
        SampleBitDepth bitDepth;
        const char* formatName;
        bool bitExact;
    };

    // The lossless cases store at the depth of their source, so the samples must come back bit for
    // bit. Ogg Vorbis is lossy: there the format name, the rate and the dimensions are checked,
    // but not the samples.
    const Case cases[] = {
        { "24-bit FLAC (the export's default)", 24, SampleCompression::FLAC, SampleBitDepth::Bit24, "FLAC file", true },
        { "16-bit FLAC", 16, SampleCompression::FLAC, SampleBitDepth::Bit16, "FLAC file", true },
        { "24-bit WAV", 24, SampleCompression::None, SampleBitDepth::Bit24, "WAV file", true },
        { "16-bit WAV", 16, SampleCompression::None, SampleBitDepth::Bit16, "WAV file", true },
        { "Ogg Vorbis", 24, SampleCompression::OggVorbis, SampleBitDepth::Bit24, "Ogg-Vorbis file", false },
    };

    Velmora::Testing::TempFolder temp;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AudioShape shape;
        shape.bits = c.sourceBits;
        const auto source = writeWav (temp / ("src/" + juce::String (c.sourceBits) + ".wav"), shape);
        const auto container = temp / "samples.rom";

        Dadaduzo::Writer writer;
        ASSERT_TRUE (writer.open (container, 3, false));
        // Starts with text in it to show that a successful export clears the message. A caller
        // that reuses the string would otherwise report an old error.
        juce::String error = "stale";
        ASSERT_TRUE (writer.addInstrumentSamples (projectWithOne (source.getFullPathName()), error,
                                                  { c.bitDepth, c.compression }));
        EXPECT_TRUE (error.isEmpty());

        const auto original = decode (source);
        ASSERT_TRUE (original.has_value());

        Dadaduzo::Reader reader (container);
        // The key is computed from the path text in the project tree, the same string that
        // `projectWithOne` was given above.
        const auto stored = decode (reader.findSample (Dadaduzo::getUniqueID (source.getFullPathName())));
        ASSERT_TRUE (stored.has_value());

        EXPECT_EQ (stored->formatName, c.formatName);
        EXPECT_EQ (stored->sampleRate, shape.sampleRate);
        EXPECT_EQ (stored->audio.getNumChannels(), shape.channels);
        EXPECT_EQ (stored->audio.getNumSamples(), shape.frames);

        if (c.bitExact)
        {
            EXPECT_TRUE (Velmora::Testing::sameSamples (stored->audio, original->audio));
        }
    }
}

namespace
{
    /** The chunks of a RIFF WAVE file's bytes in their order: each one's id ("LIST" with its
        type: "LIST adtl") and bytes. */
    std::vector<std::pair<std::string, std::string>> riffChunks (const std::string& wav)
    {
        std::vector<std::pair<std::string, std::string>> chunks;

        // Twelve bytes are "RIFF", a 4-byte size and "WAVE". Anything else gives an empty list, so
        // that `chunkOf` finds nothing. The size in that header isn't used: the walk is bounded by
        // the real length of the bytes.
        if (wav.size() < 12 || wav.compare (0, 4, "RIFF") != 0 || wav.compare (8, 4, "WAVE") != 0)
            return chunks;

        for (size_t at = 12; at + 8 <= wav.size();)
        {
            auto id = wav.substr (at, 4);
            size_t length = 0;

            // Puts the little-endian length together from its highest byte down: 10 00 00 00 in
            // the file becomes 16. The cast to an unsigned byte keeps values from 0x80 up from
            // being sign-extended.
            for (int i = 3; i >= 0; --i)
                length = (length << 8) | (std::uint8_t) wav[at + 4 + (size_t) i];

            at += 8;

            // `at` is at most `wav.size()` here, because the loop condition asked for 8 more
            // bytes, so the subtraction can't wrap. Written as `at + length > size`, the check
            // could overflow where size_t has 32 bits.
            if (length > wav.size() - at)
                break;

            auto bytes = wav.substr (at, length);

            if (id == "LIST" && length >= 4)
                id += " " + bytes.substr (0, 4);

            chunks.emplace_back (id, bytes);
            // RIFF pads chunks of odd length with one byte that the length doesn't count: a chunk
            // of 5 bytes is followed by the next one after 6. If the last pad byte is missing,
            // `at` ends up one past the end and the loop stops.
            at += length + (length & 1);
        }

        return chunks;
    }

    // Returns the first chunk with this id. Lists are asked for with their type, as "LIST adtl" or
    // "LIST INFO", because both share the plain id "LIST".
    std::optional<std::string> chunkOf (const std::string& wav, const std::string& id)
    {
        for (const auto& [chunkId, bytes] : riffChunks (wav))
            if (chunkId == id)
                return bytes;

        return std::nullopt;
    }

    /** Texts a WAV file is made with, byte for byte. */
    struct WavTexts
    {
        std::string description, label, note, title;
    };

    /** A short WAV file at `file` with a broadcast description, a cue point with a label and a
        note, and an INFO title: written by the framework with placeholders of the same
        lengths, then patched to the bytes of `texts`. */
    juce::File writeWavWithTexts (const juce::File& file, const WavTexts& texts)
    {
        // A different letter for each text, so that its run of placeholders can be found again in
        // the finished file and isn't confused with that of another text.
        const std::pair<std::string, char> fields[] {
            { texts.description, 'Q' }, { texts.label, 'R' }, { texts.note, 'S' }, { texts.title, 'T' },
        };

        auto metadata = juce::WavAudioFormat::createBWAVMetadata (std::string (texts.description.size(), 'Q'), "Velmora", "",
                                                                  juce::Time (2026, 0, 1, 12, 0), 0, "");
        metadata.set ("NumCuePoints", "1");
        metadata.set ("Cue0Identifier", "1");
        metadata.set ("Cue0Offset", "8");
        metadata.set ("NumCueLabels", "1");
        // The identifier ties the label to the cue point with the same number, and the note below
        // does the same. The cue point itself lies at frame 8 of the 64 written.
        metadata.set ("CueLabel0Identifier", "1");
        metadata.set ("CueLabel0Text", std::string (texts.label.size(), 'R'));
        metadata.set ("NumCueNotes", "1");
        metadata.set ("CueNote0Identifier", "1");
        metadata.set ("CueNote0Text", std::string (texts.note.size(), 'S'));
        metadata.set (juce::WavAudioFormat::riffInfoTitle, std::string (texts.title.size(), 'T'));

        juce::MemoryBlock bytes;

        {
            // The inner block matters: the writer, and with it the stream it owns, has to be
            // destroyed before `bytes` is read, because only then are the header and the size of
            // the block final.
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                new juce::MemoryOutputStream (bytes, false), 44100.0, 1, 24, metadata, 0));
            juce::AudioBuffer<float> tone (1, 64);

            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.3f));

            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        }

        std::string wav (static_cast<const char*> (bytes.getData()), bytes.getSize());

        for (const auto& [text, placeholder] : fields)
        {
            const auto at = wav.find (std::string (text.size(), placeholder));

            // Text and placeholder have the same length, so the chunk sizes, padding and offsets
            // written by the framework stay correct. This is how bytes that aren't valid UTF-8 get
            // into the file without passing through a juce::String.
            if (at != std::string::npos)
                wav.replace (at, text.size(), text);
        }

        file.getParentDirectory().createDirectory();
        file.replaceWithData (wav.data(), wav.size());
        return file;
    }
}

// A WAV file's texts are read by one rule, and those that are not UTF-8 (written in another
// code page) cannot be read exactly: an export that stores the sample as WAV keeps every chunk
// holding one (the broadcast description, the labels and notes, the INFO texts) byte for byte
// as it found it. Texts that are UTF-8 it writes from what it read, which gives the same bytes.
TEST (DataContainer, AWavsTextsThatAreNotUtf8AreStoredAsTheyWereFound)
{
    struct Case
    {
        const char* label;
        WavTexts texts;
    };

    const WavTexts utf8 { "Fl\xC3\xBCgel \xE2\x99\xAB", "Anfang \xC3\xA9", "Notiz", "Titel \xE6\x97\xA5" };
    // Each of the middle cases breaks one chunk and leaves the others UTF-8, to show that an
    // unreadable text in one chunk doesn't disturb the rest. In the last case all four texts end
    // in the middle of a multi-byte character, where a decoder could run past the end.
    const Case cases[] {
        { "all UTF-8", utf8 },
        { "a Latin-1 description", { "Fl\xFCgel caf\xE9", utf8.label, utf8.note, utf8.title } },
        { "Windows-1252 labels and notes", { utf8.description, "\x93start\x94", "caf\xE9 noir", utf8.title } },
        { "a Latin-1 INFO title", { utf8.description, utf8.label, utf8.note, "Gr\xFCn" } },
        { "a lead byte ending each", { "Kick \xF0", "a\xC3", "b\xE2\x82", "c\xF0\x9F" } },
    };

    Velmora::Testing::TempFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto source = writeWavWithTexts (temp / "texts.wav", c.texts);
        const auto container = temp / "texts.rom";

        Dadaduzo::Writer writer;
        ASSERT_TRUE (writer.open (container, 1, false));
        // The format is WAV and the depth 24 bits, as in the source, so the sample is stored in
        // the kind of file that can carry these chunks.
        ASSERT_TRUE (writer.addSample (source.getFullPathName(), formats, formats.findFormatForFileExtension ("wav"), 24));

        juce::MemoryBlock sourceBlock;
        ASSERT_TRUE (source.loadFileAsData (sourceBlock));
        const std::string sourceBytes (static_cast<const char*> (sourceBlock.getData()), sourceBlock.getSize());

        // The reader is a temporary that is gone after this statement. The stream has to stay
        // usable without it.
        auto stream = Dadaduzo::Reader (container).findSample (Dadaduzo::getUniqueID (source.getFullPathName()));
        ASSERT_NE (stream, nullptr);
        const auto storedBytes = readAll (*stream);

        for (const auto* kind : { "bext", "LIST adtl", "LIST INFO" })
        {
            SCOPED_TRACE (kind);
            const auto found = chunkOf (sourceBytes, kind);
            ASSERT_TRUE (found.has_value());
            EXPECT_EQ (chunkOf (storedBytes, kind).value_or ("(none)"), *found);
        }

        // Read, every one of them follows one rule: UTF-8 as it is, other bytes as Windows-1252
        // (the framework's conversion, wrapped). The labels and notes were "%93start%94".
        std::unique_ptr<juce::AudioFormatReader> sourceReader (formats.createReaderFor (source));
        ASSERT_NE (sourceReader, nullptr);
        const auto read = Velmora::SampleTexts::read (source, sourceReader->metadataValues).metadata;
        const auto asRead = [] (const std::string& bytes) { return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); };

        EXPECT_EQ (read[juce::WavAudioFormat::bwavDescription], asRead (c.texts.description));
        EXPECT_EQ (read["CueLabel0Text"], asRead (c.texts.label));
        EXPECT_EQ (read["CueNote0Text"], asRead (c.texts.note));
        EXPECT_EQ (read[juce::WavAudioFormat::riffInfoTitle], asRead (c.texts.title));

        // Still a WAV file of the same sound.
        std::unique_ptr<juce::AudioFormatReader> stored (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (storedBytes.data(), storedBytes.size(), false)));
        ASSERT_NE (stored, nullptr);
        // The fixture has 64 frames, so this shows that the chunks carried over haven't damaged
        // the structure around the audio data.
        EXPECT_EQ (stored->lengthInSamples, 64);
        EXPECT_EQ (stored->metadataValues["CueLabel0Identifier"], "1");
    }
}

TEST (DataContainer, SamplesAreStoredInTreeOrderUnderTheirStoredPath)
{
    Velmora::Testing::TempFolder temp;
    // In the order of the fields: 16 bits, 1 channel, 64 frames, 44100 Hz. The seeds below differ,
    // so the three files differ in content as well as in path.
    AudioShape tiny { 16, 1, 64, 44100.0 };
    const auto a = writeWav (temp / "Kit/a.wav", tiny, 1).getFullPathName();
    const auto b = writeWav (temp / "Kit/b.wav", tiny, 2).getFullPathName();
    const auto c = writeWav (temp / "Kit/c.wav", tiny, 3).getFullPathName();

    // Two presets, two layers each; one file used twice is stored twice.
    const auto project = projectWith ({ { { a, b }, { c } }, { { b }, { a } } });
    const auto container = temp / "order.rom";

    Dadaduzo::Writer writer;
    ASSERT_TRUE (writer.open (container, 0, false));
    juce::String error;
    ASSERT_TRUE (writer.addInstrumentSamples (project, error));

    std::vector<juce::int64> order;
    for (const auto& h : scanHeaders (container))
    {
        EXPECT_EQ (h.identifier, (std::int32_t) ChunkID::Sample);
        order.push_back (h.uniqueID);
    }

    using Dadaduzo::getUniqueID;
    EXPECT_EQ (order, (std::vector<juce::int64> { getUniqueID (a), getUniqueID (b), getUniqueID (c), getUniqueID (b), getUniqueID (a) }));

    // No INSTRUMENT, no samples: nothing to do, nothing written.
    const auto before = container.getSize();
    // A tree without an INSTRUMENT child counts as success, not as an error, and must leave the
    // container's size alone.
    EXPECT_TRUE (writer.addInstrumentSamples (juce::ValueTree ("VELMORA_STATE"), error));
    EXPECT_EQ (container.getSize(), before);
}

// The exporter may have to search for a sample whose stored path doesn't match the disk literally.
// The chunk's key must still come from the stored text and not from the place where the file was
// found, since the stored text is what a later lookup has.
TEST (DataContainer, SampleFoundAwayFromItsStoredPathKeepsItsStoredKey)
{
    Velmora::Testing::TempFolder temp;
    const auto file = writeWav (temp / "Library/Strings/violin.wav", { 16, 1, 128, 44100.0 });
    const auto path = file.getFullPathName();
    const auto root = temp.getFile().getFullPathName();

    struct Case { const char* label; juce::String stored; };
    // None of the cases after the first is a literal path of the file on a system with forward
    // slashes and case-sensitive names. The second hashes to the same key as the first, because
    // slashes are unified; the drive letter, the doubled separators and the other letter case each
    // change the key.
    const Case cases[] = {
        { "as stored", path },
        { "written with backslashes", path.replaceCharacter ('/', '\\') },
        { "with a drive letter", "C:" + path.replaceCharacter ('/', '\\') },
        { "doubled separators", root + "//Library//Strings/violin.wav" },
        { "folder letter case differs", root + "/LIBRARY/strings/violin.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto container = temp / "moved.rom";

        Dadaduzo::Writer writer;
        ASSERT_TRUE (writer.open (container, 0, false));
        juce::String error;
        ASSERT_TRUE (writer.addInstrumentSamples (projectWithOne (c.stored), error)) << error;

        // The plug-in asks by the stored text, exactly as the project has it.
        Dadaduzo::Reader reader (container);
        // Decoding the chunk, rather than just finding it, also shows that the file found under
        // the differing path was really the one read.
        EXPECT_NE (decode (reader.findSample (Dadaduzo::getUniqueID (c.stored))), std::nullopt);
    }
}

TEST (DataContainer, SampleExportStopsAtTheFirstBadSampleAndKeepsEarlierChunks)
{
    Velmora::Testing::TempFolder temp;
    const auto good = writeWav (temp / "good.wav", { 16, 1, 64, 44100.0 }).getFullPathName();
    const auto after = writeWav (temp / "after.wav", { 16, 1, 64, 44100.0 }).getFullPathName();
    const auto missing = (temp / "gone.wav").getFullPathName();
    const auto corrupt = temp / "noise.wav";
    // Exists and has the right extension but no audio in it, so it gets past a check for existence
    // and fails when it is opened as audio.
    ASSERT_TRUE (corrupt.replaceWithText ("this is not audio"));

    struct Case { const char* label; juce::String bad; juce::String message; };
    // The two messages differ in their first line: a file that isn't there is "MISSING", one that
    // is there but can't be read is "MISSING/CORRUPT". Both name the file first and then the full
    // stored path.
    const Case cases[] = {
        { "missing", missing, "ERROR: MISSING SAMPLE: gone.wav\n(Path: " + missing + ")" },
        { "not audio", corrupt.getFullPathName(), "ERROR: MISSING/CORRUPT SAMPLE: noise.wav\n(Path: " + corrupt.getFullPathName() + ")" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto container = temp / "partial.rom";

        Dadaduzo::Writer writer;
        ASSERT_TRUE (writer.open (container, 0, false));
        juce::String error;
        // The bad sample stands between two good ones. The chunk of the first must stay, and the
        // last must not be written, which shows that the export stops instead of skipping over the
        // fault.
        EXPECT_FALSE (writer.addInstrumentSamples (projectWith ({ Layers { { good, c.bad, after } } }), error));
        EXPECT_EQ (error, c.message);

        Dadaduzo::Reader reader (container);
        EXPECT_NE (reader.findSample (Dadaduzo::getUniqueID (good)), nullptr);
        EXPECT_EQ (reader.findSample (Dadaduzo::getUniqueID (c.bad)), nullptr);
        EXPECT_EQ (reader.findSample (Dadaduzo::getUniqueID (after)), nullptr);
    }

    // The single-file form refuses what it cannot read, and writes nothing.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto container = temp / "single.rom";
    Dadaduzo::Writer writer;
    ASSERT_TRUE (writer.open (container, 0, false));
    // Four refusals in a row on one writer: a missing file, a file that isn't audio, a relative
    // path, and a good file without a format. The size check after them covers all four together.
    EXPECT_FALSE (writer.addSample (missing, formats, formats.findFormatForFileExtension ("flac")));
    EXPECT_FALSE (writer.addSample (corrupt.getFullPathName(), formats, formats.findFormatForFileExtension ("flac")));
    EXPECT_FALSE (writer.addSample ("relative/path.wav", formats, formats.findFormatForFileExtension ("flac")));
    EXPECT_FALSE (writer.addSample (good, formats, nullptr));
    EXPECT_EQ (container.getSize(), 0);

    // The same writer has to work normally after being refused four times, so a refusal leaves
    // nothing behind that blocks it.
    EXPECT_TRUE (writer.addSample (good, formats, formats.findFormatForFileExtension ("flac")));
    EXPECT_NE (Dadaduzo::Reader (container).findSample (Dadaduzo::getUniqueID (good)), nullptr);
}

TEST (DataContainer, AnEncodingThatThrowsFailsItsSampleWithTheReasonAndWritesNothingOfIt)
{
    using Dadaduzo::SampleCompression;
    Velmora::Testing::TempFolder temp;
    const auto good = writeWav (temp / "good.wav", { 16, 1, 64, 44100.0 }, 1).getFullPathName();
    // At 24 bits this is 240000 * 2 * 3 = 1440000 bytes of plain audio, against 64 * 3 = 192 bytes
    // for each small sample. That puts the limit of 16384 well between them.
    const auto big = writeWav (temp / "big.wav", { 24, 2, 240000, 48000.0 }, 2).getFullPathName();
    const auto after = writeWav (temp / "after.wav", { 16, 1, 64, 44100.0 }, 3).getFullPathName();
    const auto project = projectWith ({ Layers { { good, big, after } } });

    // Every encoding of the big sample grows past this; none of the small ones does.
    constexpr juce::int64 limit = 16384;

    struct Case { const char* label; std::function<void()> raise; juce::String reason; };
    // The three kinds take different routes to a message: memory exhaustion has its own wording, a
    // standard exception passes on its text, and a thrown int, which no handler for std::exception
    // catches, falls back to a general sentence.
    const Case cases[] = {
        { "out of memory",      [] { throw std::bad_alloc(); },                         "There was not enough memory to re-encode it." },
        { "std::runtime_error", [] { throw std::runtime_error ("the encoder broke"); }, "Re-encoding it failed: the encoder broke." },
        { "not a std one",      [] { throw 42; },                                       "Re-encoding it failed with an unknown error." },
    };

    for (const auto compression : { SampleCompression::FLAC, SampleCompression::None, SampleCompression::OggVorbis })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.label) + ", compression " + juce::String ((int) compression));
            const auto container = temp / "thrown.rom";

            ThrowingWriter writer (c.raise, limit);
            ASSERT_TRUE (writer.open (container, 0, false));
            juce::String error;
            // The time limit turns an export that waits for an encoding that will never finish
            // into a cancelled one. The error then differs from the expected text, and the test
            // fails within about 30 seconds.
            EXPECT_FALSE (writer.addInstrumentSamples (project, error, { Dadaduzo::SampleBitDepth::Bit24, compression }, stopAfter (30)));
            EXPECT_EQ (error, "ERROR: MISSING/CORRUPT SAMPLE: big.wav\n(Path: " + big + ")\n" + c.reason);

            if (HasFailure())
                return;   // one wait for a writer that hangs is enough

            // The chunks before it are whole and nothing of it or after it is written.
            EXPECT_EQ (scanHeaders (container).size(), 1u);
            Dadaduzo::Reader reader (container);
            // Decodes the chunk instead of just looking it up, to show that its data is complete
            // and not only its header.
            EXPECT_NE (decode (reader.findSample (Dadaduzo::getUniqueID (good))), std::nullopt);
            EXPECT_EQ (reader.findSample (Dadaduzo::getUniqueID (big)), nullptr);
            EXPECT_EQ (reader.findSample (Dadaduzo::getUniqueID (after)), nullptr);
        }
    }

    // The process and its workers go on: the same export succeeds when nothing throws.
    const auto container = temp / "whole.rom";
    Dadaduzo::Writer writer;
    ASSERT_TRUE (writer.open (container, 0, false));
    juce::String error;
    // Uses a plain writer with default options, after nine exports in which an encoding threw.
    // Anything those had left blocked would show up here as a cancelled export.
    EXPECT_TRUE (writer.addInstrumentSamples (project, error, {}, stopAfter (30))) << error;
    EXPECT_EQ (scanHeaders (container).size(), 3u);
}

TEST (DataContainer, AHeaderClaimingMoreFramesThanTheFileHoldsIsEncodedOnlyAsFarAsTheFile)
{
    // 16-bit mono WAV files written by hand: the data chunk's size (or, in an RF64 file, the
    // 64-bit size of its ds64 chunk) claims more than the file holds, as in a cut or damaged
    // file. The framework's reader pads the rest with silence.
    const auto wavBytes = [] (std::uint64_t claimedDataBytes, int framesInFile, int extraBytes, bool rf64)
    {
        Bytes data;
        for (int i = 0; i < framesInFile; ++i)
            appendLE (data, (std::uint16_t) (std::int16_t) (std::sin (0.05 * i) * 20000.0), 2);
        // The extra bytes go after the last whole frame. One of them is half of a 16-bit frame, as
        // when a file is cut in the middle of a sample.
        data.insert (data.end(), (size_t) extraBytes, std::uint8_t (0x55));

        // Byte by byte: GCC 12 takes an insert of the four bytes for a write past the vector's block.
        const auto tag = [] (Bytes& out, const char* fourCC) { for (int i = 0; i < 4; ++i) out.push_back ((std::uint8_t) fourCC[i]); };

        Bytes out;
        tag (out, rf64 ? "RF64" : "RIFF");
        // In an RF64 file the 32-bit sizes are set to 0xFFFFFFFF, which tells a reader to take the
        // 64-bit ones from the ds64 chunk. In the plain file this number is simply larger than the
        // file.
        appendLE (out, rf64 ? 0xffffffffu : 0xfffffff0u, 4);
        tag (out, "WAVE");

        if (rf64)
        {
            tag (out, "ds64");
            // The ds64 chunk's length: three 64-bit numbers and one 32-bit number, 3 * 8 + 4 = 28.
            appendLE (out, 28, 4);
            appendLE (out, claimedDataBytes + 100, 8);   // the whole RIFF
            appendLE (out, claimedDataBytes, 8);         // the data
            appendLE (out, claimedDataBytes / 2, 8);     // the frames
            appendLE (out, 0, 4);                        // no table
        }

        tag (out, "fmt ");
        appendLE (out, 16, 4);
        appendLE (out, 1, 2);        // PCM
        appendLE (out, 1, 2);        // mono
        appendLE (out, 44100, 4);
        appendLE (out, 88200, 4);    // bytes per second
        appendLE (out, 2, 2);        // bytes per frame
        appendLE (out, 16, 2);
        tag (out, "data");
        appendLE (out, rf64 ? 0xffffffffu : (std::uint32_t) claimedDataBytes, 4);
        out.insert (out.end(), data.begin(), data.end());
        return out;
    };

    struct Case { const char* label; std::uint64_t claimed; int frames, extraBytes; bool rf64; };
    // At 2 bytes a frame, the claims amount to 2147483640, 4800, 4800 and 2^39 frames, while the
    // files hold 1000 or none. The third case has no audio at all and must be stored as a sample
    // of length 0, not refused.
    const Case cases[] = {
        { "a data chunk claiming 0xFFFFFFF0 bytes",      0xfffffff0u,              1000, 0, false },
        { "cut in the middle of a frame",                9600,                     1000, 1, false },
        { "cut where the data starts",                   9600,                     0,    0, false },
        { "an RF64 file claiming 2^40 bytes of data",    std::uint64_t (1) << 40,  1000, 0, true },
    };

    Velmora::Testing::TempFolder temp;
    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto source = temp / ("lying" + juce::String (n++) + ".wav");
        writeBytes (source, wavBytes (c.claimed, c.frames, c.extraBytes, c.rf64));

        // The file reads as audio whose length is the header's claim.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> sourceReader (formats.createReaderFor (source));
        ASSERT_NE (sourceReader, nullptr);
        // Confirms what the case depends on: the framework believes the header. If it clipped the
        // length by itself, the rest of this test would prove nothing about the writer.
        EXPECT_EQ (sourceReader->lengthInSamples, (juce::int64) (c.claimed / 2));

        juce::AudioBuffer<float> held (1, c.frames);
        // Reads just the frames that are really in the file. They are what the stored sample is
        // compared with at the end.
        sourceReader->read (&held, 0, c.frames, 0, true, true);

        // The same frames in a file that tells the truth about them.
        const auto honest = temp / ("honest" + juce::String (n) + ".wav");
        writeBytes (honest, wavBytes ((std::uint64_t) c.frames * 2, c.frames, 0, false));

        for (const auto compression : { Dadaduzo::SampleCompression::FLAC, Dadaduzo::SampleCompression::None })
        {
            SCOPED_TRACE ((int) compression);
            const auto container = temp / "lying.rom";
            Dadaduzo::Writer writer;
            ASSERT_TRUE (writer.open (container, 0, false));
            juce::String error;
            ASSERT_TRUE (writer.addInstrumentSamples (projectWithOne (source.getFullPathName()), error,
                                                      { Dadaduzo::SampleBitDepth::Bit16, compression }, stopAfter (10))) << error;

            // As cheap as the honest file: encoding the claim took about 20 s here.
            const auto ratio = Velmora::Testing::costRatio ([&] (bool lying)
            {
                Dadaduzo::Writer timed;
                ASSERT_TRUE (timed.open (temp / "timed.rom", 0, false));
                juce::String timedError;
                EXPECT_TRUE (timed.addInstrumentSamples (projectWithOne ((lying ? source : honest).getFullPathName()), timedError,
                                                         { Dadaduzo::SampleBitDepth::Bit16, compression }, stopAfter (10))) << timedError;
            });
            EXPECT_LT (ratio, 10.0);

            const auto sampleID = Dadaduzo::getUniqueID (source.getFullPathName());
            std::unique_ptr<juce::AudioFormatReader> storedReader (formats.createReaderFor (Dadaduzo::Reader (container).findSample (sampleID)));
            ASSERT_NE (storedReader, nullptr);
            // The length has to match the whole frames present: neither the header's claim nor one
            // more for the half frame at the end of the second case.
            ASSERT_EQ (storedReader->lengthInSamples, c.frames);

            const auto stored = decode (Dadaduzo::Reader (container).findSample (sampleID));
            ASSERT_TRUE (stored.has_value());
            EXPECT_TRUE (Velmora::Testing::sameSamples (stored->audio, held));
        }
    }
}

TEST (DataContainer, InstrumentTreeRoundTrips)
{
    juce::ValueTree root ("VELMORA_STATE");
    // The properties set here cover the kinds of value a tree can hold: text with and without
    // ASCII, int, a 64-bit integer too large for 32 bits, double, bool, binary data that begins
    // with a zero byte, and an array inside an array.
    root.setProperty ("velmoraVersion", "2.5.0", nullptr);
    juce::ValueTree instrument ("INSTRUMENT");
    instrument.setProperty ("instrumentName", juce::String (juce::CharPointer_UTF8 ("Fl\xc3\xbcgel")), nullptr);
    instrument.setProperty ("selectedPresetIndex", 2, nullptr);
    instrument.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    instrument.setProperty ("ratio", 0.707, nullptr);
    instrument.setProperty ("encryptedSamples", false, nullptr);
    instrument.setProperty ("blob", juce::var (juce::MemoryBlock ("\0\1\2", 3)), nullptr);
    instrument.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    root.addChild (instrument, -1, nullptr);
    root.addChild (juce::ValueTree ("GUI"), -1, nullptr);

    Velmora::Testing::TempFolder temp;
    const auto file = temp / "tree.rom";
    Dadaduzo::Writer writer;
    ASSERT_TRUE (writer.open (file, 0xfeedu, false));
    // Puts another chunk ahead of the tree, so the lookup has to step over an image to reach the
    // instrument.
    ASSERT_TRUE (writer.addImage (Dadaduzo::getUniqueID ("SCREENSHOT"), juce::Image (juce::Image::RGB, 4, 4, true)));
    ASSERT_TRUE (writer.addInstrument (root));

    const auto back = Dadaduzo::Reader (file).getInstrument();
    EXPECT_TRUE (back.isEquivalentTo (root)) << back.toXmlString();
}

TEST (DataContainer, DamagedInstrumentDataGivesAnInvalidTree)
{
    auto treeBytes = [] (const juce::ValueTree& t)
    {
        juce::MemoryOutputStream out;
        t.writeToStream (out);
        // The length is passed along because serialised trees are full of zero bytes, at which a
        // plain C string would end.
        return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
    };

    juce::ValueTree valid ("INSTRUMENT");
    valid.setProperty ("instrumentName", "Piano", nullptr);
    valid.addChild (juce::ValueTree ("PRESET"), -1, nullptr);
    const auto validBytes = treeBytes (valid);

    // Compressed ints: a size byte (sign in the top bit), then that many little-endian bytes.
    const std::string hugeCount ("\x04\xff\xff\xff\x7f", 5);

    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += std::string ("N\0\0\x01", 4);   // type "N", no properties, one child, ...

    // Numbers that are none: the framework's parser converts values to compare repeated
    // property names, which is undefined for them.
    auto withNumber = [&] (double number)
    {
        // The number sits in a child node and not in the root, so the check has to go down the
        // whole tree to find it.
        juce::ValueTree t ("INSTRUMENT");
        t.setProperty ("instrumentName", "Piano", nullptr);
        t.addChild (juce::ValueTree ("PRESET").setProperty ("masterGain", number, nullptr), -1, nullptr);
        return treeBytes (t);
    };

    struct Case { const char* label; std::string data; };
    // In the literals with embedded zeros the length is given explicitly, because the string would
    // otherwise end at the first one. It has to be adjusted when the bytes are edited. The
    // negative count is 81 01: sign bit set, one byte, value 1, so -1.
    const Case cases[] = {
        { "empty", "" },
        { "NaN number", withNumber (std::numeric_limits<double>::quiet_NaN()) },
        { "infinite number", withNumber (std::numeric_limits<double>::infinity()) },
        { "negative infinite number", withNumber (-std::numeric_limits<double>::infinity()) },
        // Type "T", two properties both named "p" (int32 7 and int32 8), no children.
        { "a property named twice", std::string ("T\0\x01\x02", 4) + std::string ("p\0\x01\x05\x01\x07\0\0\0", 9)
                                        + std::string ("p\0\x01\x05\x01\x08\0\0\0", 9) + std::string ("\0", 1) },
        { "cut short", validBytes.substr (0, validBytes.size() - 3) },
        { "type without terminator", "INSTRUMENT" },
        { "huge property count", std::string ("T\0", 2) + hugeCount },
        { "negative property count", std::string ("T\0\x81\x01", 4) },
        { "huge child count", std::string ("T\0\0", 3) + hugeCount },
        { "huge binary property", std::string ("T\0\x01p\0", 5) + hugeCount + "\x08" + "xyz" + std::string ("\0", 1) },
        { "huge array", std::string ("T\0\x01p\0\x01\x02\x07", 8) + hugeCount },
        { "string without its terminator", std::string ("T\0\x01p\0\x01\x04\x05" "abc" "\0", 12) },
        { "invalid UTF-8 name", std::string ("T\0\x01\xff\xfe\0\0\0", 8) },
        { "compressed int wider than 4 bytes", std::string ("T\0\x05\0\0\0\0\0", 8) },
        { "nested beyond any real project", deep },
    };

    Velmora::Testing::TempFolder temp;
    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = temp / ("tree" + juce::String (n++) + ".rom");
        // The container around the data is intact, with a correct size and cipher. The chunk is
        // therefore found, and the refusal has to come from the check of the tree data.
        writeBytes (file, buildContainer ({ { ChunkID::Instrument, 0, c.data } }));

        EXPECT_FALSE (Dadaduzo::Reader (file).getInstrument().isValid());
    }

    // The checker itself accepts what the framework writes, and the same bytes with room left over.
    const auto file = temp / "valid.rom";
    writeBytes (file, buildContainer ({ { ChunkID::Instrument, 0, validBytes + "trailing" } }));
    EXPECT_TRUE (Dadaduzo::Reader (file).getInstrument().isEquivalentTo (valid));

    // Refused at about the cost of reading the valid tree, not of what a count claims; a tenfold
    // depth costs about tenfold or less.
    n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.data.size() > validBytes.size() * 10)
            continue;

        const auto hostile = temp / ("tree" + juce::String (n++) + ".rom");
        // The flag chooses between a refused tree and the valid one. The result of the read is
        // thrown away; only its cost counts here.
        const auto ratio = Velmora::Testing::costRatio ([&] (bool refused) { (void) Dadaduzo::Reader (refused ? hostile : file).getInstrument(); });
        EXPECT_LT (ratio, 10.0);
    }

    const auto shallow = temp / "shallow.rom";
    writeBytes (shallow, buildContainer ({ { ChunkID::Instrument, 0, deep.substr (0, deep.size() / 10) } }));
    const auto deepest = temp / "deep.rom";
    writeBytes (deepest, buildContainer ({ { ChunkID::Instrument, 0, deep } }));
    // The two inputs have 40000 and 400000 bytes. A check that went over the same bytes again and
    // again would grow faster than the input and exceed the limit.
    const auto growth = Velmora::Testing::growthBeyondLinear ([&] (bool deeper) { (void) Dadaduzo::Reader (deeper ? deepest : shallow).getInstrument(); });
    EXPECT_LT (growth, Velmora::Testing::linearGrowthLimit);
}

TEST (DataContainer, ReturnedStreamsAreIndependentOfEachOtherAndOfTheReader)
{
    std::string data (50000, '\0');
    // The pattern doesn't repeat every 256 bytes, thanks to the second term, so data read from a
    // wrong offset is unlikely to look right.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (char) (i * 7 + i / 251);

    Velmora::Testing::TempFolder temp;
    const auto file = temp / "streams.rom";
    // The sample lies between two other chunks. Reading a byte too far or starting too early would
    // bring in parts of a neighbouring chunk.
    writeBytes (file, buildContainer ({ { ChunkID::Raw, 1, "x" }, { ChunkID::Sample, 2, data }, { ChunkID::Raw, 3, "y" } }));

    // Declared outside the inner block so that the streams outlive the reader they came from.
    std::unique_ptr<juce::InputStream> first, second;
    {
        Dadaduzo::Reader reader (file);
        first = reader.findSample (2);
        second = reader.findSample (2);
    }

    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // The length seen by a caller is that of the data alone, without the header and the 8 bytes of
    // the unique ID that the stored size includes.
    EXPECT_EQ (first->getTotalLength(), (juce::int64) data.size());

    // Interleaved reads of two streams over the same chunk, after the reader is gone.
    std::string a, b;
    char buffer[1000];
    while (! first->isExhausted() || ! second->isExhausted())
    {
        // The two streams read in different step sizes, so their positions drift apart. With a
        // shared file position they would get each other's bytes. The second ends after 50 reads
        // while the first needs 84, and the remaining reads of the ended one add nothing.
        a.append (buffer, (size_t) first->read (buffer, 600));
        b.append (buffer, (size_t) second->read (buffer, 1000));
    }

    EXPECT_EQ (a, data);
    EXPECT_EQ (b, data);

    // The window seeks back and forth and never reads into the next chunk.
    ASSERT_TRUE (first->setPosition (12345));
    // Reads from the middle to the end, 50000 - 12345 = 37655 bytes, after the stream had already
    // been used up. Seeking must therefore also clear the end-of-stream condition.
    EXPECT_EQ (readAll (*first), data.substr (12345));
    ASSERT_TRUE (first->setPosition (0));
    EXPECT_EQ (readAll (*first), data);
}

TEST (DataContainer, ConcurrentLookupsFindEveryChunk)
{
    std::vector<ChunkPlan> chunks;
    // The lengths vary from chunk to chunk by up to 96 filler characters, so positions can't be
    // guessed from a fixed spacing, and the number in the text shows which chunk was really
    // returned.
    for (int i = 0; i < 200; ++i)
        chunks.push_back ({ ChunkID::Sample, 1000 + i, "sample " + std::to_string (i) + std::string ((size_t) (i * 13 % 97), '#') });

    Velmora::Testing::TempFolder temp;
    const auto file = temp / "shared.rom";
    writeBytes (file, buildContainer (chunks));

    // Fresh and shared by all threads, so the first lookups run at the same time while the reader
    // has nothing remembered yet.
    Dadaduzo::Reader reader (file);
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&, t]
        {
            std::vector<int> order (chunks.size());
            std::iota (order.begin(), order.end(), 0);
            // Each thread goes through the chunks in its own order, seeded with its number. Some
            // lookups thus need chunks far ahead while others return to early ones.
            std::shuffle (order.begin(), order.end(), std::mt19937 ((unsigned) t));

            for (auto i : order)
            {
                auto stream = reader.findSample (1000 + i);
                // Threads count their failures in the atomic and leave the checking to the main
                // thread after the join. `chunks` isn't changed while they run, so reading it
                // needs no lock.
                if (stream == nullptr || readAll (*stream) != chunks[(size_t) i].data)
                    ++wrong;
            }
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrong.load(), 0);
}

TEST (DataContainer, FailedWritesReportFalseAndKeepTheState)
{
    // /dev/full accepts the open and fails every write: the chunk is small enough to sit in
    // the file buffer, so only a flush reveals the failure.
    const juce::File full ("/dev/full");
    if (! full.exists())
        GTEST_SKIP() << "no /dev/full";

    Dadaduzo::Writer writer;
    ASSERT_TRUE (writer.open (full, 42, true));
    EXPECT_FALSE (writer.addInstrument (juce::ValueTree ("T")));
    // The state must not move on when a chunk wasn't stored. It belongs to the bytes that made it
    // into the file, and a further attempt has to start from there.
    EXPECT_EQ (writer.getState(), 42u);

    // A file that cannot be created.
    Velmora::Testing::TempFolder temp;
    // An ordinary file stands where the path needs a folder, so "sub" can't be created, whatever
    // rights the user running the test has.
    const auto blocker = temp / "file";
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    Dadaduzo::Writer blocked;
    EXPECT_FALSE (blocked.open (blocker.getChildFile ("sub/PluginData.rom"), 1));
    // After a failed open, adding has to report failure as well, since a caller might not have
    // looked at the result of `open`.
    EXPECT_FALSE (blocked.addInstrument (juce::ValueTree ("T")));

    Dadaduzo::Writer onAFolder;
    EXPECT_FALSE (onAFolder.open (temp.getFile(), 1));

    Dadaduzo::Writer unopened;
    EXPECT_FALSE (unopened.addInstrument (juce::ValueTree ("T")));
}

TEST (DataContainer, ATreeThePluginsWouldNotReadBackIsNotWrittenAndItsTextIsNamed)
{
    // The chunk's reader refuses text that is not UTF-8; the plug-in also hands the tree to
    // its host as XML, so a control character (written as a reference XML does not allow) or
    // a node name that is no XML name would lose the session's state.
    struct Case { std::string label; juce::Identifier property; juce::String text; juce::String named; };
    // Each case names the property to set, the text to put in it and the part of the message that
    // points to the fault, including the path of node types from the root to the sample.
    std::vector<Case> cases;

    for (const auto& form : Velmora::Testing::textsNotUtf8())
        cases.push_back ({ form.label, IDs::sampleName, Velmora::Testing::stringHolding (form.bytes),
                           "the attribute sampleName of SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET > LAYER > SAMPLE) holds \""
                               + juce::String (form.shown) + "\", which is not valid UTF-8 text" });

    cases.push_back ({ "a control character", IDs::sampleName, "Kick\x01",
                       "the attribute sampleName of SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET > LAYER > SAMPLE) holds \"Kick\\x01\", "
                       "whose character U+0001 XML does not allow" });
    // Here the text is harmless and the property's name is at fault: an XML attribute name can't
    // contain a blank.
    cases.push_back ({ "a property name that is no XML name", "sample name", "Kick",
                       "the attribute name \"sample name\" is no XML name (of SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET > LAYER > SAMPLE))" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Velmora::Testing::TempFolder temp;
        const auto container = temp / "PluginData.rom";

        auto project = createProjectState();
        auto layer = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER);
        auto sample = createSampleState (0, juce::File ("/samples/Kick.wav"), 36, 0, 60, 0, 127);
        sample.setProperty (c.property, c.text, nullptr);
        layer.appendChild (sample, nullptr);

        Dadaduzo::Writer writer;
        ASSERT_TRUE (writer.open (container, 7, false));
        // An image goes in first, so the container isn't empty and the writer's state has already
        // moved on from 7. The checks for unchanged bytes and state then compare against something
        // that a careless reset would alter.
        ASSERT_TRUE (writer.addImage (Dadaduzo::getUniqueID ("SCREENSHOT"), juce::Image (juce::Image::ARGB, 4, 4, true)));
        const auto before = fileBytes (container);
        const auto state = writer.getState();

        juce::String error;
        EXPECT_FALSE (writer.addInstrument (project, &error));
        EXPECT_EQ (error, "The plug-in's data cannot hold the project: " + c.named + ". Nothing was written.");
        // The check can also be made without a writer, and has to give the very same message, so
        // that a caller who asks beforehand sees what the export would say.
        EXPECT_EQ (Dadaduzo::Writer::checkInstrument (project).getErrorMessage(), error);
        EXPECT_EQ (fileBytes (container), before) << "no chunk is appended";
        EXPECT_EQ (writer.getState(), state);

        // Without it the tree is written and reads back whole.
        sample.removeProperty (c.property, nullptr);
        ASSERT_TRUE (writer.addInstrument (project));
        Dadaduzo::Reader reader (container);
        EXPECT_TRUE (reader.getInstrument().isEquivalentTo (project));
    }
}
}
