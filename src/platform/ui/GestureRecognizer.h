#pragma once

#include "platform/ui/Forward.h"

namespace ui {

// Base of the gesture recognisers. A view owns the recognisers added to it; a recogniser points back to its view
// without owning it. Main thread only.
class GestureRecognizer {
public:
    virtual ~GestureRecognizer() = default;

    // The view it is attached to, or nullptr.
    View* view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    friend class View;
    View* m_view = nullptr;
    bool m_enabled = true;
};

}
