// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"

#include "mapping/ZoneMap/KeyColumns.h"
#include "mapping/ZoneMap/KeyRangeComponent.h"

#include "Parameters/ProjectTree.h"
#include "Parameters/SampleParameters.h"
#include "Parameters/VUndoManager.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace KeyRangeComponentTests
{
using namespace AppTests;

namespace
{
    using Range = juce::Range<int>;

    struct SampleSpec { const char* name; int root; Range keys, velocities; };

    // Three zones side by side on a 750-pixel map: white keys 10 pixels, black keys 6.25.
    const SampleSpec threeSamples[] = {
        { "Kick.wav",  60, { 60, 64 }, { 0, 127 } },
        { "Snare.wav", 67, { 67, 69 }, { 0, 63 } },
        { "Hat.wav",   72, { 72, 72 }, { 64, 127 } },
    };

    struct Selections : KeyRangeComponent::Listener
    {
        void zoneSelected (int sampleIndex) override { indexes.push_back (sampleIndex); }
        std::vector<int> indexes;
    };

    /** A 750x400 zone map over a preset whose one layer holds the three samples above. */
    struct ZoneMap
    {
        ZoneMap()
        {
            for (const auto& s : threeSamples)
                layer()->addSample (juce::File ("/samples/" + juce::String (s.name)), s.root,
                                    s.keys.getStart(), s.keys.getEnd(), s.velocities.getStart(), s.velocities.getEnd());

            map.setSize (750, 400);
            map.addListener (&selections);
            map.onToggleSampleSelection = [this] (int index) { toggled.push_back (index); };
            map.rebuildOverlays();
        }

        ~ZoneMap()
        {
            juce::ModifierKeys::currentModifiers = {};
            map.removeListener (&selections);

            if (map.isOnDesktop())
                map.removeFromDesktop();
        }

        LayerParameters* layer() const   { return instrument.getCurrentPreset()->getLayerParameters (0); }
        SampleParameters* sample (int i) const { return layer()->getSampleParameters (i); }
        KeyRangeOverlay& zone (int i) const    { return *map.getOverlay (i); }

        /** Real mouse events go through the window's peer, so the framework finds the zone,
            handle, grid or key under the mouse and tracks the drag as it would for a user. */
        void putOnScreen()
        {
            map.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            map.setTopLeftPosition (40, 40);
            map.setVisible (true);
        }

        void mouse (juce::Point<float> inMap, juce::ModifierKeys mods)
        {
            auto* peer = map.getPeer();
            ASSERT_NE (peer, nullptr);
            time += 50;

            // The framework takes the keyboard modifiers of a mouse event from the global
            // state, which the window system keeps up to date for real input.
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inMap, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time, {}, 0);
        }

        /** Press, move through `path` and release, all positions in `from`'s coordinates. */
        void drag (juce::Component& from, std::initializer_list<juce::Point<float>> path,
                   juce::ModifierKeys keys = {}, bool right = false)
        {
            const auto button = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
            const auto held = keys.withFlags (button);

            // Converted before the press: the zone being dragged moves under the mouse.
            std::vector<juce::Point<float>> points;

            for (const auto& p : path)
                points.push_back (map.getLocalPoint (&from, p));

            mouse (points.front(), keys);

            for (const auto& p : points)
                mouse (p, held);

            const auto last = points.back();
            mouse (last, keys);
        }

        Selections selections;
        std::vector<int> toggled;
        ScopedUndoHistory history;
        InstrumentParameters instrument { createInstrumentState() };
        juce::MidiKeyboardState keyboardState;
        KeyRangeComponent map { instrument, keyboardState };
        juce::int64 time = juce::Time::currentTimeMillis();
    };

    juce::Point<float> middleOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    /** A point in the grid's coordinates, given in grid pixels. */
    juce::Point<float> at (float x, float y) { return { x, y }; }

    juce::StringArray undoSteps() { return VUndoManager::getInstance()->getUndoDescriptions(); }
}

