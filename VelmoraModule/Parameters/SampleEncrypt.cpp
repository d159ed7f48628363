// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/SampleEncrypt.h"

#include "Parameters/VLog.h"

#include "Utils/DescriptorWrites.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/Platform.h"
#include "Utils/PrivateFolder.h"
#include "Utils/RegularFile.h"
#include "Utils/SystemError.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace
{
    /** The cipher keyed with the key's UTF-8 bytes, however many there are. Without any, the
        key schedule mixes nothing into the initial subkeys, just as a single zero byte does:
        that is what the framework's cipher makes of an empty key (it reads the text's
        terminating zero), named here so nothing is read past a key. */
    juce::BlowFish makeCipher (const juce::String& key)
    {
        static constexpr juce::uint8 zeroByte[] = { 0 };
        const auto keyBytes = (int) key.getNumBytesAsUTF8();

        return keyBytes > 0 ? juce::BlowFish (key.toRawUTF8(), keyBytes) : juce::BlowFish (zeroByte, 1);
    }
}

void SampleEncryption::decryptBlock (juce::MemoryBlock& data, const juce::String& key)
{
    if (data.getSize() % 8 != 0)
        return;

    const auto cipher = makeCipher (key);
    auto* bytes = static_cast<juce::uint8*> (data.getData());

    for (size_t offset = 0; offset < data.getSize(); offset += 8)
    {
        // The framework's word order: two little-endian halves, left first.
        auto left = juce::ByteOrder::littleEndianInt (bytes + offset);
        auto right = juce::ByteOrder::littleEndianInt (bytes + offset + 4);
        cipher.decrypt (left, right);
        left = juce::ByteOrder::swapIfBigEndian (left);
        right = juce::ByteOrder::swapIfBigEndian (right);
        std::memcpy (bytes + offset, &left, 4);
        std::memcpy (bytes + offset + 4, &right, 4);
    }

    if (data.getSize() > 0)
    {
        const auto pad = bytes[data.getSize() - 1];

        if (pad >= 1 && pad <= 8)
            data.setSize (data.getSize() - pad);
    }
}

namespace
{
    /** A new file in `folder` ending with `legalSuffix`, holding `data` (not made when `data`
        is empty: the path then names nothing). Invalid when every name tried was taken; where
        the file cannot be written whole it is removed and `why` (when given) names it and
        gives the system's reason. */
    juce::File writeCopy (const Velmora::Platform::PrivateFolder& folder, const juce::String& legalSuffix, const juce::MemoryBlock& data,
                          juce::String* why = nullptr)
    {
        const auto fail = [&] (const juce::String& name, int error)
        {
            if (why != nullptr)
                *why = "Could not write " + folder.getFile().getChildFile (name).getFullPathName() + ": " + Velmora::Platform::systemErrorText (error);

            return folder.getPathOf (name);
        };

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto name = "temp_" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + legalSuffix;

            if (data.isEmpty())
            {
                if (! folder.getPathOf (name).exists())
                    return folder.getPathOf (name);

                continue;
            }

            const auto fd = folder.createFile (name);

            if (fd < 0 && errno == EEXIST)
                continue;

            if (fd < 0)
                return fail (name, errno);

            auto whole = Velmora::Platform::writeAllTo (fd, data.getData(), data.getSize());
            auto error = errno;

            if (::close (fd) != 0 && whole)
            {
                whole = false;
                error = errno;
            }

            if (! whole)
            {
                folder.removeFile (name);
                return fail (name, error);
            }

            return folder.getPathOf (name);
        }

        if (why != nullptr)
            *why = "Could not make a file in " + folder.getFile().getFullPathName() + ": every name tried was taken";

