/*
 * Replaces the global operator new and delete so that every block records its size and updates a
 * running byte total and its highest value, which AllocationCounter reads from any thread.
 * allocate stores the requested size in the block's prefix, adds it to the total and raises the
 * peak. release reads that stored size back to subtract it. resetPeak lowers the peak to the
 * current total, so a later peak() reports the highest level reached from that point on.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> s_current = 0;
std::atomic<std::size_t> s_peak = 0;

// Each block carries its size in front, keeping the alignment operator new promises.
constexpr std::size_t prefix = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* allocate(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + prefix));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    // fetch_add returns the old total, so adding size gives the new one: with 100 bytes held, a
    // 20-byte block makes now 120.
    const std::size_t now = s_current.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = s_peak.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads peak with the value another thread stored, and the
    // loop ends once now is no longer above it.
    while (now > peak && !s_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) { }
    return block + prefix;
}

void release(void* pointer)
{
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - prefix;
    // The size stored at allocation is subtracted, not the one the sized delete forms pass, so the
    // total always balances against allocate.
    s_current.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }

namespace bench {

std::size_t AllocationCounter::current()
{
    return s_current.load(std::memory_order_relaxed);
}

std::size_t AllocationCounter::peak()
{
    return s_peak.load(std::memory_order_relaxed);
}

void AllocationCounter::resetPeak()
{
    // The peak becomes the current total rather than zero, so a following peak() minus a current()
    // read just before this stays the most held above that level.
    s_peak.store(s_current.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}
