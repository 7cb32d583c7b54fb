/*
 * Builds the header bar of the plain web pages as a struct of shared part pointers. create lays
 * out the backdrop, the back button, a centred logo and an optional title in a bar whose height
 * comes from ui::isNewIOS. A page may then call addShareAndReload on the returned header to add
 * its buttons. During loads it calls the static showLoading with weak references to swap the
 * reload button and the indicator.
 */
#include "web/WebPageHeader.h"

#include "navigation/HeaderBackButton.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using graphics::Color;

namespace {

// A picture button that runs `action` on touch-up; a null action is ignored.
std::shared_ptr<ui::Button> pictureButton(const graphics::Rect& frame, const char* picture, std::function<void()> action)
{
    auto button = ui::Button::create(frame);
    button->setBackgroundImage(graphics::Image::named(picture), ui::ControlState::Normal);
    button->addTarget([action = std::move(action)](ui::Control&) {
        if (action)
            action();
    }, ui::ControlEvent::TouchUpInside);
    return button;
}

}

double WebPageHeader::height() { return ui::isNewIOS() ? 55 : 35; }

double WebPageHeader::buttonTop() { return ui::isNewIOS() ? 20 : 0; }

std::shared_ptr<ui::View> WebPageHeader::bar(const std::string& backdrop, double height)
{
    // The bar and its backdrop are a fixed 320 points wide.
    auto bar = ui::View::create({ 0, 0, 320, height });
    auto picture = ui::ImageView::create({ 0, 0, 320, height });
    picture->setImage(graphics::Image::named(backdrop));
    bar->addSubview(picture);
    return bar;
}

WebPageHeader WebPageHeader::create(const std::string& backdrop, std::function<void()> onBack, const std::string& title)
{
    bool newIOS = ui::isNewIOS();
    double h = height();
    WebPageHeader header;
    header.view = bar(backdrop, h);

    // The back button sits at buttonTop, which is 20 on newer systems and 0 otherwise.
    header.back = HeaderBackButton::add(*header.view, buttonTop());
    header.back->addTarget([onBack = std::move(onBack)](ui::Control&) {
        if (onBack)
            onBack();
    }, ui::ControlEvent::TouchUpInside);

    // Example: newer system, h=55, gives a centre of (160, 37.5); older, h=35, gives (160, 17.5).
    // The logo and the title share this centre, so a title lies over the logo.
    graphics::Point middle { 160, h / 2 + (newIOS ? 10 : 0) };
    header.logo = ui::ImageView::create(graphics::Image::named("logo.png"));
    header.logo->setCenter(middle);
    header.view->addSubview(header.logo);

    if (!title.empty()) {
        header.title = ui::Label::create({ 0, 0, 200, h });
        header.title->setCenter(middle);
        header.title->setBackgroundColor(Color::clear());
        header.title->setText(title);
        header.title->setFont(graphics::Font::named("Helvetica-Bold", 18));
        header.title->setTextAlignment(ui::TextAlignment::Center);
        header.title->setTextColor(Color::white());
        header.view->addSubview(header.title);
    }
    return header;
}

void WebPageHeader::addShareAndReload(double y, double indicatorY, std::function<void()> onShare,
    std::function<void()> onReload)
{
    // Both buttons carry the same tag.
    constexpr int buttonTag = 100086;
    share = pictureButton({ 258, y, 35, 35 }, "setfx.png", std::move(onShare));
    share->setTag(buttonTag);
    view->addSubview(share);
    reload = pictureButton({ 288, y, 35, 35 }, "yjzan.png", std::move(onReload));
    reload->setTag(buttonTag);
    view->addSubview(reload);
    // The indicator takes the reload button's x. It is started but hidden, so showLoading mostly
    // just toggles visibility.
    indicator = ui::ActivityIndicatorView::create({ 288, indicatorY, 35, 35 }, ui::ActivityIndicatorViewStyle::White);
    indicator->setUserInteractionEnabled(true);
    indicator->startAnimating();
    indicator->setHidden(true);
    view->addSubview(indicator);
}

void WebPageHeader::showLoading(const std::weak_ptr<ui::Button>& reload,
    const std::weak_ptr<ui::ActivityIndicatorView>& indicator, bool loading)
{
    // Parts already gone are skipped. When loading ends the indicator is hidden but keeps
    // animating.
    if (auto button = reload.lock())
        button->setHidden(loading);
    if (auto spinner = indicator.lock()) {
        spinner->setHidden(!loading);
        if (loading)
            spinner->startAnimating();
    }
}
