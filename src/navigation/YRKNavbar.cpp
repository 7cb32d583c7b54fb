/*
 * build, called once from create, makes the header bar's five subviews and keeps each only as a
 * weak reference, so the bar's subview list is what keeps them alive. Positions depend on whether
 * the system is iOS 7 or later. On those systems the picture grows from 35 to 55 points, and the
 * back button, arrow and title move 20 points down below the status bar. The right button stays
 * hidden until a screen shows it.
 */
#include "navigation/YRKNavbar.h"

#include "platform/ui/Device.h"

YRKNavbar::YRKNavbar(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
}

std::shared_ptr<YRKNavbar> YRKNavbar::create(const graphics::Rect& frame)
{
    auto bar = make<YRKNavbar>(frame);
    bar->build();
    return bar;
}

void YRKNavbar::build()
{
    bool isNew = ui::isNewIOS();

    auto picture = ui::ImageView::create(graphics::Rect { 0, 0, 320, isNew ? 55.0 : 35.0 });
    picture->setImage(graphics::Image::named("back.png"));

    auto back = ui::Button::create(graphics::Rect { 13, isNew ? 20.0 : 0.0, 60, 35 }, ui::ButtonType::Custom);
    back->setContentEdgeInsets({ 0, 0, 0, 8 });
    back->setTitle("返回", ui::ControlState::Normal);
    back->setTitleColor(graphics::Color::white(), ui::ControlState::Normal);
    back->titleLabel()->setFont(graphics::Font::named("Helvetica-Bold", 15));

    auto arrow = ui::ImageView::create(graphics::Rect { 10, isNew ? 18.0 : -1.5, 10, 35 });
    arrow->setImage(graphics::Image::named("fh.png"));
    arrow->setBackgroundColor(graphics::Color::clear());

    // The right button spans 265 to 320, the bar's right edge, and keeps y 0 on every system.
    auto right = ui::Button::create(graphics::Rect { 265, 0, 55, 35 }, ui::ButtonType::Custom);
    right->setHidden(true);
    right->setImage(graphics::Image::named("set.png"), ui::ControlState::Normal);

    // The title fills the 210 points from 55 to 265, ending where the right button starts.
    auto title = ui::Label::create(graphics::Rect { 55, isNew ? 20.0 : 0.0, 210, 35 });
    title->setBackgroundColor(graphics::Color::clear());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(graphics::Color::white());
    title->setFont(graphics::Font::named("TrebuchetMS-Bold", 18));

    addSubview(picture);
    m_bacimgview = picture;
    addSubview(back);
    m_leftbutton = back;
    addSubview(arrow);
    m_btnImgxx = arrow;
    addSubview(right);
    m_rightbutton = right;
    addSubview(title);
    m_titlelabel = title;
}
