/*
 * Implements the responder base. A single static s_firstResponder is handed from one responder to
 * another only after the current holder agrees to resign. Touch handlers forward along
 * nextResponder until a responder overrides them or the chain ends. className demangles the
 * dynamic type once per type and caches the result.
 */
#include "platform/ui/Responder.h"

#include "platform/foundation/NoDestructor.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace ui {

namespace {

std::string demangledName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it is owned with std::free; on a nonzero status
    // the mangled name is used instead.
    std::unique_ptr<char, decltype(&std::free)> raw(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && raw ? raw.get() : type.name();
    // Drop namespaces, but not those inside template arguments.
    int depth = 0;
    std::size_t start = 0;
    // Tracks angle-bracket depth so that only top-level "::" moves the cut, e.g.
    // "ui::Box<ns::Item>" cuts after "ui::" and gives "Box<ns::Item>".
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

}

Responder::~Responder()
{
    // Clears the static holder so it never points at a destroyed object.
    if (s_firstResponder == this)
        s_firstResponder = nullptr;
}

bool Responder::becomeFirstResponder()
{
    if (s_firstResponder == this)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // When the current holder refuses to resign, this responder does not take over and the holder
    // keeps its place.
    if (s_firstResponder && !s_firstResponder->resignFirstResponder())
        return false;
    s_firstResponder = this;
    return true;
}

bool Responder::resignFirstResponder()
{
    if (s_firstResponder != this)
        return true;
    if (!canResignFirstResponder())
        return false;
    s_firstResponder = nullptr;
    return true;
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (auto* next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (auto* next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (auto* next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (auto* next = nextResponder())
        next->touchesCancelled(touches, event);
}

const std::string& Responder::className() const
{
    // Demangling allocates; a dump asks for every view's name, so each type is demangled once.
    static std::mutex mutex;
    static foundation::NoDestructor<std::unordered_map<std::type_index, std::string>> names;
    // typeid on the dereferenced polymorphic object gives the most derived type, not Responder.
    const std::type_info& type = typeid(*this);
    std::lock_guard lock(mutex);
    auto it = names.get().find(type);
    if (it == names.get().end())
        it = names.get().emplace(type, demangledName(type)).first;
    // The returned reference stays valid after the lock is released, because entries are never
    // erased and unordered_map does not move its elements on rehash.
    return it->second;
}

}
