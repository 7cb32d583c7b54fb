/*
 * Keeps decoded pictures in a least-recently-used list, newest at the front, with a hash index
 * from address to list node, and limits them by total pixel bytes. Every public call takes the one
 * mutex, including get, which reorders the list.
 */
#include "platform/net/ImageMemoryCache.h"

#include "platform/graphics/Image.h"

namespace net {

ImageMemoryCache::ImageMemoryCache(std::size_t capacityBytes)
    : m_capacity(capacityBytes)
{
}

graphics::ImagePtr ImageMemoryCache::get(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    auto found = m_index.find(address);
    if (found == m_index.end())
        return nullptr;
    // splice moves the node without invalidating the iterator that the index holds for it.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->image;
}

void ImageMemoryCache::put(const std::string& address, graphics::ImagePtr image)
{
    if (!image)
        return;
    // The cost is the picture's pixel byte count, computed before taking the lock.
    std::size_t cost = image->pixels().size();
    std::lock_guard lock(m_mutex);
    if (auto found = m_index.find(address); found != m_index.end()) {
        m_cost -= found->second->cost;
        m_entries.erase(found->second);
        m_index.erase(found);
    }
    // A picture larger than the whole capacity is not stored, and any earlier entry for this
    // address has already been removed.
    if (cost > m_capacity)
        return;
    m_entries.push_front({ address, std::move(image), cost });
    m_index[address] = m_entries.begin();
    m_cost += cost;
    // Example: capacity 100 holds 60 (least recent) and 30; putting 40 makes 130, so the 60 is
    // dropped from the back, leaving 70.
    evictLocked();
}

void ImageMemoryCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_index.clear();
    m_cost = 0;
}

std::size_t ImageMemoryCache::capacity() const
{
    std::lock_guard lock(m_mutex);
    return m_capacity;
}

void ImageMemoryCache::setCapacity(std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_capacity = bytes;
    evictLocked();
}

std::size_t ImageMemoryCache::cost() const
{
    std::lock_guard lock(m_mutex);
    return m_cost;
}

// The caller must hold m_mutex; a capacity of zero empties the cache.
void ImageMemoryCache::evictLocked()
{
    while (m_cost > m_capacity && !m_entries.empty()) {
        auto& last = m_entries.back();
        m_cost -= last.cost;
        m_index.erase(last.address);
        m_entries.pop_back();
    }
}

}
