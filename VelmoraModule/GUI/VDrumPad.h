// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <optional>

/** An image pad bound to one note. The image holds two pictures side by side: the left half
    at rest, the right half lit.

    A press plays its note (channel 1, full velocity) into the keyboard state and the release
    ends it, also when released outside the pad. The pad lights whenever its note is on in the
    state on any of its input channels (all 16 by default), whoever played it, on the first tick
    of its 30 Hz timer after the change. The keyboard state's callbacks may come from the audio
    thread: they only clear an atomic flag. The keyboard state must outlive the pad.

    Colourising recolours every pixel once, at construction, between an off and an on colour by
    the pixel's brightness (see the constructor). Message thread only.
*/
class VDrumPad : public juce::Component,
                 public juce::Timer,
                 public juce::MidiKeyboardState::Listener
{
public:
    /** `opacity` applies only when colourising (an uncoloured image is shown as it is). */
    VDrumPad (juce::MidiKeyboardState& state, const juce::Image& image, int midiNote, bool inDesigner,
              std::optional<float> opacity = std::nullopt,
              juce::Colour offColor = juce::Colours::black, juce::Colour onColor = juce::Colours::yellow,
              bool colourise = true);
    ~VDrumPad() override;

    /** The colour a pixel takes when colourising: t = brightness x 1.5 (not limited to 1); the
        hue and saturation of off + (on - off) x t, with the pixel's own brightness and alpha. */
    static juce::Colour colourisePixel (juce::Colour pixel, juce::Colour offColor, juce::Colour onColor) noexcept;

    void triggerNoteON();
    void triggerNoteOFF();

    /** Design mode only: which picture to show. */
    void setDesignerToggleState (bool shouldShowOn);

    bool hasValidImage() const noexcept { return image.isValid(); }
    const juce::Image& getImage() const noexcept { return image; }
    int getMidiNote() const noexcept { return midiNote; }

    /** The picture shown now: lit (right half) or at rest (left half). */
    bool isLit() const noexcept { return inDesigner ? drumToggleState : down; }

    /** Called after a press and after a release (empty in the plug-in). */
    std::function<void()> onClick;
    std::function<void()> onMouseUp;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

private:
    juce::MidiKeyboardState& midiState;
    juce::Image image;
    juce::Colour offColor;
    juce::Colour onColor;
    int imageW;
    int imageH;
    int padW;
    bool over = false;
    bool down = false;
    int midiChannel = 1;
    int midiInChannelMask = 0xffff;
    int midiNote;
    float mouseVelocity = 1.0f;
    std::atomic<bool> noPendingUpdates { true };
    bool inDesigner;
    bool drumToggleState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDrumPad)
};
