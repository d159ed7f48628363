// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportZipBuilder.h"

#include "Utils/RealPath.h"

#include <array>
#include <cerrno>
#include <memory>

namespace
{
    // Writes zip archives in the classic format without Zip64, either new or as the continuation
    // of an earlier archive whose entries are copied unchanged. The add methods queue items in
    // order; writing then takes each one whole into memory, compresses it if asked, and puts out
    // its header, name and data, with the central directory and the end record last. The sizes,
    // checksum and header position found on the way stay in the items, so the directory can only
    // follow the entries. Failures go through fail, which keeps the message and returns false.
    constexpr int readBlockSize = 4096;
    constexpr juce::uint16 versionMadeBy = 0x0322;          // Unix, format version 3.4
    constexpr juce::uint16 versionStored = 10;
    constexpr juce::uint16 versionDeflated = 20;
    constexpr juce::uint16 utf8NamesFlag = 0x0800;
    constexpr juce::int64 classicLimit = 0xFFFFFFFFll;      // sizes and offsets at or above need Zip64
    constexpr int maxClassicEntries = 0xFFFF;               // 65535 entries or more need Zip64
    constexpr int endRecordSize = 22;
    // fail knows a refused write by this text at the start of its message, so messages about the
    // output must begin with it and others must not.
    const juce::String outputFailed ("Failed to write the archive (is the disk full?)");

    const juce::String stoppedText ("Stopped");

    // Zip numbers are little-endian, the byte order in which the stream's writeShort and writeInt
    // write. The casts keep the bits as they are.
    bool writeShort (juce::OutputStream& out, juce::uint16 value) { return out.writeShort ((short) value); }
    bool writeInt (juce::OutputStream& out, juce::uint32 value)    { return out.writeInt ((int) value); }
}

// One queued entry: its source, which is `stream` when set and otherwise `file`, and the values
// its headers need. The sizes, checksum and headerStart mean nothing until writeEntries has
// handled the item.
struct ExportZipBuilder::Item
{
    juce::File file;
    // Read from where it stands and not rewound, so it supplies its data to one write only.
    std::unique_ptr<juce::InputStream> stream;
    juce::String storedPathname;
    juce::Time fileTime;
    juce::int64 compressedSize = 0;
    juce::int64 uncompressedSize = 0;
    juce::int64 headerStart = 0;
    int compressionLevel = 0;
    juce::uint32 unixAttributes = 0;
    juce::uint32 checksum = 0;
    bool symbolicLink = false;

    // Level 0 stores the bytes as they are. A link is stored whatever its level, as its data is
    // just the target's text.
    bool isDeflated() const noexcept { return compressionLevel > 0 && ! symbolicLink; }

    juce::uint32 externalAttributes() const noexcept
    {
        return symbolicLink ? (unixAttributes | symbolicLinkAttributes) : unixAttributes;
    }

