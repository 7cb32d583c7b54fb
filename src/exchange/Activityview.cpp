/*
 * Builds, once at creation, a translucent black cover of the given frame with a rounded 200 by 50
 * box centred in it. The box holds a running spinner on its left. A label with the upload text
 * lies over the box's right part; it is a child of the cover and placed in cover coordinates.
 * Callers change that text through InfoLabel.
 */
#include "exchange/Activityview.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

Activityview::Activityview(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
}

std::shared_ptr<Activityview> Activityview::create(const graphics::Rect& frame)
{
    auto view = make<Activityview>(frame);
    view->build();
    return view;
}

void Activityview::build()
{
    double width = frame().width();
    double height = frame().height();
    setBackgroundColor(graphics::Color(0, 0, 0, 0.6));
    // Centres the box: for a 320 by 480 frame, left is (320 − 200) / 2 = 60 and top is (480 − 50)
    // / 2 = 215.
    double left = (width - 200) / 2;
    double top = (height - 50) / 2;
    auto box = ui::View::create({ left, top, 200, 50 });
    box->setBackgroundColor(graphics::Color(0.627, 0.69, 0.765, 1.0));
    box->layer().setCornerRadius(10);
    auto spinner = ui::ActivityIndicatorView::create({ 30, 18, 14, 14 }, ui::ActivityIndicatorViewStyle::White);
    spinner->setColor(graphics::Color::black());
    spinner->startAnimating();
    box->addSubview(spinner);
    addSubview(box);

    m_InfoLabel = ui::Label::create({ left + 65, top + 15, 130, 20 });
    m_InfoLabel->setText("照片正上传中......");
    m_InfoLabel->setBackgroundColor(graphics::Color::clear());
    m_InfoLabel->setFont(graphics::Font::systemFont(14));
    addSubview(m_InfoLabel);
}
