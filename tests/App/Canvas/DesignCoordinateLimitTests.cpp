// SPDX-License-Identifier: GPL-3.0-or-later
// Coordinates and sizes a design file gives (a project, a dropped template) reach the canvas
// limited as the plug-in's face limits them, so no layout, painting, move or paste overflows.
// The sanitizer build of these tests turns any overflow into a failure.
#include "App/Canvas/CanvasTestSupport.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/FileUtil.h"

#include <limits>

namespace DesignCoordinateLimitTests
{
using namespace CanvasTests;

namespace
{
    // Adding to the largest int, or negating the smallest, already overflows, so a single
    // unguarded sum on one of these values is enough to make the sanitizer build fail.
    constexpr auto big = std::numeric_limits<int>::max();
    constexpr auto small = std::numeric_limits<int>::min();
    constexpr auto limit = DesignCoordinates::maxCoordinate;

    /** Element nodes of several kinds with the given position and size values (any var). */
    juce::Array<juce::ValueTree> hostileElements (const juce::var& x, const juce::var& y, const juce::var& w, const juce::var& h)
    {
        juce::Array<juce::ValueTree> nodes;
        // Refers to the static identifiers instead of copying them; the index is a pointer because
        // each kind keeps its number under a property of its own.
        struct Kind { const juce::Identifier& type; const juce::Identifier* index; };
        const Kind kinds[] = { { IDs::KNOB, &IDs::knobIndex }, { IDs::FADER, &IDs::faderIndex }, { IDs::BUTTON, &IDs::buttonIndex },
                               { IDs::LABEL, &IDs::labelIndex }, { IDs::DROPDOWN, &IDs::dropDownIndex },
                               { IDs::STATICIMAGE, &IDs::staticImageIndex }, { IDs::TABBEDCONTAINER, &IDs::tabbedContainerIndex },
                               { IDs::PanelContainer, &IDs::index }, { IDs::LED, &IDs::ledIndex },
                               { IDs::ASSETBROWSER, &IDs::browserIndex } };

        for (const auto& kind : kinds)
        {
            juce::ValueTree node (kind.type);
            node.setProperty (*kind.index, 0, nullptr);
            node.setProperty (IDs::x, x, nullptr);
            node.setProperty (IDs::y, y, nullptr);
            // A panel container keeps its size as width and height, the other kinds as w and h.
            // Writing w and h to a container would leave its size unset and its sizing untested.
            node.setProperty (kind.type == IDs::PanelContainer ? IDs::width : IDs::w, w, nullptr);
            node.setProperty (kind.type == IDs::PanelContainer ? IDs::height : IDs::h, h, nullptr);
            node.setProperty (IDs::panelId, "p", nullptr);
            nodes.add (node);
        }

        return nodes;
    }

    // Coordinates are checked in both directions but sizes only upwards, so a negative width would
    // pass here. Each value is widened to 64 bits before abs, because abs of the smallest int does
    // not fit in an int.
    bool withinLimits (juce::Rectangle<int> r)
    {
        return std::abs ((juce::int64) r.getX()) <= limit && std::abs ((juce::int64) r.getY()) <= limit
            && (juce::int64) r.getWidth() <= limit && (juce::int64) r.getHeight() <= limit;
    }

    // Position and size are vars so that a row can hold ints as well as text, the form in which
    // values arrive from an XML file.
    struct Values { const char* label; juce::var x, y, w, h; };

