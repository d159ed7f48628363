// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the container cipher: the bare keystream, whole-stream encipher and decipher
// through files, and random-access reads through a chunk window.
// Usage: velmora_bench_cipher [megabytes = 256]
#include "Utils/CipherInputStream.h"
#include "Utils/CipherOutputStream.h"
#include "Utils/Platform.h"
#include "Utils/StatefulXOR.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// A megabyte is 2^20 bytes here: 268435456 bytes in 0.5 s print as 512.0 MB/s.
void report (const char* what, double bytes, double seconds)
{
    std::printf ("%-52s %9.1f MB/s\n", what, bytes / (1024.0 * 1024.0) / seconds);
}

// Keeps the fastest run, the one least disturbed by other load on the machine. `fn` is called
// `runs` times, so it has to reset whatever state it uses, as the lambdas below do with init(),
// deleteFile() or a new stream.
template <typename Fn>
double best (int runs, Fn&& fn)
{
    double fastest = 1e30;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = Clock::now();
        fn();
        fastest = std::min (fastest, secondsSince (start));
    }
    return fastest;
}
}

int main (int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, which the lower limit turns into 1 MB.
    const auto megabytes = argc > 1 ? std::max (1, std::atoi (argv[1])) : 256;
    // The cast comes before the shift because 2048 << 20 is already 2^31, too large for an int.
    const auto size = (size_t) megabytes << 20;
    const int block = 1 << 20;
    const std::uint32_t seed = 0x2468ace0u;

    std::printf ("container cipher, %d MB\n", megabytes);

    std::vector<std::uint8_t> data (size);
    // The fixed seed gives the same data on every start, so results can be compared between runs
    // of the program.
    std::mt19937 rng (1);
    for (auto& b : data)
        b = (std::uint8_t) rng();

    // Each measured loop leaves a byte here. Writes to a volatile must be carried out, which keeps
    // the optimiser from dropping work whose result nobody uses.
    volatile std::uint8_t sink = 0;

    {
        Crypto::StatefulXOR x;
        // The byte-by-byte baseline is capped at 64 MB. Its rate is computed from that smaller
        // count, so it still compares with the rows over the full size.
        const auto bytes = std::min (size, (size_t) 64 << 20);
        const auto t = best (3, [&] {
            x.init (seed);
            std::uint8_t acc = 0;
            for (size_t i = 0; i < bytes; ++i)
                acc ^= (std::uint8_t) (data[i] ^ x.advance());
            sink = acc;
        });
        report ("keystream, one advance() per byte (baseline)", (double) bytes, t);
    }
    {
        Crypto::StatefulXOR x;
        auto work = data;
        const auto t = best (3, [&] { x.init (seed); x.process (work.data(), work.size()); });
        sink = work[0];
        report ("keystream, block process() in place", (double) size, t);
    }

    const auto file = Velmora::Platform::getFolder (Velmora::Platform::Folder::temporary).getNonexistentChildFile ("velmora-cipher-bench", ".rom");

    const auto encipherTime = best (3, [&] {
        // juce::FileOutputStream opens an existing file at its end, so without the delete the
        // second and third runs would append to the first.
        file.deleteFile();
        Crypto::OutputStream out (new juce::FileOutputStream (file, 16384), seed);
        // `size` is a whole number of megabytes, so the last full block ends exactly at the end of
        // `data`. The stream is destroyed inside the lambda, which puts closing it in the measured
        // time.
        for (size_t done = 0; done < size; done += (size_t) block)
            out.write (data.data() + done, (size_t) block);
    });
    report ("encipher, OutputStream -> file (1 MB writes)", (double) size, encipherTime);

    std::vector<std::uint8_t> buffer ((size_t) block);

    const auto decipherTime = best (3, [&] {
        Crypto::InputStream in (file.createInputStream().release(), seed);
        while (in.read (buffer.data(), block) > 0) {}
        sink = buffer[0];
    });
    report ("decipher, file -> InputStream (1 MB reads)", (double) size, decipherTime);

    const auto windowTime = best (3, [&] {
        auto* in = new Crypto::InputStream (file.createInputStream().release(), seed);
        std::unique_ptr<juce::InputStream> window (in->subregion ((juce::int64) size));
        while (window->read (buffer.data(), 65536) > 0) {}
        sink = buffer[0];
    });
    report ("decipher, whole Subregion (64 kB reads)", (double) size, windowTime);

    // Random access inside one large chunk, as a sample decoder seeking around does it.
    for (int readSize : { 4096, 65536 })
    {
        // Fewer of the large reads still move more data: 20000 x 4096 bytes is about 78 MB, 4000 x
        // 65536 bytes is 250 MB.
        const int reads = readSize == 4096 ? 20000 : 4000;
        std::mt19937 positions (7);
        auto* in = new Crypto::InputStream (file.createInputStream().release(), seed);
        // The window starts 16 bytes into the file, so the cipher state has to be the one reached
        // after 16 bytes; the state for position 0 would decipher everything wrongly.
        in->setPosition (16, Crypto::StatefulXOR::stateAfter (seed, 16));
        std::unique_ptr<juce::InputStream> window (in->subregion ((juce::int64) size - 16));

        const auto start = Clock::now();
        for (int i = 0; i < reads; ++i)
        {
            // The modulus keeps each read inside the window. For 1 MB and 4096-byte reads the
            // highest start is 1044463, and the read ends at 1048559, within the window's 1048560
            // bytes.
            window->setPosition ((juce::int64) (positions() % (size - 16 - (size_t) readSize)));
            window->read (buffer.data(), readSize);
        }
        const auto seconds = secondsSince (start);

        char label[96];
        std::snprintf (label, sizeof (label), "Subregion random seek + %d kB read (%.0f seeks/s)", readSize / 1024, reads / seconds);
        report (label, (double) reads * readSize, seconds);
    }

    // Check once that what was read back is what was written.
    {
        Crypto::InputStream in (file.createInputStream().release(), seed);
        // `back` starts out zeroed, so a read that stops early leaves zeros that the comparison
        // with the random data shows up.
        std::vector<std::uint8_t> back (size);
        in.read (back.data(), (int) std::min (size, (size_t) 0x7fffffff));
        std::printf ("round trip %s\n", back == data ? "ok" : "MISMATCH");
    }

    file.deleteFile();
    (void) sink;
    return 0;
}
