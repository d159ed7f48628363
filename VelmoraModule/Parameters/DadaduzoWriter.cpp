// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/DadaduzoWriter.h"

#include "Parameters/DadaduzoChunks.h"
#include "Parameters/SampleEncrypt.h"
#include "Parameters/SampleFileResolver.h"
#include "Sampler/SampleTexts.h"
#include "Utils/CipherOutputStream.h"
#include "Utils/DescriptorWrites.h"
#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"
#include "Utils/JoiningWorkers.h"
#include "Utils/LimitedOutputStream.h"
#include "Utils/PrivateFolder.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"
#include "Utils/RegularFileMedia.h"
#include "Utils/SafeXmlWriter.h"
#include "Utils/SystemError.h"
#include "Utils/Utf8.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dadaduzo
{
namespace
{
    // Node types and properties of the project tree that the sample export walks.
    const juce::Identifier instrumentType ("INSTRUMENT");
    const juce::Identifier presetType ("PRESET");
    const juce::Identifier layerType ("LAYER");
    const juce::Identifier sampleType ("SAMPLE");
    const juce::Identifier sampleFilePath ("sampleFilePath");
    const juce::Identifier sampleName ("sampleName");

    /** Every SAMPLE below INSTRUMENT: presets in order, their layers in order, their samples
        in order (the order the instrument wrapper lists them in). */
    juce::Array<juce::ValueTree> collectSampleNodes (const juce::ValueTree& instrument)
    {
        juce::Array<juce::ValueTree> samples;

        for (const auto& preset : instrument)
            if (preset.hasType (presetType))
                for (const auto& layer : preset)
                    if (layer.hasType (layerType))
                        for (const auto& sample : layer)
                            if (sample.hasType (sampleType))
                                samples.add (sample);

        return samples;
    }

    juce::String targetFormatName (SampleCompression compression)
    {
        switch (compression)
        {
            case SampleCompression::FLAC:      return "FLAC file";
            case SampleCompression::OggVorbis: return "Ogg-Vorbis file";
            case SampleCompression::None:      break;
        }

        return "WAV file";
    }

    juce::AudioFormat* findFormat (juce::AudioFormatManager& manager, const juce::String& name)
    {
        for (int i = 0; i < manager.getNumKnownFormats(); ++i)
            if (auto* format = manager.getKnownFormat (i); format->getFormatName() == name)
                return format;

        return nullptr;
    }

    /** The framework's reader-to-writer copy holds at most this many channel pointers. */
    constexpr unsigned int maxCopyChannels = 128;

    /** Passes everything on to another stream and keeps what that one throws, answering the
        encoder with a failed write instead. An exception must not cross an encoder: the FLAC
        encoder is C code, and its writer's destructor writes again while the exception is
        on its way out, which ends the program. The encode rethrows it once the encoder is gone. */
    class HoldingOutputStream final : public juce::OutputStream
    {
    public:
        HoldingOutputStream (std::unique_ptr<juce::OutputStream> streamToUse, std::exception_ptr& failureToSet)
            : target (std::move (streamToUse)), failure (failureToSet)
        {
        }

        void flush() override                                    { hold ([this] { target->flush(); return true; }); }
        bool setPosition (juce::int64 position) override         { return hold ([&] { return target->setPosition (position); }); }
        juce::int64 getPosition() override                       { return target->getPosition(); }
        bool write (const void* data, size_t numBytes) override  { return hold ([&] { return target->write (data, numBytes); }); }

        bool writeRepeatedByte (juce::uint8 byte, size_t numTimes) override
        {
            return hold ([&] { return target->writeRepeatedByte (byte, numTimes); });
        }

    private:
        template <typename Operation>
        bool hold (Operation&& operation) noexcept
        {
            if (failure != nullptr)
                return false;   // nothing more once a write has failed this way

            try
            {
                return operation();
            }
            catch (...)
            {
                failure = std::current_exception();
                return false;
            }
        }

        std::unique_ptr<juce::OutputStream> target;
        std::exception_ptr& failure;
    };

    /** The frames the file `reader` reads really holds. The framework's readers pad with
        silence up to the length the header claims, so a cut or damaged file claiming far more
        (about four billion frames for a 32-bit data size) would make the encode grow toward
        that claim whatever the file's size. For uncompressed audio, the formats whose data the
        framework can map from the file, the length ends where the file's data ends; the
        length of compressed audio is what its decoder reports. The file mapped is the one the
        reader opened (the path of its descriptor), never whatever its name leads to now. */
    juce::int64 countFramesHeld (Velmora::Platform::RegularFileStream& source, const juce::AudioFormatReader& reader,
                                 juce::AudioFormatManager& formatManager)
    {
        auto* format = findFormat (formatManager, reader.getFormatName());
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format != nullptr ? format->createMemoryMappedReader (source.getOpenedPath())
                                                                                       : nullptr);
        if (mapped == nullptr)
            return reader.lengthInSamples;

        // The mapping is the claimed data cut at the end of the file.
        if (mapped->mapEntireFile())
            return juce::jlimit<juce::int64> (0, reader.lengthInSamples, mapped->getMappedSection().getEnd());

        // Nothing could be mapped (no whole frame past the data's start, or no mapping to be
        // had): never more than the whole file could hold.
        const auto bytesPerFrame = (juce::int64) juce::jmax (1u, reader.numChannels * reader.bitsPerSample / 8);
        return juce::jlimit<juce::int64> (0, reader.lengthInSamples, source.getTotalLength() / bytesPerFrame);
    }


    /** The reason a sample's encoding threw, as the last line of the export's message. */
    juce::String describeFailure (const std::exception_ptr& failure)
    {
        try
        {
            std::rethrow_exception (failure);
        }
        catch (const std::bad_alloc&)
        {
            return "There was not enough memory to re-encode it.";
        }
        catch (const std::exception& e)
        {
            return "Re-encoding it failed: " + Velmora::Utf8::decode (e.what()).value_or ("an error without a readable description") + ".";
        }
        catch (...)
        {
        }

        return "Re-encoding it failed with an unknown error.";
    }
}

