/*
 * Shows one round image view per page as subviews, centred in a row, and turns taps into single
 * page steps. Changing the page count or the single-page rule rebuilds the dots, then colours and
 * lays them out; colour and current-page changes only recolour the existing dots. m_currentPage is
 * the page value and m_displayedPage the page whose dot is highlighted; they differ only while
 * display is deferred after a tap.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace ui {

namespace {

// Dot diameter and the gap between dots, in points; the corner radius is half the size, so each
// dot is a circle.
constexpr double dotSize = 7;
constexpr double dotSpacing = 9;

}

PageControl::PageControl(CreateKey key, const graphics::Rect& frame)
    : Control(key, frame)
{
}

std::shared_ptr<PageControl> PageControl::create(const graphics::Rect& frame) { return make<PageControl>(frame); }

void PageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = std::max(0, pages);
    // Keeps the current page in range: going from 5 pages at page 4 to 3 pages moves it to 2, and
    // zero pages gives page 0.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, m_numberOfPages - 1));
    m_displayedPage = m_currentPage;
    rebuildDots();
}

void PageControl::setCurrentPage(int page)
{
    m_currentPage = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    m_displayedPage = m_currentPage;
    colourDots(m_displayedPage);
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    rebuildDots();
}

void PageControl::updateCurrentPageDisplay()
{
    m_displayedPage = m_currentPage;
    colourDots(m_displayedPage);
}

void PageControl::setPageIndicatorTintColor(std::optional<graphics::Color> color)
{
    m_pageIndicatorTintColor = std::move(color);
    colourDots(m_displayedPage);
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<graphics::Color> color)
{
    m_currentPageIndicatorTintColor = std::move(color);
    colourDots(m_displayedPage);
}

graphics::Size PageControl::sizeForNumberOfPages(int pages)
{
    if (pages <= 0)
        return { 0, 36 };
    // For 3 pages: 3 × 7 + 2 × 9 = 39 points wide; the height is a fixed 36.
    return { pages * dotSize + (pages - 1) * dotSpacing, 36 };
}

graphics::Size PageControl::sizeThatFits(graphics::Size) const { return sizeForNumberOfPages(m_numberOfPages); }

void PageControl::rebuildDots()
{
    // Every subview counts as a dot, so all existing subviews are removed before the new set is
    // made.
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();
    // One page with hidesForSinglePage, or no pages, leaves the control with no subviews.
    bool shows = m_numberOfPages > 1 || (m_numberOfPages == 1 && !m_hidesForSinglePage);
    if (!shows)
        return;
    for (int i = 0; i < m_numberOfPages; ++i) {
        auto dot = ImageView::create();
        dot->layer().setCornerRadius(dotSize / 2);
        addSubview(dot);
    }
    colourDots(m_displayedPage);
    setNeedsLayout();
    // Lays the new dots out now rather than at the next layout pass.
    layoutIfNeeded();
}

void PageControl::colourDots(int shownPage)
{
    const auto& dots = subviews();
    for (std::size_t i = 0; i < dots.size(); ++i) {
        // A shownPage past the last dot, or any page when no dots exist, highlights nothing.
        bool current = static_cast<int>(i) == shownPage;
        dots[i]->setBackgroundColor(current ? m_currentPageIndicatorTintColor.value_or(graphics::Color::white())
                                            : m_pageIndicatorTintColor.value_or(graphics::Color::white().withAlpha(0.3)));
    }
}

void PageControl::layoutSubviews()
{
    const auto& dots = subviews();
    graphics::Rect b = bounds();
    double width = sizeForNumberOfPages(static_cast<int>(dots.size())).width;
    // Centres the row: 3 dots, 39 points wide, in 100-point bounds start at x 30.5.
    double x = b.x() + (b.width() - width) / 2;
    double y = b.y() + (b.height() - dotSize) / 2;
    for (const auto& dot : dots) {
        dot->setFrame({ x, y, dotSize, dotSize });
        x += dotSize + dotSpacing;
    }
}

void PageControl::endTrackingWithTouch(const Touch* touch, const Event& event)
{
    Control::endTrackingWithTouch(touch, event);
    if (!touch)
        return;
    graphics::Point point = touch->locationInView(this);
    if (!bounds().contains(point))
        return;
    // Left of the middle steps back; the middle itself and anything right of it step on. The clamp
    // makes a right-half tap on the last page leave the page as it is, so no event is sent.
    int page = m_currentPage + (point.x < bounds().midX() ? -1 : 1);
    page = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    // With deferral the dots keep showing the old page until updateCurrentPageDisplay, but
    // currentPage already holds the new one when ValueChanged is sent.
    if (!m_defersCurrentPageDisplay) {
        m_displayedPage = page;
        colourDots(page);
    }
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}
