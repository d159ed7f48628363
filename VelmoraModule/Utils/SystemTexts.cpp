// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/SystemTexts.h"

#include "Utils/DroppedPaths.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"
#include "Utils/TextFile.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <unistd.h>

// With `-Wl,--wrap=X` every call to X outside this file lands in __wrap_X, and __real_X is the
// system's own (cmake/VelmoraSystemTexts.cmake).
extern "C"
{
    char* __real_getenv (const char* name);
    char* __real_getcwd (char* buffer, size_t size);
    ssize_t __real_readlink (const char* path, char* buffer, size_t size);
    // Weak: a build of the framework without ALSA (the fuzz targets') has no such call.
    char* __real_snd_device_name_get_hint (const void* hint, const char* id) __attribute__ ((weak));

    char* __wrap_getenv (const char* name);
    char* __wrap_getcwd (char* buffer, size_t size);
    ssize_t __wrap_readlink (const char* path, char* buffer, size_t size);
    int __wrap_dladdr (const void* address, Dl_info* info);
    char* __wrap_snd_device_name_get_hint (const void* hint, const char* id);
}

// The framework's File::getSpecialLocation, wrapped the same way under the name the linker
// knows it by.
juce::File realGetSpecialLocation (juce::File::SpecialLocationType type)
    __asm__ ("__real__ZN4juce4File18getSpecialLocationENS0_19SpecialLocationTypeE");
juce::File wrappedGetSpecialLocation (juce::File::SpecialLocationType type)
    __asm__ ("__wrap__ZN4juce4File18getSpecialLocationENS0_19SpecialLocationTypeE");

// And juce::String::fromUTF8 and createStringFromData, for the framework's parts outside its core.
juce::String realStringFromUtf8 (const char* buffer, int bufferSizeBytes)
    __asm__ ("__real__ZN4juce6String8fromUTF8EPKci");
juce::String wrappedStringFromUtf8 (const char* buffer, int bufferSizeBytes)
    __asm__ ("__wrap__ZN4juce6String8fromUTF8EPKci");
juce::String realStringFromData (const void* data, int size)
    __asm__ ("__real__ZN4juce6String20createStringFromDataEPKvi");
juce::String wrappedStringFromData (const void* data, int size)
    __asm__ ("__wrap__ZN4juce6String20createStringFromDataEPKvi");

namespace Velmora::Platform
{
namespace
{
    bool isSystemText (const char* text) noexcept
    {
        return Utf8::isValid (text, std::strlen (text));
    }

    /** The target of the link `path`, every byte as it is; empty when it is none. */
    std::string rawLinkTarget (const char* path)
    {
        for (size_t size = 1024; size <= ((size_t) 1 << 20); size *= 4)
        {
            std::vector<char> buffer (size);
            const auto length = __real_readlink (path, buffer.data(), size);

            if (length < 0)
                return {};

            if ((size_t) length < size)
                return { buffer.data(), (size_t) length };
        }

        return {};
    }

    /** The link map of the binary that holds `address`, with the file name the loader gives. */
    const link_map* binaryHolding (const void* address, Dl_info& info)
    {
        void* map = nullptr;
        return ::dladdr1 (address, &info, &map, RTLD_DL_LINKMAP) != 0 ? static_cast<const link_map*> (map) : nullptr;
    }

    /** The loader names the program itself by the name it was called by (argv[0]), which is
        whatever its caller chose; its link map has no name of its own. */
    bool isTheProgram (const link_map* map) noexcept
    {
        return map != nullptr && (map->l_name == nullptr || map->l_name[0] == 0);
    }

    constexpr const char* programLink = "/proc/self/exe";