//==============================================================================
Writer::~Writer()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool Writer::open (const juce::File& containerFile, std::uint32_t newState, bool append)
{
    file = containerFile;
    state = newState;

    if (descriptor >= 0)
        ::close (std::exchange (descriptor, -1));

    if (file == juce::File() || file.isDirectory())
        return false;

    if (! file.exists() && file.getParentDirectory().createDirectory().failed())
        return false;

    // A new file is made as every new file is.
    const auto mode = (mode_t) Velmora::FileReplacement::newFileMode;
    auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC), mode);

    while (fd < 0 && errno == EINTR)
        fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC), mode);

    descriptor = fd;
    return descriptor >= 0;
}

bool Writer::open (int containerDescriptor, std::uint32_t newState, const juce::File& shownAs)
{
    file = shownAs;
    state = newState;

    if (descriptor >= 0)
        ::close (std::exchange (descriptor, -1));

    descriptor = containerDescriptor >= 0 ? ::fcntl (containerDescriptor, F_DUPFD_CLOEXEC, 0) : -1;
    return descriptor >= 0;
}

bool Writer::addChunk (ChunkID identifier, juce::int64 uniqueID, const void* data, size_t numBytes)
{
    const auto shown = file != juce::File() ? file.getFullPathName() : juce::String ("the plugin data file");
    const auto failed = [this, &shown] (const juce::String& why)
    {
        writeError = "Could not write " + shown + ": " + why;
        return false;
    };

    if (descriptor < 0)
        return failed ("it is not open");

    if (data == nullptr && numBytes != 0)
        return false;

    // Appended at the end, through a duplicate of the writer's descriptor (which shares its
    // place in the file).
    const auto chunkStart = (juce::int64) ::lseek (descriptor, 0, SEEK_END);
    const auto own = chunkStart >= 0 ? ::fcntl (descriptor, F_DUPFD_CLOEXEC, 0) : -1;

    if (own < 0)
        return failed (Velmora::Platform::systemErrorText (errno));

    auto stream = std::make_unique<Velmora::Platform::DescriptorOutputStream> (own);
    auto* plain = stream.get();

    bool ok;
    int writeErrno = 0;
    std::uint32_t endState = state;

    {
        // The cipher owns the stream and deletes it at the end of this block: everything the
        // plain stream knows is taken from it here.
        Crypto::OutputStream cipher (stream.release(), state);

        ok = plain->writeInt ((int) state)
          && cipher.writeInt ((int) identifier)
          && cipher.writeInt64 ((juce::int64) numBytes + 8)
          && cipher.writeInt64 (uniqueID)
          && cipher.write (data, numBytes);

        writeErrno = errno;
        cipher.flush();
        ok = ok && plain->writesOk();
        writeErrno = plain->writesOk() ? writeErrno : plain->getError();
        endState = cipher.getState();
    }

    // Trust only a file that has grown by the whole chunk (a full device may take part of a
    // write without an error).
    const auto why = ok ? juce::String ("it did not grow by the whole chunk (is the disk full?)")
                        : Velmora::Platform::systemErrorText (writeErrno);
    struct stat written {};
    ok = ok && ::fstat (descriptor, &written) == 0 && (juce::int64) written.st_size == chunkStart + chunkHeaderSize + (juce::int64) numBytes;

    if (! ok)
    {
        failed (why);

        // Cut the half-written chunk off again, or every chunk appended after it would be
        // out of line for the reader.
        if (struct stat now {}; ::fstat (descriptor, &now) == 0 && S_ISREG (now.st_mode) && (juce::int64) now.st_size > chunkStart)
            (void) ::ftruncate (descriptor, (off_t) chunkStart);

        return false;
    }

    state = endState;
    writeError.clear();
    return true;
}

