/*
 * Keeps preferences as a Dictionary behind a per-object mutex. The values are read from a
 * property-list file when the object is built and written back by posting synchronize() to the
 * main run loop after each change. The shared instance lives in a SharedDefaults that is never
 * destroyed, and it is reloaded in place when its path changes or after resetStandard().
 * standard() and resetStandard() take the shared mutex before the object's own mutex.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

namespace foundation {

namespace {

struct SharedDefaults {
    std::mutex mutex;
    std::string bundleIdentifier = "com.portal.app";
    bool loaded = false;
    // One object for the whole run, so that references to standard() never dangle; it reloads in place.
    UserDefaults defaults { std::filesystem::path() };
};

SharedDefaults& shared()
{
    static NoDestructor<SharedDefaults> instance;
    return instance.get();
}

std::filesystem::path preferencesPath(const std::string& identifier)
{
    // Without a sandbox home the path is empty, which keeps the defaults in memory only.
    if (!Sandbox::hasHome())
        return {};
    return Sandbox::preferences() / (identifier + ".plist");
}

Dictionary load(const std::filesystem::path& path)
{
    if (path.empty())
        return {};
    // A file that cannot be read gives empty defaults and stays where it is; only one that reads
    // but does not decode to a dictionary is set aside.
    auto bytes = Sandbox::readTextFile(path);
    if (!bytes)
        return {};
    auto value = PropertyList::decode(*bytes);
    if (value && value->isDictionary())
        return *value->dictionary();
    Sandbox::setAsideDamagedFile(path);
    return {};
}

}

UserDefaults::UserDefaults(std::filesystem::path path)
    : m_path(std::move(path))
    , m_values(load(m_path))
{
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

UserDefaults& UserDefaults::standard()
{
    auto& state = shared();
    std::lock_guard lock(state.mutex);
    auto path = preferencesPath(state.bundleIdentifier);
    // The path is recomputed on each call, so a changed sandbox home or bundle identifier reloads
    // the values at the next standard().
    if (!state.loaded || state.defaults.path() != path) {
        // The file is read before the object's mutex is taken, so readers of the old values wait
        // only for the swap.
        auto values = load(path);
        std::lock_guard valuesLock(state.defaults.m_mutex);
        state.defaults.m_path = path;
        state.defaults.m_values = std::move(values);
        // The values now match the file just read, so nothing is left to write.
        state.defaults.m_dirty = false;
        state.loaded = true;
    }
    return state.defaults;
}

void UserDefaults::resetStandard()
{
    auto& state = shared();
    std::lock_guard lock(state.mutex);
    // Pending changes are written before the values are forgotten; an instance that was never
    // loaded has nothing to write.
    if (state.loaded)
        state.defaults.synchronize();
    state.loaded = false;
}

void UserDefaults::setBundleIdentifier(std::string identifier)
{
    auto& state = shared();
    std::lock_guard lock(state.mutex);
    state.bundleIdentifier = std::move(identifier);
}

std::string UserDefaults::bundleIdentifier()
{
    auto& state = shared();
    std::lock_guard lock(state.mutex);
    return state.bundleIdentifier;
}

Value UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    return m_values[key];
}

bool UserDefaults::setObject(Value value, std::string_view key)
{
    if (value.isAbsent()) {
        removeObject(key);
        return true;
    }
    // This is checked before locking, so a refused value leaves the values and the dirty flag
    // untouched.
    if (!PropertyList::isPropertyListValue(value))
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_values.set(std::string(key), std::move(value));
        m_dirty = true;
    }
    scheduleWrite();
    return true;
}

void UserDefaults::removeObject(std::string_view key)
{
    {
        std::lock_guard lock(m_mutex);
        // A key that is not there changes nothing and schedules no write.
        if (!m_values.remove(key))
            return;
        m_dirty = true;
    }
    scheduleWrite();
}

void UserDefaults::scheduleWrite()
{
    // A burst of changes costs one file write: the later posts find nothing left to write.
    RunLoop::main().post([this, alive = std::weak_ptr<int>(m_lifetime)] {
        // m_lifetime dies with the object, so a write posted before destruction finds the weak
        // pointer expired and does nothing.
        if (alive.lock())
            synchronize();
    });
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    // Numbers are spelled by describe(): integer 5 gives "5" and real 0.5 gives "0.5".
    if (value.isText() || value.isNumber())
        return describe(value);
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    return objectForKey(key).boolValue();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    return objectForKey(key).integerValue();
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    return objectForKey(key).doubleValue();
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    if (auto* data = value.data())
        return *data;
    return std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    if (auto* array = value.array())
        return *array;
    return std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    if (auto* dictionary = value.dictionary())
        return *dictionary;
    return std::nullopt;
}

Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    // Nothing dirty counts as success even without a file. Otherwise the write happens under the
    // lock, so no change can slip in between encoding and clearing m_dirty.
    return !m_dirty || writeLocked();
}

std::filesystem::path UserDefaults::path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

bool UserDefaults::writeLocked()
{
    // In-memory defaults never write, so after a change synchronize() keeps answering false.
    if (m_path.empty())
        return false;
    auto bytes = PropertyList::encodeBinary(Value(m_values));
    if (!bytes || !Sandbox::writeFileAtomically(m_path, *bytes))
        return false;
    // m_dirty is cleared only after the atomic write succeeds, so a failed write is tried again at
    // the next synchronize().
    m_dirty = false;
    return true;
}

}
