// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/TraceFile.h"
#include "Utils/FileReplacement.h"
#include "Utils/Platform.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::TraceFile
{
juce::File locate (const juce::String& fileName)
{
    return Platform::getFolder (Platform::Folder::traces).getChildFile (fileName);
}

juce::String formatLine (juce::Time when, const juce::String& message)
{
    return when.toString (true, true, true, true) + " - " + message;
}

juce::File rotatedFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".1");
}

bool appendText (const juce::File& file, const juce::String& text)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    if (file.getSize() >= rotationBytes)
        file.moveFileTo (rotatedFile (file));   // replaces the older rotated file

    return appendTextUncut (file, text);
}

bool appendTextUncut (const juce::File& file, const juce::String& text)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    // At the end of the file whoever else appends meanwhile (another running copy); a new one
    // is made as every new file is.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, (mode_t) FileReplacement::newFileMode);

    if (fd < 0)
        return false;

    struct stat before {};
    const auto* data = text.toRawUTF8();
    auto left = text.getNumBytesAsUTF8();
    size_t written = 0;
    const bool measured = ::fstat (fd, &before) == 0;

    while (left > 0)
    {
        const auto wrote = ::write (fd, data + written, left);

        if (wrote < 0 && errno == EINTR)
            continue;

        if (wrote <= 0)
            break;

        written += (size_t) wrote;
        left -= (size_t) wrote;
    }

    // A line cut short (the disk full, the file-size limit reached) is taken back, so the file
    // is as it was, unless another writer has added to it since.
    if (struct stat after {}; left > 0 && written > 0 && measured && ::fstat (fd, &after) == 0
                              && after.st_size == before.st_size + (off_t) written)
    {
        [[maybe_unused]] const auto takenBack = ::ftruncate (fd, before.st_size);
    }

    return ::close (fd) == 0 && left == 0;
}

void append (const juce::String& fileName, const juce::String& message)
{
    appendText (locate (fileName), formatLine (juce::Time::getCurrentTime(), message) + "\r\n");
}
}
