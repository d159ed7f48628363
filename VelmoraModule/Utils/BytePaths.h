// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

/** The parts of a path held as the system's bytes (any bytes, not only UTF-8), split at its
    last '/'. */
namespace Velmora::BytePaths
{
    /** The folder part ("/" for an item at the top, "." for a bare name). */
    inline std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');

        if (slash == std::string::npos)
            return ".";

        return slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    /** The name part. */
    inline std::string nameOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }
}
