// SPDX-License-Identifier: GPL-3.0-or-later
// The centre canvas of the FX and synth editor pages: adding, selecting and dragging items.
#include "App/AppTestSupport.h"
#include "App/DesktopMouse.h"

#include "canvas/Center/CenterCanvasView.h"

#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CenterCanvasTests
{
namespace
{
    /** A canvas on the desktop that counts its callbacks. */
    struct Rig
    {
        // The callbacks are set before the mouse takes the canvas, so no later add or click goes
        // unrecorded. They capture `this`, so a Rig has to stay where it was built.
        explicit Rig (int width = 400, int height = 300)
        {
            canvas.onComponentSelected = [this] (CenterCanvas::PlacedComponent* item) { selected.push_back (item); };
            canvas.onComponentAdded = [this] (CenterCanvas::PlacedComponent* item) { added.push_back (item); };
            mouse = std::make_unique<DesignerTests::DesktopMouse> (canvas, width, height);
        }

        // Open menus are dismissed and messages pumped while the canvas still exists, because
        // menus close through the message loop. The mouse goes last, before the canvas it was
        // built on.
        ~Rig()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            AppTests::pumpMessages (20);
            mouse.reset();
        }

        // New items go to the end of the canvas's list, so the last index is the one just added.
        // It starts at the centre and is then moved. Adding also fires both callbacks, so a test
        // that checks later selections clears `selected` first.
        CenterCanvasView::PlacedComponent* add (const juce::String& type, juce::Point<int> topLeft)
        {
            canvas.addComponent (type, type);
            auto* item = canvas.getItem (canvas.getNumItems() - 1);
            item->setTopLeftPosition (topLeft);
            return item;
        }

        CenterCanvasView canvas;
        // These point at items the canvas holds, in the order the callbacks fired, with repeats
        // kept.
        std::vector<CenterCanvas::PlacedComponent*> selected, added;
        std::unique_ptr<DesignerTests::DesktopMouse> mouse;
    };

    // A shown popup menu is a modal component in JUCE, but any other modal component counts here
    // too.
    bool menuIsOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

    /** Counts the popup menus built while it is the default look. A shown menu can close again at
        once when another program on the display holds the focus, so what is asked of the canvas is
        that it builds one. */
    struct MenuCounter : juce::LookAndFeel_V4
    {
        MenuCounter() { juce::LookAndFeel::setDefaultLookAndFeel (this); }

        // The default look is withdrawn only after the menus have closed, since an open menu
        // window may still draw with this object. Passing nullptr brings back JUCE's own default
        // look.
        ~MenuCounter() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            AppTests::pumpUntil ([] { return ! menuIsOpen(); });
            AppTests::pumpMessages (20);
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        // JUCE calls this for each menu window as it builds it, so the count rises even if the
        // window closes at once.
        void preparePopupMenuWindow (juce::Component& window) override
        {
            ++menus;
            LookAndFeel_V4::preparePopupMenuWindow (window);
        }

        int menus = 0;
    };
}

TEST (CenterCanvas, AddsAnItemAtTheCentreSelectedAndReportedOnce)
{
    Rig rig;
    rig.canvas.addComponent ("Knob", "Knob");

    ASSERT_EQ (rig.canvas.getNumItems(), 1);
    auto* item = rig.canvas.getItem (0);
    // An 80 by 80 item centred in 400 by 300 starts at ((400 - 80) / 2, (300 - 80) / 2) = (160,
    // 110).
    EXPECT_EQ (item->getBounds(), juce::Rectangle<int> (160, 110, 80, 80));
    EXPECT_TRUE (item->isSelected());
    EXPECT_EQ (rig.canvas.getSelectedItem(), item);
    // Comparing the whole list also catches a second callback for the same add.
    EXPECT_EQ (rig.added, std::vector<CenterCanvas::PlacedComponent*> { item });
    EXPECT_EQ (rig.selected, std::vector<CenterCanvas::PlacedComponent*> { item });
    EXPECT_EQ (item->getTypeName(), "Knob");
    EXPECT_EQ (item->getPlacedBounds(), item->getBounds());

    // A second item takes the selection.
    rig.canvas.addComponent ("Button", "Button");
    EXPECT_FALSE (item->isSelected());
    EXPECT_TRUE (rig.canvas.getItem (1)->isSelected());
}