TEST (KeyRangeComponent, ZonesAndKeyboardFollowTheKeyColumns)
{
    ZoneMap z;
    ASSERT_EQ (z.map.getNumOverlays(), 3);
    EXPECT_EQ (z.map.getViewport().getBounds(), juce::Rectangle<int> (0, 0, 750, 330));
    EXPECT_EQ (z.map.getKeyboard().getBounds(), juce::Rectangle<int> (0, 330, 750, 70));
    EXPECT_FLOAT_EQ (z.map.getKeyboard().getKeyWidth(), 10.0f);

    // Columns worked out by hand from 10-pixel white keys and 6.25-pixel black keys.
    struct Column { int note; float left, right; };
    const Column columns[] = {
        { 60, 350.0f, 356.25f },    // C: own start to the C#'s start
        { 61, 356.25f, 362.5f },    // C#: one black-key width
        { 62, 362.5f, 367.5f },     // D: from the end of C# to the start of D#
        { 64, 373.75f, 380.0f },    // E: from the end of D# to F
        { 71, 414.375f, 420.0f },   // B: from the end of A# to the next C
        { 0, 0.0f, 6.25f },
        { 127, 741.875f, 746.875f },
    };

    for (const auto& c : columns)
    {
        SCOPED_TRACE (c.note);
        EXPECT_FLOAT_EQ (z.map.getKeyColumn (c.note).getStart(), c.left);
        EXPECT_FLOAT_EQ (z.map.getKeyColumn (c.note).getEnd(), c.right);
    }

    // 128 velocity rows of 330 / 128 = 2.578125 pixels, 127 at the top and 0 at the bottom.
    struct Row { int velocity; float top, bottom; };
    const Row rows[] = {
        { 127, 0.0f, 2.578125f },
        { 126, 2.578125f, 5.15625f },
        { 64, 162.421875f, 165.0f },
        { 63, 165.0f, 167.578125f },
        { 0, 327.421875f, 330.0f },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.velocity);
        EXPECT_FLOAT_EQ (z.map.getVelocityRow (r.velocity).getStart(), r.top);
        EXPECT_FLOAT_EQ (z.map.getVelocityRow (r.velocity).getEnd(), r.bottom);
    }

    // A zone spans the columns of its keys and the rows of its velocities.
    const juce::Rectangle<int> expected[] = {
        { 350, 0, 30, 330 },    // 60-64, full velocity
        { 392, 165, 16, 165 },  // 67-69 (391.875 to 408.125), 0-63
        { 420, 0, 6, 165 },     // 72 (420 to 426.25), 64-127
    };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (z.zone (i).getBounds(), expected[i]);
        EXPECT_EQ (z.zone (i).getIndex(), i);
        EXPECT_EQ (z.zone (i).getParentComponent(), &z.map.getGrid());
    }

    EXPECT_EQ (z.zone (0).getTooltip(), "Kick.wav\nKeys: 60-64\nVel: 0-127");

    // Edge handles: five-pixel strips, left and right first, the body in the middle.
    EXPECT_EQ (z.zone (0).getLeftEdge().getBounds(), juce::Rectangle<int> (0, 0, 5, 330));
    EXPECT_EQ (z.zone (0).getRightEdge().getBounds(), juce::Rectangle<int> (25, 0, 5, 330));
    EXPECT_EQ (z.zone (0).getBottomEdge().getBounds(), juce::Rectangle<int> (5, 325, 20, 5));
    EXPECT_EQ (z.zone (0).getTopEdge().getBounds(), juce::Rectangle<int> (5, 0, 20, 5));

    // The model moves a zone: a new key range lays it out again at once.
    z.sample (0)->setKeyRange ({ 62, 64 });
    EXPECT_EQ (z.zone (0).getBounds().getX(), 363);
}

