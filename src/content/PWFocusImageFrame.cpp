/*
 * Builds a paging carousel and drives it with two kinds of delayed call on the main run loop: the
 * advance, re-armed every 3 s, and the resume, armed 5 s after a drag ends. Each kind is keyed by
 * the address of its own member, so cancelling one leaves the other queued. The pause and
 * first-drag flags are file statics shared by every carousel: while the pause is set, any
 * carousel's advance returns without re-arming. Delayed calls and the tap hold only a weak
 * pointer, and the destructor cancels both keys.
 */
#include "content/PWFocusImageFrame.h"

#include "content/PWFocusImageFrameDelegate.h"
#include "content/UPage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageFiller.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace {

// Shared by every carousel for the whole run: the advance is paused; a drag has ended at least once.
bool s_seeelp = false;
bool s_Firsttouch = false;
std::string s_noPictureAddress;

}

PWFocusImageFrame::PWFocusImageFrame(CreateKey key, const graphics::Rect& frame, std::vector<PWFocusImageItem> items)
    : View(key, frame)
    , m_imageItems(std::move(items))
{
}

PWFocusImageFrame::~PWFocusImageFrame()
{
    foundation::RunLoop::main().cancelPreviousPerformRequests(&m_advanceRequests);
    foundation::RunLoop::main().cancelPreviousPerformRequests(&m_resumeRequests);
}

std::shared_ptr<PWFocusImageFrame> PWFocusImageFrame::create(const graphics::Rect& frame,
    std::weak_ptr<PWFocusImageFrameDelegate> delegate, std::vector<PWFocusImageItem> items)
{
    // setupViews needs shared_from_this, so it runs here after make() has put the object under a
    // shared_ptr, not in the constructor.
    auto carousel = make<PWFocusImageFrame>(frame, std::move(items));
    carousel->setupViews();
    carousel->setDelegate(std::move(delegate));
    return carousel;
}

void PWFocusImageFrame::resetFlags()
{
    s_seeelp = false;
    s_Firsttouch = false;
}

void PWFocusImageFrame::setNoPictureAddress(std::string address) { s_noPictureAddress = std::move(address); }

void PWFocusImageFrame::setupViews()
{
    auto self = std::static_pointer_cast<PWFocusImageFrame>(shared_from_this());
    graphics::Size size = bounds().size;

    m_scrollView = ui::ScrollView::create({ { 0, 0 }, size });
    addSubview(m_scrollView);

    auto strip = ui::ImageView::create({ 0, size.height - 20, 320, 20 });
    strip->setBackgroundColor(graphics::Color::black());
    strip->setAlpha(0.2);
    addSubview(strip);

    // Centres the 320-wide dots: with a width of 320, x is 0.
    m_pageControl = UPage::create({ size.width / 2 - 160, size.height - 20, 320, 20 });
    m_pageControl->setBackgroundColor(graphics::Color::clear());
    m_pageControl->setNumberOfPages(static_cast<int>(m_imageItems.size()));
    m_pageControl->setCurrentPage(0);
    // The dots take no touches; their page comes only from the scroll offset.
    m_pageControl->setUserInteractionEnabled(false);
    addSubview(m_pageControl);

    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setDelegate(self);
    std::weak_ptr<PWFocusImageFrame> weak = self;
    // Weak capture, so the recognizer held by the scroll view does not keep the carousel alive.
    auto tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto carousel = weak.lock())
            carousel->singleTapGestureRecognizer(recognizer);
    });
    tap->setDelegate(self);
    m_scrollView->addGestureRecognizer(tap);

    graphics::Size page = m_scrollView->bounds().size;
    // One page per item side by side: 4 items on a 320-wide page give a content width of 1280.
    m_scrollView->setContentSize({ page.width * static_cast<double>(m_imageItems.size()), page.height });
    for (std::size_t i = 0; i < m_imageItems.size(); ++i) {
        const auto& item = m_imageItems[i];
        auto button = ui::Button::create({ static_cast<double>(i) * page.width, 0, page.width, page.height });
        button->setTag(static_cast<int>(i));
        button->addTarget(weak, &PWFocusImageFrame::clickPageImage, ui::ControlEvent::TouchUpInside);
        // An empty address or the configured no-picture address gets the other placeholder.
        bool noPicture = item.imageUrl().empty() || item.imageUrl() == s_noPictureAddress;
        auto placeholder = graphics::Image::named(noPicture ? "ppttop.png" : "ppt.png");
        ui::ImageFiller::shared().setImage(*button, item.imageUrl(), placeholder, ui::ControlState::Normal);
        m_scrollView->addSubview(button);
    }

    // The first advance comes 3 s after setup.
    schedule(&m_advanceRequests, 3.0, &PWFocusImageFrame::switchFocusImageItems);
}

