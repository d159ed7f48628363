// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/LookAndFeel/CustomLookAndFeel.h"

#include "GUI/FontLibrary.h"

namespace juce
{
namespace
{
    using Palette = CustomLookAndFeel::Colours;

    // Used both as the look-and-feel's default family and, with " Bold" added for bold fonts, as
    // the name asked of the font library in getTypefaceForFont.
    const char* const defaultSansSerifName = "Arial";

    /** The component's bounds shrunk by half a pixel on every side, so a 1-pixel outline
        lands on whole pixels. */
    Rectangle<float> halfPixelInset (int width, int height)
    {
        // A component of 100 by 30 gives a rectangle from 0.5 to 99.5 and from 0.5 to 29.5; a size
        // of zero gives an empty rectangle instead of a negative one.
        return { 0.5f, 0.5f, (float) jmax (0, width - 1), (float) jmax (0, height - 1) };
    }
}

CustomLookAndFeel::CustomLookAndFeel()
{
    setDefaultSansSerifTypefaceName (defaultSansSerifName);

    // The scheme feeds the stock V4 drawing that is not overridden here, such as the layout and
    // parts of framework controls that look their colours up by id.
    auto scheme = getDarkColourScheme();
    scheme.setUIColour (ColourScheme::windowBackground, Colour (Palette::background));
    scheme.setUIColour (ColourScheme::widgetBackground, Colour (Palette::widget));
    scheme.setUIColour (ColourScheme::menuBackground,   Colour (Palette::panel));
    scheme.setUIColour (ColourScheme::outline,          Colour (Palette::outline));
    scheme.setUIColour (ColourScheme::defaultText,      Colour (Palette::text));
    scheme.setUIColour (ColourScheme::highlightedText,  Colour (Palette::accent));
    scheme.setUIColour (ColourScheme::highlightedFill,  Colour (Palette::accentFill));
    // Installing a scheme sets the framework's colour ids from it anew, so it has to come before
    // the single colours below, which would otherwise be overwritten.
    setColourScheme (scheme);

    const std::pair<int, uint32> colours[] = {
        { ResizableWindow::backgroundColourId,             Palette::background },
        { PropertyComponent::backgroundColourId,           Palette::panel },
        { PropertyComponent::labelTextColourId,            Palette::labelText },
        { TextPropertyComponent::backgroundColourId,       Palette::widget },
        { TextPropertyComponent::textColourId,             Palette::text },
        { TextPropertyComponent::outlineColourId,          Palette::outline },
        { BooleanPropertyComponent::backgroundColourId,    Palette::panel },
        { BooleanPropertyComponent::outlineColourId,       Palette::line },
        { TextEditor::backgroundColourId,                  Palette::widget },
        { TextEditor::textColourId,                        Palette::text },
        { TextEditor::outlineColourId,                     Palette::outline },
        { ComboBox::backgroundColourId,                    Palette::widget },
        { ComboBox::textColourId,                          Palette::text },
        { ComboBox::outlineColourId,                       Palette::outline },
        { ComboBox::arrowColourId,                         Palette::accent },
        { PopupMenu::backgroundColourId,                   Palette::panel },
        { PopupMenu::textColourId,                         Palette::text },
        { PopupMenu::highlightedBackgroundColourId,        Palette::accentFill },
        { PopupMenu::highlightedTextColourId,              Palette::accent },
        { Label::textColourId,                             Palette::labelText },
        { Slider::thumbColourId,                           Palette::accent },
        { Slider::trackColourId,                           Palette::widget },
        { TextButton::buttonColourId,                      Palette::widget },
        { TextButton::buttonOnColourId,                    Palette::accentFill },
        { TextButton::textColourOffId,                     Palette::accent },
        { TextButton::textColourOnId,                      Palette::accent },
    };

    for (const auto& [id, argb] : colours)
        setColour (id, Colour (argb));
}

//==============================================================================
void CustomLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The background colour passed in is ignored, so a colour set on a single button changes its
    // text at most, not its fill.
    auto fill = Colour (Palette::widget);

    // Pressed is tested first because a pressed button is normally under the mouse as well, and
    // the pressed fill must win.
    if (shouldDrawButtonAsDown)
        fill = Colour (Palette::accentFill);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.1f);

    const auto shape = halfPixelInset (button.getWidth(), button.getHeight());
    g.setColour (fill);
    g.fillRoundedRectangle (shape, 6.0f);
    g.setColour (Colour (Palette::accent).withAlpha (0.6f));
    g.drawRoundedRectangle (shape, 6.0f, 1.0f);
}

Font CustomLookAndFeel::getTextButtonFont (TextButton&, int buttonHeight)
{
    // A button 20 high gets 11-point text; from about 26 pixels upwards the limit of 14 applies.
    return Font (jmin (14.0f, 0.55f * (float) buttonHeight), Font::plain);
}

void CustomLookAndFeel::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // Looked up through the button, so a text colour set on that button wins over the palette's.
    g.setColour (button.findColour (button.getToggleState() ? TextButton::textColourOnId
                                                            : TextButton::textColourOffId));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (6, 0), Justification::centred, 1);
}

void CustomLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto fontSize = jmin (15.0f, 0.75f * (float) button.getHeight());
    // Worked for a height of 20: the font is 15, the tick box 16.5 and its top (20 - 16.5) / 2 =
    // 1.75. The text then starts at 16 + 10 = 26, clear of the box, which ends at 20.5.
    const auto tickSize = 1.1f * fontSize;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickSize) * 0.5f, tickSize, tickSize,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (Colour (button.isEnabled() ? Palette::labelText : Palette::disabled));
    g.setFont (Font (fontSize));

    const auto textX = (int) tickSize + 10;
    g.drawText (button.getButtonText(), Rectangle<int> (textX, 0, button.getWidth() - textX - 10, button.getHeight()),
                Justification::centredLeft, true);
}

void CustomLookAndFeel::drawTickBox (Graphics& g, Component&, float x, float y, float w, float h,
                                     bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted, bool)
{
    // Drawn one pixel inside the given area on each side, so the outline stays within it: 16.5
    // becomes 14.5.
    const Rectangle<float> box (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f);

    g.setColour (Colour (Palette::widget));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (Colour (shouldDrawButtonAsHighlighted ? Palette::accent : Palette::outline));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    // A ticked box shows a filled square, not a tick mark.
    if (ticked)
    {
        g.setColour (Colour (isEnabled ? Palette::accent : Palette::disabled));
        // A fifth of the width comes off each side, so the square is 60 percent as wide as the
        // box: 8.7 for a box of 14.5.
        g.fillRoundedRectangle (box.reduced (box.getWidth() * 0.2f), 2.0f);
    }
}

//==============================================================================
void CustomLookAndFeel::fillTextEditorBackground (Graphics& g, int width, int height, TextEditor&)
{
    g.setColour (Colour (Palette::widget));
    g.fillRoundedRectangle (Rectangle<float> ((float) width, (float) height), 4.0f);
}

void CustomLookAndFeel::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& editor)
{
    // The argument also counts focus held by a child of the editor.
    g.setColour (Colour (editor.hasKeyboardFocus (true) ? Palette::accent : Palette::outline));
    g.drawRoundedRectangle (halfPixelInset (width, height), 4.0f, 1.0f);
}

// The body is empty on purpose of the override: it replaces the framework's own box with nothing.
void CustomLookAndFeel::drawTreeviewPlusMinusBox (Graphics&, const Rectangle<float>&, Colour, bool, bool)
{
}

//==============================================================================
void CustomLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.fillAll (Colour (Palette::panel));
    g.setColour (Colour (Palette::line));
    g.drawRect (0, 0, width, height, 1);
}

void CustomLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                           bool isHighlighted, bool isTicked, bool, const String& text,
                                           const String& shortcutKeyText, const Drawable*, const Colour*)
{
    // Sub-menu arrows, icons and per-item text colours are not drawn; a command's key is, at
    // the right end, as the command table gives it.
    if (isSeparator)
    {
        // A separator is one line at the top of its area, 5 pixels short at both ends, and takes
        // none of the text handling below.
        g.setColour (Colour (Palette::line));
        g.fillRect (area.getX() + 5, area.getY(), area.getWidth() - 10, 1);
        return;
    }

    auto textColour = Colour (Palette::text);

    // Tested before the highlight, so an inactive item under the mouse stays grey and gets no
    // highlighted background.
    if (! isActive)
    {
        textColour = Colour (Palette::disabled);
    }
    else if (isHighlighted)
    {
        g.setColour (Colour (Palette::accentFill));
        g.fillRect (area);
        textColour = Colour (Palette::accent);
    }

    g.setColour (textColour);
    g.setFont (Font (12.0f));
    // This area is narrowed below when the item has a key, so the item's text is cut short before
    // it can run into the key's.
    auto textArea = Rectangle<int> (area.getX() + 10, area.getY(), area.getWidth() - 20, area.getHeight());

    if (shortcutKeyText.isNotEmpty())
    {
        // Clear of the tick's circle at the right end.
        const auto keyArea = textArea.withTrimmedRight (area.getHeight());
        // With an item 200 wide and 20 high, the text area runs from 10 to 190 and the key ends at
        // 170, while the tick's circle starts at 186. A key text 40 wide leaves the item's text an
        // end at 170 - 40 - 12 = 118.
        g.drawText (shortcutKeyText, keyArea, Justification::centredRight, true);
        textArea.setRight (keyArea.getRight() - Font (12.0f).getStringWidth (shortcutKeyText) - 12);
    }

    g.drawText (text, textArea, Justification::centredLeft, true);

    // A ticked item shows a filled circle at its right end.
    if (isTicked)
    {
        // The circle keeps 6 pixels free above and below: 8 across in an item 20 high, and nothing
        // at a height of 12 or less.
        const auto diameter = (float) jmax (0, area.getHeight() - 12);
        g.setColour (Colour (Palette::accent));
        g.fillEllipse ((float) (area.getRight() - area.getHeight() + 6), (float) (area.getY() + 6), diameter, diameter);
    }
}

