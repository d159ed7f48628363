// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's background, editor grid, selection outlines and its picture for the export.
#include "canvas/Canvas/GUIView.h"
#include "canvas/ElementBase/Placeholder.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    const juce::Colour selectionOutline { 0xff90ee90 };

    /** The first line at or after 0 of a grid with that offset: a remainder with the sign of
        the dividend, moved into 0 .. step - 1. */
    int firstGridLine (int offset, int step)
    {
        // An offset of -5 with a step of 20 gives -5, then 15, then 15. The step has to be above
        // 0, which paintGrid ensures with its minimum of 2.
        return ((offset % step) + step) % step;
    }
}

void GUIView::paint (juce::Graphics& g)
{
    // Taking the snapshot paints this same component, so the flag sends that inner call to the
    // plain drawing below; without it the paint would call itself again.
    if (! renderingSnapshot && TreeValues::getBool (guiTree, IDs::hueSaturationOn))
    {
        if (snapshotDirty.load())
            refreshHueSaturationSnapshot();

        // Without a valid snapshot, as for a face that is too large, the unfiltered drawing below
        // is used.
        if (snapshot.isValid())
        {
            g.drawImageAt (snapshot, 0, 0);
            return;
        }
    }

    g.fillAll (ColourText::getColour (guiTree, IDs::bgColor));

    if (TreeValues::getBool (guiTree, IDs::bgImageOnOff) && backgroundImage != nullptr && backgroundImage->isValid())
        g.drawImage (*backgroundImage, 0, 0, getWidth(), getHeight(),
                     0, 0, backgroundImage->getWidth(), backgroundImage->getHeight());

    paintGrid (g);
}

void GUIView::paintGrid (juce::Graphics& g)
{
    if (! TreeValues::getBool (guiTree, IDs::editorShowGrid) || previewMode || testMode)
        return;

    const auto dark = TreeValues::getBool (guiTree, IDs::editorDarkGrid);
    // Cells under 2 px (older projects) would draw a line on every pixel.
    const auto stepX = juce::jmax (2, DesignCoordinates::get (guiTree, IDs::editorGridW, 20));
    const auto stepY = juce::jmax (2, DesignCoordinates::get (guiTree, IDs::editorGridH, 20));
    const auto offsetX = DesignCoordinates::get (guiTree, IDs::editorGridOffsetX);
    const auto offsetY = DesignCoordinates::get (guiTree, IDs::editorGridOffsetY);

    g.setColour (dark ? juce::Colour (0xff000000).withAlpha (0.22f) : juce::Colour (0xffffffff).withAlpha (0.18f));

    for (auto x = firstGridLine (offsetX, stepX); x < getWidth(); x += stepX)
        g.drawVerticalLine (x, 0.0f, (float) getHeight());

    for (auto y = firstGridLine (offsetY, stepY); y < getHeight(); y += stepY)
        g.drawHorizontalLine (y, 0.0f, (float) getWidth());
}

void GUIView::paintOverChildren (juce::Graphics& g)
{
    if (rubberBand.getWidth() > 0 && rubberBand.getHeight() > 0)
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRect (rubberBand);
        g.setColour (juce::Colours::white);
        g.drawRect (rubberBand, 1);
    }

    const auto count = guiTree.getNumChildren();
    auto outlined = selection;

    // Falls back to the current element; its 0 for none is dropped by the range check in the loop.
    if (outlined.isEmpty())
        outlined.add (TreeValues::getInt (guiTree, IDs::selectedComp));

    g.setColour (selectionOutline);

    for (const auto position : outlined)
    {
        if (position < 1 || position > count)
            continue;

        const auto child = guiTree.getChild (position - 1);
        // The frame lies one pixel outside the element: 10, 10, 50, 20 is outlined as 9, 9, 52,
        // 22.
        Placeholder::drawOutlineWithinClip (g, { DesignCoordinates::get (child, IDs::x) - 1, DesignCoordinates::get (child, IDs::y) - 1,
                                                 DesignCoordinates::get (child, IDs::w) + 2, DesignCoordinates::get (child, IDs::h) + 2 }, 2);
    }
}

void GUIView::paintToImage (juce::Image& image)
{
    if (! image.isValid())
        return;

    juce::Graphics g (image);

    // Stretches the canvas to the image's size, each axis on its own. The minimum of 1 avoids a
    // division by zero while the canvas has no size.
    if (image.getWidth() != getWidth() || image.getHeight() != getHeight())
        g.addTransform (juce::AffineTransform::scale ((float) image.getWidth() / (float) juce::jmax (1, getWidth()),
                                                      (float) image.getHeight() / (float) juce::jmax (1, getHeight())));

    paintEntireComponent (g, true);
}

juce::Image GUIView::pictureOf (juce::Rectangle<int> area)
{
    area = area.getIntersection (getLocalBounds());

    if (area.isEmpty())
        return {};

    const auto longest = juce::jmax (area.getWidth(), area.getHeight());
    // Scales down only: an area twice as long as largestPicture is drawn at half size, and a
    // smaller one keeps its size.
    const auto scale = longest > largestPicture ? (float) largestPicture / (float) longest : 1.0f;
    juce::Image picture (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale)),
                         juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale)), true);

    juce::Graphics g (picture);
    // The area's corner is moved to 0, 0 before scaling; in the other order the shift would be too
    // large for a reduced picture.
    g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
    paintEntireComponent (g, true);
    return picture;
}

void GUIView::refreshHueSaturationSnapshot()
{
    // Returns with the dirty flag still set, so a later paint tries again once there is a size.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // A face larger than any picture of it is drawn without the filter.
    if (getWidth() > largestPicture || getHeight() > largestPicture)
    {
        snapshot = {};
        // Cleared although no picture was made, or each paint would come back here for nothing.
        snapshotDirty = false;
        return;
    }

    // The image is kept between refreshes and made anew only when the canvas changes size.
    if (! snapshot.isValid() || snapshotWidth != getWidth() || snapshotHeight != getHeight())
    {
        snapshot = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        snapshotWidth = getWidth();
        snapshotHeight = getHeight();
    }

    // A reused image still holds the last picture, which would show through wherever the new one
    // is translucent.
    snapshot.clear (snapshot.getBounds());

    {
        const juce::ScopedValueSetter<bool> rendering (renderingSnapshot, true);
        paintToImage (snapshot);
    }

    // The filter works on the finished picture, designs included, and paint then draws the result.
    filterSnapshot (snapshot);
    snapshotDirty = false;
}