TEST (KeyRangeComponent, EdgeDragsFollowTheDraggedNoteWithinTheLayer)
{
    // x positions on the grid, in the columns of the test above: 500 lies in C#5's column
    // (496.25 to 502.5), 360 in C#3's, 420 at the start of C4's and 745 in G8's (127).
    struct Case { const char* label; int layerEnd; bool leftEdge; float toX; Range expected; };
    const Case cases[] = {
        { "left edge past the right edge gives the dragged note", 127, true, 500.0f, { 85, 85 } },
        { "left edge inside the zone", 127, true, 360.0f, { 61, 64 } },
        { "right edge past the left edge gives the start note", 127, false, 100.0f, { 60, 60 } },
        { "right edge outwards", 127, false, 420.0f, { 60, 72 } },
        { "right edge past the layer's end keeps the dragged length", 100, false, 745.0f, { 33, 100 } },
    };

    const Velmora::Testing::ScopedDisplayLock lock;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ZoneMap z;
        z.layer()->setKeyRange ({ 0, c.layerEnd });
        z.putOnScreen();

        auto& handle = c.leftEdge ? (juce::Component&) z.zone (0).getLeftEdge() : (juce::Component&) z.zone (0).getRightEdge();
        const auto start = z.map.getGrid().getLocalPoint (&handle, middleOf (handle));
        z.drag (z.map.getGrid(), { start, at (c.toX, start.y) });

        EXPECT_EQ (z.sample (0)->getKeyRange(), c.expected);
        EXPECT_EQ (z.sample (0)->getVelRange(), Range (0, 127));
        EXPECT_EQ (z.selections.indexes, std::vector<int> { 0 });
    }
}

TEST (KeyRangeComponent, AnEdgeLandsOnTheKeyOrVelocityDrawnWhereItIsDropped)
{
    const Velmora::Testing::ScopedDisplayLock lock;

    // Where in the cell the pointer is let go: just inside its start, its middle, just inside
    // its end (the grid's columns and rows, as checked by hand above).
    struct Place { const char* name; float fromStart, fromEnd; };
    const Place places[] = { { "start", 0.3f, -1.0f }, { "middle", -1.0f, -1.0f }, { "end", -1.0f, 0.3f } };

    const auto pointIn = [] (juce::Range<float> cell, const Place& place)
    {
        if (place.fromStart >= 0.0f) return cell.getStart() + place.fromStart;
        if (place.fromEnd >= 0.0f)   return cell.getEnd() - place.fromEnd;
        return (cell.getStart() + cell.getEnd()) / 2.0f;
    };

    // From the lowest key to the highest, F#3 (66) and the upper half among them.
    const int keys[] = { 0, 1, 6, 60, 66, 90, 101, 126, 127 };
    const int velocities[] = { 0, 1, 64, 126, 127 };
    enum class Edge { left, right, bottom, top };

    for (const auto zoom : { 0.5f, 1.0f, 1.75f, 3.0f })
    {
        ZoneMap z;
        z.putOnScreen();
        z.map.setZoom (zoom);
        z.map.selectSample (0);   // the zone in front of the others
        auto& view = z.map.getViewport();
        auto& grid = z.map.getGrid();

        for (const auto key : keys)
        {
            // The key a quarter and three quarters of the way across the view, where it can be.
            for (const auto inView : { 0.25f, 0.75f })
            {
                const auto column = z.map.getZoomedKeyColumn (key);
                view.setViewPosition (juce::roundToInt (column.getStart() - inView * (float) view.getViewWidth()), 0);

                // Drags beside the key begin from neighbouring keys and velocities.
                const auto nearKey = key < 64 ? key + 2 : key - 2;
                const auto zoneKeys = key < 64 ? Range (key, key + 3) : Range (key - 3, key);

                struct Drag { Edge edge; int target; Range keys, velocities, expectedKeys, expectedVelocities; };
                std::vector<Drag> drags {
                    { Edge::left,  key, { nearKey, 127 }, { 0, 127 }, { key, 127 }, { 0, 127 } },
                    { Edge::right, key, { 0, nearKey },   { 0, 127 }, { 0, key },   { 0, 127 } },
                };

                for (const auto velocity : velocities)
                {
                    const auto nearVelocity = velocity < 64 ? velocity + 2 : velocity - 2;
                    drags.push_back ({ Edge::bottom, velocity, zoneKeys, { nearVelocity, 127 }, zoneKeys, { velocity, 127 } });
                    drags.push_back ({ Edge::top,    velocity, zoneKeys, { 0, nearVelocity },   zoneKeys, { 0, velocity } });
                }

                for (const auto& d : drags)
                {
                    for (const auto& place : places)
                    {
                        const auto onKeys = d.edge == Edge::left || d.edge == Edge::right;
                        SCOPED_TRACE (juce::String ("zoom ") + juce::String (zoom) + ", view at " + juce::String (view.getViewPositionX())
                                      + (onKeys ? ", key " : ", velocity ") + juce::String (d.target) + ", edge "
                                      + juce::String ((int) d.edge) + ", " + place.name);

                        z.sample (0)->setKeyRange (d.keys);
                        z.sample (0)->setVelRange (d.velocities);
                        auto& zone = z.zone (0);

                        juce::Component* handles[] = { &zone.getLeftEdge(), &zone.getRightEdge(), &zone.getBottomEdge(), &zone.getTopEdge() };
                        auto& handle = *handles[(int) d.edge];
                        const auto press = grid.getLocalPoint (&handle, middleOf (handle));
                        const auto drop = onKeys ? juce::Point<float> (pointIn (z.map.getZoomedKeyColumn (d.target), place), press.y)
                                                 : juce::Point<float> (press.x, pointIn (z.map.getVelocityRow (d.target), place));

                        // Both where the edge is taken and where it is dropped can be seen.
                        ASSERT_TRUE (view.getViewArea().toFloat().contains (press));
                        ASSERT_TRUE (view.getViewArea().toFloat().contains (drop));

                        z.drag (grid, { press, drop });
                        ASSERT_EQ (z.sample (0)->getKeyRange(), d.expectedKeys);
                        ASSERT_EQ (z.sample (0)->getVelRange(), d.expectedVelocities);

                        // And the zone is drawn on that key or velocity, to the nearest pixel.
                        const auto cell = onKeys ? z.map.getZoomedKeyColumn (d.target) : z.map.getVelocityRow (d.target);
                        const auto drawnEdge = d.edge == Edge::left   ? zone.getX()
                                             : d.edge == Edge::right  ? zone.getRight()
                                             : d.edge == Edge::bottom ? zone.getBottom()
                                                                      : zone.getY();
                        const auto cellEdge = d.edge == Edge::left || d.edge == Edge::top ? cell.getStart() : cell.getEnd();
                        EXPECT_NEAR ((float) drawnEdge, cellEdge, 0.5f);
                    }
                }
            }
        }
    }
}

