// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

class VStaticImage;

/** The design of a STATICIMAGE node: a picture drawn by the plug-in's own static image
    (`VStaticImage`), recoloured by the face's hue/saturation filter when the node's
    `hueSaturationOn` is set, with the actions menu "Image Actions:" (duplicate, remove,
    "Replace Image/Asset") and the undo step "Move static image".

    "default_static" shows the shipped default image (from the images folder, else from the
    assets folder itself, where the program installs it); any other image is read from
    `staticImagePath` (absolute, or relative inside the assets folder). When no file is there,
    a file of the same name directly in the images folder is used and becomes the stored path
    (without undo), else one directly in the assets folder (the path stays). An image that
    cannot be read shows "Missing Image" and is reported once.
    The loaded picture is kept: bursts of filter edits (hue, saturation, lightness) are
    gathered by a 50 ms one-shot timer into one rebuild without reading the file again.

    In preview mode an image with a `panelId` is a toggle: a click flips its `toggleState`
    (without undo) on release and tells the canvas (`toggleClicked`). Message thread only;
    owned by the canvas.
*/
class VStaticImageDesign final : public DesignElement,
                                 private juce::Timer
{
public:
    /** What the canvas hears from a static image. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
        virtual void toggleClicked (int compIndex, bool newState) = 0;
    };

    explicit VStaticImageDesign (const juce::ValueTree& node);
    ~VStaticImageDesign() override;

    /** The registry's maker: a static image with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Loads the picture when its name or path changed (or none is loaded), filters a copy of
        it and shows it. */
    void update() override;
    void updateStaticImage() { update(); }

    void setStaticImageIndex (int index) { setKindIndex (index); }

    /** The inner picture, or null while the image is missing. */
    VStaticImage* getStaticImage() const;

    /** The picture as read from its file, before the filter (invalid while missing). */
    const juce::Image& getLoadedImage() const noexcept { return loadedImage; }

    /** How often the picture was read and how often the shown copy was rebuilt. */
    int getLoadCount() const noexcept { return loads; }
    int getRebuildCount() const noexcept { return rebuilds; }

    /** "Replace Image/Asset" once the user chose `file`: a named image is replaced everywhere
        on the canvas, "default_static" too; "default_bg" (or no name) only here. */
    void applyAsset (const juce::File& file);

    /** Nothing while interactive (no menu, no selection): the tried face only toggles. */
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    void replaceAsset() override;

    /** The picture never takes the mouse: presses reach the element in every mode. */
    bool innerControlTakesMouse() const override { return false; }

private:
    void timerCallback() override;
    juce::Image loadImage();
    bool isSelectedOnCanvas() const;

    juce::ListenerList<Listener> listeners;
    juce::Image loadedImage;
    juce::String loadedKey;
    bool keyIsCurrent = false;
    bool rewritingPath = false;     // while the lookup by name writes the found file's path
    std::atomic<bool> pendingFilterUpdate { false };
    int loads = 0, rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VStaticImageDesign)
};
