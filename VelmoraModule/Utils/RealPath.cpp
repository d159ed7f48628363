// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RealPath.h"

#include "Utils/Utf8.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace Velmora::Platform
{
std::string realPathBytes (const juce::File& path)
{
    char resolved[PATH_MAX];

    if (::realpath (path.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return resolved;

    return path.getFullPathName().toStdString();
}

juce::File realPath (const juce::File& path)
{
    juce::StringArray missingParts;
    auto existing = path;

    while (! existing.exists() && ! isLink (existing) && existing.getParentDirectory() != existing)
    {
        missingParts.insert (0, existing.getFileName());
        existing = existing.getParentDirectory();
    }

    const auto real = Utf8::decode (realPathBytes (existing).c_str());
    auto result = real.has_value() ? juce::File (*real) : existing;

    for (const auto& part : missingParts)
        result = result.getChildFile (part);

    return result;
}

bool isSameItem (const juce::File& a, const juce::File& b)
{
    return a == b || realPath (a) == realPath (b);
}

bool isLink (const juce::File& path)
{
    struct stat info {};
    return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

bool isItem (const juce::File& path)
{
    struct stat info {};
    return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0;
}
}
