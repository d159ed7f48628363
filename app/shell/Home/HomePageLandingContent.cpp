// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Home/HomePageLandingContent.h"

#include "shell/Theme/AppTheme.h"

namespace
{
    // Draws the start page and finds which project card a double-click hit. `computeLayout`
    // derives the places of hero, buttons and card grid from the bounds alone; `resized`, `paint`
    // and `mouseDoubleClick` each call it afresh, so drawing and hit testing agree without a
    // stored layout. The project list comes from `refreshProjects`, which scans the folder when
    // called. Painted colours are read from the theme on each paint, while the buttons keep those
    // set in the constructor.
    juce::Colour colour (ThemeColour role) { return AppTheme::get().getColour (role); }

    /** Takes min(amount, what is left) from the top of `area`. */
    juce::Rectangle<float> takeTop (juce::Rectangle<float>& area, float amount)
    {
        return area.removeFromTop (juce::jmin (amount, area.getHeight()));
    }

    void drawKnobGlyph (juce::Graphics& g, float cx, float cy, float r, float value)
    {
        g.setColour (juce::Colour (0xff0b1322));
        g.fillEllipse (cx - r, cy - r, r * 2.0f, r * 2.0f);
        g.setColour (colour (ThemeColour::border).withAlpha (0.55f));
        g.drawEllipse (cx - r, cy - r, r * 2.0f, r * 2.0f, 1.0f);

        // Spreads the value over 1.5 pi, or 270 degrees. At 0.5 the angle is 1.25 pi + 0.75 pi = 2
        // pi, so the pointer lies to the right; y grows downwards, so larger values turn it
        // clockwise.
        const auto angle = juce::MathConstants<float>::pi * (1.25f + 1.5f * juce::jlimit (0.0f, 1.0f, value));
        g.setColour (colour (ThemeColour::accent).withAlpha (0.9f));
        g.drawLine (cx, cy, cx + 0.75f * r * std::cos (angle), cy + 0.75f * r * std::sin (angle), 2.0f);
    }
}

HomePageLandingContent::HomePageLandingContent (const juce::File& folder) : projectsFolder (folder)
{
    const auto text = colour (ThemeColour::text);
    const auto accentFace = colour (ThemeColour::accent).withAlpha (0.35f);

    for (auto* button : { &newProjectButton, &openProjectButton, &browseProjectsButton })
    {
        button->setColour (juce::TextButton::textColourOffId, text);
        button->setColour (juce::TextButton::textColourOnId, text);
    }

    newProjectButton.setColour (juce::TextButton::buttonColourId, accentFace);
    browseProjectsButton.setColour (juce::TextButton::buttonColourId, accentFace);
    openProjectButton.setColour (juce::TextButton::buttonColourId, colour (ThemeColour::buttonBackground).brighter (0.2f));

    addAndMakeVisible (newProjectButton);
    addAndMakeVisible (openProjectButton);
    addAndMakeVisible (browseProjectsButton);

    refreshProjects();
}

void HomePageLandingContent::refreshProjects()
{
    // Scans on the calling thread, so a large folder holds up the caller.
    projects = ProjectScan::scanFolder (projectsFolder);
    repaint();
}

//==============================================================================
juce::Rectangle<int> HomePageLandingContent::Layout::cardBounds (int index) const
{
    // Fills row by row: with 3 columns, index 4 is column 1 of row 1, both counted from 0.
    return { projectsArea.getX() + (index % columns) * columnPitch, gridTop + (index / columns) * rowPitch,
             cardWidth, cardHeight };
}

