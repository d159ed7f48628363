// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/AllocationCounter.h"
#include "Support/TestEnvironment.h"
#include "Utils/CipherInputStream.h"
#include "Utils/CipherOutputStream.h"
#include "Utils/CipherSettings.h"
#include "Utils/StatefulXOR.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace CipherStreamsTests
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

// The same count and seed give the same bytes on each run, since the sequence of mt19937 is fixed
// by the standard; each byte is the low eight bits of one draw.
Bytes randomBytes (size_t count, unsigned seed)
{
    std::mt19937 rng (seed);
    Bytes bytes (count);
    for (auto& b : bytes)
        b = (std::uint8_t) rng();
    return bytes;
}

// Enciphers `plain` in a single write and returns the bare cipher bytes: the start state is not
// among them, so a reader has to be given it. The checks here are EXPECT, as ASSERT cannot be used
// in a function that returns a value.
Bytes encipher (const Bytes& plain, std::uint32_t state)
{
    juce::MemoryOutputStream sink;
    // The last argument, false, leaves the sink with its owner; it stands on the stack and must
    // not be deleted by the cipher.
    Crypto::OutputStream cipher (&sink, state, false);
    EXPECT_TRUE (cipher.write (plain.data(), plain.size()));
    const auto* data = static_cast<const std::uint8_t*> (sink.getData());
    return Bytes (data, data + sink.getDataSize());
}

// The caller keeps from + count within the vector; nothing here checks it.
Bytes slice (const Bytes& bytes, size_t from, size_t count)
{
    return Bytes (bytes.begin() + (std::ptrdiff_t) from, bytes.begin() + (std::ptrdiff_t) (from + count));
}

/** A memory stream that remembers the furthest byte anyone asked it for. */
class WatchedStream : public juce::InputStream
{
public:
    // The memory stream refers to `bytes` without copying them, so the vector has to outlive this
    // stream.
    explicit WatchedStream (const Bytes& bytes) : memory (bytes.data(), bytes.size(), false) {}

    juce::int64 getTotalLength() override { return memory.getTotalLength(); }
    bool isExhausted() override { return memory.isExhausted(); }
    juce::int64 getPosition() override { return memory.getPosition(); }
    bool setPosition (juce::int64 p) override { return memory.setPosition (p); }

    int read (void* dest, int maxBytes) override
    {
        // Notes the end of the request, not of what was delivered, and does so before the read
        // moves the position. At byte 5990 a request for 100 gives 6090, however few bytes come
        // back. Seeks alone leave the mark as it is.
        furthestRequested = juce::jmax (furthestRequested, memory.getPosition() + maxBytes);
        return memory.read (dest, maxBytes);
    }

    juce::int64 furthestRequested = 0;

private:
    juce::MemoryInputStream memory;
};

/** A source that has broken down: reads deliver nothing, yet it never says it is exhausted. */
class StuckStream : public juce::InputStream
{
public:
    juce::int64 getTotalLength() override { return 1 << 20; }
    bool isExhausted() override { return false; }
    // The position stays put as well, so a reader that loops until it has its bytes would make no
    // headway.
    int read (void*, int) override { return 0; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 p) override { position = p; return true; }

    juce::int64 position = 0;
};

/** Accepts a number of writes, then fails every one. */
class FailingOutputStream : public juce::OutputStream
{
public:
    explicit FailingOutputStream (int writesToAccept) : accepted (writesToAccept) {}

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) written.getSize(); }

    bool write (const void* data, size_t count) override
    {
        // The count is compared before it is lowered: with 1, the first write is taken and leaves
        // 0, the second finds 0 and fails, as do those after it. An empty write uses up a turn
        // too.
        if (accepted-- <= 0)
            return false;
        written.append (data, count);
        return true;
    }

    juce::MemoryBlock written;

private:
    int accepted;
};

/** Counts bytes and stores nothing, so writing through it allocates nothing. */
class NullOutputStream : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return count; }
    bool write (const void*, size_t n) override { count += (juce::int64) n; return true; }

    juce::int64 count = 0;
};

