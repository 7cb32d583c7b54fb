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
    // An address copied beside the text (nullopt when none).
    const std::optional<std::string>& URL() const { return m_URL; }
    void setURL(std::optional<std::string> address) { m_URL = std::move(address); }

    // For tests: empties it.
    static void reset()
    {
        generalPasteboard().m_string.reset();
        generalPasteboard().m_URL.reset();
    }

private:
    Pasteboard() = default;
    std::optional<std::string> m_string;
    std::optional<std::string> m_URL;
};

}
