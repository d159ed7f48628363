// SPDX-License-Identifier: GPL-3.0-or-later
// The real-time tests prove "no allocation" with the allocation counter; a counter that missed
// a way of allocating (or, in a sanitizer build, saw nothing at all) would let them all pass.
#include "Support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace AllocationCounterTests
{
namespace
{
using Velmora::Testing::ScopedAllocationCounter;

/** Keeps the optimiser from removing an allocation whose block is never used. */
inline void escape (void* p) { asm volatile ("" : : "g" (p) : "memory"); }

struct alignas (64) CacheLine { char bytes[64]; };

struct Case
{
    const char* label;
    std::function<void()> allocateAndFree;
};

const Case cases[] = {
    { "new and delete", [] { auto* p = new int (1); escape (p); delete p; } },
    { "array new", [] { auto* p = new int[16]; escape (p); delete[] p; } },
    { "aligned new", [] { auto* p = new CacheLine(); escape (p); delete p; } },
    { "nothrow new", [] { auto* p = new (std::nothrow) double (1.0); escape (p); delete p; } },
    { "malloc", [] { auto* p = std::malloc (100); escape (p); std::free (p); } },
    { "calloc", [] { auto* p = std::calloc (10, 10); escape (p); std::free (p); } },
    { "realloc", [] { auto* p = std::realloc (nullptr, 100); escape (p); std::free (p); } },
    { "aligned_alloc", [] { auto* p = std::aligned_alloc (64, 128); escape (p); std::free (p); } },
    { "posix_memalign", [] { void* p = nullptr; if (::posix_memalign (&p, 64, 128) == 0) { escape (p); std::free (p); } } },
    { "std::vector", [] { std::vector<float> v; v.reserve (512); escape (v.data()); } },
    { "juce::String", [] { juce::String s ("a text longer than any small-string buffer"); escape (&s); } },
    { "juce::HeapBlock", [] { juce::HeapBlock<float> block (256); escape (block.get()); } },
};
}

TEST (AllocationCounter, SeesEveryWayOfAllocatingAndFreeing)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedAllocationCounter counter;
        c.allocateAndFree();
        EXPECT_GE (counter.getCount(), 1u);
        EXPECT_GE (counter.getFreeCount(), 1u);
    }
}

TEST (AllocationCounter, CountsOnlyItsOwnThread)
{
    ScopedAllocationCounter counter;

    // Another thread's allocations are not ours (starting it is, so count from after that).
    std::thread other ([] { for (int i = 0; i < 100; ++i) escape (std::make_unique<int> (i).get()); });
    const auto beforeOther = counter.getCount();
    other.join();
    EXPECT_EQ (counter.getCount() - beforeOther, 0u);

    // A nested counter starts at zero, and what it sees still counts in the outer one.
    const auto outerBefore = counter.getCount();
    std::unique_ptr<int> made;
    {
        ScopedAllocationCounter inner;
        EXPECT_EQ (inner.getCount(), 0u);
        made = std::make_unique<int> (1);
        EXPECT_EQ (inner.getCount(), 1u);
    }
    EXPECT_EQ (counter.getCount(), outerBefore + 1);
}
}