    /** Reads the source into `data` (compressed when asked), updating the checksum and
        the uncompressed size. */
    bool readData (juce::MemoryBlock& data, juce::String& error, const std::function<bool()>& shouldStop)
    {
        // Started afresh, as the loop below adds to both.
        checksum = 0;
        uncompressedSize = 0;

        if (symbolicLink)
        {
            // The framework reads a target that is not valid UTF-8 as none: no string holds
            // it, and an archive entry of its bytes would be a text no reader could take.
            const auto native = file.getNativeLinkedTarget();

            if (native.isEmpty())
            {
                error = "Cannot store the link " + file.getFullPathName()
                      + ": its target is not valid UTF-8 (or could not be read)";
                return false;
            }

            // The target itself becomes the entry's data, with forward slashes whatever the
            // system's separator is.
            const auto target = native.replace (juce::File::getSeparatorString(), "/");
            const auto* utf8 = target.toRawUTF8();
            const auto numBytes = target.getNumBytesAsUTF8();
            data.replaceAll (utf8, numBytes);
            checksum = crc (0, utf8, numBytes);
            uncompressedSize = (juce::int64) numBytes;
            return true;
        }

        // A file is opened only when its turn comes and closed on return, so a long queue does not
        // hold many files open at once.
        std::unique_ptr<juce::InputStream> fileStream;
        juce::InputStream* source = stream.get();

        if (source == nullptr)
        {
            auto opened = std::make_unique<juce::FileInputStream> (file);

            if (opened->failedToOpen())
            {
                error = "Cannot open " + file.getFullPathName() + ": " + opened->getStatus().getErrorMessage();
                return false;
            }

            fileStream = std::move (opened);

            source = fileStream.get();
        }

        data.reset();
        // The length only sizes the buffer in advance. A stream that does not know its length may
        // report -1, which counts as 0 here.
        data.ensureSize ((size_t) juce::jmax ((juce::int64) 0, source->getTotalLength()));
        juce::MemoryOutputStream collected (data, false);

        // Declared after `collected`, so on an early return it is destroyed first: it may still
        // write there on its way out.
        std::unique_ptr<juce::GZIPCompressorOutputStream> deflater;
        juce::OutputStream* sink = &collected;

        if (isDeflated())
        {
            // Levels above 9 are taken as 9. Raw output has no zlib header or trailer, since a zip
            // entry holds bare deflate data.
            deflater = std::make_unique<juce::GZIPCompressorOutputStream> (collected, juce::jlimit (1, 9, compressionLevel),
                                                                           juce::GZIPCompressorOutputStream::windowBitsRaw);
            sink = deflater.get();
        }

        juce::HeapBlock<char> buffer (readBlockSize);

        while (! source->isExhausted())
        {
            // Asked before each block of up to 4096 bytes, so that a large file can be stopped
            // part way.
            if (shouldStop && shouldStop())
            {
                error = stoppedText;
                return false;
            }

            const auto numRead = source->read (buffer, readBlockSize);

            if (numRead < 0)
            {
                // An entry made from a stream has no file, so its stored name is given instead.
                error = "Cannot read " + (file != juce::File() ? file.getFullPathName() : storedPathname);
                return false;
            }

            // A source that gives no bytes without counting as exhausted would otherwise keep the
            // loop going for ever.
            if (numRead == 0)
                break;

            // Checksum and size are taken before compression, as the zip headers describe the
            // unpacked data.
            checksum = crc (checksum, buffer, (size_t) numRead);
            uncompressedSize += numRead;

            if (! sink->write (buffer, (size_t) numRead))
            {
                error = "Cannot compress " + storedPathname;
                return false;
            }
        }

        if (deflater != nullptr)
        {
            // The deflater holds back its last output until it is finished, so this must come
            // before the collected size is taken.
            deflater->flush();
            deflater.reset();
        }

        collected.flush();
        // The block may have grown beyond what was written. writeEntries takes its size as the
        // compressed size, so it is cut to the bytes really collected.
        data.setSize (collected.getDataSize());
        return true;
    }

    // Pass 0 to start and the previous result to go on: the inversions on entry and exit cancel
    // between calls, so two blocks in turn give the same value as both joined. The text
    // "123456789" gives 0xCBF43926.
    static juce::uint32 crc (juce::uint32 running, const void* bytes, size_t numBytes) noexcept
    {
        // CRC-32 (ISO 3309, reflected polynomial 0xEDB88320), continued from `running`.
        static const auto table = []
        {
            // Built at the first call and then kept.
            std::array<juce::uint32, 256> t {};

            for (juce::uint32 n = 0; n < 256; ++n)
            {
                auto c = n;

                // One step for each bit of the index. For n = 128, seven shifts leave 1, and the
                // eighth step, finding the low bit set, gives 0xEDB88320.
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;

                t[n] = c;
            }

            return t;
        }();

        auto c = running ^ 0xFFFFFFFFu;
        const auto* p = static_cast<const juce::uint8*> (bytes);

        for (size_t i = 0; i < numBytes; ++i)
            c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);

        return c ^ 0xFFFFFFFFu;
    }

    /** The fields shared by the local header and the central directory entry, from the
        version needed to extract to the name length. */
    bool writeCommonFields (juce::OutputStream& out) const
    {
        // Counted in UTF-8 bytes, not characters, to match what writeName puts out: "é" is one
        // character but two bytes.
        const auto nameBytes = storedPathname.getNumBytesAsUTF8();

        // Checksum and sizes must be known by now, also for the local header, as no data
        // descriptor follows the data. The first write that fails ends the chain.
        return writeShort (out, isDeflated() ? versionDeflated : versionStored)
            && writeShort (out, utf8NamesFlag)
            && writeShort (out, isDeflated() ? 8 : 0)
            && writeShort (out, ExportZipBuilder::dosTime (fileTime))
            && writeShort (out, ExportZipBuilder::dosDate (fileTime))
            && writeInt (out, checksum)
            && writeInt (out, (juce::uint32) compressedSize)
            && writeInt (out, (juce::uint32) uncompressedSize)
            && writeShort (out, (juce::uint16) nameBytes)
            && writeShort (out, 0);   // extra field length
    }

    bool writeName (juce::OutputStream& out) const
    {
        return out.write (storedPathname.toRawUTF8(), storedPathname.getNumBytesAsUTF8());
    }
};

