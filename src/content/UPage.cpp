/*
 * Replaces a page control's dots with two pictures. After every page change, updateDots gives the
 * dot at the current page's index the active picture and every other dot the inactive one. The
 * dots are the control's subviews, matched to pages by their position.
 */
#include "content/UPage.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"

UPage::UPage(CreateKey key, const graphics::Rect& frame)
    : PageControl(key, frame)
    , m_activeImage(graphics::Image::named("sy_da_sdd.png"))
    , m_inactiveImage(graphics::Image::named("sy_dt_sdde.png"))
{
}

std::shared_ptr<UPage> UPage::create(const graphics::Rect& frame) { return make<UPage>(frame); }

void UPage::setCurrentPage(int page)
{
    // The base class stores the page first, so updateDots reads the new currentPage.
    PageControl::setCurrentPage(page);
    updateDots();
}

void UPage::updateDots()
{
    const auto& dots = subviews();
    if (dots.empty())
        return;
    // On system 7.0 and later the picture goes into each dot's layer over a clear background; on
    // older systems only dots that are image views get it, and the others are left as they are.
    bool layerContents = ui::Device::current().systemVersionNumber() >= 7.0;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const auto& picture = static_cast<int>(i) == currentPage() ? m_activeImage : m_inactiveImage;
        auto& dot = *dots[i];
        if (layerContents) {
            dot.setBackgroundColor(graphics::Color::clear());
            dot.layer().setContents(picture);
        } else if (auto* image = dynamic_cast<ui::ImageView*>(&dot)) {
            image->setImage(picture);
        }
    }
}
