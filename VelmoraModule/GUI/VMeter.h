// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUI/MeterLevels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <optional>

/** A level meter made of two images: the off image fills the control and the on image lights
    it from the bottom, by the share of the range the level reaches, each part of the control
    showing the same part of the on image.

    It polls its supplier at 60 Hz and repaints only when the level changed; the level's attack
    and release are the source's. In design mode it shows the whole on image, still.
    Message thread only (construction, timer, drawing).
*/
class VMeter : public juce::Component,
               public juce::Timer
{
public:
    VMeter (MeterLevels::PeakSupplier peakSupplier, const juce::Image& offImage, const juce::Image& onImage,
            float minDb, float maxDb, bool inDesigner, std::optional<float> opacity = std::nullopt);
    ~VMeter() override;

    float getPeakLevel() const noexcept { return peakLevel.load(); }
    bool isInDesigner() const noexcept { return inDesigner; }

    /** Share of the control lit now, 0 to 1 (see MeterLevels::proportion). */
    float getLitProportion() const noexcept;

    void paint (juce::Graphics& g) override;

    /** Reads the supplier; when the level moved, reads it again, keeps that and repaints. */
    void timerCallback() override;

private:
    MeterLevels::PeakSupplier peakSupplier;
    juce::Image offImage;
    juce::Image onImage;
    float min;
    float max;
    int imageW = 0;
    int imageH = 0;
    std::atomic<float> peakLevel { -60.0f };
    bool inDesigner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMeter)
};

/** A level meter drawn from a filmstrip: the frame for the level's share of the range,
    frame 0 at the minimum and the last whole frame at the maximum, stretched over the
    control. Polls like VMeter; in design mode it shows frame 0, still. Message thread only. */
class VVUMeter : public juce::Component,
                 public juce::Timer
{
public:
    /** `frameHeight` below 1 is taken as 1. */
    VVUMeter (MeterLevels::PeakSupplier peakSupplier, const juce::Image& filmStrip, int frameHeight,
              float minDb, float maxDb, bool inDesigner, std::optional<float> opacity = std::nullopt);
    ~VVUMeter() override;

    /** The frame height of a strip stored at `imageScale` whose node asks for `frameHeight`:
        their product rounded to the nearest integer (halves away from zero), at least 1.
        A scale that is not above 0 (or not a number) counts as 1. */
    static int scaledFrameHeight (double frameHeight, double imageScale) noexcept;

    int getNumFrames() const noexcept { return frames; }
    int getFrameHeight() const noexcept { return frameH; }
    float getPeakLevel() const noexcept { return peakLevel.load(); }

    /** The frame drawn now, or -1 when the strip holds no whole frame (nothing is drawn). */
    int getCurrentFrameIndex() const noexcept;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    MeterLevels::PeakSupplier peakSupplier;
    juce::Image filmStrip;
    int frames = 0;
    int frameW = 0;
    int frameH = 1;
    float min;
    float max;
    std::atomic<float> peakLevel { -60.0f };
    bool inDesigner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VVUMeter)
};