//==============================================================================
ExportZipBuilder::ExportZipBuilder() = default;
ExportZipBuilder::~ExportZipBuilder() = default;

// Takes the time and the link state now but reads the content only when the archive is written, so
// the file must still be there then. An empty stored path means the bare file name.
void ExportZipBuilder::addFile (const juce::File& file, int compressionLevel, const juce::String& storedPath,
                                juce::uint32 unixAttributes, Links links)
{
    auto item = std::make_unique<Item>();
    item->file = file;
    item->storedPathname = storedPath.isEmpty() ? file.getFileName() : storedPath;
    item->fileTime = file.getLastModificationTime();
    item->compressionLevel = compressionLevel;
    item->unixAttributes = unixAttributes == 0 ? regularFileAttributes : unixAttributes;
    // Asked of the item itself: the framework's check reads a link whose target is not
    // valid UTF-8 as no link.
    item->symbolicLink = links == Links::stored && Velmora::Platform::isLink (file);
    items.add (item.release());
}

// Takes ownership of `stream`. It must not be null, as the item has no file to fall back on.
void ExportZipBuilder::addEntry (juce::InputStream* stream, int compressionLevel, const juce::String& storedPath,
                                 juce::Time fileTime, juce::uint32 unixAttributes)
{
    auto item = std::make_unique<Item>();
    item->stream.reset (stream);
    item->storedPathname = storedPath;
    item->fileTime = fileTime;
    item->compressionLevel = compressionLevel;
    // The archive says it was made on Unix: no permission bits would unpack as mode 000.
    item->unixAttributes = unixAttributes == 0 ? regularFileAttributes : unixAttributes;
    items.add (item.release());
}

void ExportZipBuilder::addFolder (const juce::String& storedPath, juce::Time fileTime)
{
    // A folder is an empty, stored entry, told from a file by the slash that ends its name: "docs"
    // goes in as "docs/".
    addEntry (new juce::MemoryInputStream (nullptr, 0, false), 0,
              storedPath.endsWithChar ('/') ? storedPath : storedPath + "/", fileTime, folderAttributes);
}

// Returns false so that callers can write `return fail (...)`. outputError is 0 unless the message
// begins with outputFailed, which tells trouble with the output from trouble with a source.
bool ExportZipBuilder::fail (const juce::String& message)
{
    // Said right after the write that failed: errno is still the system's reason.
    outputError = message.startsWith (outputFailed) ? errno : 0;
    lastError = message;
    return false;
}

bool ExportZipBuilder::writeToStream (juce::OutputStream& out, double* progress)
{
    lastError.clear();
    outputError = 0;

    // 65534 entries are the most: the count 65535 is itself the format's sign that the real one
    // stands in a Zip64 record.
    if (items.size() >= maxClassicEntries)
        return fail ("Too many entries for a zip archive (" + juce::String (items.size()) + ")");

    // Offsets count from here, not from the start of the stream, so the archive may follow other
    // data in `out`.
    const auto start = out.getPosition();

    if (! writeEntries (out, start, progress) || ! writeDirectory (out, start, {}, 0))
        return false;

    if (progress != nullptr)
        *progress = 1.0;

    return true;
}

bool ExportZipBuilder::writeToStreamAfter (const juce::File& archive, juce::OutputStream& out, double* progress)
{
    juce::FileInputStream in (archive);

    if (! in.openedOk())
        return fail ("Cannot open " + archive.getFullPathName() + ": " + in.getStatus().getErrorMessage());

    return writeToStreamAfter (in, archive, out, progress);
}

