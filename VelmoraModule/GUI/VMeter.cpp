// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VMeter.h"
#include "GUI/ControlImages.h"
#include "GUI/ControlTicker.h"

#include <cmath>

namespace
{
    /** The polling rule of both meters: the source is read twice when its level moved, so a
        ramping source advances by two reads in such a tick. */
    bool pollLevel (const MeterLevels::PeakSupplier& supplier, std::atomic<float>& peakLevel)
    {
        // Without a supplier the level keeps its starting value and the meter never asks for a
        // repaint.
        if (! supplier)
            return false;

        // The comparison is exact, so even the smallest change counts as movement, and a steady
        // source costs one read per tick.
        if (supplier() == peakLevel.load())
            return false;

        // The second read is what is kept, not the one just compared: with -60 stored and reads of
        // -12 and then -11, the level becomes -11.
        peakLevel.store (supplier());
        return true;
    }
}

VMeter::VMeter (MeterLevels::PeakSupplier supplier, const juce::Image& off, const juce::Image& on,
                float minDb, float maxDb, bool design, std::optional<float> opacity)
    : peakSupplier (std::move (supplier)),
      offImage (ControlImages::withOpacity (off, opacity)),
      onImage (ControlImages::withOpacity (on, opacity)),
      min (minDb),
      max (maxDb),
      imageW (on.getWidth()),
      imageH (on.getHeight()),
      inDesigner (design)
{
    // A design shows the whole image still: there is no level to follow.
    if (! inDesigner)
        ControlTicker::get().add (*this);
}

VMeter::~VMeter()
{
    // Deregisters while the members still exist. This also runs in design mode, where the
    // constructor added nothing.
    ControlTicker::get().remove (*this);
}

float VMeter::getLitProportion() const noexcept
{
    return MeterLevels::proportion (peakLevel.load(), min, max);
}

void VMeter::timerCallback()
{
    if (pollLevel (peakSupplier, peakLevel))
    {
        repaint();
        // Reached only on a tick in which the level moved, so a steady meter does not call it.
        ControlTicker::get().keepActive();
    }
}

void VMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (inDesigner)
    {
        if (onImage.isValid())
            g.drawImage (onImage, bounds);

        return;
    }

    // The off image is drawn whole first, as the on image then covers only the lit part from the
    // bottom up.
    if (offImage.isValid())
        g.drawImage (offImage, bounds);

    if (! onImage.isValid())
        return;

    const auto m = getLitProportion();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Source and target rows use the same share, so the lit part lines up with the picture
    // beneath. For a control 200 high, an image 400 high and m = 0.25, rows 300 to 399 of the
    // image land on rows 150 to 199 of the control.
    const auto destY = static_cast<int> (h - m * h);
    const auto destH = static_cast<int> (m * h);
    const auto srcY = static_cast<int> ((float) imageH - m * (float) imageH);
    const auto srcH = static_cast<int> (m * (float) imageH);

    // Truncation can leave no rows at a low level: 0.01 of a control 50 high is 0.5, which becomes
    // 0, and only the off image shows.
    if (destH > 0 && srcH > 0)
        g.drawImage (onImage, 0, destY, static_cast<int> (w), destH, 0, srcY, imageW, srcH);
}

//==============================================================================
VVUMeter::VVUMeter (MeterLevels::PeakSupplier supplier, const juce::Image& strip, int frameHeight,
                    float minDb, float maxDb, bool design, std::optional<float> opacity)
    : peakSupplier (std::move (supplier)),
      filmStrip (ControlImages::withOpacity (strip, opacity)),
      frameH (juce::jmax (1, frameHeight)),
      min (minDb),
      max (maxDb),
      inDesigner (design)
{
    frameW = filmStrip.getWidth();
    // Computed in the body because frames is declared before frameH: in the initialiser list it
    // would be set first and read frameH too early. By now frameH is at least 1, so the division
    // is defined.
    frames = filmStrip.getHeight() / frameH;

    // A design shows its first frame still: there is no level to follow.
    if (! inDesigner)
        ControlTicker::get().add (*this);
}

VVUMeter::~VVUMeter()
{
    ControlTicker::get().remove (*this);
}

int VVUMeter::scaledFrameHeight (double frameHeight, double imageScale) noexcept
{
    const auto scale = (std::isfinite (imageScale) && imageScale > 0.0) ? imageScale : 1.0;
    // A height of 33 at scale 0.5 is 16.5 and rounds to 17.
    const auto scaled = std::round (frameHeight * scale);

    if (! std::isfinite (scaled) || scaled < 1.0)
        return 1;

    // The limit is tested as a double because casting a value beyond the int range is undefined.
    return scaled > (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                             : static_cast<int> (scaled);
}

int VVUMeter::getCurrentFrameIndex() const noexcept
{
    if (frames < 1)
        return -1;

    // Tested after the frame count, so an empty strip gives -1 in design mode too.
    if (inDesigner)
        return 0;

    const auto m = MeterLevels::proportion (peakLevel.load(), min, max);
    // Truncation keeps the last frame for the full level: with 31 frames, m = 0.5 gives frame 15
    // and m = 0.99 gives 29.
    return juce::jlimit (0, frames - 1, static_cast<int> (m * (float) (frames - 1)));
}

void VVUMeter::timerCallback()
{
    if (pollLevel (peakSupplier, peakLevel))
    {
        repaint();
        ControlTicker::get().keepActive();
    }
}

void VVUMeter::paint (juce::Graphics& g)
{
    const auto index = getCurrentFrameIndex();

    // The strip is the only picture here, so without a whole frame the control stays blank.
    if (! filmStrip.isValid() || index < 0)
        return;

    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(), 0, index * frameH, frameW, frameH);
}
