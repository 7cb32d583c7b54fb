#pragma once

#include "platform/graphics/Forward.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace net {

// Decoded pictures by address, least recently used first out once their pixel bytes exceed the capacity.
// Thread-safe.
class ImageMemoryCache {
public:
    explicit ImageMemoryCache(std::size_t capacityBytes);

    graphics::ImagePtr get(const std::string& address);
    // A picture larger than the whole capacity is not kept.
    void put(const std::string& address, graphics::ImagePtr image);
    void clear();

    std::size_t capacity() const;
    void setCapacity(std::size_t bytes);
    // Pixel bytes held now.
    std::size_t cost() const;

private:
    struct Entry {
        std::string address;
        graphics::ImagePtr image;
        std::size_t cost = 0;
    };
    void evictLocked();

    mutable std::mutex m_mutex;
    std::size_t m_capacity;
    std::size_t m_cost = 0;
    // Most recently used at the front.
    std::list<Entry> m_entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

}
