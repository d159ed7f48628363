// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/PrivateFolder.h"

#include <juce_core/juce_core.h>

namespace Velmora::Installer
{
    /** A fresh folder with a random name that only the owner may enter, made inside `parent`
        and removed with its content when the object goes. Check isValid() before use.
        getFile() reaches it through the descriptor it was made with, wherever its name leads. */
    class PrivateTempFolder
    {
    public:
        explicit PrivateTempFolder (const juce::File& parent);

        bool isValid() const noexcept { return folder.isValid(); }
        const juce::File& getFile() const noexcept { return path; }

        /** The folder by the name it was made under in `parent`, for messages. */
        const juce::File& getNamedFile() const noexcept { return folder.getFile(); }

    private:
        Velmora::Platform::PrivateFolder folder;
        juce::File path;
        JUCE_DECLARE_NON_COPYABLE (PrivateTempFolder)
    };
}