TEST (CenterCanvas, MakesOneControlPerTypeInsetFromTheItemsEdge)
{
    struct Case
    {
        const char* type;
        bool hasControl;
        int inset;
    };

    // The lower-case "knob" shows that type names match by case. An unmatched type still yields an
    // item that keeps the name it was given, only without a control.
    for (const auto& c : { Case { "Knob", true, 10 }, Case { "Slider", true, 10 }, Case { "Fader", true, 10 },
                           Case { "Button", true, 5 }, Case { "Meter", false, 0 }, Case { "knob", false, 0 } })
    {
        SCOPED_TRACE (c.type);
        auto item = CenterCanvasView::createPlacedComponent (c.type, "name");
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getTypeName(), c.type);
        EXPECT_EQ (item->getItemName(), "name");
        EXPECT_EQ (item->getNumChildComponents(), c.hasControl ? 1 : 0);
        // Setting the size lays out the control: an inset of 10 leaves (10, 10, 60, 60), and the
        // button's inset of 5 leaves (5, 5, 70, 70).
        item->setSize (80, 80);

        if (! c.hasControl)
            continue;

        auto* control = item->getChildComponent (0);
        EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (c.inset, c.inset, 80 - 2 * c.inset, 80 - 2 * c.inset));

        // Knob, Slider and Fader are all juce::Slider objects with the same range and start value;
        // only the Knob is rotary.
        if (auto* slider = dynamic_cast<juce::Slider*> (control))
        {
            EXPECT_EQ (slider->getValue(), 50.0);
            EXPECT_EQ (slider->getMaximum(), 100.0);
            EXPECT_EQ (slider->getInterval(), 1.0);
            EXPECT_EQ (slider->getSliderStyle(), juce::String (c.type) == "Knob" ? juce::Slider::RotaryHorizontalVerticalDrag
                                                                                   : juce::Slider::LinearHorizontal);
        }
        else
        {
            ASSERT_NE (dynamic_cast<juce::TextButton*> (control), nullptr);
            EXPECT_EQ (dynamic_cast<juce::TextButton*> (control)->getButtonText(), "Button");
        }

        // Smaller than its inset: the control has no area, never a negative one.
        item->setSize (8, 8);
        // Plain subtraction would give 8 - 2 * 10 = -12 for the sliders and 8 - 2 * 5 = -2 for the
        // button.
        EXPECT_EQ (control->getWidth(), 0);
        EXPECT_EQ (control->getHeight(), 0);
    }
}

TEST (CenterCanvas, APressOnOverlappingItemsSelectsTheOneOnTop)
{
    Rig rig;
    // The knob covers 50 to 130 on both axes and the meter 90 to 170, so they overlap from 90 to
    // 130. The knob's dial, inset by 10, covers 60 to 120.
    auto* first = rig.add ("Knob", { 50, 50 });
    auto* second = rig.add ("Meter", { 90, 90 });   // no control: its whole area is its own
    rig.selected.clear();

    rig.mouse->click (rig.canvas, { 100.0f, 100.0f });   // in the overlap, over the knob's dial
    EXPECT_EQ (rig.canvas.getSelectedItem(), second);
    // The meter was already selected by being added last, so this also shows that pressing a
    // selected item reports it once more.
    EXPECT_EQ (rig.selected, std::vector<CenterCanvas::PlacedComponent*> { second });
    EXPECT_FALSE (first->isSelected());

    // The knob's own margin selects the knob.
    rig.mouse->click (rig.canvas, { 55.0f, 55.0f });
    EXPECT_EQ (rig.canvas.getSelectedItem(), first);
}