juce::Result Writer::checkInstrument (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return juce::Result::ok();

    const auto xml = tree.createXml();
    const auto checked = xml != nullptr ? SafeXml::checkWritable (*xml) : juce::Result::fail ("it is no tree");

    if (checked.failed())
        return juce::Result::fail ("The plug-in's data cannot hold the project: " + checked.getErrorMessage() + ". Nothing was written.");

    return juce::Result::ok();
}

bool Writer::addInstrument (const juce::ValueTree& tree, juce::String* errorMessage)
{
    const auto refuse = [errorMessage] (const juce::String& why)
    {
        if (errorMessage != nullptr)
            *errorMessage = why;

        return false;
    };

    if (const auto checked = checkInstrument (tree); checked.failed())
        return refuse (checked.getErrorMessage());

    // Held no further than the plug-ins read such a chunk: a larger tree is only counted.
    juce::MemoryOutputStream data (256);

    {
        Velmora::LimitedOutputStream limited (data, Velmora::FileSizeLimits::containerTrees.limit);
        tree.writeToStream (limited);

        if (const auto fits = Velmora::Platform::checkSizeToWrite (limited.getBytesWritten(), Velmora::FileSizeLimits::containerTrees);
            fits.failed())
            return refuse ("The plug-in's data cannot hold the project: " + fits.getErrorMessage() + ". Nothing was written.");
    }

    // The plug-ins' own check of the chunk, over the bytes as they would be written.
    if (! Chunks::isWellFormedValueTree (data.getData(), data.getDataSize()))
        return refuse ("The instrument tree would not read back from the plug-in's data (a value that is not a number, "
                       "or nodes nested too deep). Nothing was written.");

    return addChunk (ChunkID::Instrument, 0, data.getData(), data.getDataSize());
}

bool Writer::addImage (juce::int64 uniqueID, const juce::Image& image)
{
    if (! image.isValid())
        return false;

    juce::MemoryOutputStream data;
    juce::PNGImageFormat png;

    if (! png.writeImageToStream (image, data))
        return false;

    return addChunk (ChunkID::Image, uniqueID, data.getData(), data.getDataSize());
}

bool Writer::addSample (const juce::String& path, juce::AudioFormatManager& formatManager,
                        juce::AudioFormat* targetFormat, int bitDepth)
{
    if (targetFormat == nullptr || ! juce::File::isAbsolutePath (path))
        return false;

    return addSampleFile (juce::File (path), getUniqueID (path), formatManager, *targetFormat, bitDepth);
}

