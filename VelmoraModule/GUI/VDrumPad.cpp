// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VDrumPad.h"
#include "GUI/ControlImages.h"
#include "GUI/ControlTicker.h"

namespace
{
    // Writes straight into the image's pixel data, so the caller must pass an image that shares
    // its pixels with no other handle.
    void colouriseInPlace (juce::Image& image, juce::Colour offColor, juce::Colour onColor)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.setPixelColour (x, y, VDrumPad::colourisePixel (pixels.getPixelColour (x, y), offColor, onColor));
    }
}

VDrumPad::VDrumPad (juce::MidiKeyboardState& state, const juce::Image& sourceImage, int note, bool design,
                    std::optional<float> opacity, juce::Colour off, juce::Colour on, bool colourise)
    : midiState (state),
      image (sourceImage),
      offColor (off),
      onColor (on),
      imageW (sourceImage.getWidth()),
      imageH (sourceImage.getHeight()),
      padW (sourceImage.getWidth() / 2),
      midiNote (note),
      inDesigner (design)
{
    if (colourise && image.isValid())
    {
        // Until this copy, `image` shares its pixels with the caller's image, and recolouring
        // would change that one too.
        image = image.createCopy();
        colouriseInPlace (image, offColor, onColor);
        image = ControlImages::withOpacity (image, opacity);
    }

    // The destructor must undo this, or the state, which is held by reference, would go on calling
    // a deleted pad.
    midiState.addListener (this);

    // A design shows its toggle state, not the notes.
    if (! inDesigner)
        ControlTicker::get().add (*this);
}

VDrumPad::~VDrumPad()
{
    midiState.removeListener (this);
    ControlTicker::get().remove (*this);
}

juce::Colour VDrumPad::colourisePixel (juce::Colour pixel, juce::Colour offColor, juce::Colour onColor) noexcept
{
    // The weight reaches 1 at a brightness of 2/3 and 1.5 at full brightness, so brighter pixels
    // go past onColor: with hues 0.2 (off) and 0.4 (on), brightness 0.5 gives 0.35 and brightness
    // 1 gives 0.5.
    const auto t = pixel.getBrightness() * 1.5f;
    const auto lerp = [t] (float a, float b) { return a + (b - a) * t; };

    const auto hue = lerp (offColor.getHue(), onColor.getHue());
    const auto saturation = lerp (offColor.getSaturation(), onColor.getSaturation());
    // Brightness and alpha come from the pixel itself, which keeps the picture's shading and
    // transparent edges.
    return juce::Colour::fromHSV (hue, saturation, pixel.getBrightness(), pixel.getFloatAlpha());
}

void VDrumPad::triggerNoteON()
{
    // Changes only the shared keyboard state, not `down`; the pad learns of the note through
    // handleNoteOn and the next timerCallback, as it does for notes from elsewhere.
    midiState.noteOn (midiChannel, midiNote, mouseVelocity);
}

void VDrumPad::triggerNoteOFF()
{
    midiState.noteOff (midiChannel, midiNote, mouseVelocity);
}

void VDrumPad::setDesignerToggleState (bool shouldShowOn)
{
    drumToggleState = shouldShowOn;
    repaint();
}

void VDrumPad::mouseEnter (const juce::MouseEvent&)
{
    over = true;
    repaint();
}

void VDrumPad::mouseExit (const juce::MouseEvent&)
{
    over = false;
    repaint();
}

void VDrumPad::mouseDown (const juce::MouseEvent&)
{
    // The note is sent before onClick runs, so the callback finds it already on.
    triggerNoteON();
    repaint();

    if (onClick)
        onClick();
}

void VDrumPad::mouseUp (const juce::MouseEvent&)
{
    triggerNoteOFF();
    repaint();

    if (onMouseUp)
        onMouseUp();
}

void VDrumPad::handleNoteOn (juce::MidiKeyboardState*, int, int, float)
{
    // Runs on whichever thread changed the state, so it only clears an atomic flag and leaves
    // reading and repainting to timerCallback. Any note clears it, not just this pad's.
    noPendingUpdates.store (false);
}

void VDrumPad::handleNoteOff (juce::MidiKeyboardState*, int, int, float)
{
    noPendingUpdates.store (false);
}

void VDrumPad::timerCallback()
{
    // Reads and re-arms the flag in one step, before the note is looked up. A note that arrives
    // later clears it again and is seen at the next tick; a separate load and store could lose it.
    if (noPendingUpdates.exchange (true))
        return;

    const auto lit = midiState.isNoteOnForChannels (midiInChannelMask, midiNote);

    // A note that goes on and off between two ticks leaves no difference here and causes no
    // repaint.
    if (down != lit)
    {
        down = lit;
        repaint();
        ControlTicker::get().keepActive();
    }
}

void VDrumPad::paint (juce::Graphics& g)
{
    if (! image.isValid() || imageW < 2)      // no half of at least one pixel
        return;

    // The off picture is the left half and the on picture the right: an image 100 wide is read
    // from x = 0 or x = 50, 50 pixels across, and stretched over the pad.
    const auto sourceX = isLit() ? padW : 0;
    g.drawImage (image, 0, 0, getWidth(), getHeight(), sourceX, 0, padW, imageH);
}
