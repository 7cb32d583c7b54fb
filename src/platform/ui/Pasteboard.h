#pragma once

#include <optional>
#include <string>

namespace ui {

// The system pasteboard: one text shared by every application. Main thread only.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    // nullopt when nothing was copied.
    const std::optional<std::string>& string() const { return m_string; }
    void setString(std::optional<std::string> text) { m_string = std::move(text); }

    // For tests: empties it.
    static void reset() { generalPasteboard().m_string.reset(); }

private:
    Pasteboard() = default;
    std::optional<std::string> m_string;
};

}
