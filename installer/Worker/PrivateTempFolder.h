// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Installer
{
    /** A fresh folder with a random name that only the owner may enter, made inside `parent`
        and removed with its content when the object goes. Check isValid() before use. */
    class PrivateTempFolder
    {
    public:
        explicit PrivateTempFolder (const juce::File& parent);
        ~PrivateTempFolder();

        bool isValid() const noexcept { return folder != juce::File(); }
        const juce::File& getFile() const noexcept { return folder; }

    private:
        juce::File folder;
        JUCE_DECLARE_NON_COPYABLE (PrivateTempFolder)
    };
}