TEST (CenterCanvas, DragsTheSelectedItemByWhereItWasPressed)
{
    Rig rig;
    auto* item = rig.add ("Slider", { 40, 40 });

    // The press at (45, 45) is 5 px inside the item, in the margin outside the slider control, and
    // that grip is kept: 245 - 5 = 240 and 145 - 5 = 140.
    rig.mouse->drag (rig.canvas, { 45.0f, 45.0f }, { { 60.0f, 50.0f }, { 245.0f, 145.0f } });
    EXPECT_EQ (item->getPosition(), juce::Point<int> (240, 140));

    // No limit to the canvas area.
    rig.mouse->drag (rig.canvas, { 245.0f, 145.0f }, { { 395.0f, 295.0f } });
    // The right edge is now at 390 + 80 = 470 on a canvas 400 wide.
    EXPECT_EQ (item->getPosition(), juce::Point<int> (390, 290));
}

TEST (CenterCanvas, RightClickSelectsAnItemOrOpensTheAddMenuOnEmptySpace)
{
    // Declared before the rig so that it is destroyed after it: the rig's clean-up can still close
    // menus that use this look.
    MenuCounter menus;
    Rig rig;
    auto* item = rig.add ("Meter", { 20, 20 });
    // Adding selected the item, so the selection is cleared to make the right click the only thing
    // that can set it.
    rig.canvas.deselectAll();

    rig.mouse->click (rig.canvas, { 30.0f, 30.0f }, true);
    // Gives a menu opened through the message loop time to be counted before zero is expected.
    AppTests::pumpMessages (30);
    EXPECT_EQ (rig.canvas.getSelectedItem(), item);
    EXPECT_EQ (menus.menus, 0);

    // The menu opens at the press.
    const juce::Point<float> empty { 300.0f, 250.0f };
    // The events are sent one at a time, not as a click, so that the count can be read between
    // press and release.
    rig.mouse->send (empty, {});
    rig.mouse->send (empty, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (menus.menus, 1);
    rig.mouse->send (empty, {});
    EXPECT_EQ (rig.canvas.getSelectedItem(), nullptr);
    EXPECT_FALSE (item->isSelected());

    // The menu offers fewer types than the canvas accepts: "Meter" can be added by name but is not
    // listed.
    EXPECT_EQ (AppTests::menuTexts (rig.canvas.createAddComponentMenu()), juce::StringArray ({ "Knob", "Slider", "Fader", "Button" }));
}

TEST (CenterCanvas, TheHintLeavesWithTheFirstItem)
{
    // At 600 wide a centred item spans x 260 to 340, clear of the sampled columns 161 to 254. At
    // the default 400 it would start at 160 and cover them.
    Rig rig (600, 300);

    // Pixels of the hint line left of the centre, where no item lands, off the grid lines.
    const auto hintPixels = [&rig]
    {
        const auto image = rig.canvas.createComponentSnapshot (rig.canvas.getLocalBounds());
        const auto background = image.getPixelAt (5, 5);
        int count = 0;

        for (int y = 141; y < 160; ++y)
            for (int x = 161; x < 255; ++x)
                if (x % 20 != 0 && y % 20 != 0 && std::abs (image.getPixelAt (x, y).getBrightness() - background.getBrightness()) > 0.03f)
                    ++count;

        return count;
    };

    Velmora::Testing::saveScreenshot (rig.canvas, "center-canvas-empty.png");
    // Proves that the sampled area does catch the hint; without this, the zero expected below
    // could pass for the wrong reason.
    EXPECT_GT (hintPixels(), 20);

    rig.canvas.addComponent ("Knob", "Knob");
    rig.canvas.addComponent ("Button", "Button");
    rig.canvas.getItem (1)->setTopLeftPosition (400, 40);
    EXPECT_EQ (hintPixels(), 0);
    Velmora::Testing::saveScreenshot (rig.canvas, "center-canvas-items.png");
}
}
