// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Support/ForeignNames.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Starting a program (the desktop program, the installer) with a text it takes from the
    system holding bytes that are not UTF-8. A juce::String cannot carry such bytes, so bash
    makes them from octal escapes and then becomes the program. */
namespace Velmora::Testing
{
    /** One way in which the system hands a program such a text as it starts. In `script` (run
        by bash), $0 is the program, $1 a fresh folder and $B the text's bytes; `homeFile`,
        when set, is written into the test's HOME first, its `@` replaced by the bytes. */
    struct ProgramStart
    {
        char letter; ///< which text: a letter of the list below
        const char* which;
        const char* script;
        const char* homeFile = nullptr;
        const char* homeFileContent = nullptr;
        /// The framework reads this text as Windows-1252 when it fails the framework's own
        /// UTF-8 check: only an overlong form, which passes that check, reaches its reader.
        bool onlyOverlongFormsReachIt = false;
    };

    /** The starts of the cases in `letters`: A the program's own name (a link to it, the name
        it is called by), B its working folder, C and D the font folder variables, E the
        temporary folder variable, F a line of the user's folders file ~/.config/user-dirs.dirs,
        G an audio device's description in ~/.asoundrc. */
    inline std::vector<ProgramStart> programStarts (const std::string& letters)
    {
        static const ProgramStart all[] {
            { 'A', "started through a link of that name", R"(ln -s "$0" "$1/$B" && exec "$1/$B")" },
            { 'A', "called by that name (argv[0])", R"(exec -a "$1/$B" "$0")" },
            { 'B', "working folder", R"(mkdir "$1/$B" && cd "$1/$B" && exec "$0")" },
            { 'C', "XDG_DATA_HOME", R"(export XDG_DATA_HOME="$1/$B" && exec "$0")" },
            { 'D', "JUCE_FONT_PATH", R"(export JUCE_FONT_PATH="$1/$B" && exec "$0")" },
            { 'E', "TMPDIR", R"(export TMPDIR="$1/$B" && exec "$0")" },
            { 'F', "the documents folder's line in ~/.config/user-dirs.dirs", R"(exec "$0")", ".config/user-dirs.dirs",
              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/@\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", true },
            { 'G', "description of a device in ~/.asoundrc", R"(exec "$0")", ".asoundrc",
              "pcm.salon {\n    type null\n    hint {\n        show on\n        description \"@\"\n    }\n}\n" },
        };

        std::vector<ProgramStart> starts;

        for (const auto& start : all)
            if (letters.find (start.letter) != std::string::npos)
                starts.push_back (start);

        return starts;
    }

    /** The form the `index`th start of a test is made with: the forms in turn, or for a start
        that only overlong forms reach, those (the first two of systemTextForms) in turn. */
    inline const SystemTextForm& formForStart (const ProgramStart& start, size_t index)
    {
        const auto& forms = systemTextForms();
        return forms[index % (start.onlyOverlongFormsReachIt ? 2 : forms.size())];
    }

    /** Shell words that give exactly `bytes`. */
    inline juce::String shellBytes (const std::string& bytes)
    {
        juce::String words ("\"$(printf '");

        for (const auto byte : bytes)
            words << "\\" << juce::String::formatted ("%03o", (unsigned) (unsigned char) byte);

        return words + "')\"";
    }

    /** Writes the start's file into HOME for the life of the object. */
    class ScopedHomeFile
    {
    public:
        ScopedHomeFile (const ProgramStart& start, const std::string& bytes)
        {
            if (start.homeFile == nullptr)
                return;

            file = getSandboxHome().getChildFile (start.homeFile);
            file.getParentDirectory().createDirectory();
            std::string content (start.homeFileContent);

            for (auto at = content.find ('@'); at != std::string::npos; at = content.find ('@', at + bytes.size()))
                content.replace (at, 1, bytes);

            written = makeRawFile (file.getParentDirectory(), file.getFileName().toStdString(), content);
        }

        ~ScopedHomeFile() { file.deleteFile(); }

        bool isReady() const noexcept { return file == juce::File() || written; }

    private:
        juce::File file;
        bool written = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedHomeFile)
    };

    /** The program started from a folder named by the bytes, as its own file there (a hard
        link where it can be, else a copy): its own path holds them. */
    inline const ProgramStart& startFromAFolderOfThatName()
    {
        static const ProgramStart start {
            'A', "the program's own folder",
            R"sh(mkdir "$1/$B" && { ln "$0" "$1/$B/" 2>/dev/null || cp "$0" "$1/$B/"; } && exec "$1/$B/$(basename "$0")")sh" };
        return start;
    }

    /** The program started where the system cannot tell it where it is: in a mount namespace of
        its own (and a user namespace, so no privilege is needed), an empty file system over
        /proc, so /proc/self/exe cannot be read. */
    inline const ProgramStart& startWithoutProc()
    {
        static const ProgramStart start {
            'J', "without /proc", R"sh(exec unshare --map-root-user --mount /bin/sh -c 'mount -t tmpfs none /proc && exec "$0"' "$0")sh" };
        return start;
    }

    /** Whether startWithoutProc can be made on this machine (user and mount namespaces). */
    inline bool canStartWithoutProc()
    {
        juce::ChildProcess probe;
        return probe.start (juce::StringArray { "unshare", "--map-root-user", "--mount", "/bin/sh", "-c",
                                                "mount -t tmpfs none /proc && test ! -e /proc/self/exe" }, 0)
            && probe.waitForProcessToFinish (30000) && probe.getExitCode() == 0;
    }

    /** The words that start `program` under a file-size limit of `kibibytes` (`ulimit -f`,
        set in the child before it becomes the program), with SIGXFSZ at the system's default
        (which ends a process) whatever this process does with it: the program runs with the
        disposition its own start gives the signal, as one started from a user's shell does. */
    inline juce::StringArray underFileSizeLimit (const juce::String& program, int kibibytes)
    {
        return { "/bin/bash", "-c", "ulimit -f " + juce::String (kibibytes) + " && exec env --default-signal=XFSZ \"$0\"", program };
    }

    /** Starts `program` the start's way, with its text made of `bytes`, the fresh folder
        `folder` as $1. `streamFlags` as juce::ChildProcess::start takes them. */
    inline bool startThroughShell (juce::ChildProcess& process, const juce::String& program, const ProgramStart& start,
                                   const std::string& bytes, const juce::File& folder, int streamFlags = 0)
    {
        const auto script = "B=" + shellBytes (bytes) + "; " + start.script;
        return process.start (juce::StringArray { "/bin/bash", "-c", script, program, folder.getFullPathName() }, streamFlags);
    }
}