TEST (KeyRangeComponent, AMovedZoneLandsOnTheKeyAndVelocityDrawnUnderItsCorner)
{
    const Velmora::Testing::ScopedDisplayLock lock;

    // The 67-69, 0-63 zone, taken by its middle, is moved so that its top-left corner (where
    // its first key's column and its top velocity's row begin) comes into the middle of another
    // key's column and velocity's row; moved by a pixel each way, it stays where it was.
    struct Move { int key, velocity; Range expectedKeys, expectedVelocities; };
    const Move moves[] = {
        { 67, 63,  { 67, 69 }, { 0, 63 } },   // the nudge
        { 52, 100, { 52, 54 }, { 37, 100 } },
        { 66, 64,  { 66, 68 }, { 1, 64 } },
        { 70, 127, { 70, 72 }, { 64, 127 } },
        { 84, 90,  { 84, 86 }, { 27, 90 } },
    };

    const auto middleOfRange = [] (juce::Range<float> r) { return (r.getStart() + r.getEnd()) / 2.0f; };

    for (const auto zoom : { 1.0f, 1.75f })
    {
        ZoneMap z;
        z.putOnScreen();
        z.map.setZoom (zoom);
        z.map.selectSample (1);
        auto& view = z.map.getViewport();
        auto& grid = z.map.getGrid();
        view.setViewPosition (juce::roundToInt (z.map.getZoomedKeyColumn (67).getStart()) - view.getViewWidth() / 2, 0);

        for (const auto& m : moves)
        {
            SCOPED_TRACE (juce::String ("zoom ") + juce::String (zoom) + ", key " + juce::String (m.key)
                          + ", velocity " + juce::String (m.velocity));
            z.sample (1)->setKeyRange ({ 67, 69 });
            z.sample (1)->setVelRange ({ 0, 63 });

            auto& zone = z.zone (1);
            const auto press = grid.getLocalPoint (&zone, middleOf (zone));
            const juce::Point<float> corner { z.map.getZoomedKeyColumn (67).getStart(), z.map.getVelocityRow (63).getStart() };
            const auto target = m.key == 67 ? corner + juce::Point<float> (1.0f, 1.0f)
                                            : juce::Point<float> (middleOfRange (z.map.getZoomedKeyColumn (m.key)),
                                                                  middleOfRange (z.map.getVelocityRow (m.velocity)));
            const auto drop = press + (target - corner);
            ASSERT_TRUE (view.getViewArea().toFloat().contains (press));
            ASSERT_TRUE (view.getViewArea().toFloat().contains (drop));

            z.drag (grid, { press, drop });
            EXPECT_EQ (z.sample (1)->getKeyRange(), m.expectedKeys);
            EXPECT_EQ (z.sample (1)->getVelRange(), m.expectedVelocities);
        }
    }
}

