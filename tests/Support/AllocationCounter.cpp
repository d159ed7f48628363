// SPDX-License-Identifier: GPL-3.0-or-later
// Interposes the C allocation functions (and so every operator new, which goes through malloc)
// in the test executables, so a test can prove a real-time path allocates nothing. Only the
// thread inside a ScopedAllocationCounter counts.
#include "Support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <new>

// Under ThreadSanitizer the allocation functions must stay the sanitizer's own (it tracks
// every block to tell reused memory from shared memory): nothing is interposed and the
// counters stay at 0. A sanitizer build checks races, not allocations.
#if defined (__SANITIZE_THREAD__)
 #define VELMORA_COUNT_ALLOCATIONS 0
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define VELMORA_COUNT_ALLOCATIONS 0
 #endif
#endif

#ifndef VELMORA_COUNT_ALLOCATIONS
 #define VELMORA_COUNT_ALLOCATIONS 1
#endif

namespace
{
    thread_local bool countingThisThread = false;
    thread_local std::size_t allocationsThisThread = 0;
    thread_local std::size_t freesThisThread = 0;
}

#if VELMORA_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    inline void noteAllocation() noexcept
    {
        if (countingThisThread)
            ++allocationsThisThread;
    }

    inline void noteFree (void* p) noexcept
    {
        if (countingThisThread && p != nullptr)
            ++freesThisThread;
    }
}

extern "C"
{
    void* malloc (std::size_t size)                    { noteAllocation(); return __libc_malloc (size); }
    void* calloc (std::size_t count, std::size_t size) { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* p, std::size_t size)          { noteAllocation(); return __libc_realloc (p, size); }
    void free (void* p)                                { noteFree (p); __libc_free (p); }
    void* memalign (std::size_t align, std::size_t size)       { noteAllocation(); return __libc_memalign (align, size); }
    void* aligned_alloc (std::size_t align, std::size_t size)  { noteAllocation(); return __libc_memalign (align, size); }

    int posix_memalign (void** out, std::size_t align, std::size_t size)
    {
        noteAllocation();

        if (auto* p = __libc_memalign (align, size))
        {
            *out = p;
            return 0;
        }

        return ENOMEM;
    }
}

namespace
{
    void* allocateOrThrow (std::size_t size)
    {
        if (auto* p = malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        if (auto* p = memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                      { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                    { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept      { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept    { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a)                  { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                { return allocateAlignedOrThrow (size, a); }
void operator delete (void* p) noexcept                                    { free (p); }
void operator delete[] (void* p) noexcept                                  { free (p); }
void operator delete (void* p, std::size_t) noexcept                       { free (p); }
void operator delete[] (void* p, std::size_t) noexcept                     { free (p); }
void operator delete (void* p, std::align_val_t) noexcept                  { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept     { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept   { free (p); }
#endif

namespace Velmora::Testing
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocationsThisThread), startFrees (freesThisThread), wasCounting (countingThisThread)
{
    countingThisThread = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    countingThisThread = wasCounting;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocationsThisThread - startCount;
}

std::size_t ScopedAllocationCounter::getFreeCount() const noexcept
{
    return freesThisThread - startFrees;
}
}