// Works from the top down and gives each part the smaller of its wished size and what is left, so
// small bounds shrink parts to nothing instead of making sizes negative. Bounds of 1000 x 700 at
// the origin give a hero of 960 x 260 at (20, 20) and a projects card of 960 x 384 at (20, 296).
HomePageLandingContent::Layout HomePageLandingContent::computeLayout (juce::Rectangle<int> bounds)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto atLeast0 = [] (int v) { return juce::jmax (0, v); };

    Layout layout;
    layout.hero = { x + 20, y + 20, atLeast0 (w - 40), atLeast0 (juce::jmin (h - 40, 260)) };
    layout.inner = layout.hero.reduced (18);

    const auto& inner = layout.inner;
    const auto rowHeight = juce::jmin (inner.getHeight(), 50);
    // The button row is the bottom 50 pixels, with 8 above and below the button: an inner area
    // ending at 262 puts the top at 220 and leaves a height of 34.
    const auto buttonTop = inner.getBottom() - rowHeight + 8;
    const auto buttonHeight = atLeast0 (rowHeight - 16);
    const auto newWidth = juce::jmin (inner.getWidth(), 140);
    const auto remaining = inner.getWidth() - newWidth;
    // The gap comes out of the remaining width before the second button does: an inner width of
    // 145 gives 140, a gap of 5 and an open button of width 0.
    const auto gap = juce::jmin (remaining, 10);
    layout.newButton = { inner.getX(), buttonTop, newWidth, buttonHeight };
    layout.openButton = { inner.getX() + newWidth + gap, buttonTop, atLeast0 (juce::jmin (remaining - gap, 140)), buttonHeight };

    // What the hero leaves of the height inside the 20 pixel margins; at 700 this is 660 - 260 =
    // 400, of which the gap takes 16.
    const auto rest = atLeast0 (h - 40) - layout.hero.getHeight();
    const auto cardGap = juce::jmin (rest, 16);
    layout.projectsCard = { layout.hero.getX(), y + 20 + layout.hero.getHeight() + cardGap, layout.hero.getWidth(),
                            atLeast0 (juce::jmin (rest - cardGap, 400)) };
    layout.projectsArea = layout.projectsCard.reduced (16);

    const auto& area = layout.projectsArea;
    const auto ah = area.getHeight();
    // Rows for title, subtitle, spacing and button, each cut to the height not yet used. With 50
    // pixels they get 26, 18, 6 and 0, so the grid starts at the bottom edge.
    const auto e = juce::jmin (ah, 26);
    const auto g = juce::jmin (ah - e, 18);
    const auto k = juce::jmin (ah - e - g, 12);
    const auto t = area.getY() + e + g + k;
    const auto b = juce::jmin (ah - e - g - k, 40);
    layout.browseButton = { area.getX(), t + 8, juce::jmin (area.getWidth(), 160), atLeast0 (b - 16) };
    // At least one column even in a narrow area, since `cardBounds` divides by it.
    layout.columns = juce::jmax (1, area.getWidth() / columnPitch);
    layout.gridTop = t + b + juce::jmin (ah - e - g - k - b, 8);
    return layout;
}

void HomePageLandingContent::resized()
{
    const auto layout = computeLayout (getLocalBounds());
    newProjectButton.setBounds (layout.newButton);
    openProjectButton.setBounds (layout.openButton);
    browseProjectsButton.setBounds (layout.browseButton);
}

//==============================================================================
void HomePageLandingContent::paint (juce::Graphics& g)
{
    g.fillAll (colour (ThemeColour::background));

    const auto layout = computeLayout (getLocalBounds());
    paintHero (g, layout);

    const auto card = layout.projectsCard.toFloat();
    g.setColour (colour (ThemeColour::cardBackground));
    g.fillRoundedRectangle (card, 14.0f);
    g.setColour (colour (ThemeColour::border).withAlpha (0.55f));
    g.drawRoundedRectangle (card, 14.0f, 1.0f);

    paintProjects (g, layout);
}

