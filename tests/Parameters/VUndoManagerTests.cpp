// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/VUndoManager.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace VUndoManagerTests
{
namespace
{
    const juce::Identifier SAMPLE { "SAMPLE" }, keyStart { "keyStart" }, keyEnd { "keyEnd" };

    using WrapperTests::ScopedHistory;
}

TEST (VUndoManager, NamedStepsAreUndoneAndRedoneInTheDesktopProgram)
{
    // With true, get() returns the shared instance; with false it returns null, and edits bypass
    // the history.
    ScopedHistory desktop (true);
    ASSERT_EQ (VUndoManager::get(), VUndoManager::getInstance());

    juce::ValueTree sample (SAMPLE);
    // The start values are written with a null manager, so they are no step of their own and
    // undoing ends at 36 and 48 rather than at missing properties.
    sample.setProperty (keyStart, 36, nullptr);
    sample.setProperty (keyEnd, 48, nullptr);

    // Both writes that follow belong to this one named step, so a single undo must take back both.
    VUndoManager::newTransaction ("Set Key Range");
    sample.setProperty (keyStart, 40, VUndoManager::get());
    sample.setProperty (keyEnd, 60, VUndoManager::get());

    VUndoManager::newTransaction ("Add Zone");
    sample.appendChild (juce::ValueTree ("ZONE"), VUndoManager::get());

    // The descriptions come newest first.
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Add Zone", "Set Key Range" }));

    // Takes back the added child alone; the key range belongs to the step before and stays at 40.
    VUndoManager::undoLast();
    EXPECT_EQ (sample.getNumChildren(), 0);
    EXPECT_EQ ((int) sample[keyStart], 40);

    VUndoManager::undoLast();
    EXPECT_EQ ((int) sample[keyStart], 36);
    EXPECT_EQ ((int) sample[keyEnd], 48);
    EXPECT_EQ (VUndoManager::getInstance()->getRedoDescription(), "Set Key Range");

    // Redo runs in the order the steps were made: the key range returns first, the zone with the
    // second call.
    VUndoManager::redoLast();
    EXPECT_EQ ((int) sample[keyStart], 40);
    EXPECT_EQ ((int) sample[keyEnd], 60);

    VUndoManager::redoLast();
    EXPECT_EQ (sample.getNumChildren(), 1);
}

TEST (VUndoManager, UndoAndRedoWithNothingToDoChangeNothing)
{
    ScopedHistory desktop (true);

    juce::ValueTree sample (SAMPLE);
    sample.setProperty (keyStart, 36, nullptr);

    VUndoManager::undoLast();
    VUndoManager::redoLast();
    EXPECT_EQ ((int) sample[keyStart], 36);

    VUndoManager::newTransaction ("Set Key Range");
    sample.setProperty (keyStart, 40, VUndoManager::get());
    // Nothing has been undone since the new edit, so there is nothing to redo and 40 stays.
    VUndoManager::redoLast();
    EXPECT_EQ ((int) sample[keyStart], 40);

    VUndoManager::undoLast();
    // The second undo finds the history empty. It must not remove the 36, which was written past
    // the history.
    VUndoManager::undoLast();
    EXPECT_EQ ((int) sample[keyStart], 36);
}

TEST (VUndoManager, PluginsWriteTheTreeDirectlyAndKeepNoHistory)
{
    ScopedHistory plugin (false);
    EXPECT_EQ (VUndoManager::get(), nullptr);

    juce::ValueTree sample (SAMPLE);
    VUndoManager::newTransaction ("Set Key Range");
    // get() is null here, and a ValueTree given a null manager writes the value at once without
    // recording it.
    sample.setProperty (keyStart, 40, VUndoManager::get());
    EXPECT_EQ ((int) sample[keyStart], 40);

    VUndoManager::undoLast();
    EXPECT_EQ ((int) sample[keyStart], 40);

    // The instance exists even though get() hides it, so its history can be inspected: the named
    // step above must have left neither an action nor a name.
    auto* history = VUndoManager::getInstance();
    EXPECT_FALSE (history->canUndo());
    EXPECT_EQ (history->getCurrentTransactionName(), "");
}

TEST (VUndoManager, ConcurrentFirstUseYieldsOneInstance)
{
    // Start from no instance: the destructor unpublishes it, so the race below is a real first use.
    delete VUndoManager::getInstance();

    constexpr int numThreads = 8;
    std::vector<VUndoManager*> seen (numThreads, nullptr);
    std::vector<std::thread> threads;
    // The threads spin on this flag so that their calls start close together; otherwise the first
    // could finish before the last is created.
    std::atomic<bool> go { false };

    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&, i] { while (! go) {} seen[(size_t) i] = VUndoManager::getInstance(); });

    go = true;

    for (auto& t : threads)
        t.join();

    // Eight null pointers would also be equal to each other, hence the separate check for null
    // below.
    for (auto* manager : seen)
        EXPECT_EQ (manager, seen.front());

    EXPECT_NE (seen.front(), nullptr);
    EXPECT_EQ (VUndoManager::getInstance(), seen.front());
}

