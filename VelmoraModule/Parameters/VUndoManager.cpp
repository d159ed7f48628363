// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/VUndoManager.h"

#include <atomic>

namespace
{
    std::atomic<VUndoManager*> instance { nullptr };
    std::atomic<bool> historyEnabled { false };

    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    // Set while the constructor runs, so a call from inside it cannot recurse.
    juce::Thread::ThreadID creatingThread = nullptr;
}

VUndoManager::VUndoManager()
    : juce::UndoManager (30000, 30)
{
}

VUndoManager::~VUndoManager()
{
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

VUndoManager* VUndoManager::getInstance()
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    const juce::ScopedLock lock (creationLock());

    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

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
    if (auto* manager = get())
        manager->beginNewTransaction (name);
}

void VUndoManager::undoLast()
{
    if (auto* manager = get())
        manager->undo();
}

void VUndoManager::redoLast()
{
    if (auto* manager = get())
        manager->redo();
}

void VUndoManager::setHistoryEnabled (bool shouldKeepHistory) noexcept
{
    historyEnabled.store (shouldKeepHistory, std::memory_order_release);
}

bool VUndoManager::isHistoryEnabled() noexcept
{
    return historyEnabled.load (std::memory_order_acquire);
}