void HomePageLandingContent::paintHero (juce::Graphics& g, const Layout& layout)
{
    const auto text = colour (ThemeColour::text);
    const auto accent = colour (ThemeColour::accent);
    const auto border = colour (ThemeColour::border);
    const auto hero = layout.hero.toFloat();

    g.setColour (colour (ThemeColour::cardBackground));
    g.fillRoundedRectangle (hero, 14.0f);
    g.setColour (border.withAlpha (0.55f));
    g.drawRoundedRectangle (hero, 14.0f, 1.0f);

    auto inner = layout.inner.toFloat();

    // Badge
    const auto badge = inner.withWidth (juce::jmin (inner.getWidth(), 170.0f)).withHeight (juce::jmin (inner.getHeight(), 24.0f));
    const juce::Rectangle<float> pill (badge.getX(), badge.getY(), badge.getWidth(), 22.0f);
    g.setColour (accent.withAlpha (0.16f));
    g.fillRoundedRectangle (pill, 11.0f);
    g.setColour (accent.withAlpha (0.8f));
    g.drawRoundedRectangle (pill, 11.0f, 1.0f);
    g.setColour (accent);
    g.setFont (juce::Font (12.5f, juce::Font::bold));
    g.drawText ("VELMORA", badge, juce::Justification::centred, false);

    // Headline and the two lines below it
    auto column = inner;
    // Steps over the badge and a gap, so the headline starts 36 pixels down when the hero has its
    // full height.
    takeTop (column, badge.getHeight());
    takeTop (column, 12.0f);
    g.setColour (text);
    g.setFont (juce::Font (32.0f, juce::Font::bold));
    g.drawFittedText ("Build plugins faster.", takeTop (column, 44.0f).toNearestInt(), juce::Justification::centredLeft, 1);

    g.setColour (text.withAlpha (0.72f));
    g.setFont (juce::Font (15.0f));

    for (const auto* line : { "Design UI, map samples, connect FX parameters, and organize assets in one workspace.",
                              "Start a project, drag assets onto canvas, tweak properties, and iterate fast." })
        g.drawFittedText (line, takeTop (column, 24.0f).toNearestInt(), juce::Justification::centredLeft, 1);

    // A small plug-in face at the right of the hero
    const auto d = juce::jmin (inner.getWidth(), 260.0f);
    // With the full 260 pixels the face keeps 14 free on each side: `left` is the inner right edge
    // - 246 and `right` is that edge - 14.
    const auto left = inner.getRight() - d + 14.0f;
    const auto right = left + juce::jmax (d - 28.0f, 0.0f);
    const auto top = inner.getY() + 14.0f;

    g.setColour (border.withAlpha (0.8f));

    for (int i = 0; i < 10; ++i)
        g.drawLine (left, top + 12.0f + 12.0f * (float) i, right, top + 12.0f + 12.0f * (float) i, 1.0f);

    // Drawn after the lines, so the filled knobs cover them.
    drawKnobGlyph (g, left + 58.0f, top + 74.0f, 28.0f, 0.35f);
    drawKnobGlyph (g, left + 152.0f, top + 74.0f, 28.0f, 0.72f);
    drawKnobGlyph (g, left + 105.0f, top + 160.0f, 28.0f, 0.55f);
}

void HomePageLandingContent::paintProjects (juce::Graphics& g, const Layout& layout)
{
    const auto text = colour (ThemeColour::text);
    // A copy that `takeTop` uses up for the headings. The 26 and 18 pixels match the first two
    // rows in `computeLayout`; changing one side alone would move the headings against the button
    // and the grid.
    auto area = layout.projectsArea.toFloat();

    g.setColour (text);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText ("Recent Projects", takeTop (area, 26.0f), juce::Justification::centredLeft, true);

    g.setColour (text.withAlpha (0.72f));
    g.setFont (juce::Font (13.5f));
    g.drawText ("Your plugin projects", takeTop (area, 18.0f), juce::Justification::centredLeft, true);

    // The button's place is worked out with the rest of the card.
    browseProjectsButton.setBounds (layout.browseButton);

    const auto cardFill = colour (ThemeColour::cardBackground).brighter (0.05f);
    const auto cardOutline = colour (ThemeColour::border).withAlpha (0.55f);

    for (int i = 0; i < (int) projects.size(); ++i)
    {
        const auto& project = projects[(size_t) i];
        const auto card = layout.cardBounds (i);

        // Cards come row by row downwards, so once one starts below the component the rest do too.
        if (card.getY() >= getHeight())
            break;

        g.setColour (cardFill);
        g.fillRoundedRectangle (card.toFloat(), 8.0f);
        g.setColour (cardOutline);
        g.drawRoundedRectangle (card.toFloat(), 8.0f, 1.0f);

        g.setColour (text);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (project.name, card.getX() + 12, card.getY() + 12, 156, 18, juce::Justification::centredLeft, true);

        g.setColour (text.withAlpha (0.72f));
        g.setFont (juce::Font (11.0f));
        g.drawText (project.type, card.getX() + 12, card.getY() + 30, 156, 14, juce::Justification::centredLeft, true);

        g.setColour (text.withAlpha (0.6f));
        g.setFont (juce::Font (10.0f));
        // The date without the time, set at the bottom of a box that ends 108 pixels below the
        // card's top.
        g.drawText (project.lastModified.toString (true, false), card.getX() + 12, card.getY() + 48, 156, 60,
                    juce::Justification::bottomLeft, true);
    }
}

void HomePageLandingContent::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto layout = computeLayout (getLocalBounds());

    // A click between the cards matches nothing and is ignored.
    for (int i = 0; i < (int) projects.size(); ++i)
        if (layout.cardBounds (i).contains (event.getPosition()))
        {
            if (onProjectChosen)
                onProjectChosen (projects[(size_t) i].path);

            // Leaves at once, so `projects` is not read again after a callback that may have
            // changed it.
            return;
        }
}
