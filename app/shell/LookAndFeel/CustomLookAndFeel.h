// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
/** The desktop program's look-and-feel: a dark palette with an orange accent, "Arial" as the
    default sans-serif typeface, and its own drawing of buttons, toggle buttons, tick boxes,
    text editors, combo boxes, pop-up menus and property rows.

    The hub owns one instance and installs it as the framework's default, so every window and
    dialog of the program draws with it; the designer's element wrappers own more instances
    for the framework controls inside them. Built once and never changed; the owner keeps it
    alive while any component uses it. Message thread only.
*/
struct CustomLookAndFeel : public LookAndFeel_V4
{
    /** The colours of the palette. */
    struct Colours
    {
        static constexpr uint32 background  = 0xff1a1a1a;   // window background
        static constexpr uint32 panel       = 0xff222222;   // menus, property rows
        static constexpr uint32 widget      = 0xff2a2a2a;   // buttons, editors, combo boxes, slider track
        static constexpr uint32 line        = 0xff3a3a3a;   // separators, frames of menus and rows
        static constexpr uint32 outline     = 0xff4a4a4a;
        static constexpr uint32 accent      = 0xffff9500;   // arrows, focus, ticks, highlighted and button text
        static constexpr uint32 accentFill  = 0xff3d2a1a;   // pressed buttons, highlighted items, section headers
        static constexpr uint32 text        = 0xffffffff;
        static constexpr uint32 labelText   = 0xffcccccc;   // labels and property names
        static constexpr uint32 disabled    = 0xff888888;
    };

    /** The label column of a property row: half the row, at most 150 pixels. */
    static int getPropertyLabelWidth (int rowWidth) noexcept { return jmin (rowWidth / 2, 150); }

    CustomLookAndFeel();

    // Buttons
    void drawButtonBackground (Graphics&, Button&, const Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    Font getTextButtonFont (TextButton&, int buttonHeight) override;
    void drawButtonText (Graphics&, TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (Graphics&, ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (Graphics&, Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Text editors
    void fillTextEditorBackground (Graphics&, int width, int height, TextEditor&) override;
    void drawTextEditorOutline (Graphics&, int width, int height, TextEditor&) override;

    // Tree views: no plus/minus boxes
    void drawTreeviewPlusMinusBox (Graphics&, const Rectangle<float>& area, Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;

    // Pop-up menus
    void drawPopupMenuBackground (Graphics&, int width, int height) override;
    void drawPopupMenuItem (Graphics&, const Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                            const String& shortcutKeyText, const Drawable* icon, const Colour* textColour) override;

    // Combo boxes
    void drawComboBox (Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, ComboBox&) override;

    // Sliders: no text box
    Slider::SliderLayout getSliderLayout (Slider&) override;

    // Windows: no resizable frame
    void drawResizableFrame (Graphics&, int w, int h, const BorderSize<int>&) override;

    // Property rows
    void drawPropertyPanelSectionHeader (Graphics&, const String& name, bool isOpen, int width, int height) override;
    void drawPropertyComponentBackground (Graphics&, int width, int height, PropertyComponent&) override;
    void drawPropertyComponentLabel (Graphics&, int width, int height, PropertyComponent&) override;
    Rectangle<int> getPropertyComponentContentPosition (PropertyComponent&) override;

    /** Default sans-serif text uses "Arial" when the system has it. Where the system lacks
        the family, the framework would give a typeface without glyphs; the metric-compatible
        font that ships with the program (through FontLibrary) stands in instead. A typeface
        given with setDefaultSansSerifTypeface is used as the framework would. */
    Typeface::Ptr getTypefaceForFont (const Font&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
}
