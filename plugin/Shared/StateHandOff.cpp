// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/StateHandOff.h"

#include <utility>

// The listener is registered on the `watched` member itself, so it is taken off before that member
// goes.
StateHandOff::~StateHandOff()
{
    watched.removeListener (this);
}

void StateHandOff::watch (const juce::ValueTree& project)
{
    // Unregistered before the assignment, because assigning to a tree that has listeners reports a
    // redirection to them.
    watched.removeListener (this);
    watched = project;
    watched.addListener (this);

    const auto copy = watched.isValid() ? watched.createCopy() : juce::ValueTree();
    // The copy just taken holds everything so far, so the next refresh has nothing to do.
    changed.store (false);

    const std::lock_guard<std::mutex> guard (lock);
    projectCopy = copy;
}

void StateHandOff::refreshIfChanged()
{
    // Reads and clears the flag in one step, before copying; a change made later sets it again.
    if (! changed.exchange (false, std::memory_order_acq_rel))
        return;

    // Copied outside the lock: readers keep using the previous copy meanwhile.
    auto copy = watched.createCopy();

    const std::lock_guard<std::mutex> guard (lock);
    // `copy` outlives the guard, so the replaced tree is released after unlocking.
    std::swap (projectCopy, copy);
}

juce::ValueTree StateHandOff::getProjectCopy() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return projectCopy;
}

void StateHandOff::setPendingRestore (const juce::ValueTree& savedState)
{
    const std::lock_guard<std::mutex> guard (lock);
    pendingRestore = savedState;
}

juce::ValueTree StateHandOff::getPendingRestore() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return pendingRestore;
}

juce::ValueTree StateHandOff::takePendingRestore()
{
    const std::lock_guard<std::mutex> guard (lock);
    return std::exchange (pendingRestore, juce::ValueTree());
}

void StateHandOff::clearPendingRestore()
{
    const std::lock_guard<std::mutex> guard (lock);
    pendingRestore = juce::ValueTree();
}