// Reads up to `chunk` bytes at a time until a read delivers nothing, so a short read in the middle
// does not end it. What it returns may be shorter than the stream claims to be.
Bytes readAll (juce::InputStream& in, int chunk)
{
    Bytes out;
    std::vector<std::uint8_t> buffer ((size_t) chunk);

    // The bound keeps a stream that never ends from hanging the tests; the result then falls short
    // or runs over and the comparison fails.
    for (int guard = 0; guard < 1'000'000; ++guard)
    {
        const auto n = in.read (buffer.data(), chunk);
        if (n <= 0)
            break;
        out.insert (out.end(), buffer.begin(), buffer.begin() + n);
    }

    return out;
}
}

//==============================================================================
TEST (StatefulXOR, KeystreamOfTheDefaultSettingsIsPinned)
{
    // Every container shipped so far depends on exactly these bytes.
    if (! Crypto::CipherSettings::usesDefaults)
        GTEST_SKIP() << "built with other cipher settings";

    // `end` is the state after the eight bytes of its row, so the row also pins where a ninth byte
    // would go on from.
    struct Case { std::uint32_t start; std::uint8_t bytes[8]; std::uint32_t end; };
    const Case cases[] = {
        { 0u, { 0x3c, 0x47, 0xd1, 0xaa, 0x62, 0x9f, 0x57, 0xa3 }, 0xa3d95fa8u },
        { 0x12345678u, { 0x75, 0xcd, 0x25, 0x4b, 0x84, 0xe2, 0xea, 0xf2 }, 0xf2d08520u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        Crypto::StatefulXOR x;
        x.init (c.start);

        for (auto expected : c.bytes)
            EXPECT_EQ (x.advance(), expected);

        EXPECT_EQ (x.getState(), c.end);
    }

    // Full period: the state comes back after exactly 2^32 steps.
    EXPECT_EQ (Crypto::StatefulXOR::stateAfter (0xdeadbeefu, 1ull << 32), 0xdeadbeefu);
}

TEST (StatefulXOR, BlockProcessingMatchesOneStepPerByte)
{
    // The lengths stand one below, at and one above 16, 32 and 64, to catch a block step that
    // mishandles its leftover; 0 must do nothing, and 16391 is a long run with an odd tail.
    const size_t lengths[] = { 0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 1000, 16384 + 7 };

    for (auto length : lengths)
    {
        SCOPED_TRACE (length);
        const auto plain = randomBytes (length, (unsigned) length);

        // The reference takes one step for each byte, the plain definition both block forms are
        // held to.
        Crypto::StatefulXOR reference;
        reference.init (0xcafef00du);
        Bytes expected (plain);
        for (auto& b : expected)
            b ^= reference.advance();

        // Both forms of process are tried: one overwrites its input, the other reads one buffer
        // and writes another.
        Crypto::StatefulXOR inPlace, copying;
        inPlace.init (0xcafef00du);
        copying.init (0xcafef00du);

        Bytes a (plain), b (length);
        inPlace.process (a.data(), a.size());
        copying.process (plain.data(), b.data(), b.size());

        EXPECT_EQ (a, expected);
        EXPECT_EQ (b, expected);
        // Equal bytes are not enough: a wrong state would only show in the next call, which goes
        // on from it.
        EXPECT_EQ (inPlace.getState(), reference.getState());
        EXPECT_EQ (copying.getState(), reference.getState());
    }
}

TEST (StatefulXOR, SkippingEqualsSteppingThrough)
{
    const std::uint64_t counts[] = { 0, 1, 2, 16, 17, 1000, 65537, 300000 };

    for (auto count : counts)
    {
        SCOPED_TRACE (count);
        Crypto::StatefulXOR stepped, skipped;
        stepped.init (7u);
        skipped.init (7u);

        for (std::uint64_t i = 0; i < count; ++i)
            stepped.advance();

        skipped.skip (count);
        EXPECT_EQ (skipped.getState(), stepped.getState());
    }
}

//==============================================================================
TEST (CipherStreams, RandomDataRoundTripsBitExact)
{
    const auto plain = randomBytes (200'000, 1);
    std::mt19937 rng (2);

    juce::MemoryOutputStream sink;
    {
        Crypto::OutputStream out (&sink, 0x5eed5eedu, false);
        for (size_t done = 0; done < plain.size();)
        {
            // A piece is 0 to 39,999 bytes long, so an empty write may turn up among the others;
            // it must succeed and the loop simply draws again.
            const auto n = juce::jmin (plain.size() - done, (size_t) (rng() % 40'000));
            ASSERT_TRUE (out.write (plain.data() + done, n));
            done += n;
        }
        EXPECT_EQ (out.getPosition(), (juce::int64) plain.size());
    }

    // Enciphering adds no header and no padding, so byte n of the plain data is byte n of the
    // sink.
    ASSERT_EQ (sink.getDataSize(), plain.size());
    EXPECT_NE (std::memcmp (sink.getData(), plain.data(), plain.size()), 0) << "nothing was enciphered";

    // Made without the third argument, the stream owns the source it is given; a source on the
    // stack is passed with false.
    Crypto::InputStream in (new juce::MemoryInputStream (sink.getData(), sink.getDataSize(), false), 0x5eed5eedu);
    EXPECT_EQ (in.getTotalLength(), (juce::int64) plain.size());

    Bytes back;
    std::vector<std::uint8_t> buffer (70'000);
    while (! in.isExhausted())
    {
        // At least 1 byte is asked for, up to the whole buffer of 70,000; a request for 0 would
        // rightly return 0 and trip the check below. The sizes differ from those written, so the
        // two sides split the data at different places.
        const auto n = in.read (buffer.data(), (int) (1 + rng() % buffer.size()));
        ASSERT_GT (n, 0);
        back.insert (back.end(), buffer.begin(), buffer.begin() + n);
    }

    EXPECT_EQ (back, plain);
}

TEST (CipherStreams, OneLargeWriteEqualsManySmallOnes)
{
    const auto plain = randomBytes (3 * 16384 + 123, 3);
    const auto whole = encipher (plain, 99u);

    // 16384 is the size of the slices in which a large write reaches the sink (the failed-write
    // test sees one arrive), so pieces just below, at and just above it are tried, and one that
    // spans several slices.
    const size_t pieces[] = { 1, 1000, 16383, 16384, 16385, 40000 };

    for (auto piece : pieces)
    {
        SCOPED_TRACE (piece);
        juce::MemoryOutputStream sink;
        Crypto::OutputStream out (&sink, 99u, false);

        for (size_t done = 0; done < plain.size(); done += piece)
            ASSERT_TRUE (out.write (plain.data() + done, juce::jmin (piece, plain.size() - done)));

        // An empty write reports success and must add nothing: the comparison with `whole` comes
        // after it.
        EXPECT_TRUE (out.write (plain.data(), 0));
        const auto* data = static_cast<const std::uint8_t*> (sink.getData());
        EXPECT_EQ (Bytes (data, data + sink.getDataSize()), whole);
    }
}

TEST (CipherStreams, ReadingFromAnyByteNeedsOnlyThatBytesState)
{
    const juce::String text ("The quick brown fox jumps over the lazy dog, twice over and then some more.");
    // The byte count leaves out the text's terminating null, so the last offset below is that of
    // the full stop.
    const Bytes plain (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
    const auto enciphered = encipher (plain, 1234u);

    for (size_t offset : { (size_t) 0, (size_t) 1, (size_t) 17, plain.size() - 1 })
    {
        SCOPED_TRACE (offset);
        // The start state 0 is wrong on purpose: the text was enciphered from 1234, so only the
        // state given with the position can make the read come out right.
        Crypto::InputStream in (new juce::MemoryInputStream (enciphered.data(), enciphered.size(), false), 0u);
        // The state for byte 17 is the start state moved on by 17 steps; none of the bytes before
        // it has to be read.
        ASSERT_TRUE (in.setPosition ((juce::int64) offset, Crypto::StatefulXOR::stateAfter (1234u, offset)));
        EXPECT_EQ (readAll (in, 5), slice (plain, offset, plain.size() - offset));
    }
}

TEST (CipherStreams, SeekingWithoutAStateIsRefused)
{
    const auto enciphered = encipher (randomBytes (100, 4), 5u);

    Crypto::InputStream in (new juce::MemoryInputStream (enciphered.data(), enciphered.size(), false), 5u);
    std::uint8_t b[3];
    in.read (b, 3);
    // After three bytes from state 5. The output stream below starts from 5 as well and writes
    // three bytes, so the same value is expected of it: the state depends on how many bytes
    // passed, not on what they were.
    const auto state = in.getState();
    EXPECT_FALSE (in.setPosition (50));
    EXPECT_EQ (in.getPosition(), 3);
    EXPECT_EQ (in.getState(), state);

    juce::MemoryOutputStream sink;
    Crypto::OutputStream out (&sink, 5u, false);
    out.write (b, 3);
    EXPECT_FALSE (out.setPosition (0));
    EXPECT_EQ (out.getPosition(), 3);
    EXPECT_EQ (out.getState(), state);

    // A failed two-argument move leaves the state alone as well.
    FailingOutputStream unseekable (100);
    Crypto::OutputStream out2 (&unseekable, 5u, false);
    // The sink refuses to move, so the new state 77 must not be taken either; otherwise the bytes
    // that follow would be enciphered out of step with their place.
    EXPECT_FALSE (out2.setPosition (0, 77u));
    EXPECT_EQ (out2.getState(), 5u);
}

TEST (CipherStreams, FailedWriteReportsFalseAndKeepsEarlierSlices)
{
    const auto plain = randomBytes (3 * 16384, 6);
    const auto expected = encipher (plain, 8u);

    // Takes the first of the three slices and fails the second.
    FailingOutputStream broken (1);
    Crypto::OutputStream out (&broken, 8u, false);
    EXPECT_FALSE (out.write (plain.data(), plain.size()));

    ASSERT_EQ (broken.written.getSize(), (size_t) 16384);
    EXPECT_EQ (std::memcmp (broken.written.getData(), expected.data(), 16384), 0);
    // The second slice was enciphered before its write failed, and the third was not begun. After
    // a failure the state is thus 32768 steps on while the sink holds 16384 bytes, and does not
    // tell how much was written.
    EXPECT_EQ (out.getState(), Crypto::StatefulXOR::stateAfter (8u, 2 * 16384));
}

TEST (CipherStreams, ReadingAndWritingAllocateNothing)
{
    // Everything that needs memory is made before the counter starts. The source is not
    // enciphered, so what is read back has no meaning here; only the counts are looked at.
    const auto plain = randomBytes (100'000, 9);
    NullOutputStream sink;
    Crypto::OutputStream out (&sink, 1u, false);
    juce::MemoryInputStream source (plain.data(), plain.size(), false);
    Crypto::InputStream in (&source, 1u, false);
    std::unique_ptr<juce::InputStream> window (in.subregion (50'000, false));
    Bytes buffer (plain.size());

    Velmora::Testing::ScopedAllocationCounter counter;
    EXPECT_TRUE (out.write (plain.data(), plain.size()));
    EXPECT_EQ (window->read (buffer.data(), 10'000), 10'000);
    EXPECT_TRUE (window->setPosition (40'000));
    // The window is 50,000 long and stands at 40,000, so the request for 100,000 gets 10,000.
    EXPECT_EQ (window->read (buffer.data(), 100'000), 10'000);
    EXPECT_EQ (counter.getCount(), 0u);
}

//==============================================================================
namespace
{
// A window on bytes 1000 to 5999 of 10,000 enciphered ones, with data on both sides so that a read
// outside it would show. The window owns the cipher stream and that owns the watched one: the two
// plain pointers hold only while `window` lives. The order of the members matters: each is made
// from those above it, and the window goes first on destruction, before the bytes its source
// refers to.
struct WindowFixture
{
    static constexpr std::uint32_t state = 0xabcdef01u;
    static constexpr size_t start = 1000, length = 5000;

    Bytes plain = randomBytes (10'000, 10);
    Bytes enciphered = encipher (plain, state);
    WatchedStream* watched = new WatchedStream (enciphered);
    Crypto::InputStream* cipher = new Crypto::InputStream (watched, 0u);
    std::unique_ptr<Crypto::InputStream::Subregion> window;

    WindowFixture()
    {
        // A window begins where the cipher stream stands and takes its state from there, so both
        // have to be set before it is made.
        cipher->setPosition ((juce::int64) start, Crypto::StatefulXOR::stateAfter (state, start));
        window.reset (cipher->subregion ((juce::int64) length));
    }

    Bytes expected (size_t from, size_t count) const { return slice (plain, start + from, count); }
};
}

TEST (CipherSubregion, ReturnsExactlyItsBytesHoweverReadsAreSplit)
{
    // 7 leaves a last read of 2 bytes, 4999 one of 1, and 5000 fits exactly. 1 << 20 asks for far
    // more than the window holds, which it has to cut down before asking its source, or the
    // furthest byte requested would lie beyond 6000.
    for (int chunk : { 1, 7, 4096, 4999, 5000, 1 << 20 })
    {
        SCOPED_TRACE (chunk);
        WindowFixture f;
        EXPECT_EQ (f.window->getTotalLength(), (juce::int64) f.length);
        EXPECT_EQ (f.window->getPosition(), 0);

        EXPECT_EQ (readAll (*f.window, chunk), f.expected (0, f.length));
        EXPECT_TRUE (f.window->isExhausted());
        EXPECT_EQ (f.window->getPosition(), (juce::int64) f.length);
        EXPECT_LE (f.watched->furthestRequested, (juce::int64) (f.start + f.length));
    }
}

TEST (CipherSubregion, SeeksAnywhereInItsWindowReadThePlainData)
{
    WindowFixture f;
    std::mt19937 rng (11);
    Bytes buffer (f.length);

    for (int i = 0; i < 300; ++i)
    {
        const auto position = (size_t) (rng() % f.length);
        const auto count = (int) (rng() % 700);
        SCOPED_TRACE (testing::Message() << "at " << position << " read " << count);

        ASSERT_TRUE (f.window->setPosition ((juce::int64) position));
        EXPECT_EQ (f.window->getPosition(), (juce::int64) position);

        const auto n = f.window->read (buffer.data(), count);
        // A read near the end is cut short: at 4800, a request for 400 returns 200. A count of 0
        // returns 0.
        ASSERT_EQ (n, (int) juce::jmin ((size_t) count, f.length - position));
        EXPECT_EQ (slice (buffer, 0, (size_t) n), f.expected (position, (size_t) n));
    }

    // Back to 0 after reading, and a forward skip, both agree with a straight read.
    f.window->setPosition (0);
    const auto first = readAll (*f.window, 333);
    f.window->setPosition (0);
    EXPECT_EQ (readAll (*f.window, 4096), first);

    f.window->setPosition (10);
    f.window->skipNextBytes (2000);
    EXPECT_EQ (f.window->getPosition(), 2010);
    EXPECT_EQ (readAll (*f.window, 100), f.expected (2010, f.length - 2010));
    EXPECT_LE (f.watched->furthestRequested, (juce::int64) (f.start + f.length));
}

TEST (CipherSubregion, ClampsPositionsToItsWindow)
{
    // `landed` is both the position reported and the place the next read has to start from.
    struct Case { const char* label; juce::int64 requested, landed; };
    const Case cases[] = {
        { "before the start", -5, 0 },
        { "far before", std::numeric_limits<juce::int64>::min() / 2, 0 },
        { "at the end", 5000, 5000 },
        { "past the end", 5100, 5000 },
        { "far past", std::numeric_limits<juce::int64>::max() / 2, 5000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WindowFixture f;
        f.window->setPosition (c.requested);
        EXPECT_EQ (f.window->getPosition(), c.landed);
        EXPECT_EQ (readAll (*f.window, 64), f.expected ((size_t) c.landed, f.length - (size_t) c.landed));
        EXPECT_TRUE (f.window->isExhausted());
        EXPECT_LE (f.watched->furthestRequested, (juce::int64) (f.start + f.length));
    }

    WindowFixture f;
    // The whole of the largest int64, not half of it: added to the window's start at byte 1000 it
    // would overflow, yet the skip has to stop at the end.
    f.window->skipNextBytes (std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (f.window->getPosition(), (juce::int64) f.length);

    // A negative length (a corrupt chunk size) gives an empty window.
    Crypto::InputStream cipher (new juce::MemoryInputStream (f.enciphered.data(), f.enciphered.size(), false), 0u);
    // A length like this comes from a stored size below 8, as a reader takes 8 off it for the id
    // (see the chunk layout test).
    std::unique_ptr<juce::InputStream> empty (cipher.subregion (-24, false));
    EXPECT_EQ (empty->getTotalLength(), 0);
    EXPECT_TRUE (empty->isExhausted());
    std::uint8_t b;
    EXPECT_EQ (empty->read (&b, 1), 0);
}

TEST (CipherSubregion, NeverReadsOutsideItsWindowWhenTheStreamWasMovedAway)
{
    WindowFixture f;
    auto* shared = f.cipher;
    // Making the first window did not move the stream, so this one covers the same bytes. It is
    // made with false, as the first window already owns the stream and a second owner would delete
    // it again.
    std::unique_ptr<juce::InputStream> second (shared->subregion (f.length, false));
    std::uint8_t buffer[64];

    // The first byte of all, the last before the window, the first after it (6000) and one well
    // beyond.
    for (juce::int64 outside : { (juce::int64) 0, (juce::int64) (f.start - 1), (juce::int64) (f.start + f.length), (juce::int64) 9000 })
    {
        SCOPED_TRACE (outside);
        ASSERT_TRUE (shared->setPosition (outside, 0u));
        const auto before = f.watched->furthestRequested;
        EXPECT_TRUE (second->isExhausted());
        EXPECT_EQ (second->read (buffer, 64), 0);
        EXPECT_EQ (f.watched->furthestRequested, before);
    }

    // Seeking the window brings the shared stream back into step, whatever its state was.
    shared->setState (0x0badf00du);
    // The window works out the state from its own start, 100 steps on, and not from the one the
    // shared stream holds.
    ASSERT_TRUE (second->setPosition (100));
    EXPECT_EQ (readAll (*second, 64), f.expected (100, f.length - 100));
}

TEST (CipherSubregion, ShortOrBrokenSourcesEndCleanly)
{
    // A container cut short: the window claims more than the file holds.
    Velmora::Testing::TempFolder temp;
    const auto plain = randomBytes (4000, 12);
    const auto enciphered = encipher (plain, 3u);
    const auto file = temp / "cut.rom";
    ASSERT_TRUE (file.replaceWithData (enciphered.data(), 2500));

    {
        Crypto::InputStream* cipher = new Crypto::InputStream (file.createInputStream().release(), 0u);
        // The window claims bytes 500 to 3499 while the file stops at 2500, so 2000 of its 3000
        // bytes exist.
        ASSERT_TRUE (cipher->setPosition (500, Crypto::StatefulXOR::stateAfter (3u, 500)));
        std::unique_ptr<juce::InputStream> window (cipher->subregion (3000));

        EXPECT_EQ (readAll (*window, 999), slice (plain, 500, 2000)) << "the bytes that exist come back intact";
        EXPECT_TRUE (window->isExhausted());

        juce::MemoryBlock rest;
        window->setPosition (1000);
        // Byte 1000 of the window is byte 1500 of the file, which leaves 1000 bytes to the cut.
        EXPECT_EQ (window->readIntoMemoryBlock (rest), (size_t) 1000);
        EXPECT_EQ (std::memcmp (rest.getData(), plain.data() + 1500, 1000), 0);
        // Already at the end of the file; the skip only has to return.
        window->skipNextBytes (500);
    }

    // A source that delivers nothing yet never reports exhaustion must not hang a reader.
    auto* stuck = new StuckStream();
    Crypto::InputStream* cipher = new Crypto::InputStream (stuck, 0u);
    std::unique_ptr<juce::InputStream> window (cipher->subregion (1 << 16));
    window->skipNextBytes (1 << 15);
    // The skip gets there although no byte was delivered, so it cannot depend on reading its way
    // forward.
    EXPECT_EQ (window->getPosition(), 1 << 15);
    std::uint8_t buffer[16];
    EXPECT_EQ (window->read (buffer, 16), 0);
}

TEST (CipherStreams, CarryTheChunkLayoutOfTheDataContainer)
{
    // Plain state at each chunk head, enciphered header and data, state carried from chunk to
    // chunk; a reader skips a chunk in plain and opens a window on the next one.
    Velmora::Testing::TempFolder temp;
    const auto file = temp / "chunks.rom";
    const auto first = randomBytes (30'000, 13), second = randomBytes (20'000, 14);
    std::uint32_t state = 0x13572468u;

    for (const auto* data : { &first, &second })
    {
        // A FileOutputStream on an existing file goes on at its end, which puts the second chunk
        // after the first. The cipher stream owns it and closes it at the end of each round, so
        // the file is complete before it is opened again or measured.
        auto* fileOut = new juce::FileOutputStream (file, 16384);
        ASSERT_TRUE (fileOut->openedOk());
        Crypto::OutputStream out (fileOut, state);
        // Written to the stream beneath, past the cipher: it stays plain and takes no step of the
        // state.
        ASSERT_TRUE (out.getStream()->writeInt ((int) state));
        ASSERT_TRUE (out.writeInt (2));
        // The size counts the 8 bytes of the id that follows it, and not those before.
        ASSERT_TRUE (out.writeInt64 ((juce::int64) data->size() + 8));
        ASSERT_TRUE (out.writeInt64 (data == &first ? 11 : 22));
        ASSERT_TRUE (out.write (data->data(), data->size()));
        // The first chunk takes 4 + 8 + 8 + 30,000 = 30,020 steps; the second starts from the
        // state they lead to.
        state = out.getState();
    }

    // Each chunk has 24 bytes before its data: the plain state (4), the int (4), the size (8) and
    // the id (8). Together that is 48 + 50,000 = 50,048.
    ASSERT_EQ (file.getSize(), (juce::int64) (16 * 2 + 8 * 2 + first.size() + second.size()));

    auto cipher = std::make_unique<Crypto::InputStream> (file.createInputStream().release(), 0u);
    std::unique_ptr<juce::InputStream> window;

    // The window is tested first: once it is made, `cipher` has been released and is null.
    while (window == nullptr && ! cipher->isExhausted())
    {
        // The state has to be read in plain and set before anything else in the chunk is read
        // through the cipher.
        cipher->setState ((std::uint32_t) cipher->getStream()->readInt());
        EXPECT_EQ (cipher->readInt(), 2);
        const auto size = cipher->readInt64() - 8;
        const auto id = cipher->readInt64();

        // The stream now stands at the first data byte with the state that belongs to it, which is
        // what the window needs, and the window takes over the released stream. Any other chunk is
        // skipped on the stream beneath, from 24 to 30,024 for the first, with no state worked
        // out, since the next head brings its own.
        if (id == 22)
            window.reset (cipher.release()->subregion (size));
        else
            ASSERT_TRUE (cipher->getStream()->setPosition (cipher->getPosition() + size));
    }

    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getTotalLength(), (juce::int64) second.size());
    EXPECT_EQ (readAll (*window, 4096), second);
    window->setPosition (12'345);
    EXPECT_EQ (readAll (*window, 4096), slice (second, 12'345, second.size() - 12'345));
}
}
