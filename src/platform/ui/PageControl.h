#pragma once

#include "platform/ui/Control.h"

#include <memory>
#include <optional>

namespace ui {

// A row of page dots, one subview (an image view) per page, centred. A tap on the left half goes one page back,
// on the right half one page on, and sends ValueChanged when the page changed. With one page and
// hidesForSinglePage, or with no pages, it shows no dots.
class PageControl : public Control {
public:
    PageControl(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<PageControl> create(const graphics::Rect& frame = {});

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_currentPage; }
    // Clamped to the pages there are.
    virtual void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    // A tap then leaves the dots as they were until updateCurrentPageDisplay.
    bool defersCurrentPageDisplay() const { return m_defersCurrentPageDisplay; }
    void setDefersCurrentPageDisplay(bool defers) { m_defersCurrentPageDisplay = defers; }
    void updateCurrentPageDisplay();

    // nullopt: the standard colours (translucent white, and white for the current page).
    const std::optional<graphics::Color>& pageIndicatorTintColor() const { return m_pageIndicatorTintColor; }
    void setPageIndicatorTintColor(std::optional<graphics::Color> color);
    const std::optional<graphics::Color>& currentPageIndicatorTintColor() const { return m_currentPageIndicatorTintColor; }
    void setCurrentPageIndicatorTintColor(std::optional<graphics::Color> color);

    // The size that shows `pages` dots.
    static graphics::Size sizeForNumberOfPages(int pages);

    void endTrackingWithTouch(const Touch* touch, const Event& event) override;
    void layoutSubviews() override;
    graphics::Size sizeThatFits(graphics::Size size) const override;

private:
    void rebuildDots();
    void colourDots(int shownPage);

    int m_numberOfPages = 0;
    int m_currentPage = 0;
    int m_displayedPage = 0;
    std::optional<graphics::Color> m_pageIndicatorTintColor;
    std::optional<graphics::Color> m_currentPageIndicatorTintColor;
    bool m_hidesForSinglePage = false;
    bool m_defersCurrentPageDisplay = false;
};

}
