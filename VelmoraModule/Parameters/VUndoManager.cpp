// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/VUndoManager.h"

#include <atomic>

namespace
{
    // Keeps one process-wide undo history, created on first demand, and decides where its steps
    // begin. Callers get null from get() while history is off. newTransaction, beginEdit,
    // ScopedStep, undo and redo share the step state below: an open scope absorbs the steps
    // requested inside it, and the serial tells beginEdit whether its own step is still the
    // latest.
    std::atomic<VUndoManager*> instance { nullptr };
    std::atomic<bool> historyEnabled { false };

    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    // Set while the constructor runs, so a call from inside it cannot recurse.
    juce::Thread::ThreadID creatingThread = nullptr;

    // Steps, message thread only: how deep the open ScopedSteps nest, a number that changes
    // whenever a step begins (or undo or redo ends one), and who opened the last edit step.
    struct StepState
    {
        int scopeDepth = 0;
        juce::uint32 serial = 0;
        const void* editEditor = nullptr;
        juce::int64 editGesture = 0;
        juce::uint32 editSerial = 0;
    };

    StepState& steps()
    {
        static StepState state;
        return state;
    }

    void beginStep (VUndoManager& manager, const juce::String& name)
    {
        manager.beginNewTransaction (name);
        ++steps().serial;
    }
}

VUndoManager::VUndoManager()
    : juce::UndoManager (30000, 30)
{
}

VUndoManager::~VUndoManager()
{
    auto* self = this;
    // Clears the shared pointer only if it still names this object.
    instance.compare_exchange_strong (self, nullptr);
}

VUndoManager* VUndoManager::getInstance()
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    const juce::ScopedLock lock (creationLock());

    // Another thread may have finished the creation while this one waited for the lock.
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    // The lock is re-entrant, so a call from inside the constructor gets this far; returning null
    // keeps it from building a second manager.
    if (creatingThread == juce::Thread::getCurrentThreadId())
        return nullptr;

    creatingThread = juce::Thread::getCurrentThreadId();
    auto* created = new VUndoManager();
    instance.store (created, std::memory_order_release);
    creatingThread = nullptr;
    return created;
}

VUndoManager* VUndoManager::get()
{
    return historyEnabled.load (std::memory_order_acquire) ? getInstance() : nullptr;
}

void VUndoManager::newTransaction (const juce::String& name)
{
    if (auto* manager = get(); manager != nullptr && steps().scopeDepth == 0)
        beginStep (*manager, name);
}

void VUndoManager::beginEdit (const void* editor, juce::int64 gesture, const juce::String& name)
{
    auto* manager = get();
    auto& state = steps();

    if (manager == nullptr || state.scopeDepth > 0)
        return;

    // Repeated calls of one gesture share a step: if it opened at serial 5, they return here while
    // the serial stays 5. An undo makes it 6, so the next call opens a new step.
    if (editor == state.editEditor && gesture == state.editGesture && state.serial == state.editSerial)
        return;

    beginStep (*manager, name);
    state.editEditor = editor;
    state.editGesture = gesture;
    state.editSerial = state.serial;
}

bool VUndoManager::isReplaying()
{
    auto* manager = get();
    return manager != nullptr && manager->isPerformingUndoRedo();
}

void VUndoManager::undoLast()
{
    if (auto* manager = get())
    {
        manager->undo();
        ++steps().serial;
    }
}

void VUndoManager::redoLast()
{
    if (auto* manager = get())
    {
        manager->redo();
        ++steps().serial;
    }
}

VUndoManager::ScopedStep::ScopedStep (const juce::String& name)
{
    // The depth is counted even with history off, so the destructor's decrement stays balanced.
    if (steps().scopeDepth++ == 0)
        if (auto* manager = get())
            beginStep (*manager, name);
}

VUndoManager::ScopedStep::~ScopedStep()
{
    --steps().scopeDepth;
}

void VUndoManager::setHistoryEnabled (bool shouldKeepHistory) noexcept
{
    // Switching off keeps the manager and its steps; get() merely stops handing it out.
    historyEnabled.store (shouldKeepHistory, std::memory_order_release);
}

bool VUndoManager::isHistoryEnabled() noexcept
{
    return historyEnabled.load (std::memory_order_acquire);
}
