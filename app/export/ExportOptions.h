// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportLeftovers.h"
#include "export/ExportManager.h"
#include "Parameters/InstrumentParameters.h"
#include "Utils/PrivateFolder.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

/** The settings of one export, owned by the export manager and shared by reference with its
    windows and stages. The manager fills it before a stage starts; the stages only read it,
    except for the two temporary files the build replaces. Destroying it deletes the files
    those temporary-file members name, and the private folder they are in.
*/
struct ExportManager::ExportOptions
{
    ExportOptions() = default;
    ~ExportOptions();

    std::unique_ptr<InstrumentParameters> instrumentParameters;   ///< wrapper of projectState's INSTRUMENT
    std::unique_ptr<juce::TemporaryFile> serverResultFile;        ///< download target of the macOS build
    std::unique_ptr<juce::TemporaryFile> bundleZipFile;           ///< the bundle zip of the build
    juce::ValueTree projectState;                                 ///< deep copy of the project tree
    juce::File exportFolder;
    juce::String companyName;
    juce::String pluginName;
    juce::String uniqueCode;                                      ///< the project's four-character code (pluginCodeFor)
    juce::String manufacturerCode;                                ///< four characters; empty: the plug-in code
    juce::String pluginVersion;                                   ///< reported to hosts; empty: "1.0.0"
    const juce::Image* screenshot = nullptr;                      ///< kept alive by the caller
    bool exportMac = true;
    bool exportWindows = true;
    bool quickExport = true;
    int pluginType = 0;                                           ///< 0 instrument, 1 FX

    /** The folder of the export's working files (the two temporary files, the data
        container), made in the folder the results go to (exportFolder), never in the
        temporary folder: a container can be gigabytes, where the temporary folder is often a
        small RAM disk, and made beside its target it is moved into place by a rename, not
        copied. Another account may share the export folder (a team's folder) and could plant
        a link under a name chosen there, read what is written, or move a folder of this
        account's away and put its own in its place, so the files go into a folder made private
        for the export there (`Platform::createPrivateFolder`, mode 0700, under a hidden name)
        and are used only through its descriptor. None until the first of them is made;
        removed by `removeWorkFiles`. */
    Velmora::Platform::PrivateFolder workFolder;

    /** What the export found of exports of its kind cut short where it works, and did with it
        (ExportLeftovers::Cleared::describe); empty when it found nothing. Set as its working
        folder is made; its message and report give it. */
    juce::String leftovers;

    /** Makes workFolder in exportFolder (made when missing) when there is none there (or it
        was removed: the temporary files of the earlier export go with it); false, with the
        reason in `error` (naming the export folder), when none can be made. */
    bool makeWorkFolder (juce::String* error = nullptr);

    /** A new temporary file named with `suffix` in workFolder (made first when there is none),
        for bundleZipFile or serverResultFile, named through the folder's descriptor
        (PrivateFolder::getPathOf); none, with the reason in `error`, when no private folder
        can be made. The file itself is not made. */
    std::unique_ptr<juce::TemporaryFile> createWorkFile (const juce::String& suffix, juce::String* error = nullptr);

    /** A new stream reading `file` (bundleZipFile or serverResultFile): through workFolder's
        descriptor when it lies there, else (a caller's own file) as a regular file by its
        name. Null, with the reason in `error`, when it cannot be read. */
    std::unique_ptr<juce::InputStream> openWorkFile (const juce::File& file, juce::String* error = nullptr) const;

    /** Deletes workFolder with all it holds (the files the two temporary files name among
        them); their names then lead nowhere until the next export makes a new folder. */
    void removeWorkFiles();

    static constexpr int instrumentType = 0;
    static constexpr int fxType = 1;

    /** The container's cipher key and both identity codes: the first four UTF-8 bytes of the
        unique code as one little-endian number. Only meaningful for a code that passed
        checkUniqueCode. The report shows it: it hides nothing, since every chunk
        header carries its cipher state in the clear. */
    std::uint32_t getCipherKey() const noexcept;