TEST (VUndoManager, AScopedStepHoldsEveryStepOpenedWithinIt)
{
    ScopedHistory desktop (true);
    juce::ValueTree sample (SAMPLE);

    {
        // While this object lives, whatever opens a step inside the block joins "Drop Module".
        const VUndoManager::ScopedStep drop ("Drop Module");
        sample.setProperty (keyStart, 40, VUndoManager::get());

        {
            // What the drop adds opens steps of its own when called alone; here they join.
            const VUndoManager::ScopedStep add ("Add Knob");
            // Neither the nested ScopedStep nor this explicit call splits the step, and the end of
            // the inner scope does not close the outer one.
            VUndoManager::newTransaction ("Add Knob");
            sample.appendChild (juce::ValueTree ("ZONE"), VUndoManager::get());
        }

        VUndoManager::beginEdit (&sample, 1, "Change key end");
        sample.setProperty (keyEnd, 60, VUndoManager::get());
    }

    // The outer step ended at the brace above, so this call opens a step again.
    VUndoManager::newTransaction ("Set Key Range");
    sample.setProperty (keyStart, 50, VUndoManager::get());

    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Set Key Range", "Drop Module" }));
    // The first undo turns keyStart from 50 back to 40. The second takes back the whole drop, and
    // since the properties did not exist before it, they are gone rather than reset to a value.
    VUndoManager::undoLast();
    VUndoManager::undoLast();
    EXPECT_FALSE (sample.hasProperty (keyStart));
    EXPECT_FALSE (sample.hasProperty (keyEnd));
    EXPECT_EQ (sample.getNumChildren(), 0);
}

TEST (VUndoManager, AnEditJoinsTheStepItOpenedOnlyWithinOneGestureOfTheSameEditor)
{
    ScopedHistory desktop (true);
    juce::ValueTree sample (SAMPLE);
    // Their addresses alone matter: they identify the editor to beginEdit, and the equal values
    // show that the content plays no part.
    const int slider = 0, otherRow = 0;

    struct Edit { const char* what; const void* editor; juce::int64 gesture; bool newStep; };
    // The step count after each row is 1, 1, 2, 3, 4. Row four opens a step although its editor
    // and gesture match row one, because the pair is compared with the latest edit and not with
    // any earlier one.
    const Edit edits[] = {
        { "a drag begins",                   &slider,   100, true },
        { "the drag goes on",                &slider,   100, false },
        { "another row, same press",         &otherRow, 100, true },
        { "the first row again, same press", &slider,   100, true },
        { "the next press",                  &slider,   200, true },
    };

    int value = 0, steps = 0;

    for (const auto& edit : edits)
    {
        VUndoManager::beginEdit (edit.editor, edit.gesture, "Change key start");
        // The value grows each time because setting an equal value would record no action, and the
        // step would not show in the history.
        sample.setProperty (keyStart, ++value, VUndoManager::get());
        steps += edit.newStep ? 1 : 0;
        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions().size(), steps) << edit.what;
    }

    // Another step in between ends the edit's step, and undo and redo do too.
    VUndoManager::newTransaction ("Set Key Range");
    sample.setProperty (keyEnd, 60, VUndoManager::get());
    // Same editor and gesture as the last table row, yet "Set Key Range" came between, so this is
    // a step of its own: 4 + 2 = 6.
    VUndoManager::beginEdit (&slider, 200, "Change key start");
    sample.setProperty (keyStart, ++value, VUndoManager::get());
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions().size(), steps + 2);

    VUndoManager::undoLast();
    // The undo left five steps. If this edit joined the step on top, the count would stay at five
    // and the description would be "Set Key Range".
    VUndoManager::beginEdit (&slider, 200, "Change key start");
    sample.setProperty (keyStart, 99, VUndoManager::get());
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions().size(), steps + 2);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Change key start");
}
}