    // Each row aims at a different step. With x at big - 5 and width at big, for example, both
    // values fit in an int but the right edge x + w does not. The text rows test the conversion to
    // a number, with values far outside the int range or with no usable number at all.
    const Values hostileValues[] = {
        { "largest ints", big, big, big, big },
        { "smallest ints", small, small, small, small },
        { "a width of the smallest int", 10, 10, small, 20 },
        { "huge x and w", big - 5, 0, big, 1 },
        { "numbers beyond any int", "1e300", "-1e300", "99999999999999999999", "1e30" },
        { "no numbers", "nan", "inf", "-inf", "x" },
    };
}

TEST (DesignCoordinateLimit, AProjectsHostileGeometryIsLimitedThroughLayoutPaintMovesAndPastes)
{
    for (const auto& v : hostileValues)
    {
        SCOPED_TRACE (v.label);
        auto project = makeProject();
        auto gui = guiOf (project);
        // The grid is shown so that painting has to step through it with the hostile cell width
        // and offset.
        gui.setProperty (IDs::editorShowGrid, true, nullptr);
        gui.setProperty (IDs::editorGridW, v.w, nullptr);
        gui.setProperty (IDs::editorGridOffsetX, v.x, nullptr);

        // The nodes are in the face before the rig builds the canvas, so they are read as a loaded
        // project would be and not as later edits.
        for (const auto& node : hostileElements (v.x, v.y, v.w, v.h))
            gui.appendChild (node, nullptr);

        CanvasRig rig (project);
        auto& canvas = rig.build();

        for (auto* child : canvas.getChildren())
            EXPECT_TRUE (withinLimits (child->getBounds())) << child->getName() << " " << child->getBounds().toString();

        // The face keeps the size makeProject gave it, since only elements and grid are hostile
        // here, so a picture of the full canvas stays affordable.
        juce::Image picture (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        canvas.paintToImage (picture);

        // Every element selected and moved along with the first, nudged, copied and pasted.
        juce::Array<int> all;

        // Selections count elements from 1, so the last position equals the number of children.
        for (int position = 1; position <= gui.getNumChildren(); ++position)
            all.add (position);

        // What the file said may stay as it was (it is limited wherever it is read); whatever
        // a move, nudge or paste wrote must be within the limits.
        std::vector<std::pair<juce::var, juce::var>> asRead;

        // Taken before the first edit, in child order, so that the check at the end can tell a
        // value the canvas wrote from one that still stands as the file gave it.
        for (const auto& child : gui)
            asRead.emplace_back (child[IDs::x], child[IDs::y]);

        canvas.setSelection (all);
        // The other selected elements follow by the same difference. From an x of the largest or
        // smallest int to 17 that difference is itself near or beyond the int range, which is what
        // this step tries.
        gui.getChild (0).setProperty (IDs::x, 17, nullptr);
        EXPECT_TRUE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
        canvas.copySelectedComponents();
        // Pasted nodes join the end of the face, behind those recorded in asRead.
        canvas.pasteComponents (5, 5);
        canvas.paintToImage (picture);

        for (int i = 0; i < gui.getNumChildren(); ++i)
        {
            const auto child = gui.getChild (i);

            for (const auto* id : { &IDs::x, &IDs::y })
            {
                // An index past the end of asRead belongs to a pasted node, which is never
                // excused. The size test has to come first, because it also keeps the lookup
                // inside the vector.
                const auto untouched = i < (int) asRead.size()
                                       && (id == &IDs::x ? asRead[(size_t) i].first : asRead[(size_t) i].second) == child[*id];

                if (child.hasProperty (*id) && child[*id].isInt() && ! untouched)
                {
                    // The bound is four times the coordinate limit, wider than the one for
                    // component bounds. Both sides are 64-bit, so neither abs nor the product can
                    // overflow in the check itself.
                    EXPECT_LE (std::abs ((juce::int64) (int) child[*id]), 4 * (juce::int64) limit) << child.getType().toString() << " " << id->toString();
                }
            }
        }
    }
}

TEST (DesignCoordinateLimit, AHostileTemplateDropsLimitedAndAFaceSizeIsLimited)
{
    const auto templateFile = FileUtil::getTemplatesDirectory().getChildFile ("Hostile.vlmraTemplate");

    for (const auto& v : hostileValues)
    {
        SCOPED_TRACE (v.label);
        juce::ValueTree templateTree ("Template");
        // As XML attributes all values become text, so the int rows reach the canvas through the
        // same text conversion as the others.
        templateTree.setProperty ("version", 1, nullptr);

        for (const auto& node : hostileElements (v.x, v.y, v.w, v.h))
            templateTree.appendChild (node, nullptr);

        // The same file is rewritten for each row. If that failed, the drop would read the
        // previous row's values, so the test stops here.
        ASSERT_TRUE (templateFile.replaceWithText (templateTree.toXmlString()));

        CanvasRig rig (makeProject());
        auto& canvas = rig.build();
        // Nothing deletes this by hand: the object is reference counted, and the var made from it
        // for the drop takes it over.
        auto* description = new juce::DynamicObject();
        description->setProperty ("source", "TemplateBrowser");
        description->setProperty ("templateFile", templateFile.getFullPathName());
        // The details are the description, no source component, and the drop point in canvas
        // coordinates.
        canvas.itemDropped ({ juce::var (description), nullptr, { 300, 200 } });

        // Without this check a template that was refused as a whole would pass, as there would be
        // no dropped elements for the bounds loop to look at.
        EXPECT_GT (rig.gui().getNumChildren(), 0);

        for (auto* child : canvas.getChildren())
            EXPECT_TRUE (withinLimits (child->getBounds())) << child->getName() << " " << child->getBounds().toString();

        juce::Image picture (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        canvas.paintToImage (picture);
    }

    // A face whose size a file gives beyond the limit gets a canvas of the limit, and pictures
    // of it (with the colour filter on, too) are drawn smaller instead of taking terabytes.
    auto project = makeProject();
    // One side is an int and the other is text beyond any int, so both ways of reading a size have
    // to end at the same limit.
    guiOf (project).setProperty (IDs::guiW, big, nullptr);
    guiOf (project).setProperty (IDs::guiH, "1e300", nullptr);
    guiOf (project).setProperty (IDs::hueSaturationOn, true, nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();
    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, limit, limit));

    // Hides the constant of the same name for the rest of the test. The canvas is far larger than
    // this picture, so the picture cannot be made in the canvas's size as in the loops above.
    juce::Image small (juce::Image::ARGB, 100, 100, true);
    canvas.paintToImage (small);
    // The canvas is square at the limit, so scaling it down in proportion brings both sides to the
    // largest picture size.
    const auto picture = canvas.pictureOf (canvas.getLocalBounds());
    EXPECT_EQ (picture.getWidth(), GUIView::largestPicture);
    EXPECT_EQ (picture.getHeight(), GUIView::largestPicture);
}
}