// Copies the earlier entries from the start of `in` up to its directory, adds this builder's
// items, and writes one directory for both. The copied entries keep their offsets, so their
// directory entries stay valid unchanged. The structure of the earlier archive is checked before
// the first byte goes to `out`. `archive` serves only the messages.
bool ExportZipBuilder::writeToStreamAfter (juce::InputStream& in, const juce::File& archive, juce::OutputStream& out, double* progress)
{
    lastError.clear();
    outputError = 0;
    const auto notAnArchive = [&archive] (const juce::String& why)
    {
        return "Cannot extend " + archive.getFullPathName() + ": " + why;
    };

    // The end record closes the archive: this builder writes no archive comment.
    const auto size = in.getTotalLength();
    juce::MemoryBlock end;

    if (size < endRecordSize || ! in.setPosition (size - endRecordSize) || in.readIntoMemoryBlock (end, endRecordSize) != (size_t) endRecordSize)
        return fail (notAnArchive ("too short"));

    // The fields used of the 22-byte record: the entry count at 10, the directory's size at 12 and
    // its start at 16.
    const auto* e = static_cast<const char*> (end.getData());
    const auto numEarlier = (int) juce::ByteOrder::littleEndianShort (e + 10);
    const auto directorySize = (juce::int64) juce::ByteOrder::littleEndianInt (e + 12);
    const auto directoryStart = (juce::int64) juce::ByteOrder::littleEndianInt (e + 16);

    // The last test requires the directory to end exactly where the end record begins: 100 bytes
    // of directory at offset 1000 need a file of 1122 bytes.
    if (juce::ByteOrder::littleEndianInt (e) != 0x06054b50u || juce::ByteOrder::littleEndianShort (e + 4) != 0
        || juce::ByteOrder::littleEndianShort (e + 6) != 0 || juce::ByteOrder::littleEndianShort (e + 8) != numEarlier
        || juce::ByteOrder::littleEndianShort (e + 20) != 0 || directoryStart + directorySize + endRecordSize != size)
        return fail (notAnArchive ("no end record of a single-part archive without comment"));

    juce::MemoryBlock directory;

    if (! in.setPosition (directoryStart) || in.readIntoMemoryBlock (directory, (ssize_t) directorySize) != (size_t) directorySize)
        return fail (notAnArchive ("the central directory cannot be read"));

    // Every entry of the directory must be whole: the copy keeps them byte for byte.
    size_t at = 0;

    for (int i = 0; i < numEarlier; ++i)
    {
        const auto* d = static_cast<const char*> (directory.getData());

        // The 46 fixed bytes must lie inside the block before the lengths in them are read.
        if (at + 46 > directory.getSize() || juce::ByteOrder::littleEndianInt (d + at) != 0x02014b50u)
            return fail (notAnArchive ("a damaged central directory"));

        // Name, extra field and comment follow the fixed part, with their lengths at 28, 30 and
        // 32. An entry with an 8-byte name and neither of the others takes 54 bytes.
        at += 46u + juce::ByteOrder::littleEndianShort (d + at + 28) + juce::ByteOrder::littleEndianShort (d + at + 30)
              + juce::ByteOrder::littleEndianShort (d + at + 32);
    }

    // Catches a last entry that runs past the end as well as bytes left over after it.
    if (at != directory.getSize())
        return fail (notAnArchive ("a damaged central directory"));

    if (numEarlier + items.size() >= maxClassicEntries)
        return fail ("Too many entries for a zip archive (" + juce::String (numEarlier + items.size()) + ")");

    const auto start = out.getPosition();

    // The checks above left `in` near its end, and the copy must begin with the first entry.
    if (! in.setPosition (0))
        return fail ("Cannot read " + archive.getFullPathName());

    // A copy that read more than it wrote was refused by the output.
    if (const auto copied = out.writeFromInputStream (in, directoryStart); copied != directoryStart)
        return fail (in.getPosition() > copied ? outputFailed + ": copying " + archive.getFullPathName()
                                               : "Cannot read " + archive.getFullPathName());

    // `start` was taken before the copy, so the offsets of the new items include the copied bytes.
    if (! writeEntries (out, start, progress) || ! writeDirectory (out, start, directory, numEarlier))
        return false;

    if (progress != nullptr)
        *progress = 1.0;

    return true;
}