    /** Ok when the plug-in and company names pass `checkName` (the plug-in name followed by
        `pluginNameSuffix`: by default the end of the longest name the publish route makes of
        it, `publishSuffix`; the export form's bundle alone gives `bundleSuffix`), the unique
        code passes `checkUniqueCode` (named as the project's "Unique Code" row names it), a
        manufacturer code (when given) too, a version (when
        given) is one, and the project's texts can go into the data container
        (`Dadaduzo::Writer::checkInstrument`); otherwise the message says which and why, for
        the settings window to show. */
    juce::Result validate (const char* pluginNameSuffix = publishSuffix) const;

    /** The identity record of this export: the plug-in and company names, the plug-in code
        of the plug-in type made from the unique code (`VelmoraPluginInfo::pluginCodeFor`: an
        effect's differs from the instrument's), the manufacturer code from its own field (a
        project without one takes the unique code's there, so an instrument's class identifiers
        stay those of its earlier exports) and the version
        (`InstrumentParameters::defaultPluginVersion` when empty). */
    void buildIdentity (VelmoraPluginInfo::Data& identity) const;

    /** Takes the identity fields the project's INSTRUMENT node holds: names, codes, version. */
    void takeIdentityFrom (const InstrumentParameters& instrument);

    /** The most bytes a file name may have, on every system the export serves. */
    static constexpr int maxFileNameBytes = 255;

    /** What a plug-in name is followed by in the longest file name the export form makes of
        it: the bundle `<Name>.vst3`. */
    static constexpr const char* bundleSuffix = ".vst3";

    /** What a plug-in name N is followed by in the names the publish route makes of it in the
        export folder: the bundle zip, the web service's build and the data folder. */
    static constexpr const char* bundleZipSuffix = "_VST3.zip";
    static constexpr const char* macZipSuffix = "_macOS.zip";
    static constexpr const char* dataFolderSuffix = "_Data";

    /** The longest of them, which a plug-in name for the publish route must leave room for
        (whatever platforms are chosen: the name is the plug-in's for every later export). */
    static constexpr const char* publishSuffix = macZipSuffix;

    /** How the name of workFolder begins in the export folder (six random letters and digits
        follow): hidden, as it holds working files only while an export runs. */
    static constexpr const char* workFolderPrefix = ExportLeftovers::publishWorkPrefix;

    /** A name typed by the user that becomes a folder, file and zip entry name and goes into
        the identity record: valid UTF-8 text (`Velmora::Utf8`: no surrogate, no overlong form),
        not empty, short enough that the name followed by `fileSuffix` (the end of the longest
        file name made of it) fits `maxFileNameBytes`, no path separator, no "..", no leading
        dot, no control character (C0, DEL, C1), no line or paragraph separator (U+2028, U+2029),
        no bidirectional override (U+202A to U+202E, U+2066 to U+2069), no character beyond
        U+FFFF (hosts built on the VST3 standard's library stop on it), not only invisible
        characters (white space, format characters, fillers), none of < > : " | ? *, and no
        trailing dot or space. `what` names the field in the message, which also names the
        refused character (as U+XXXX) and says why. */
    static juce::Result checkName (const juce::String& name, const juce::String& what, const juce::String& fileSuffix = {});

    /** A plug-in code: valid UTF-8 text (`Velmora::Utf8`) of exactly four characters
        (`VelmoraPluginInfo::codeCharacters`), each a printable one-byte (ASCII) character, so
        that the code is its own four bytes. `what` names the field in the message; a longer
        code (a project saved before codes were held to four) is told which four characters
        its earlier exports took. The one check of a code, wherever an export takes one. */
    static juce::Result checkUniqueCode (const juce::String& code, const juce::String& what = "Plugin code");

    /** A version hosts can show: one to four dot-separated numbers ("1.0.0"). */
    static juce::Result checkVersion (const juce::String& version);

    JUCE_DECLARE_NON_COPYABLE (ExportOptions)
};
