/*
 * Builds a footer view that ignores touches and holds one centred, transparent label with a fixed
 * text; setState only stores the state and never changes the label.
 */
#include "platform/kits/LoadMoreFooter.h"

#include "platform/ui/Label.h"

namespace kits {

LoadMoreFooter::LoadMoreFooter(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
    , m_label(ui::Label::create())
{
    setUserInteractionEnabled(false);
    m_label->setText("加载更多");
    m_label->setFont(graphics::Font::boldSystemFont(13));
    m_label->setTextColor(graphics::Color::fromRGB(87 / 255.0, 108 / 255.0, 137 / 255.0));
    m_label->setTextAlignment(ui::TextAlignment::Center);
    m_label->setBackgroundColor(graphics::Color::clear());
}

std::shared_ptr<LoadMoreFooter> LoadMoreFooter::create(const graphics::Rect& frame)
{
    auto footer = make<LoadMoreFooter>(frame);
    // The label is added here, after make has built the footer; laying out at once gives the label
    // its frame before first use.
    footer->addSubview(footer->m_label);
    footer->setNeedsLayout();
    footer->layoutIfNeeded();
    return footer;
}

const std::string& LoadMoreFooter::text() const { return m_label->text(); }

void LoadMoreFooter::layoutSubviews()
{
    // In the 65-point footer the full-width label starts 22 points down.
    m_label->setFrame({ 0, 22, bounds().width(), 20 });
}

}
