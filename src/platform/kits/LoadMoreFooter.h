#pragma once

#include "platform/kits/PullState.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Label;
}

namespace kits {

// The pull-up footer below a pull-to-refresh table's rows: "加载更多" in every state. Main thread.
class LoadMoreFooter : public ui::View {
public:
    static constexpr double height = 65;

    LoadMoreFooter(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<LoadMoreFooter> create(const graphics::Rect& frame);

    PullState state() const { return m_state; }
    void setState(PullState state) { m_state = state; }
    const std::string& text() const;

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> m_label;
    PullState m_state = PullState::Normal;
};

}
