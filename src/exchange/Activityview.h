#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Label;
}

// The busy overlay of the post composer: a dimmed screen with a box holding a spinner and a text.
class Activityview : public ui::View {
public:
    Activityview(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<Activityview> create(const graphics::Rect& frame);

    const std::shared_ptr<ui::Label>& InfoLabel() const { return m_InfoLabel; }

private:
    void build();

    std::shared_ptr<ui::Label> m_InfoLabel;
};
