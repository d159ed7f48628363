// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/ImageFiles.h"
#include "Synth/ModulationMatrixComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace ModulationMatrixTests
{
namespace
{
using Source = ModulationMatrix::SourceType;
using Destination = ModulationMatrix::DestinationType;
using Matrix = ModulationMatrixComponent;

// Builds the event a component gets from the left button. `position` and `downAt` are in the
// target's own coordinates.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::Point<float> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    // The last argument says whether the mouse has moved since the press: false for the press
    // itself, where both points are equal, and true once they differ.
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, now, downAt, now, 1, position != downAt };
}

/** Presses at `from`, drags halfway, releases at `to`. */
void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    // The handlers are called directly, so the component needs neither a window nor the real
    // pointer. Each event keeps `from` as the point of the press.
    c.mouseDown (mouseAt (c, from, from));
    // For a drag from (100, 40) to (700, 240) this is (400, 140), a point on the way before the
    // one at the end.
    c.mouseDrag (mouseAt (c, (from + to) * 0.5f, from));
    c.mouseDrag (mouseAt (c, to, from));
    c.mouseUp (mouseAt (c, to, from));
}

struct Fixture
{
    // Declared before the editor, which is built on a reference to it: the matrix is then
    // constructed first and destroyed last.
    ModulationMatrix matrix;
    ModulationMatrixComponent editor { matrix };

    // The tests compute expected places from this size. At the default of 900 by 500 the middle of
    // the editor is (450, 250).
    explicit Fixture (int width = 900, int height = 500) { editor.setSize (width, height); }

    // Converted to float before the centre is taken, so a tile with an odd width keeps its half
    // pixel.
    juce::Point<float> centreOf (Source t, int i) const { return editor.getSourceTileBounds (t, i).toFloat().getCentre(); }
    juce::Point<float> centreOf (Destination d) const { return editor.getDestinationTileBounds (d).toFloat().getCentre(); }
};

std::vector<juce::Rectangle<int>> everyTile (const ModulationMatrixComponent& editor)
{
    // Sources come first, then destinations, in one list, so an overlap between the two groups is
    // found as well as one within a group.
    std::vector<juce::Rectangle<int>> tiles;
    for (int t = 0; t < Matrix::numDraggableSourceTypes; ++t)
        for (int i = 0; i < Matrix::numSourceIndexes; ++i)
            tiles.push_back (editor.getSourceTileBounds ((Source) t, i));
    for (int d = 0; d < Matrix::numDestinationTiles; ++d)
        tiles.push_back (editor.getDestinationTileBounds ((Destination) d));
    return tiles;
}
}

TEST (ModulationMatrix, StoresConnectionsInTheOrderAdded)
{
    ModulationMatrix matrix;
    EXPECT_TRUE (matrix.getConnections().empty());

    // A connection nobody has filled in: the checks below fix its default values.
    ModulationMatrix::ModulationConnection first;
    EXPECT_EQ (first.source, Source::LFO);
    EXPECT_EQ (first.destination, Destination::Osc1Frequency);
    EXPECT_EQ (first.amount, 0.0f);
    EXPECT_FALSE (first.bipolar);

    ModulationMatrix::ModulationConnection second;
    // These values differ from the defaults checked above, so a field lost in storing would show.
    second.source = Source::Macro;
    second.sourceIndex = 3;
    second.destination = Destination::Custom;
    second.destinationIndex = 7;
    second.amount = -0.25f;
    second.bipolar = true;
    second.sourceParam4 = 2.5f;

    matrix.addConnection (first);
    matrix.addConnection (second);

    const auto& stored = matrix.getConnections();
    // Ends the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ (stored.size(), 2u);
    EXPECT_EQ (stored[0].source, Source::LFO);
    EXPECT_EQ (stored[1].source, Source::Macro);
    EXPECT_EQ (stored[1].sourceIndex, 3);
    EXPECT_EQ (stored[1].destination, Destination::Custom);
    EXPECT_EQ (stored[1].destinationIndex, 7);
    EXPECT_EQ (stored[1].amount, -0.25f);
    EXPECT_TRUE (stored[1].bipolar);
    EXPECT_EQ (stored[1].sourceParam4, 2.5f);
}

