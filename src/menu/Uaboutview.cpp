/*
 * Builds the about screen as a custom button covering the given frame: a header with its picture,
 * a centred title and a back button, then one of two bodies. create runs build once, after shared
 * ownership of the view exists. build asks panding which body to add: wode for the maker's logo
 * and credit line, nide for the application's icon, name, version and rights notice. Both bodies
 * read the application settings and place their content below headerHeight. goUpView, wired to the
 * back button, takes the view off screen.
 */
#include "menu/Uaboutview.h"

#include "app/AppDelegate.h"
#include "app/ScreenSupport.h"
#include "navigation/HeaderBackButton.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Image;

namespace {

// 55 points from iOS 7 on (a 20-point status bar over a 35-point bar), 35 below.
double headerHeight()
{
    return ui::isNewIOS() ? 55 : 35;
}

// The clear background and centre alignment leave only the text visible over whatever lies behind
// the label.
std::shared_ptr<ui::Label> centredLabel(const graphics::Rect& frame, std::string text, Font font, Color color)
{
    auto label = ui::Label::create(frame);
    label->setBackgroundColor(Color::clear());
    label->setText(std::move(text));
    label->setFont(std::move(font));
    label->setTextColor(std::move(color));
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

Color noticeGrey() { return Color::fromRGB(120, 120, 120); }

}

Uaboutview::Uaboutview(CreateKey key, const graphics::Rect& frame)
    : Button(key, frame, ui::ButtonType::Custom)
{
}

std::shared_ptr<Uaboutview> Uaboutview::create(const graphics::Rect& frame)
{
    // build needs shared_from_this, which works only once make has handed the view to a
    // shared_ptr, so it cannot run in the constructor.
    auto about = make<Uaboutview>(frame);
    about->build();
    return about;
}

void Uaboutview::build()
{
    bool isNew = ui::isNewIOS();
    setBackgroundColor(Color::white());

    auto header = ui::View::create({ 0, 0, 320, headerHeight() });
    auto picture = ui::ImageView::create(header->bounds());
    picture->setImage(Image::named("back.png"));
    header->addSubview(picture);
    addSubview(header);

    auto title = centredLabel({ 0, 0, 35, 100 }, "关于", Font::named("Arial", 16), Color::white());
    auto centre = header->center();
    // On new systems the title drops into the part of the header below the status bar: the header
    // centre 27.5 plus 10 gives 37.5, the middle of the 35 points from 20 to 55. Older headers
    // keep the centre at 17.5.
    title->setCenter({ centre.x, centre.y + (isNew ? 10 : 0) });
    addSubview(title);

    // The view is given as a weak target so that the back button, which the view owns through its
    // subviews, does not keep the view alive.
    HeaderBackButton::add(*this, isNew ? 20 : 0)
        ->addTarget(std::weak_ptr<Uaboutview>(std::static_pointer_cast<Uaboutview>(shared_from_this())),
            &Uaboutview::goUpView, ui::ControlEvent::TouchUpInside);

    if (panding())
        wode();
    else
        nide();
}

bool Uaboutview::panding() const
{
    auto config = app::settings();
    // Either pointer is null when the setting is missing or not text, and the check then answers
    // false.
    const auto* notice = config["banquaninfo"].textPointer();
    const auto* marker = config["creditmarker"].textPointer();
    // An empty marker is found nowhere, as the platform's substring search answers.
    return notice && marker && !marker->empty() && notice->find(*marker) != std::string::npos;
}

void Uaboutview::nide()
{
    auto config = app::settings();
    double top = headerHeight();
    std::string name = app::shownText(config["appname"]);

    auto icon = ui::ImageView::create({ 125, top + 50, 70, 70 });
    icon->setImage(Image::named("Icon.png"));
    icon->layer().setCornerRadius(14);
    icon->setClipsToBounds(true);
    addSubview(icon);

    addSubview(centredLabel({ 20, top + 132, 280, 24 }, name, Font::boldSystemFont(18), Color::black()));
    auto version = foundation::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString");
    addSubview(centredLabel({ 20, top + 160, 280, 20 }, "版本 " + app::shownText(version), Font::systemFont(14), noticeGrey()));

    // Pinned 70 points above the bottom of the view's own bounds, so it follows the frame the
    // caller gave, whatever the header height.
    auto notice = centredLabel({ 20, bounds().size.height - 70, 280, 40 },
        name + " 版权所有\n" + app::shownText(config["creditline"]), Font::systemFont(12), noticeGrey());
    notice->setNumberOfLines(2);
    addSubview(notice);
}

void Uaboutview::wode()
{
    auto config = app::settings();
    double top = headerHeight();
    auto logo = ui::ImageView::create({ 100, top + 70, 120, 40 });
    logo->setImage(Image::named(app::shownText(config["makerlogo"])));
    addSubview(logo);
    addSubview(centredLabel({ 20, top + 125, 280, 20 }, app::shownText(config["creditline"]), Font::systemFont(14), noticeGrey()));
}

void Uaboutview::goUpView()
{
    // Holds a reference while the view leaves its superview, which may have held the last one, so
    // the method finishes on a live object.
    auto protector = shared_from_this();
    removeFromSuperview();
}