// Holds each entry's data whole before its header goes out, because the header comes first and
// already needs the checksum and sizes; `out` never has to seek back. Leaves each item's header
// position for writeDirectory, which must be given the same `start`.
bool ExportZipBuilder::writeEntries (juce::OutputStream& out, juce::int64 start, double* progress)
{
    const auto written = [&out, start] { return out.getPosition() - start; };
    juce::MemoryBlock data;

    for (int i = 0; i < items.size(); ++i)
    {
        auto& item = *items.getUnchecked (i);

        // Shows the middle of the item's share: of four items the first gives 0.125 and the last
        // 0.875. The callers set 1.0 once the directory is written.
        if (progress != nullptr)
            *progress = (i + 0.5) / items.size();

        if (stopRequested())
            return fail (stoppedText);

        juce::String error;

        if (! item.readData (data, error, shouldStop))
            return fail (error);

        item.compressedSize = (juce::int64) data.getSize();
        item.headerStart = written();

        // Checked before the header is written, where these values are cut to 32 bits. The limit
        // itself is refused too, as 0xFFFFFFFF in such a field refers to a Zip64 record.
        if (item.compressedSize >= classicLimit || item.uncompressedSize >= classicLimit || item.headerStart >= classicLimit)
            return fail ("The archive would reach 4 GiB, beyond the zip format without Zip64: " + item.storedPathname);

        const auto ok = writeInt (out, 0x04034b50u)
                     && item.writeCommonFields (out)
                     && item.writeName (out)
                     && (data.isEmpty() || out.write (data.getData(), data.getSize()));

        if (! ok)
            return fail (outputFailed);
    }

    return true;
}

// Puts the earlier entries first, as their data comes first, then one for each item. `numEarlier`
// must be the number of entries in `earlierEntries`, since the end record states the sum.
bool ExportZipBuilder::writeDirectory (juce::OutputStream& out, juce::int64 start, const juce::MemoryBlock& earlierEntries, int numEarlier)
{
    const auto written = [&out, start] { return out.getPosition() - start; };
    const auto directoryStart = written();

    if (! earlierEntries.isEmpty() && ! out.write (earlierEntries.getData(), earlierEntries.getSize()))
        return fail (outputFailed);

    for (auto* item : items)
    {
        const auto ok = writeInt (out, 0x02014b50u)
                     && writeShort (out, versionMadeBy)
                     && item->writeCommonFields (out)
                     && writeShort (out, 0)   // file comment length
                     && writeShort (out, 0)   // disk number start
                     && writeShort (out, 0)   // internal attributes
                     && writeInt (out, item->externalAttributes())
                     && writeInt (out, (juce::uint32) item->headerStart)
                     && item->writeName (out);

        if (! ok)
            return fail (outputFailed);
    }

    // Measured before the end record is written, so it covers just the directory's entries, the
    // earlier ones included.
    const auto directorySize = written() - directoryStart;
    // Fits 16 bits, as both callers refuse a sum of 65535 or more.
    const auto numEntries = (juce::uint16) (numEarlier + items.size());

    // Needed besides the test in writeEntries, which looks at where each header starts and so does
    // not count the last entry's data or the directory.
    if (directoryStart >= classicLimit || written() >= classicLimit)
        return fail ("The archive would reach 4 GiB, beyond the zip format without Zip64");

    // The entry count appears twice, for this part and for the whole archive, which are the same
    // here. writeToStreamAfter insists on that and on the closing comment length of 0.
    const auto ok = writeInt (out, 0x06054b50u)
                 && writeShort (out, 0)
                 && writeShort (out, 0)
                 && writeShort (out, numEntries)
                 && writeShort (out, numEntries)
                 && writeInt (out, (juce::uint32) directorySize)
                 && writeInt (out, (juce::uint32) directoryStart)
                 && writeShort (out, 0);

    if (! ok)
        return fail (outputFailed);

    // A file stream holds the tail in its buffer: only a flushed, error-free stream has
    // really taken the archive.
    out.flush();

    if (auto* fileOut = dynamic_cast<juce::FileOutputStream*> (&out); fileOut != nullptr && fileOut->getStatus().failed())
        return fail (outputFailed + ": " + fileOut->getStatus().getErrorMessage());

    return true;
}

juce::uint16 ExportZipBuilder::dosTime (juce::Time time) noexcept
{
    // Seconds are kept in steps of two, so an odd one is rounded down: 13:45:31 gives 26624 + 1440
    // + 15 = 28079.
    return (juce::uint16) ((time.getHours() << 11) | (time.getMinutes() << 5) | (time.getSeconds() >> 1));
}

juce::uint16 ExportZipBuilder::dosDate (juce::Time time) noexcept
{
    // Seven bits count the years from 1980, so only 1980 to 2107 fit; an earlier or later year is
    // moved to the nearer end while month and day stay. Months come counted from 0, hence the 1
    // added: 5 March 2024 gives 22528 + 96 + 5 = 22629.
    const auto year = juce::jlimit (1980, 2107, time.getYear());
    return (juce::uint16) (((year - 1980) << 9) | ((time.getMonth() + 1) << 5) | time.getDayOfMonth());
}
