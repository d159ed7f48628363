// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FileChooserService;

/** The two file rows of the inspector. Each asks for a PNG or JPEG file through a
    FileChooserService (the one given, or the platform's own dialog when none is) and writes
    what the file gives into its values; a cancelled dialog writes nothing. The answer of a
    dialog that outlives its row (the inspector rebuilt meanwhile) is dropped.

    Values a builder leaves unbound (default-constructed) take their writes and change nothing
    in the project. Message thread only. */

/** The background row: "Choose file..." stores the chosen file's image name
    (imageNameForChosenFile) and its full path; `bgImageOnOff` is left alone. A file that is no
    image is refused with a warning naming it, and nothing is written. */
class LoadBGButton final : public juce::ButtonPropertyComponent
{
public:
    LoadBGButton (const juce::String& label, const juce::Value& imageName, const juce::Value& imagePath,
                  FileChooserService* chooser = nullptr);
    ~LoadBGButton() override;

    void buttonClicked() override;
    juce::String getButtonText() const override;

    /** Writes what choosing `file` writes; an invalid File (cancel) writes nothing. */
    void fileChosen (const juce::File& file);

private:
    FileChooserService& getChooser();

    juce::Value imageName, imagePath;
    FileChooserService* chooser;
    std::unique_ptr<FileChooserService> ownChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadBGButton)
};

/** An element's image row. The button shows the current image name. A chosen file that reads
    as an image sets, in this order: for a film strip the frame height, the frame width and the
    frame count (computeImageLoad), then the element's width and height, the image path and the
    image name (imageNameForChosenFile). A file that is no image is refused with a warning
    naming it, and nothing is written. */
class LoadImageButton final : public juce::ButtonPropertyComponent,
                              private juce::Value::Listener
{
public:
    struct Values
    {
        juce::Value imageName, imagePath, frameHeight, frameWidth, width, height, frameCount;
    };

    LoadImageButton (const juce::String& label, const juce::String& dialogTitle, const Values& values,
                     bool filmStrip, FileChooserService* chooser = nullptr);
    ~LoadImageButton() override;

    void buttonClicked() override;
    juce::String getButtonText() const override;

    void fileChosen (const juce::File& file);

    const juce::String& getDialogTitle() const noexcept { return dialogTitle; }
    bool isFilmStrip() const noexcept { return filmStrip; }

private:
    void valueChanged (juce::Value&) override { refresh(); }
    FileChooserService& getChooser();

    bool filmStrip;
    juce::String dialogTitle;
    Values values;
    FileChooserService* chooser;
    std::unique_ptr<FileChooserService> ownChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadImageButton)
};

/** The file patterns both rows offer. */
inline constexpr const char* imageFilePatterns = "*.png;*.jpg;*.jpeg";
