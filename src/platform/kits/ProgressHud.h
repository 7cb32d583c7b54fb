#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace kits {

// The status HUD: a dark rounded box with a spinner and a status text over the key window, one at a time for the
// whole process. Showing again replaces the status; dismiss takes it away. Main thread only.
class ProgressHud : public ui::View {
public:
    ProgressHud(CreateKey key, const graphics::Rect& frame);

    static void showWithStatus(const std::string& status);
    static void dismiss();
    // The HUD on screen, or nullptr.
    static std::shared_ptr<ProgressHud> current();

    const std::string& status() const { return m_status; }

private:
    void setStatus(const std::string& status);

    std::string m_status;
};

}
