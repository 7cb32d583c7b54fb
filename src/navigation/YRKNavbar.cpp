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
    bool isNew = ui::Device::current().majorSystemVersion() >= 7;

    m_bacimgview = ui::ImageView::create(graphics::Rect { 0, 0, 320, isNew ? 55.0 : 35.0 });
    m_bacimgview->setImage(graphics::Image::named("back.png"));

    m_leftbutton = ui::Button::create(graphics::Rect { 13, isNew ? 20.0 : 0.0, 60, 35 }, ui::ButtonType::Custom);
    m_leftbutton->setContentEdgeInsets({ 0, 0, 0, 8 });
    m_leftbutton->setTitle("返回", ui::ControlState::Normal);
    m_leftbutton->setTitleColor(graphics::Color::white(), ui::ControlState::Normal);
    m_leftbutton->titleLabel()->setFont(graphics::Font::named("Helvetica-Bold", 15));

    m_btnImgxx = ui::ImageView::create(graphics::Rect { 10, isNew ? 18.0 : -1.5, 10, 35 });
    m_btnImgxx->setImage(graphics::Image::named("fh.png"));
    m_btnImgxx->setBackgroundColor(graphics::Color::clear());

    m_rightbutton = ui::Button::create(graphics::Rect { 265, 0, 55, 35 }, ui::ButtonType::Custom);
    m_rightbutton->setHidden(true);
    m_rightbutton->setImage(graphics::Image::named("set.png"), ui::ControlState::Normal);

    m_titlelabel = ui::Label::create(graphics::Rect { 55, isNew ? 20.0 : 0.0, 210, 35 });
    m_titlelabel->setBackgroundColor(graphics::Color::clear());
    m_titlelabel->setTextAlignment(ui::TextAlignment::Center);
    m_titlelabel->setTextColor(graphics::Color::white());
    m_titlelabel->setFont(graphics::Font::named("TrebuchetMS-Bold", 18));

    addSubview(m_bacimgview);
    addSubview(m_leftbutton);
    addSubview(m_btnImgxx);
    addSubview(m_rightbutton);
    addSubview(m_titlelabel);
}
