/*
 * One HUD for the whole process, tracked by a weak pointer. showWithStatus builds it on the first
 * call and on later calls only sets new text; dismiss takes it out of the window and clears the
 * pointer, so the next show builds a fresh one. setStatus finds the status label by its tag, not
 * by a stored member.
 */
#include "platform/kits/ProgressHud.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace kits {

namespace {

constexpr int statusTag = 1;
// Weak, so it never keeps the HUD alive by itself.
std::weak_ptr<ProgressHud> s_current;

}

ProgressHud::ProgressHud(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
}

std::shared_ptr<ProgressHud> ProgressHud::current() { return s_current.lock(); }

void ProgressHud::showWithStatus(const std::string& status)
{
    foundation::RunLoop::assertMainThread();
    auto hud = s_current.lock();
    if (!hud) {
        auto window = ui::Application::sharedApplication().keyWindow();
        // Without a key window nothing shows and the status is not kept.
        if (!window)
            return;
        graphics::Rect bounds = window->bounds();
        // A 100 by 100 box centred in the window: in a 320 by 480 window its origin is (110, 190).
        hud = make<ProgressHud>(graphics::Rect { bounds.width() / 2 - 50, bounds.height() / 2 - 50, 100, 100 });
        hud->setBackgroundColor(graphics::Color(0, 0, 0, 0.8));
        hud->layer().setCornerRadius(10);
        // Touches pass through to the screen below, as with the phone's HUD without a mask.
        hud->setUserInteractionEnabled(false);
        auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
        // The spinner is centred at (50, 40); the label below it spans y 66 to 86.
        spinner->setCenter({ 50, 40 });
        spinner->startAnimating();
        hud->addSubview(spinner);
        auto label = ui::Label::create({ 5, 66, 90, 20 });
        // The tag is how setStatus finds this label again.
        label->setTag(statusTag);
        label->setTextColor(graphics::Color::white());
        label->setBackgroundColor(graphics::Color::clear());
        label->setFont(graphics::Font::boldSystemFont(14));
        label->setTextAlignment(ui::TextAlignment::Center);
        hud->addSubview(label);
        window->addSubview(hud);
        s_current = hud;
    }
    hud->setStatus(status);
}

void ProgressHud::setStatus(const std::string& status)
{
    m_status = status;
    // With no tagged label, only m_status changes.
    if (auto* label = dynamic_cast<ui::Label*>(viewWithTag(statusTag)))
        label->setText(status);
}

void ProgressHud::dismiss()
{
    foundation::RunLoop::assertMainThread();
    if (auto hud = s_current.lock())
        hud->removeFromSuperview();
    // Cleared even when no HUD was found.
    s_current.reset();
}

}