    /** The home folder as the framework finds it (HOME, else the user's record), when it is an
        absolute path that is valid UTF-8; else the root folder. */
    std::string homeFolderBytes()
    {
        if (const auto* home = __wrap_getenv ("HOME"); home != nullptr && home[0] == '/')
            return home;

        passwd record {};
        passwd* found = nullptr;
        std::vector<char> buffer (16384);

        if (::getpwuid_r (::getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
            && found->pw_dir != nullptr && found->pw_dir[0] == '/' && isSystemText (found->pw_dir))
            return found->pw_dir;

        return "/";
    }

    /** The user folder that ~/.config/user-dirs.dirs names under `key` (such as
        "XDG_DOCUMENTS_DIR"; "$HOME" stands for the home folder), read as the framework reads
        it but strictly: a line that is not valid UTF-8 counts as unset. The folder
        `fallbackBelowHome` of the home folder when no valid line names an existing folder. */
    juce::File getUserFolder (const char* key, const char* fallbackBelowHome)
    {
        // The framework reads this file in place of XDG_CONFIG_HOME's; a larger one is no such file.
        constexpr juce::int64 largestPlausibleFile = 1 << 20;
        const juce::File home ("~");
        const auto file = home.getChildFile (".config/user-dirs.dirs");
        if (const auto bytes = readRegularFile (file, (size_t) largestPlausibleFile))
        {
            const auto* data = static_cast<const char*> (bytes->getData());
            const auto* end = data + bytes->getSize();
            const auto keyLength = std::strlen (key);

            for (const auto* line = data; line < end;)
            {
                const auto* lineEnd = std::find (line, end, '\n');
                auto* start = line;

                while (start < lineEnd && (*start == ' ' || *start == '\t'))
                    ++start;

                // As the framework: the first line of the key whose folder exists; XDG_DOCUMENTS_DIR="$HOME/Documents".
                if ((size_t) (lineEnd - start) >= keyLength && std::memcmp (start, key, keyLength) == 0)
                {
                    if (const auto text = Utf8::decode (start, (size_t) (lineEnd - start)))
                    {
                        const auto value = text->fromFirstOccurrenceOf ("=", false, false).trim().unquoted()
                                               .replace ("$HOME", home.getFullPathName());

                        if (juce::File::isAbsolutePath (value))
                            if (const juce::File folder (value); folder.isDirectory())
                                return folder;
                    }
                }

                line = lineEnd + 1;
            }
        }

        return home.getChildFile (fallbackBelowHome);
    }
}

std::string getOwnPathBytes()
{
    Dl_info info {};
    const auto* map = binaryHolding (reinterpret_cast<const void*> (&getOwnPathBytes), info);

    if (map == nullptr)
        return {};

    if (isTheProgram (map))
        return rawLinkTarget (programLink);

    return info.dli_fname != nullptr ? info.dli_fname : "";
}

bool isOwnPathText()
{
    // Without its own path the framework takes "/proc/self/exe" for the program's file and
    // "/proc/self" for its folder: no more a place of its own than a path no string holds.
    const auto path = getOwnPathBytes();
    return ! path.empty() && Utf8::isValid (path.data(), path.size());
}

}

extern "C" char* __wrap_getenv (const char* name)
{
    auto* value = __real_getenv (name);
    return value != nullptr && Velmora::Platform::isSystemText (value) ? value : nullptr;
}

extern "C" char* __wrap_getcwd (char* buffer, size_t size)
{
    auto* folder = __real_getcwd (buffer, size);

    if (folder == nullptr || Velmora::Platform::isSystemText (folder))
        return folder;

    // No string can name this folder: the home folder stands in for it.
    const auto home = Velmora::Platform::homeFolderBytes();

    if (buffer == nullptr)
        std::free (folder);

    if (size != 0 && home.size() >= size)
    {
        errno = ERANGE;
        return nullptr;
    }

    auto* result = buffer != nullptr ? buffer : static_cast<char*> (std::malloc (home.size() + 1));

    if (result == nullptr)
    {
        errno = ENOMEM;
        return nullptr;
    }

    std::memcpy (result, home.c_str(), home.size() + 1);
    return result;
}

extern "C" ssize_t __wrap_readlink (const char* path, char* buffer, size_t size)
{
    const auto length = __real_readlink (path, buffer, size);

    if (length <= 0)
        return length;

    // A target cut at the caller's buffer is judged whole.
    const bool isText = (size_t) length < size
        ? Velmora::Utf8::isValid (buffer, (size_t) length)
        : [path] { const auto whole = Velmora::Platform::rawLinkTarget (path); return Velmora::Utf8::isValid (whole.data(), whole.size()); }();

    if (isText)
        return length;

    errno = EILSEQ;
    return -1;
}

extern "C" int __wrap_dladdr (const void* address, Dl_info* info)
{
    const auto* map = Velmora::Platform::binaryHolding (address, *info);

    if (map == nullptr)
        return 0;

    if (Velmora::Platform::isTheProgram (map))
        info->dli_fname = Velmora::Platform::programLink;
    else if (info->dli_fname != nullptr && ! Velmora::Platform::isSystemText (info->dli_fname))
        info->dli_fname = "";

    return 1;
}

extern "C" char* __wrap_snd_device_name_get_hint (const void* hint, const char* id)
{
    if (__real_snd_device_name_get_hint == nullptr)
        return nullptr;

    auto* text = __real_snd_device_name_get_hint (hint, id);

    if (text == nullptr || Velmora::Platform::isSystemText (text))
        return text;

    std::free (text);
    return nullptr;
}

juce::File wrappedGetSpecialLocation (juce::File::SpecialLocationType type)
{
    using SL = juce::File::SpecialLocationType;

    switch (type)
    {
        case SL::userDocumentsDirectory:       return Velmora::Platform::getUserFolder ("XDG_DOCUMENTS_DIR", "Documents");
        case SL::userMusicDirectory:           return Velmora::Platform::getUserFolder ("XDG_MUSIC_DIR", "Music");
        case SL::userMoviesDirectory:          return Velmora::Platform::getUserFolder ("XDG_VIDEOS_DIR", "Videos");
        case SL::userPicturesDirectory:        return Velmora::Platform::getUserFolder ("XDG_PICTURES_DIR", "Pictures");
        case SL::userDesktopDirectory:         return Velmora::Platform::getUserFolder ("XDG_DESKTOP_DIR", "Desktop");
        case SL::userApplicationDataDirectory: return Velmora::Platform::getUserFolder ("XDG_CONFIG_HOME", ".config");
        default:                               return realGetSpecialLocation (type);
    }
}

juce::String wrappedStringFromUtf8 (const char* buffer, int bufferSizeBytes)
{
    if (buffer == nullptr || bufferSizeBytes == 0)
        return realStringFromUtf8 (buffer, bufferSizeBytes);

    // A negative size stands for a NUL-terminated text; either way the string ends at a NUL.
    const auto size = bufferSizeBytes < 0 ? std::strlen (buffer) : (size_t) bufferSizeBytes;
    const auto* nul = static_cast<const char*> (std::memchr (buffer, 0, size));
    const auto length = nul != nullptr ? (size_t) (nul - buffer) : size;

    // The one text handed over cut short: the framework reads another program's selection (the
    // clipboard, the primary selection) up to 100,000 32-bit units, so a longer text arrives as
    // its first 400,000 bytes, which may end inside a character. Only that character is lost;
    // a text that is no UTF-8 before it is read whole as Windows-1252. A text of any other
    // size given whole (a file's field or chunk, a plug-in's state, our own) that ends inside
    // a character is no UTF-8, as before; one of exactly that size would lose that character
    // and no more.
    constexpr size_t selectionReadLimit = 100000 * 4;
    const auto textLength = bufferSizeBytes > 0 && length == selectionReadLimit
                                ? Velmora::Utf8::lengthOfWholeCharacters (buffer, length)
                                : length;

    if (Velmora::Utf8::isValid (buffer, textLength))
        return realStringFromUtf8 (buffer, (int) textLength);

    return Velmora::TextFile::decodeWindows1252 (buffer, length);
}

juce::String wrappedStringFromData (const void* data, int size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    // Text behind a UTF-16 byte-order mark the framework reads as that; any other by the
    // rule of fromUTF8 above (its own check lets overlong forms and surrogates through).
    if (bytes == nullptr || size <= 0 || (size >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe))))
        return realStringFromData (data, size);

    const bool utf8Mark = size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf;
    return wrappedStringFromUtf8 (static_cast<const char*> (data) + (utf8Mark ? 3 : 0), size - (utf8Mark ? 3 : 0));
}