bool Writer::addSampleFile (const juce::File& source, juce::int64 uniqueID, juce::AudioFormatManager& formatManager,
                            juce::AudioFormat& targetFormat, int bitDepth)
{
    juce::MemoryBlock encoded;

    try
    {
        if (! encodeSampleFile (source, formatManager, targetFormat, bitDepth, encoded))
            return false;
    }
    catch (...)
    {
        return false;   // out of memory, or another failure of the encoder: nothing is written
    }

    return addChunk (ChunkID::Sample, uniqueID, encoded.getData(), encoded.getSize());
}

std::unique_ptr<juce::OutputStream> Writer::createSampleOutput (juce::MemoryBlock& block) const
{
    return std::make_unique<juce::MemoryOutputStream> (block, false);
}

bool Writer::encodeSampleFile (const juce::File& source, juce::AudioFormatManager& formatManager,
                               juce::AudioFormat& targetFormat, int bitDepth, juce::MemoryBlock& encoded) const
{
    encoded.reset();

    // Opened without waiting and judged by what was opened; everything below reads that file.
    const auto reader = Velmora::Platform::createReaderFor (formatManager, source);
    auto* opened = reader != nullptr ? dynamic_cast<Velmora::Platform::RegularFileStream*> (reader->input) : nullptr;

    if (reader == nullptr || opened == nullptr || reader->numChannels == 0 || reader->numChannels > maxCopyChannels
         || reader->sampleRate <= 0 || reader->lengthInSamples < 0)
        return false;

    const auto frames = countFramesHeld (*opened, *reader, formatManager);
    const auto texts = Velmora::SampleTexts::read (opened->getOpenedPath(), reader->metadataValues);
    std::exception_ptr failure;
    bool ok = false;

    {
        auto destination = std::make_unique<HoldingOutputStream> (createSampleOutput (encoded), failure);

        std::unique_ptr<juce::AudioFormatWriter> writer;

        {
            // The framework's Ogg writer draws its stream number from the process-wide random
            // generator, which is not safe to share: the workers make their writers one at a time.
            static std::mutex writerCreation;
            const std::scoped_lock lock (writerCreation);
            writer.reset (targetFormat.createWriterFor (destination.get(), reader->sampleRate,
                                                        reader->numChannels, bitDepth,
                                                        texts.metadata, 0));
        }

        // Without a writer the stream was not taken over, and `destination` still owns it.
        if (writer != nullptr)
        {
            destination.release();
            ok = writer->writeFromAudioReader (*reader, 0, frames);
        }

        // Deleting the writer lets the encoder finish the file and trims the block.
    }

    if (failure != nullptr)
    {
        encoded.reset();
        std::rethrow_exception (failure);
    }

    // Texts the writer would write as other bytes go in as they were found (a WAV only).
    if (ok)
        Velmora::SampleTexts::putChunks (encoded, texts.keptAsFound);

    return ok;
}