        return {};
    }

    /** The folder the deciphered copies of this process go into: private to the user (mode
        0700, under a fresh random name), made for the first copy and removed with everything
        in it when the program ends or the plug-in module is unloaded. Each copy is made, written
        and removed through the folder's descriptor, and handed out as a path through that
        descriptor, so whoever renames within the temporary folder cannot lead a reader or a
        writer of the copies anywhere else. Each copy is removed as soon as its owner releases
        it. */
    class DecipheredFolder
    {
    public:
        /** A new file in the folder ending with `legalSuffix`, holding `data` (none when `data`
            is empty or cannot be written whole: the returned path then names nothing). Invalid
            when no folder can be made. */
        juce::File write (const juce::String& legalSuffix, const juce::MemoryBlock& data)
        {
            const juce::ScopedLock lock (folderLock);
            const auto temporary = Velmora::Platform::getFolder (Velmora::Platform::Folder::temporary);

            // A new one when the temporary folder was moved elsewhere (tests redirect it).
            if (folders.empty() || madeIn != temporary)
            {
                auto made = Velmora::Platform::createPrivateFolder (temporary, "velmora-samples-");

                if (! made.isValid())
                    return {};

                folders.push_back (std::move (made));
                madeIn = temporary;
            }

            return writeCopy (folders.back(), legalSuffix, data);
        }

        /** Removes `file` when it is a copy in one of the folders made. */
        void release (const juce::File& file)
        {
            const juce::ScopedLock lock (folderLock);

            for (const auto& folder : folders)
                if (folder.holds (file))
                    folder.removeFile (file.getFileName());
        }

        juce::File get() const
        {
            const juce::ScopedLock lock (folderLock);
            return folders.empty() ? juce::File() : folders.back().getPathOf();
        }

    private:
        juce::CriticalSection folderLock;
        std::vector<Velmora::Platform::PrivateFolder> folders;   // the current one last
        juce::File madeIn;
    };

    DecipheredFolder& decipheredFolder()
    {
        static DecipheredFolder instance;
        return instance;
    }
}

juce::File SampleEncryption::getDecipheredFolder()
{
    return decipheredFolder().get();
}

void SampleEncryption::releaseTempAudioFile (const juce::File& file)
{
    decipheredFolder().release (file);
}

namespace
{
    /** The name a deciphered copy of `encFile` ends with. The suffix comes from stored names:
        only one legal file name may follow the prefix, so the file cannot land outside its
        folder. */
    juce::String copySuffix (const juce::File& encFile, const juce::String& fileEndingToUse)
    {
        const auto suffix = encFile.getFileNameWithoutExtension() + fileEndingToUse;
        return juce::File::createLegalFileName (suffix.removeCharacters ("/\\"));
    }

    /** The deciphered bytes of `encFile` (none when it cannot be read). Written whatever the
        key: a wrong key or a damaged copy gives bytes the audio readers then refuse. */
    juce::MemoryBlock decipheredBytes (const juce::File& encFile, const juce::String& key)
    {
        auto data = Velmora::Platform::readRegularFile (encFile, Velmora::FileSizeLimits::sample).value_or (juce::MemoryBlock());
        SampleEncryption::decryptBlock (data, key);
        return data;
    }
}

juce::File SampleEncryption::decipherInto (const Velmora::Platform::PrivateFolder& folder, const juce::File& encFile,
                                           const juce::String& key, const juce::String& fileEndingToUse, juce::String& why)
{
    const auto data = decipheredBytes (encFile, key);

    // A missing copy is a missing sample, which its caller names as such.
    if (data.isEmpty())
    {
        if (encFile.existsAsFile())
            why = "Could not read " + encFile.getFullPathName() + " (it is empty, unreadable or larger than a sample may be)";

        return {};
    }

    return writeCopy (folder, copySuffix (encFile, fileEndingToUse), data, &why);
}

juce::File SampleEncryption::getTempAudioFile (const juce::File& encFile, const juce::String& key,
                                               const juce::String& fileEndingToUse)
{
    // Only an empty block leaves no file.
    const auto made = decipheredFolder().write (copySuffix (encFile, fileEndingToUse), decipheredBytes (encFile, key));

    if (made == juce::File())
        VLog::log ("No private folder for deciphered samples could be made in "
                   + Velmora::Platform::getFolder (Velmora::Platform::Folder::temporary).getFullPathName(), VLog::Level::Error);

    return made;
}
