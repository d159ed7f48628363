// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the heap allocations of the test executables, so a test can prove a real-time path
// allocates nothing. Only the thread inside a ScopedAllocationCounter counts.
//
// A normal build interposes the C allocation functions (and so every operator new, which goes
// through malloc). A sanitizer build must leave allocation to the sanitizer, whose own
// allocator is what finds the faults: there the counter listens through the sanitizer's
// allocation hooks instead.
#include "Support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <new>

#if defined (__SANITIZE_THREAD__)
 #define VELMORA_COUNT_THROUGH_SANITIZER 1
 // Set in addition to the counting switch, because this sanitizer alone also needs the
 // aligned-allocation wrappers further down.
 #define VELMORA_THREAD_SANITIZER 1
#elif defined (__SANITIZE_ADDRESS__)
 #define VELMORA_COUNT_THROUGH_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  // Repeats the choice above for a compiler that reports its sanitizers through `__has_feature`
  // instead of predefined macros.
  #define VELMORA_COUNT_THROUGH_SANITIZER 1
  #define VELMORA_THREAD_SANITIZER 1
 #elif __has_feature (address_sanitizer)
  #define VELMORA_COUNT_THROUGH_SANITIZER 1
 #endif
#endif

#if VELMORA_COUNT_THROUGH_SANITIZER
 #if __has_include (<sanitizer/allocator_interface.h>)
  #include <sanitizer/allocator_interface.h>
 #else
// GCC ships no header for the hooks, but its sanitizer runtimes (the same code as clang's) have them.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
 #endif
#endif

#if ! VELMORA_COUNT_THROUGH_SANITIZER
extern "C"
{
    // The C library's own entry points to its allocator. The replacements below must end here: a
    // call to plain `malloc` from inside `malloc` would come back to itself without end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

#endif

namespace
{
    // Plain constants initialise these per-thread values, so reading them inside `malloc` runs no
    // initialiser that could itself allocate.
    thread_local bool countingThisThread = false;
    // Never reset: each scope remembers the value at its start and subtracts it, which is what
    // lets scopes nest.
    thread_local std::size_t allocationsThisThread = 0;
    thread_local std::size_t freesThisThread = 0;

    inline void noteAllocation() noexcept
    {
        if (countingThisThread)
            ++allocationsThisThread;
    }

    // Freeing null gives no block back, so it is not counted.
    inline void noteFree (void* p) noexcept
    {
        if (countingThisThread && p != nullptr)
            ++freesThisThread;
    }

    // Allocations of at least this many bytes fail on this thread (none while it is 0), after
    // `sparedThisThread` of them were made.
    thread_local std::size_t failFromThisThread = 0;
    thread_local int sparedThisThread = 0;
    thread_local int failuresThisThread = 0;

    // Decides the fate of one request and uses up a spare as it does, so call it once per request.
    // With a limit of 1000 and one spare, a request for 500 passes and leaves the spare, the first
    // for 1000 takes it, and the next for 2000 fails. It does not look at `countingThisThread`, so
    // requests can fail with no counter alive.
    [[maybe_unused]] inline bool shouldFail (std::size_t size) noexcept
    {
        if (failFromThisThread == 0 || size < failFromThisThread)
            return false;

        if (sparedThisThread > 0)
        {
            --sparedThisThread;
            return false;
        }

        ++failuresThisThread;
        return true;
    }
}

#if VELMORA_COUNT_THROUGH_SANITIZER
namespace
{
    void countAllocation (const volatile void*, std::size_t) { noteAllocation(); }
    // The cast only fits the parameter type: `noteFree` compares the pointer with null and never
    // touches the block.
    void countFree (const volatile void* p)                  { noteFree (const_cast<void*> (p)); }

    // Installed before main, so the counter works from the first test on.
    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, countFree);
}

 #if VELMORA_THREAD_SANITIZER
// ThreadSanitizer calls the hooks for every allocation except the C library's aligned ones. The
// executable's own definitions come before its runtime's, so these count and hand the call on to
// the runtime, which keeps full control of the memory.
extern "C"
{
    void* __interceptor_memalign (std::size_t, std::size_t);
    void* __interceptor_aligned_alloc (std::size_t, std::size_t);
    int __interceptor_posix_memalign (void**, std::size_t, std::size_t);
    void* __interceptor_valloc (std::size_t);
    void* __interceptor_pvalloc (std::size_t);

    void* memalign (std::size_t align, std::size_t size)      { noteAllocation(); return __interceptor_memalign (align, size); }
    void* aligned_alloc (std::size_t align, std::size_t size) { noteAllocation(); return __interceptor_aligned_alloc (align, size); }
    int posix_memalign (void** out, std::size_t align, std::size_t size) { noteAllocation(); return __interceptor_posix_memalign (out, align, size); }
    void* valloc (std::size_t size)                           { noteAllocation(); return __interceptor_valloc (size); }
    void* pvalloc (std::size_t size)                          { noteAllocation(); return __interceptor_pvalloc (size); }
}
 #endif