// `target` is the cancellation key; the step runs only if the carousel still exists.
void PWFocusImageFrame::schedule(const void* target, double seconds, void (PWFocusImageFrame::*step)())
{
    std::weak_ptr<PWFocusImageFrame> weak = std::static_pointer_cast<PWFocusImageFrame>(shared_from_this());
    foundation::RunLoop::main().performAfterDelay(target, seconds, [weak, step] {
        if (auto carousel = weak.lock())
            ((*carousel).*step)();
    });
}

void PWFocusImageFrame::switchFocusImageItems()
{
    if (s_seeelp)
        return;
    // Cancels a queued advance first, so a call from CancelDelay leaves one advance pending, not
    // two.
    foundation::RunLoop::main().cancelPreviousPerformRequests(&m_advanceRequests);
    // One page width past the current offset; moveToTargetPosition wraps it.
    moveToTargetPosition(m_scrollView->contentOffset().x + m_scrollView->bounds().width());
    schedule(&m_advanceRequests, 3.0, &PWFocusImageFrame::switchFocusImageItems);
}

void PWFocusImageFrame::moveToTargetPosition(double targetX)
{
    // Wraps at the end: offset 960 + 320 = 1280 reaches a 1280 width, so the target becomes 0;
    // with no items the width is 0 and any target becomes 0.
    if (targetX >= m_scrollView->contentSize().width)
        targetX = 0;
    m_scrollView->setContentOffset({ targetX, 0 }, true);
    m_pageControl->setCurrentPage(pageAtOffset());
}

int PWFocusImageFrame::pageAtOffset() const
{
    // A zero width would divide by zero, so page 0 is reported.
    double width = m_scrollView->bounds().width();
    if (width <= 0)
        return 0;
    // Floor of offset over width: offset 639 on a 320 width gives page 1.
    return static_cast<int>(std::floor(m_scrollView->contentOffset().x / width));
}

// The resume step: clears the pause, advances at once and re-arms the 3 s chain.
void PWFocusImageFrame::CancelDelay()
{
    s_seeelp = false;
    switchFocusImageItems();
}

void PWFocusImageFrame::scrollViewDidScroll(ui::ScrollView&)
{
    if (m_pageControl)
        m_pageControl->setCurrentPage(pageAtOffset());
}

void PWFocusImageFrame::scrollViewWillBeginDragging(ui::ScrollView&)
{
    s_seeelp = true;
    // Before the first drag end no resume is queued; later drags cancel the queued one, so the 5 s
    // count from the last drag's end.
    if (s_Firsttouch)
        foundation::RunLoop::main().cancelPreviousPerformRequests(&m_resumeRequests);
}

void PWFocusImageFrame::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    s_Firsttouch = true;
    schedule(&m_resumeRequests, 5.0, &PWFocusImageFrame::CancelDelay);
}

void PWFocusImageFrame::singleTapGestureRecognizer(ui::GestureRecognizer&) { reportCurrentItem(); }

void PWFocusImageFrame::clickPageImage(ui::Control&) { reportCurrentItem(); }

void PWFocusImageFrame::reportCurrentItem()
{
    // Keeps the carousel alive through the delegate call, which may drop its last owner.
    auto protector = shared_from_this();
    int index = pageAtOffset();
    // Skips taps when there are no items or the offset lies past the last page.
    if (index < 0 || index >= static_cast<int>(m_imageItems.size()))
        return;
    if (auto delegate = m_delegate.lock())
        delegate->foucusImageFrame(*this, m_imageItems[static_cast<std::size_t>(index)]);
}
