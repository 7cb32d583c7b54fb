/*
 * A grey cover view holding a spinning picture and a reload button parked above its top. create
 * makes the view with its layout, then builds both parts. The owner switches between showSpinner
 * and showReloadButton, and calls moveOutOfSight to take the cover away. isInSight compares the
 * current frame with the layout's out-of-sight rect.
 */
#include "web/WebLoadingCover.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <cmath>

namespace {

// The reload button's parked frame, above the view. showSpinner puts the button back here.
const graphics::Rect hiddenReloadButton { 100, -200, 101, 99 };

}

WebLoadingCover::WebLoadingCover(CreateKey key, const Layout& layout)
    : View(key, layout.frame)
    , m_layout(layout)
{
}

std::shared_ptr<WebLoadingCover> WebLoadingCover::create(const Layout& layout, std::function<void()> onReload)
{
    auto cover = make<WebLoadingCover>(layout);
    cover->build(std::move(onReload));
    return cover;
}

void WebLoadingCover::build(std::function<void()> onReload)
{
    setBackgroundColor(graphics::Color(0.94, 0.94, 0.94, 1));
    m_currentImageView = ui::ImageView::create({ 150, m_layout.spinnerY, 24, 23 });
    m_currentImageView->setImage(graphics::Image::named("hyy_yuan.png"));
    ui::LayerAnimation spin;
    spin.keyPath = "transform";
    spin.toValue = graphics::AffineTransform::makeRotation(M_PI);
    spin.duration = 1.0;
    spin.cumulative = true;
    // Each second adds a half turn on top of the last, repeated 2^31 times.
    spin.repeatCount = std::pow(2.0, 31);
    m_currentImageView->layer().addAnimation(spin, "transform");
    addSubview(m_currentImageView);

    m_reloadBtn = ui::Button::create(hiddenReloadButton);
    m_reloadBtn->setBackgroundImage(graphics::Image::named("reload.png"), ui::ControlState::Normal);
    // A null onReload leaves the button doing nothing.
    m_reloadBtn->addTarget([onReload = std::move(onReload)](ui::Control&) {
        if (onReload)
            onReload();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(m_reloadBtn);
}

void WebLoadingCover::showReloadButton()
{
    m_reloadBtn->setFrame({ 110, m_layout.reloadY, 101, 99 });
    m_currentImageView->setFrame({ 150, -300, 24, 23 });
}

void WebLoadingCover::showSpinner()
{
    m_reloadBtn->setFrame(hiddenReloadButton);
    m_currentImageView->setFrame({ 150, m_layout.spinnerY, 24, 23 });
}

void WebLoadingCover::moveOutOfSight() { setFrame(m_layout.outOfSight); }

// This is an exact frame comparison, so any frame other than outOfSight counts as in sight, the
// starting frame included.
bool WebLoadingCover::isInSight() const { return frame() != m_layout.outOfSight; }
