// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/EncryptedSampleCopy.h"
#include "Parameters/SampleEncrypt.h"
#include "Support/TestEnvironment.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

namespace EncryptedSampleCopyTests
{
using namespace Velmora::Testing;

namespace
{
    // The generator is seeded from the size, so a given size yields the same bytes on each call
    // and in each run.
    juce::MemoryBlock patternOf (size_t size)
    {
        juce::MemoryBlock data (size);
        juce::Random random ((juce::int64) size + 11);

        for (size_t i = 0; i < size; ++i)
            data[i] = (char) random.nextInt (256);

        return data;
    }

    // Takes the block by value because BlowFish enciphers in place, which leaves the caller's
    // plain bytes intact for the later comparison. The key length is counted in UTF-8 bytes, not
    // characters: the accented key of the first test has 6 characters but 7 bytes.
    juce::MemoryBlock enciphered (juce::MemoryBlock plain, const juce::String& key)
    {
        juce::BlowFish (key.toRawUTF8(), (int) key.getNumBytesAsUTF8()).encrypt (plain);
        return plain;
    }
}

TEST (EncryptedSampleCopy, ACopyComesBackAsTheSourceThroughATemporaryFile)
{
    TempFolder folder;
    const auto key = juce::String::fromUTF8 ("k\xc3\xa9y-42");

    // The sizes lie around the cipher's 8-byte block: empty, one short of a block, exactly one,
    // one over, and many whole blocks.
    for (const size_t size : { (size_t) 0, (size_t) 7, (size_t) 8, (size_t) 9, (size_t) 8192 })
    {
        SCOPED_TRACE ((int) size);
        const auto plain = patternOf (size);
        const auto copy = folder / ("Loop_" + juce::String ((int) size) + "_enc.renc");
        const auto cipherText = enciphered (plain, key);
        ASSERT_TRUE (copy.replaceWithData (cipherText.getData(), cipherText.getSize()));
        // Padding adds 1 to 8 bytes, so a source that already fills its blocks gains a whole one:
        // 7 gives 8, 8 gives 16, 8192 gives 8200.
        EXPECT_EQ (copy.getSize(), (juce::int64) ((size / 8 + 1) * 8));

        const auto result = SampleEncryption::getTempAudioFile (copy, key, ".wav");
        EXPECT_TRUE (result.getFileName().endsWith (copy.getFileNameWithoutExtension() + ".wav"));

        if (size == 0)
        {
            EXPECT_FALSE (result.exists()) << "an empty source gives no file";
            continue;
        }

        juce::MemoryBlock back;
        ASSERT_TRUE (result.loadFileAsData (back));
        EXPECT_EQ (back, plain);
        EXPECT_TRUE (result.deleteFile());
    }
}

TEST (EncryptedSampleCopy, AWrongKeyOrADamagedCopyIsWrittenAsDecipheringLeavesIt)
{
    TempFolder folder;
    const auto plain = patternOf (1000);

    struct Case { const char* label; juce::MemoryBlock copy; const char* key; };
    // 1000 bytes encipher to 1008. Dropping 8 removes exactly the last block, the one that holds
    // the padding.
    auto cut = enciphered (plain, "right");
    cut.setSize (cut.getSize() - 8);
    auto flipped = enciphered (plain, "right");
    // XOR with a nonzero value is certain to change the byte, whatever the cipher produced there.
    flipped[flipped.getSize() - 1] = (char) (flipped[flipped.getSize() - 1] ^ 0x5a);
    auto odd = enciphered (plain, "right");
    // 1008 less 3 leaves 1005 bytes, which is 125 whole blocks and 5 spare bytes.
    odd.setSize (odd.getSize() - 3);

    const Case cases[] = {
        { "wrong key",           enciphered (plain, "right"), "wrong" },
        { "cut short",           cut,                         "right" },
        { "damaged last block",  flipped,                     "right" },
        { "no key",              enciphered (plain, "right"), "" },
        { "not a multiple of 8", odd,                         "right" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto copy = folder / "Kick_enc.renc";
        ASSERT_TRUE (copy.replaceWithData (c.copy.getData(), c.copy.getSize()));

        // decryptBlock works in place, so it gets a copy. Its outcome is the yardstick: the
        // temporary file must hold the same bytes, even where they are not the source.
        auto expected = c.copy;
        SampleEncryption::decryptBlock (expected, c.key);
        // An empty outcome would give no file, as the test above shows for an empty source, and
        // the load below would then fail.
        ASSERT_GT (expected.getSize(), 0u);

        const auto result = SampleEncryption::getTempAudioFile (copy, c.key, ".wav");
        juce::MemoryBlock written;
        ASSERT_TRUE (result.loadFileAsData (written));
        EXPECT_EQ (written, expected);
        SampleEncryption::releaseTempAudioFile (result);
    }
}

TEST (EncryptedSampleCopy, CopyNames)
{
    // The folder part goes first, with either slash as separator, then everything from the first
    // dot on, and "_enc.renc" is appended.
    const struct { const char* sampleName; const char* copyName; } cases[] = {
        { "Kick 01.wav",       "Kick 01_enc.renc" },
        { "Snare",             "Snare_enc.renc" },
        { "Pad.flac",          "Pad_enc.renc" },
        { "Kick.1.wav",        "Kick_enc.renc" },   // names alike up to their first dot share a copy
        { "Kick.2.wav",        "Kick_enc.renc" },
        { "../../etc/Hat.wav", "Hat_enc.renc" },
        { "C:\\Bank\\Tom.aif", "Tom_enc.renc" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EncryptedSampleCopy::copyNameFor (c.sampleName), c.copyName) << c.sampleName;
}
}