TEST (ModulationMatrixComponent, TilesNeverOverlapAndStayInTheirColumns)
{
    // The last size is the tightest: at a width of 420 the source column ends at x = 210, just
    // where the destination column begins.
    for (auto size : { juce::Point<int> (900, 500), juce::Point<int> (1500, 900), juce::Point<int> (420, 420) })
    {
        SCOPED_TRACE (size.toString());
        Fixture f (size.x, size.y);
        const auto tiles = everyTile (f.editor);

        // `b` starts after `a`, so each pair is compared once and no tile with itself. Tiles that
        // only share an edge don't intersect.
        for (size_t a = 0; a < tiles.size(); ++a)
            for (size_t b = a + 1; b < tiles.size(); ++b)
                EXPECT_FALSE (tiles[a].intersects (tiles[b])) << tiles[a].toString() << " / " << tiles[b].toString();

        // Both columns are 200 wide with a margin of 10. At 900 by 500 the sources span x from 10
        // to 210, the destinations from 690 to 890, and both span y from 10 to 490.
        const auto sources = juce::Rectangle<int> (10, 10, 200, size.y - 20);
        const auto destinations = juce::Rectangle<int> (size.x - 210, 10, 200, size.y - 20);

        for (int t = 0; t < Matrix::numDraggableSourceTypes; ++t)
            for (int i = 0; i < Matrix::numSourceIndexes; ++i)
                EXPECT_TRUE (sources.contains (f.editor.getSourceTileBounds ((Source) t, i)));

        for (int d = 0; d < Matrix::numDestinationTiles; ++d)
            EXPECT_TRUE (destinations.contains (f.editor.getDestinationTileBounds ((Destination) d)));
    }
}

TEST (ModulationMatrixComponent, DragRecordsTheTileUnderThePointer)
{
    Fixture f;
    // One fixture serves the whole test, so the connections pile up and the count grows by one
    // with each drag.
    size_t expectedCount = 0;

    for (int t = 0; t < Matrix::numDraggableSourceTypes; ++t)
    {
        for (int i = 0; i < Matrix::numSourceIndexes; ++i)
        {
            const auto type = (Source) t;
            // The destination changes with the source, so an editor that always recorded the same
            // one would fail. Type 1 with index 2 gives 6, wrapped at the number of destination
            // tiles.
            const auto destination = (Destination) ((t * 4 + i) % Matrix::numDestinationTiles);
            const auto tile = f.editor.getSourceTileBounds (type, i).toFloat();

            // Press near a corner as well as in the middle: the whole tile belongs to it.
            for (auto press : { tile.getCentre(), tile.getTopLeft() + juce::Point<float> (1, 1), tile.getBottomRight() - juce::Point<float> (1, 1) })
            {
                SCOPED_TRACE (testing::Message() << "type " << t << " index " << i << " at " << press.toString());
                drag (f.editor, press, f.centreOf (destination));

                // Ends the test when nothing was added, because `back()` needs an entry.
                ASSERT_EQ (f.matrix.getConnections().size(), ++expectedCount);
                const auto& added = f.matrix.getConnections().back();
                EXPECT_EQ (added.source, type);
                EXPECT_EQ (added.sourceIndex, i);
                EXPECT_EQ (added.destination, destination);
                EXPECT_EQ (added.destinationIndex, 0);
                // A dragged connection starts at half, unlike one built by default, whose amount
                // is 0.
                EXPECT_EQ (added.amount, 0.5f);
                EXPECT_FALSE (added.bipolar);
                EXPECT_FALSE (f.editor.isDragging());
            }
        }
    }
}