//==============================================================================
// The framework makes the paths of files dropped from another program from the dropping
// program's text/uri-list: MemoryBlock::toString makes a string of the bytes as they are, each
// line loses "file://" and has each '+' written as %2B, URL::removeEscapeChars writes each %XX as
// the byte it stands for, and the result is trimmed of white space at both ends. Bytes that are
// not UTF-8 would be a string written past its block (".../caf%E9" arrived as ".../caf", another
// file, its last byte trimmed as white space), and the trim took a name's own last space, tab or
// carriage return (".../kick.wav%20" arrived as ".../kick.wav"). Both calls are wrapped for every
// caller outside juce_core (on this platform the drop code is the only one): the block becomes
// text with such bytes written as %XX, and a line is handed on undecoded, for DroppedPaths to
// read whole. toString is a const member: its object comes after the result's address, as a
// reference argument would.
juce::String wrappedMemoryBlockToString (const juce::MemoryBlock& block)
    __asm__ ("__wrap__ZNK4juce11MemoryBlock8toStringEv");
juce::String wrappedRemoveEscapeChars (const juce::String& text)
    __asm__ ("__wrap__ZN4juce3URL17removeEscapeCharsERKNS_6StringE");

juce::String wrappedMemoryBlockToString (const juce::MemoryBlock& block)
{
    // As the framework's: the text ends at a zero byte.
    const auto* data = static_cast<const char*> (block.getData());
    const auto* zero = data != nullptr ? static_cast<const char*> (std::memchr (data, 0, block.getSize())) : nullptr;
    const std::string bytes (data, data == nullptr ? 0 : (zero != nullptr ? (size_t) (zero - data) : block.getSize()));

    if (auto text = Velmora::Utf8::decode (bytes.data(), bytes.size()))
        return *text;

    return Velmora::Utf8::withInvalidBytesEscaped (bytes);
}

juce::String wrappedRemoveEscapeChars (const juce::String& text)
{
    return Velmora::DroppedPaths::fromListLine (text);
}