//==============================================================================
void CustomLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool isButtonDown,
                                      int, int, int, int, ComboBox&)
{
    const auto shape = halfPixelInset (width, height);
    g.setColour (Colour (Palette::widget));
    g.fillRoundedRectangle (shape, 4.0f);
    g.setColour (Colour (isButtonDown ? Palette::accent : Palette::outline));
    g.drawRoundedRectangle (shape, 4.0f, 1.0f);

    const auto w = (float) width, middle = (float) height * 0.5f;
    Path arrow;
    // The arrow is placed from the right edge, whatever button area the framework passes: in a box
    // 100 wide it spans 83 to 92, with its tip at 87.5.
    arrow.addTriangle (w - 17.0f, middle - 2.0f, w - 8.0f, middle - 2.0f, w - 12.5f, middle + 4.0f);
    g.setColour (Colour (Palette::accent));
    g.fillPath (arrow);
}

// Only the standard layout reserves room for a text box. The other sliders get a layout whose text
// box bounds stay empty, and the slider itself takes the whole component.
Slider::SliderLayout CustomLookAndFeel::getSliderLayout (Slider& slider)
{
    // A one-value slider that asks for a text box shows its value there (the property rows,
    // the round-robin group); without it their numbers could not be read anywhere.
    if (slider.getTextBoxPosition() != Slider::NoTextBox && ! slider.isTwoValue() && ! slider.isThreeValue())
        return LookAndFeel_V4::getSliderLayout (slider);

    Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

// Left empty so that resizable windows show no frame of the framework's.
void CustomLookAndFeel::drawResizableFrame (Graphics&, int, int, const BorderSize<int>&)
{
}

//==============================================================================
void CustomLookAndFeel::drawPropertyPanelSectionHeader (Graphics& g, const String& name, bool, int width, int height)
{
    g.setColour (Colour (Palette::accentFill));
    g.fillRect (0, 0, width, height);
    g.setColour (Colour (Palette::line));
    // The line covers the bottom pixel row of the fill, so it must be drawn after it.
    g.fillRect (0, height - 1, width, 1);

    g.setColour (Colour (Palette::accent));
    g.setFont (Font (13.0f, Font::bold));
    g.drawText (name, Rectangle<int> (10, 0, width - 20, height), Justification::centredLeft, true);
}

void CustomLookAndFeel::drawPropertyComponentBackground (Graphics& g, int width, int height, PropertyComponent&)
{
    g.setColour (Colour (Palette::panel));
    g.fillRect (0, 0, width, height);
    g.setColour (Colour (Palette::line).withAlpha (0.5f));
    g.fillRect (0, height - 1, width, 1);
}

// The label ends where getPropertyComponentContentPosition starts the editor, since both use
// getPropertyLabelWidth. In a row 400 wide the text gets 8 to 150.
void CustomLookAndFeel::drawPropertyComponentLabel (Graphics& g, int width, int height, PropertyComponent& component)
{
    g.setColour (Colour (Palette::labelText));
    g.setFont (Font (12.0f, Font::plain));
    g.drawText (component.getName(), Rectangle<int> (8, 0, getPropertyLabelWidth (width) - 8, height),
                Justification::centredLeft, true);
}

Rectangle<int> CustomLookAndFeel::getPropertyComponentContentPosition (PropertyComponent& component)
{
    const auto labelWidth = getPropertyLabelWidth (component.getWidth());
    // A row 400 wide has its content at 150 with a width of 246; a row 200 wide has it at 100 with
    // a width of 96. The last 4 pixels stay free.
    return { labelWidth, 0, component.getWidth() - labelWidth - 4, component.getHeight() };
}

//==============================================================================
Typeface::Ptr CustomLookAndFeel::getTypefaceForFont (const Font& font)
{
    // The framework is asked first, so a typeface set with setDefaultSansSerifTypeface, or a
    // family the system really has, is returned as it is. The fallback below serves only fonts
    // that ask for the default sans-serif name.
    auto typeface = LookAndFeel_V4::getTypefaceForFont (font);

    // For a family the system lacks, the framework's FreeType typeface has no face, no name
    // and no glyphs, so all default text would vanish. Use the shipped stand-in instead.
    if (font.getTypefaceName() != Font::getDefaultSansSerifFontName()
        || (typeface != nullptr && typeface->getName().isNotEmpty()))
        return typeface;

    const String requested (defaultSansSerifName);
    // Bold is asked for by name, as "Arial Bold", because the library is searched by font name and
    // height here.
    const auto shipped = FontLibrary::getFont (font.isBold() ? requested + " Bold" : requested, font.getHeight());

    // A font that still carries the generic sans-serif name means the library did not supply a
    // font of its own, and its typeface would lead back to the one just rejected.
    if (shipped.getTypefaceName() != Font::getDefaultSansSerifFontName())
        return shipped.getTypefacePtr();

    // The font library holds no fonts (nobody took a reference): the system's own sans-serif.
    return Font::getDefaultTypefaceForFont (font);
}
}