bool Writer::addInstrumentSamples (const juce::ValueTree& tree, juce::String& errorMessage,
                                   const ExportSettings& settings, const std::function<bool()>& shouldStop)
{
    errorMessage.clear();

    juce::AudioFormatManager formatManager;
    formatManager.registerBasicFormats();

    auto* format = findFormat (formatManager, targetFormatName (settings.compression));

    if (format == nullptr)
        format = findFormat (formatManager, "FLAC file");

    if (format == nullptr)
        return false;

    const auto formatName = format->getFormatName();
    const auto bitDepth = (int) settings.bitDepth;
    const auto samples = collectSampleNodes (tree.getChildWithName (instrumentType));

    // One slot per sample: resolved here (in order, on this thread, since the tree is not
    // thread-safe), encoded by a worker, then written and emptied here in order.
    struct Slot
    {
        ResolvedSampleFile resolved;
        const ::Velmora::Platform::PrivateFolder* copiesIn = nullptr;
        juce::String name, storedPath, foundPath;
        juce::MemoryBlock encoded;
        bool encodedOk = false;
        std::exception_ptr failure;   // what the encoding threw, if it did
        std::atomic<bool> finished { false };

        ~Slot() { release(); }

        /** Removes the deciphered copy, where it made one. */
        void release()
        {
            if (! resolved.isTemporaryCopy)
                return;

            if (copiesIn != nullptr)
            {
                if (copiesIn->holds (resolved.file))
                    copiesIn->removeFile (resolved.file.getFileName());
            }
            else
            {
                SampleEncryption::releaseTempAudioFile (resolved.file);
            }

            resolved.isTemporaryCopy = false;
        }
    };

    std::vector<std::unique_ptr<Slot>> slots;
    slots.reserve ((size_t) samples.size());

    const auto numWorkers = juce::jmax (1, juce::SystemStats::getNumCpus());
    const auto aheadLimit = 2 * numWorkers;   // bounds the encoded data held in memory
    juce::WaitableEvent slotFinished;

    // Declared after the slots: the workers are destroyed first and wait for their jobs.
    Velmora::JoiningWorkers pool (numWorkers);

    const auto startNext = [&]
    {
        const auto index = (int) slots.size();
        const auto& sample = samples.getReference (index);
        auto slot = std::make_unique<Slot>();
        slot->copiesIn = decipherFolder;
        slot->resolved = resolveSampleFile (sample, decipherFolder);
        slot->name = sample.getProperty (sampleName).toString();
        slot->storedPath = sample.getProperty (sampleFilePath).toString();
        slot->foundPath = slot->resolved.file != juce::File() ? slot->resolved.file.getFullPathName() : slot->storedPath;

        auto* raw = slot.get();
        slots.push_back (std::move (slot));

        pool.addJob ([this, raw, formatName, bitDepth, &slotFinished]
        {
            // Whatever the encoding throws fails this sample's export; the slot is marked
            // finished in every case, or the writing loop below would wait for it forever.
            try
            {
                if (Velmora::Platform::isRegularFile (raw->resolved.file))
                {
                    juce::AudioFormatManager workerFormats;
                    workerFormats.registerBasicFormats();

                    if (auto* workerFormat = findFormat (workerFormats, formatName))
                        raw->encodedOk = encodeSampleFile (raw->resolved.file, workerFormats, *workerFormat, bitDepth, raw->encoded);
                }
            }
            catch (...)
            {
                raw->encoded.reset();
                raw->encodedOk = false;
                raw->failure = std::current_exception();
            }

            raw->finished = true;
            slotFinished.signal();
        });
    };

    const auto numSamples = samples.size();

    while ((int) slots.size() < juce::jmin (aheadLimit, numSamples))
        startNext();

    for (int i = 0; i < numSamples; ++i)
    {
        auto& slot = *slots[(size_t) i];

        while (! slot.finished)
        {
            if (shouldStop && shouldStop())
            {
                pool.cancelPendingAndWait();
                errorMessage = "Export cancelled";
                return false;
            }

            slotFinished.wait (20);
        }

        if (! Velmora::Platform::isRegularFile (slot.resolved.file))
        {
            pool.cancelPendingAndWait();

            // A deciphered copy that could not be made says where and why, on the first line.
            errorMessage = slot.resolved.whyNoCopy.isNotEmpty()
                             ? "ERROR: Could not decipher the sample " + slot.name + ": " + slot.resolved.whyNoCopy
                             : "ERROR: MISSING SAMPLE: " + slot.name + "\n(Path: " + slot.foundPath + ")";
            return false;
        }

        // The plug-ins look a sample up by its stored path, not by where it was found. A
        // sample read and encoded whole that cannot be written says so, with the container
        // and the system's reason on the same line, where a window showing the first line of
        // the message shows them too.
        if (slot.encodedOk && ! addChunk (ChunkID::Sample, getUniqueID (slot.storedPath), slot.encoded.getData(), slot.encoded.getSize()))
        {
            pool.cancelPendingAndWait();
            errorMessage = "ERROR: Could not store the sample " + slot.name + " (Path: " + slot.foundPath + "): " + writeError;
            return false;
        }

        if (! slot.encodedOk)
        {
            pool.cancelPendingAndWait();
            errorMessage = "ERROR: MISSING/CORRUPT SAMPLE: " + slot.name + "\n(Path: " + slot.foundPath + ")";

            if (slot.failure != nullptr)
                errorMessage << "\n" << describeFailure (slot.failure);

            return false;
        }

        slot.encoded.reset();

        slot.release();

        if ((int) slots.size() < numSamples)
            startNext();
    }

    return true;
}
}
