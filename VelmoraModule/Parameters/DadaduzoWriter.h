// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/Dadaduzo.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Velmora::Platform { class PrivateFolder; }

namespace Dadaduzo
{
/** Writes a data container by appending complete chunks to it.

    One writer serves one export on one worker thread: `open`, then any number of add calls.
    Each add appends its chunk(s) and advances the current cipher state; the container is
    complete after the last call. The writer writes to the file it is given; replacing the
    installed container through a temporary file is the export's business.

    Failures are reported by false (and, for samples, a message). A chunk that fails part-way
    is cut off again so that later chunks still line up; chunks appended before it stay.
*/
class Writer
{
public:
    Writer() = default;
    virtual ~Writer();

    /** Opens the file and takes `state` as the current cipher state. A missing file is
        created empty (with its folders); an existing one is emptied unless `append`, in which
        case new chunks follow the old ones. Returns false when the file cannot be created or
        emptied. Every chunk is then written through the descriptor opened here: the name is
        not opened again. */
    bool open (const juce::File& containerFile, std::uint32_t state, bool append = true);

    /** The same for a file already open for writing (and reading) as `descriptor`, such as one
        made exclusively in a private folder: chunks are appended at its end through a
        descriptor of the writer's own (a duplicate), never through a name. `shownAs` names the
        file in messages (getWriteError). False when the descriptor cannot be used. */
    bool open (int descriptor, std::uint32_t state, const juce::File& shownAs = {});

    /** Appends the tree (binary value-tree form) as the Instrument chunk, unique ID 0, once
        `checkInstrument` passes and the plug-ins' own check of the chunk
        (`Chunks::isWellFormedValueTree`, under the limit `Chunks::readValueTree` reads a
        chunk to) takes the bytes. Otherwise nothing is appended and `errorMessage` (when
        given) says why. */
    bool addInstrument (const juce::ValueTree& tree, juce::String* errorMessage = nullptr);

    /** Ok when the plug-ins take every text of `tree` back as it is: the chunk's reader
        refuses a text that is not valid UTF-8 (`Velmora::Utf8`), and the plug-in hands the
        tree to its host as XML (its saved state), which `SafeXml` reads back, so the tree must
        also be what `SafeXml::checkWritable` takes. The failure names the node and property
        and says that nothing was written. An invalid tree holds no text: ok. */
    static juce::Result checkInstrument (const juce::ValueTree& tree);

    /** Appends the image, encoded as PNG, as an Image chunk. */
    bool addImage (juce::int64 uniqueID, const juce::Image& image);

    /** Appends one Sample chunk per SAMPLE node below the tree's INSTRUMENT child, in preset,
        layer and sample order, re-encoded as `settings` say. Each is stored under
        getUniqueID of the node's `sampleFilePath`, the key the plug-ins look it up by, even
        when the file was found elsewhere. Stops at the first sample that is missing or cannot
        be re-encoded, with the reason in `errorMessage`; the message is left empty when no
        encoder exists.

        The re-encoding runs on one worker per processor core, a few samples ahead of the
        writing, while the chunks are still appended strictly in order on the calling thread.
        `shouldStop`, when given, is asked while waiting; a true answer ends the call with
        false and the message "Export cancelled" after the chunks written so far.

        An exception thrown while a sample is re-encoded (running out of memory, say) fails
        that sample like a file that cannot be re-encoded, with a last line that gives the
        reason. Uncompressed audio is encoded only as far as its file holds data, however many
        frames its header claims. */
    bool addInstrumentSamples (const juce::ValueTree& tree, juce::String& errorMessage,
                               const ExportSettings& settings = {},
                               const std::function<bool()>& shouldStop = {});

    /** Where addInstrumentSamples puts the deciphered copies of enciphered samples: the
        export's working folder beside where its results go (kept alive by the caller while
        the writer uses it). None: the process's own folder in the temporary folder. */
    void decipherInto (const ::Velmora::Platform::PrivateFolder* folder) noexcept { decipherFolder = folder; }

    /** Re-encodes one audio file into `targetFormat` and appends it as a Sample chunk under
        getUniqueID of `path`. */
    bool addSample (const juce::String& path, juce::AudioFormatManager& formatManager,
                    juce::AudioFormat* targetFormat, int bitDepth = 24);

    /** The file given to `open` (for a descriptor, the name it was shown as). */
    const juce::File& getFile() const noexcept { return file; }

    /** Why the last chunk could not be appended: the file and the system's reason. Empty when
        the last chunk was appended. */
    const juce::String& getWriteError() const noexcept { return writeError; }

    /** The cipher state the next chunk will start with (its header will carry it). */
    std::uint32_t getState() const noexcept { return state; }

protected:
    /** The stream a sample is re-encoded into, writing to `block`. Called on the export's
        workers, several at once. The tests replace it to make an encoding fail. */
    virtual std::unique_ptr<juce::OutputStream> createSampleOutput (juce::MemoryBlock& block) const;

private:
    bool addChunk (ChunkID identifier, juce::int64 uniqueID, const void* data, size_t numBytes);
    bool addSampleFile (const juce::File& source, juce::int64 uniqueID, juce::AudioFormatManager& formatManager,
                        juce::AudioFormat& targetFormat, int bitDepth);

    /** Re-encodes a whole audio file into `encoded`, with the texts the source carries about
        its sound (SampleTexts): a WAV's chunks holding a text that is not UTF-8 are stored as
        they were found. Any thread: touches only its arguments. Throws what the encoding
        throws, once the encoder is gone, with `encoded` emptied. */
    bool encodeSampleFile (const juce::File& source, juce::AudioFormatManager& formatManager,
                           juce::AudioFormat& targetFormat, int bitDepth, juce::MemoryBlock& encoded) const;

    juce::File file;
    int descriptor = -1;   ///< the container, open for writing, this writer's own
    juce::String writeError;
    const ::Velmora::Platform::PrivateFolder* decipherFolder = nullptr;
    std::uint32_t state = 0;

    JUCE_DECLARE_NON_COPYABLE (Writer)
};
}