TEST (ModulationMatrixComponent, DragsThatMissATileAddNothing)
{
    // The points are functions because they depend on the layout of a fixture, which is made only
    // when the case runs.
    struct Case { const char* label; std::function<juce::Point<float> (const Fixture&)> from, to; };
    // The first four cases miss at one end only, so each shows that end alone is enough to refuse
    // the drag. The point (450, 250) lies between the columns, which end at x = 210 and begin at x
    // = 690.
    const Case cases[] = {
        { "released outside every destination", [] (auto& f) { return f.centreOf (Source::LFO, 0); },
                                                 [] (auto&) { return juce::Point<float> (450, 250); } },
        { "released in the gap between two destinations", [] (auto& f) { return f.centreOf (Source::Envelope, 2); },
                                                 [] (auto& f) { return juce::Point<float> (f.centreOf (Destination::Osc1Frequency).x,
                                                                                           (float) f.editor.getDestinationTileBounds (Destination::Osc1Frequency).getBottom() + 2.0f); } },
        { "pressed between two source tiles", [] (auto& f) { return juce::Point<float> ((float) f.editor.getSourceTileBounds (Source::LFO, 0).getRight() + 1.0f,
                                                                                        f.centreOf (Source::LFO, 0).y); },
                                              [] (auto& f) { return f.centreOf (Destination::Pan); } },
        { "pressed where a pitch-bend row would be", [] (auto& f) { return f.centreOf (Source::PitchBend, 0); },
                                                     [] (auto& f) { return f.centreOf (Destination::Pitch); } },
        { "pressed on a destination", [] (auto& f) { return f.centreOf (Destination::Pan); },
                                      [] (auto& f) { return f.centreOf (Destination::Pitch); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new fixture for each case, so a connection or a drag left by one can't affect the
        // next.
        Fixture f;
        drag (f.editor, c.from (f), c.to (f));
        EXPECT_TRUE (f.matrix.getConnections().empty());
        // A drag that adds nothing must still end on release.
        EXPECT_FALSE (f.editor.isDragging());
    }
}

TEST (ModulationMatrixComponent, NewConnectionShowsAfterTheNextTimerTick)
{
    Fixture f;
    drag (f.editor, f.centreOf (Source::Velocity, 1), f.centreOf (Destination::FilterCutoff));

    // Added to the matrix directly, not by a drag, so the editor must also show connections it did
    // not make itself. Its negative amount covers the second colour.
    ModulationMatrix::ModulationConnection negative;
    negative.source = Source::Envelope;
    negative.destination = Destination::Pan;
    negative.amount = -0.3f;
    f.matrix.addConnection (negative);

    // Still empty, because no messages have been dispatched since the drag and a timer's callback
    // needs that.
    EXPECT_TRUE (f.editor.getVisibleConnections().empty());
    // Runs the message loop for 150 ms, so the editor's timer can fire and collect the
    // connections.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

    const auto& lines = f.editor.getVisibleConnections();
    ASSERT_EQ (lines.size(), 2u);
    // The lines keep the order of the matrix: the dragged one with 0.5 is green, the one with -0.3
    // is red.
    EXPECT_EQ (lines[0].colour, juce::Colours::green);
    EXPECT_EQ (lines[0].amount, 0.5f);
    EXPECT_EQ (lines[0].sourcePoint, f.centreOf (Source::Velocity, 1));
    EXPECT_EQ (lines[0].destPoint, f.centreOf (Destination::FilterCutoff));
    EXPECT_EQ (lines[1].colour, juce::Colours::red);
    EXPECT_EQ (juce::String (lines[0].amount, 2), "0.50");
}

TEST (ModulationMatrixComponent, LabelsArePaintedOnTheTilesThatTakeTheDrag)
{
    Fixture f;
    // Taken at a scale of 1, so a pixel of the image has the same coordinates as the point in the
    // editor. It is taken before the drags, which therefore can't change the colours checked
    // below.
    const auto image = f.editor.createComponentSnapshot (f.editor.getLocalBounds(), true, 1.0f);

    // A pixel just inside the left edge of a tile, clear of the outline and the text.
    auto fillAt = [&] (juce::Rectangle<int> tile) { return image.getPixelAt (tile.getX() + 2, tile.getCentreY()); };

    // Each row of tiles holds four indexes, so k gives type k / 4 and index k % 4: 6 is type 1,
    // index 2, and 12 is type 3, index 0.
    for (int k = 0; k < 13; ++k)
    {
        SCOPED_TRACE (k);
        const auto tile = f.editor.getSourceTileBounds ((Source) (k / 4), k % 4);
        EXPECT_EQ (fillAt (tile), juce::Colours::steelblue);

        // The same tile that showed its fill must also take the press, which ties what is painted
        // to what is hit.
        drag (f.editor, tile.toFloat().getCentre(), f.centreOf (Destination::AmpLevel));
        EXPECT_EQ (f.matrix.getConnections().back().source, (Source) (k / 4));
        EXPECT_EQ (f.matrix.getConnections().back().sourceIndex, k % 4);
    }

    for (int d = 0; d < Matrix::numDestinationTiles; ++d)
        EXPECT_EQ (fillAt (f.editor.getDestinationTileBounds ((Destination) d)), juce::Colours::orange) << d;

    // For a look after the run: the editor with the connections just made and a drag under way.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    // No release follows, so the drag is still under way when the picture is saved. Nothing is
    // checked on it.
    f.editor.mouseDown (mouseAt (f.editor, f.centreOf (Source::ModWheel, 2), f.centreOf (Source::ModWheel, 2)));
    f.editor.mouseDrag (mouseAt (f.editor, { 500.0f, 300.0f }, f.centreOf (Source::ModWheel, 2)));
    Velmora::Testing::saveScreenshot (f.editor, "ModulationMatrix.png");
}
}
