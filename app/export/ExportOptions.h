// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportManager.h"
#include "Parameters/InstrumentParameters.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

/** The settings of one export, owned by the export manager and shared by reference with its
    windows and stages. The manager fills it before a stage starts; the stages only read it,
    except for the two temporary files the build replaces. Destroying it deletes the files
    those temporary-file members name.
*/
struct ExportManager::ExportOptions
{
    ExportOptions() = default;

    std::unique_ptr<InstrumentParameters> instrumentParameters;   ///< wrapper of projectState's INSTRUMENT
    std::unique_ptr<juce::TemporaryFile> serverResultFile;        ///< download target of the macOS build
    std::unique_ptr<juce::TemporaryFile> bundleZipFile;           ///< the bundle zip of the build
    juce::ValueTree projectState;                                 ///< deep copy of the project tree
    juce::File exportFolder;
    juce::String companyName;
    juce::String pluginName;
    juce::String uniqueCode;                                      ///< the four-character plug-in code
    const juce::Image* screenshot = nullptr;                      ///< kept alive by the caller
    bool exportMac = true;
    bool exportWindows = true;
    bool quickExport = true;
    int pluginType = 0;                                           ///< 0 instrument, 1 FX

    static constexpr int instrumentType = 0;
    static constexpr int fxType = 1;

    /** The container's cipher key and both identity codes: the first four UTF-8 bytes of the
        unique code as one little-endian number. Only meaningful for a code that passed
        checkUniqueCode. Key material: never log it. */
    std::uint32_t getCipherKey() const noexcept;

    /** Ok when the plug-in and company names can become folder, file and zip entry names on
        every platform the export serves and the unique code has four bytes; otherwise the
        message says which and why, for the settings window to show. */
    juce::Result validate() const;

    /** A name typed by the user that becomes a folder, file and zip entry name: not empty,
        no path separator, no "..", no leading dot, no control character, none of < > : " | ? *,
        and no trailing dot or space. `what` names the field in the message. */
    static juce::Result checkName (const juce::String& name, const juce::String& what);

    /** A plug-in code: at least four bytes of UTF-8 text, of which the first four are used. */
    static juce::Result checkUniqueCode (const juce::String& code);

    JUCE_DECLARE_NON_COPYABLE (ExportOptions)
};
