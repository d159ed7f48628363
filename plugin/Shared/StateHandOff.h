// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <mutex>

/** Lets hosts save and restore a plug-in's state from any thread without waiting for the
    message thread, which may itself be waiting for the host's worker.

    The project tree is only ever changed on the message thread. This keeps a copy of it that
    is renewed there after each change (`refreshIfChanged`, from a timer) and that other
    threads may read while it is in use: a copy is never changed, only replaced. A state that
    arrives off the message thread waits here until the message thread applies it; until then
    it is also the state a save hands back, so a host that restores and saves at once gets
    what it gave.

    Threads: `watch` on the thread that builds the processor, before anyone else sees the
    tree; `refreshIfChanged` and `takePendingRestore` on the message thread; the rest on any
    thread.
*/
class StateHandOff final : private juce::ValueTree::Listener
{
public:
    StateHandOff() = default;
    ~StateHandOff() override;

    /** Follows `project` (a node of the parameter state) and takes its first copy. */
    void watch (const juce::ValueTree& project);

    /** Renews the copy when the watched tree changed since the last one. Message thread. */
    void refreshIfChanged();

    /** The copy of the project tree; invalid when nothing is watched. Read it, never change it. */
    juce::ValueTree getProjectCopy() const;

    /** Keeps a state to be applied on the message thread; a later one replaces it. */
    void setPendingRestore (const juce::ValueTree& savedState);

    /** The state waiting to be applied, or an invalid tree. Read it, never change it. */
    juce::ValueTree getPendingRestore() const;

    /** Hands the waiting state over (and forgets it). Message thread. */
    juce::ValueTree takePendingRestore();

    /** Forgets a waiting state: one the message thread applied meanwhile supersedes it. */
    void clearPendingRestore();

private:
    void markChanged() noexcept { changed.store (true, std::memory_order_release); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { markChanged(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { markChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { markChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { markChanged(); }
    void valueTreeRedirected (juce::ValueTree&) override { markChanged(); }

    juce::ValueTree watched;           // the live tree; message thread after `watch`
    std::atomic<bool> changed { false };

    mutable std::mutex lock;           // guards the two trees below
    juce::ValueTree projectCopy;
    juce::ValueTree pendingRestore;

    JUCE_DECLARE_NON_COPYABLE (StateHandOff)
};