TEST (KeyRangeComponent, VelocityEdgesAndBodyDragsStayWithinTheVelocities)
{
    const Velmora::Testing::ScopedDisplayLock lock;

    // Top edge of the 0-63 zone up to y 0 (velocity 127); bottom edge below the grid.
    {
        ZoneMap z;
        z.putOnScreen();
        auto& top = z.zone (1).getTopEdge();
        z.drag (z.map.getGrid(), { z.map.getGrid().getLocalPoint (&top, middleOf (top)), at (400.0f, 0.0f) });
        EXPECT_EQ (z.sample (1)->getVelRange(), Range (0, 127));

        // y 165 is the top of velocity 63's row.
        auto& bottom = z.zone (1).getBottomEdge();
        z.drag (z.map.getGrid(), { z.map.getGrid().getLocalPoint (&bottom, middleOf (bottom)), at (400.0f, 165.0f) });
        EXPECT_EQ (z.sample (1)->getVelRange(), Range (63, 127));
    }

    // The body: dragged far down or up, the 63-note span stays and never leaves 0 to 127.
    struct Case { const char* label; float dy; Range expected; };
    const Case cases[] = {
        { "down past the bottom", 200.0f, { 0, 63 } },
        { "up past the top", -400.0f, { 64, 127 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ZoneMap z;
        z.putOnScreen();
        auto& body = z.zone (1);
        const auto press = juce::Point<float> (8.0f, 80.0f);
        z.drag (body, { press, press + juce::Point<float> (0.0f, c.dy * 0.5f), press + juce::Point<float> (0.0f, c.dy) });

        EXPECT_EQ (z.sample (1)->getVelRange(), c.expected);
        EXPECT_EQ (z.sample (1)->getKeyRange().getLength(), 2);
    }
}

TEST (KeyRangeComponent, BodyDragIsOneUndoStepAndUndoRestoresTheZone)
{
    const Velmora::Testing::ScopedDisplayLock lock;
    ZoneMap z;
    z.putOnScreen();
    const auto before = z.zone (1).getBounds();

    // Body of the 67-69, 0-63 zone, moved by 70 and -100 pixels: its corner, drawn at 391.875
    // and 165, goes to 461.875 (where G4's column begins) and 65 (in velocity 102's row).
    z.drag (z.zone (1), { { 8.0f, 80.0f }, { 40.0f, 30.0f }, { 78.0f, -20.0f } });
    EXPECT_EQ (z.sample (1)->getKeyRange(), Range (79, 81));
    EXPECT_EQ (z.sample (1)->getVelRange(), Range (39, 102));
    EXPECT_NE (z.zone (1).getBounds(), before);
    EXPECT_EQ (undoSteps(), juce::StringArray ({ "Set Key Range" }));

    VUndoManager::undoLast();
    EXPECT_EQ (z.sample (1)->getKeyRange(), Range (67, 69));
    EXPECT_EQ (z.sample (1)->getVelRange(), Range (0, 63));
    EXPECT_EQ (z.zone (1).getBounds(), before);

    // An edge drag right after another edit is its own step: its undo leaves that edit alone.
    z.sample (2)->setRootNote (75);
    auto& right = z.zone (0).getRightEdge();
    z.drag (z.map.getGrid(), { z.map.getGrid().getLocalPoint (&right, middleOf (right)), at (420.0f, 100.0f) });
    EXPECT_EQ (z.sample (0)->getKeyRange(), Range (60, 72));   // 420: where C4 begins

    VUndoManager::undoLast();
    EXPECT_EQ (z.sample (0)->getKeyRange(), Range (60, 64));
    EXPECT_EQ (z.sample (2)->getRootNote(), 75);
}

TEST (KeyRangeComponent, LayerKeyRangeMovesZonesIntoIt)
{
    ZoneMap z;
    z.sample (0)->setKeyRange ({ 20, 30 });
    z.layer()->setKeyRange ({ 36, 72 });
    EXPECT_EQ (z.sample (0)->getKeyRange(), Range (36, 46)) << "a change of the layer's range moves the zone at once";

    z.sample (0)->setKeyRange ({ 20, 30 });
    z.map.rebuildOverlays();
    EXPECT_EQ (z.sample (0)->getKeyRange(), Range (36, 46));
    EXPECT_EQ (z.zone (0).getLimits(), Range (36, 72));
    EXPECT_EQ (z.sample (1)->getKeyRange(), Range (67, 69)) << "a zone inside the layer's range stays";
}

TEST (KeyRangeComponent, ZoomStretchesTheGridAndKeepsTheViewCentre)
{
    struct Case { const char* label; float firstZoom; int viewX; int selected; float zoom; int width, expectedX; };
    const Case cases[] = {
        // From 1.0 the view centres note 60 (middle 353.125 * 2 = 706.25), or the selected root.
        { "1.0 to 2.0 doubles and centres note 60", 1.0f, 0, -1, 2.0f, 1500, 706 - 375 },
        { "1.0 to 1.25 centres the selected root 72", 1.0f, 0, 2, 1.25f, 938, 529 - 375 },
        // From another zoom the relative centre stays: centre 575 of 1125 becomes 1150 of 2250.
        { "1.5 to 3.0 keeps the centre", 1.5f, 200, -1, 3.0f, 2250, 1150 - 375 },
        { "limited to 3.0", 1.5f, 0, -1, 9.0f, 2250, 750 - 375 },
        { "limited to 0.5", 1.5f, 0, -1, 0.1f, 375, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ZoneMap z;

        if (c.selected >= 0)
            z.map.selectSample (c.selected);

        if (c.firstZoom != 1.0f)
        {
            z.map.setZoom (c.firstZoom);
            z.map.getViewport().setViewPosition (c.viewX, 0);
        }

        z.map.setZoom (c.zoom);
        EXPECT_FLOAT_EQ (z.map.getZoom(), juce::jlimit (0.5f, 3.0f, c.zoom));
        EXPECT_EQ (z.map.getGrid().getWidth(), c.width);
        EXPECT_EQ (z.map.getViewport().getViewPositionX(), c.expectedX);
        EXPECT_EQ (z.map.getKeyboard().getWidth(), c.width) << "the keyboard zooms with the grid";
        EXPECT_EQ (z.map.getKeyboard().getX(), -c.expectedX) << "and scrolls with it";
    }

    ZoneMap z;
    z.map.setZoom (2.0f);
    EXPECT_EQ (z.zone (0).getBounds(), juce::Rectangle<int> (700, 0, 60, 330));
}

TEST (KeyRangeComponent, EveryZoneStaysOverItsKeysAtEveryZoomAndScroll)
{
    const Velmora::Testing::ScopedDisplayLock lock;

    // Where a zone and its keys lie on the map (not on the grid): the same columns, whatever
    // the zoom and wherever the view is scrolled ("+" three times on the page is 1.75).
    for (const auto zoom : { 0.5f, 1.0f, 1.25f, 1.75f, 2.0f, 3.0f })
    {
        ZoneMap z;
        z.putOnScreen();   // so that the keyboard finds the key under a point
        z.map.setZoom (zoom);
        auto& view = z.map.getViewport();
        const auto furthest = z.map.getGrid().getWidth() - view.getViewWidth();

        for (const auto viewX : { 0, furthest / 3, furthest })
        {
            SCOPED_TRACE (juce::String (zoom) + " at " + juce::String (viewX));
            view.setViewPosition (viewX, 0);
            auto& keys = z.map.getKeyboard();

            for (int i = 0; i < 3; ++i)
            {
                const auto zone = z.map.getLocalArea (&z.zone (i), z.zone (i).getLocalBounds());
                const auto range = z.sample (i)->getKeyRange();
                const auto left = keys.getX() + KeyColumns::columnOf (keys, range.getStart()).getStart();
                const auto right = keys.getX() + KeyColumns::columnOf (keys, range.getEnd()).getEnd();
                EXPECT_NEAR ((float) zone.getX(), left, 1.0f) << i;
                EXPECT_NEAR ((float) zone.getRight(), right, 1.0f) << i;

                // The key under the zone's middle, on the keyboard below, is one of its notes
                // (for a zone in view).
                if (! z.map.getLocalBounds().contains (zone.getCentre()))
                    continue;

                const auto middle = keys.getLocalPoint (&z.map, juce::Point<float> ((float) zone.getCentreX(), (float) keys.getBounds().getCentreY()));
                const auto note = keys.getNoteAndVelocityAtPosition (middle).note;
                EXPECT_TRUE (note >= range.getStart() && note <= range.getEnd()) << i << ": " << note;
            }
        }
    }
}

TEST (KeyRangeComponent, CtrlClicksAndMarqueesToggleSamples)
{
    const Velmora::Testing::ScopedDisplayLock lock;
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    {
        ZoneMap z;
        z.putOnScreen();
        z.drag (z.map.getGrid(), { at (300.0f, 5.0f), at (380.0f, 200.0f), at (440.0f, 320.0f) }, ctrl);
        EXPECT_EQ (z.toggled, (std::vector<int> { 0, 1, 2 }));
        EXPECT_TRUE (z.selections.indexes.empty());

        // A marquee over the Kick alone, and one without ctrl, which does nothing.
        z.toggled.clear();
        z.drag (z.map.getGrid(), { at (300.0f, 5.0f), at (360.0f, 50.0f) }, ctrl);
        EXPECT_EQ (z.toggled, std::vector<int> { 0 });

        z.toggled.clear();
        z.drag (z.map.getGrid(), { at (300.0f, 5.0f), at (440.0f, 320.0f) });
        EXPECT_TRUE (z.toggled.empty());
    }

    {
        // A ctrl-click on a zone's body selects it and toggles it; a plain click only selects it.
        ZoneMap z;
        z.putOnScreen();
        z.drag (z.zone (1), { middleOf (z.zone (1)) }, ctrl);
        EXPECT_EQ (z.toggled, std::vector<int> { 1 });
        EXPECT_EQ (z.selections.indexes, std::vector<int> { 1 });

        z.drag (z.zone (0), { middleOf (z.zone (0)) });
        EXPECT_EQ (z.toggled, std::vector<int> { 1 });
        EXPECT_EQ (z.selections.indexes, (std::vector<int> { 1, 0 }));
        EXPECT_EQ (z.sample (0)->getKeyRange(), Range (60, 64)) << "a click without a move writes nothing";
    }
}

TEST (KeyRangeComponent, SelectionHighlightsTheZoneAndItsRootKey)
{
    ZoneMap z;
    z.map.selectSample (2);
    EXPECT_EQ (z.map.getKeyboard().getHighlightedNote(), 72);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (z.zone (i).isSelected(), i == 2) << i;

    z.sample (2)->setRootNote (74);
    EXPECT_EQ (z.map.getKeyboard().getHighlightedNote(), 74) << "a new root moves the highlight";

    z.map.clearSelection();
    EXPECT_EQ (z.map.getSelectedSample(), -1);
    EXPECT_EQ (z.map.getKeyboard().getHighlightedNote(), -1);
    EXPECT_FALSE (z.zone (2).isSelected());
}

TEST (KeyRangeComponent, RightClickOnAKeySetsTheSelectedRootInOneStep)
{
    const Velmora::Testing::ScopedDisplayLock lock;
    ZoneMap z;
    z.putOnScreen();
    auto& keys = z.map.getKeyboard();
    const auto key64 = keys.getRectangleForKey (64).getCentre().withY (60.0f);

    // Nothing is selected: the click changes no sample.
    z.drag (keys, { key64 }, {}, true);
    EXPECT_TRUE (undoSteps().isEmpty());

    z.map.selectSample (0);
    z.drag (keys, { key64 }, {}, true);
    EXPECT_EQ (z.sample (0)->getRootNote(), 64);
    EXPECT_EQ (undoSteps(), juce::StringArray ({ "Set Root Note" }));
    EXPECT_EQ (keys.getHighlightedNote(), 64);

    VUndoManager::undoLast();
    EXPECT_EQ (z.sample (0)->getRootNote(), 60);
}

TEST (KeyRangeComponent, SpaceBarPansHorizontallyOnly)
{
    const Velmora::Testing::ScopedDisplayLock lock;
    ZoneMap z;
    z.putOnScreen();
    z.map.setZoom (2.0f);
    z.map.getViewport().setViewPosition (300, 0);

    EXPECT_FALSE (z.map.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (z.map.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));

    // The view follows the mouse on the screen, step after step, while the grid moves under it.
    // Pressed on an empty part of the grid (the zones start at 700 on the grid, 400 in view).
    z.drag (z.map.getViewport(), { at (100.0f, 100.0f), at (50.0f, 150.0f), at (40.0f, 20.0f) });
    EXPECT_EQ (z.map.getViewport().getViewPositionX(), 360);
    EXPECT_EQ (z.map.getViewport().getViewPositionY(), 0);
    EXPECT_EQ (z.sample (0)->getKeyRange(), Range (60, 64));

    // Released, the space bar hands the grid back to clicks and marquees.
    EXPECT_TRUE (z.map.keyStateChanged (false));
    EXPECT_FALSE (z.map.keyStateChanged (false));
    EXPECT_EQ (z.map.getGrid().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (KeyRangeComponent, FollowsThePresetSelectionAndLetsGoOfItsPresets)
{
    ZoneMap z;
    z.instrument.addPreset ("Second");
    z.instrument.selectPreset (1);
    ASSERT_TRUE (pumpUntil ([&] { return z.instrument.getCurrentPreset() == z.instrument.getAllPresets()[1]; }));
    pumpMessages();

    // The new preset's layer, with a sample outside its key range, is shown after a rebuild.
    auto* layer = z.instrument.getCurrentPreset()->getLayerParameters (0);
    layer->addSample (juce::File ("/samples/Pad.wav"), 30, 20, 30);
    layer->setKeyRange ({ 36, 72 });
    z.map.rebuildOverlays();
    ASSERT_EQ (z.map.getNumOverlays(), 1);
    EXPECT_EQ (layer->getSampleParameters (0)->getKeyRange(), Range (36, 46));
    auto* first = z.instrument.getAllPresets()[0];
    EXPECT_EQ (first->getLayerParameters (0)->getSampleParameters (0)->getKeyRange(), Range (60, 64))
        << "the first preset's samples stay where they were";

    // Gone, the map leaves no listener behind on either preset.
    auto destroyed = std::make_unique<KeyRangeComponent> (z.instrument, z.keyboardState);
    destroyed->setSize (750, 400);
    destroyed->rebuildOverlays();
    destroyed.reset();
    first->getLayerParameters (0)->getSampleParameters (0)->setKeyRange ({ 61, 62 });
    layer->setKeyRange ({ 40, 72 });
    EXPECT_EQ (layer->getSampleParameters (0)->getKeyRange(), Range (40, 50));
}

TEST (KeyRangeComponent, ScreenshotOfTheMapWithZones)
{
    ZoneMap z;
    z.map.selectSample (1);
    z.sample (2)->setKeyRange ({ 72, 84 });

    const auto image = Velmora::Testing::saveScreenshot (z.map, "ZoneMap.png");
    const auto emptyGrid = image.getPixelAt (300, 100), unselected = image.getPixelAt (365, 100),
               selected = image.getPixelAt (400, 300);
    EXPECT_NE (emptyGrid, unselected);
    EXPECT_NE (emptyGrid, selected);
    EXPECT_NE (unselected, selected);
}
}
