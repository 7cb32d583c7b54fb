#pragma once

#include <memory>
#include <utility>

namespace foundation {

// Holds a process-wide singleton that is never destroyed, so that handles released during static
// destruction, or background threads still running at exit, never reach a dead object.
template<typename T>
class NoDestructor {
public:
    template<typename... Args>
    explicit NoDestructor(Args&&... args) { std::construct_at(&m_value, std::forward<Args>(args)...); }
    ~NoDestructor() { }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T& get() { return m_value; }

private:
    union {
        T m_value;
    };
};

}
