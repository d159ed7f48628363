// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Services/FileChooserService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The form of a new expansion pack: name, author, version (starting at "1.0"), description
    and an optional banner image, with "Create Expansion" and "Cancel". It only collects what
    the user typed and chose; the page that opens it creates the pack. Shown in a dialog window
    that owns it. Message thread.
*/
class CreateExpansionDialog final : public juce::Component
{
public:
    /** `chooser` asks for the banner image; it must outlive the dialog. */
    explicit CreateExpansionDialog (FileChooserService& chooser);

    std::function<void (const juce::String& name, const juce::String& author, const juce::String& version,
                        const juce::String& description, const juce::File& banner)> onCreate;
    std::function<void()> onCancel;

    /** The banner image chosen so far; invalid when none. */
    const juce::File& getBannerFile() const noexcept { return bannerFile; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr juce::uint32 backgroundArgb = 0xff2a2a2a;

private:
    void chooseBanner();

    FileChooserService& chooser;

    juce::Label nameLabel { {}, "Name:" }, authorLabel { {}, "Author:" }, versionLabel { {}, "Version:" },
                descriptionLabel { {}, "Description:" }, bannerLabel { {}, "Banner:" };
    juce::TextEditor nameEditor { "Name" }, authorEditor { "Author" }, versionEditor { "Version" },
                     descriptionEditor { "Description" };
    juce::TextButton chooseImageButton { "Choose Image..." }, createButton { "Create Expansion" }, cancelButton { "Cancel" };
    juce::File bannerFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateExpansionDialog)
};