#else
extern "C"
{
    // The request is counted before it may be refused, so a failed allocation shows in both the
    // allocation count and the failure count.
    void* malloc (std::size_t size)
    {
        noteAllocation();

        if (shouldFail (size))
        {
            errno = ENOMEM;
            return nullptr;
        }

        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();

        // Finds a product too large for `size_t` without computing it; the test for zero guards
        // the division. With a 64-bit `size_t`, 2^61 items of 16 bytes would wrap to 0 and slip
        // under the limit. Such a request goes on to the C library, which refuses it, and is not
        // counted as a failure here.
        const auto overflows = size != 0 && count > (std::size_t) -1 / size;

        if (! overflows && shouldFail (count * size))
        {
            errno = ENOMEM;
            return nullptr;
        }

        return __libc_calloc (count, size);
    }

    // Counts as one allocation and no free, even when the block moves. On a refusal the old block
    // is left alone and still belongs to the caller, as the standard asks.
    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();

        if (shouldFail (size))
        {
            errno = ENOMEM;
            return nullptr;
        }

        return __libc_realloc (p, size);
    }

    void free (void* p)                                { noteFree (p); __libc_free (p); }

    void* memalign (std::size_t align, std::size_t size)
    {
        noteAllocation();

        if (shouldFail (size))
        {
            errno = ENOMEM;
            return nullptr;
        }

        return __libc_memalign (align, size);
    }

    // Goes through `memalign`, which does the counting and refusing; noting it here as well would
    // count it twice.
    void* aligned_alloc (std::size_t align, std::size_t size) { return memalign (align, size); }

    // Reports failure by its return value, and writes `*out` only on success.
    int posix_memalign (void** out, std::size_t align, std::size_t size)
    {
        noteAllocation();

        if (shouldFail (size))
            return ENOMEM;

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
    // A size of zero becomes 1, since `new` must give a non-null pointer even then. Failure throws
    // at once, with no call to an installed new-handler.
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

// None of these operators counts for itself: each reaches `malloc`, `memalign` or `free` above, so
// one `new` is one allocation.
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
// Blocks from `memalign` go back through the same `free`, so size and alignment can be ignored.
void operator delete (void* p, std::align_val_t) noexcept                  { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept     { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept   { free (p); }
#endif

namespace Velmora::Testing
{
// The counts and the former flag are read before counting is switched on. Create, read and destroy
// the scope on one thread, since the values belong to it.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocationsThisThread), startFrees (freesThisThread), wasCounting (countingThisThread)
{
    countingThisThread = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    // Puts back the former flag instead of false, so an inner scope that ends leaves an outer one
    // counting.
    countingThisThread = wasCounting;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    // If the thread stood at 40 at the start and stands at 43 now, this gives 3, including what
    // inner scopes counted.
    return allocationsThisThread - startCount;
}

std::size_t ScopedAllocationCounter::getFreeCount() const noexcept
{
    return freesThisThread - startFrees;
}

ScopedFailingAllocations::ScopedFailingAllocations (std::size_t fromBytes, int spared) noexcept
    : previousFrom (failFromThisThread), previousSpared (sparedThisThread), startFailures (failuresThisThread)
{
    if (isAvailable())
    {
        // Zero means "no limit" to `shouldFail`, so a limit of 0 becomes 1 and still catches every
        // request that isn't empty.
        failFromThisThread = fromBytes == 0 ? 1 : fromBytes;
        sparedThisThread = spared;
    }
}

ScopedFailingAllocations::~ScopedFailingAllocations() noexcept
{
    // Restores the outer scope's limit and its remaining spares, untouched by what this scope
    // used; scopes must therefore end in reverse order of creation.
    failFromThisThread = previousFrom;
    sparedThisThread = previousSpared;
}

bool ScopedFailingAllocations::isAvailable() noexcept
{
   #if VELMORA_COUNT_THROUGH_SANITIZER
    return false;
   #else
    return true;
   #endif
}

int ScopedFailingAllocations::getFailures() const noexcept
{
    return failuresThisThread - startFailures;
}
}
