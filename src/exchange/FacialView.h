#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Control;
}

class facialViewDelegate {
public:
    virtual ~facialViewDelegate() = default;
    virtual void selectedFacialView(int tag) = 0;
};

// One page of the emoji pager: 4 rows of 7 emoji buttons whose tags number the emoji from 28 per page.
class FacialView : public ui::View {
public:
    static constexpr int rows = 4;
    static constexpr int columns = 7;

    FacialView(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<FacialView> create(const graphics::Rect& frame);

    std::shared_ptr<facialViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<facialViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadFacialView(int page, graphics::Size size);
    void selected(ui::Control& button);

private:
    std::weak_ptr<facialViewDelegate> m_delegate;
};
