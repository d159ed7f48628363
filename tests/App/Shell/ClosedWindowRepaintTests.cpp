// SPDX-License-Identifier: GPL-3.0-or-later
// The main window draws again where one of the program's dialogs closed over it, at once: no
// picture of the dialog stays until the pointer passes.
#include "App/PaintCounter.h"
#include "App/ShellRig.h"

#include <gtest/gtest.h>

namespace ClosedWindowRepaintTests
{
using namespace Velmora::Testing;

TEST (ClosedWindowRepaint, TheMainWindowDrawsAgainWhereADialogClosedOverIt)
{
    ShellRig rig;
    auto& hub = rig.hub();
    pump (100);
    // Starts counting after the pump above, which lets the window's first painting happen.
    PaintCounter paints (hub);

    struct Case { const char* label; bool deleted; };
    const Case cases[] = {
        { "a dialog deleted when it closes (Create Expansion, a chooser)", true },
        { "an alert hidden and kept for later (Replace earlier export?)", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto dialog = std::make_unique<juce::AlertWindow> ("Create New Expansion", "Name:", juce::MessageBoxIconType::NoIcon);
        dialog->addButton ("Create Expansion", 1);
        // The last argument keeps JUCE from deleting the dialog when it is dismissed: the
        // unique_ptr owns it, and the loop decides whether it is deleted or hidden.
        dialog->enterModalState (true, nullptr, false);
        // Centred on the hub: half of 400 by 300 is taken off the centre, so the dialog really
        // covers part of it.
        dialog->setBounds (hub.getScreenBounds().getCentre().x - 200, hub.getScreenBounds().getCentre().y - 150, 400, 300);
        ASSERT_TRUE (pumpUntil ([&] { return dialog->isShowing() && dialog->hasKeyboardFocus (true); }));
        pump (100);

        // Worked out while the dialog still exists, since the first case deletes it. The nullptr
        // source means screen coordinates, turned here into the hub's own.
        const auto covered = hub.getLocalArea (nullptr, dialog->getScreenBounds());
        // Forgets earlier paints, so only drawing done after the close can satisfy the wait below.
        paints.reset();

        dialog->exitModalState (1);

        if (c.deleted)
            dialog = nullptr;
        else
            dialog->setVisible (false);

        EXPECT_TRUE (pumpUntil ([&] { return paints.hasPaintedAll (covered); }))
            << "painted since the dialog closed:\n" << paints.describe().joinIntoString ("\n");
    }
}
}
