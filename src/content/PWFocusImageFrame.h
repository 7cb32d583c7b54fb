#pragma once

#include "content/PWFocusImageItem.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

class PWFocusImageFrameDelegate;
class UPage;
namespace ui {
class Button;
class ScrollView;
}

// The home screen's carousel: one picture button per item on a paging scroll view, page dots below, an advance
// of one page every 3 s that wraps to the first, a pause while the user drags and a resume 5 s after the last
// drag. Taps report the item of the current page. Main thread.
class PWFocusImageFrame : public ui::View, public ui::ScrollViewDelegate, public ui::GestureRecognizerDelegate {
public:
    PWFocusImageFrame(CreateKey key, const graphics::Rect& frame, std::vector<PWFocusImageItem> items);
    ~PWFocusImageFrame() override;
    // initWithFrame:delegate:focusImageItems:
    static std::shared_ptr<PWFocusImageFrame> create(const graphics::Rect& frame,
        std::weak_ptr<PWFocusImageFrameDelegate> delegate, std::vector<PWFocusImageItem> items);

    // The run-wide pause and first-drag flags back to cleared, as at a new start. For tests.
    static void resetFlags();
    // The address that counts as "no picture" for the placeholder choice.
    static void setNoPictureAddress(std::string address);

    std::shared_ptr<PWFocusImageFrameDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PWFocusImageFrameDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<PWFocusImageItem>& imageItems() const { return m_imageItems; }
    const std::shared_ptr<UPage>& pageControl() const { return m_pageControl; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }

    void switchFocusImageItems();
    void moveToTargetPosition(double targetX);
    void CancelDelay();
    void singleTapGestureRecognizer(ui::GestureRecognizer& recognizer);
    void clickPageImage(ui::Control& sender);

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    void setupViews();
    void reportCurrentItem();
    int pageAtOffset() const;
    void schedule(const void* target, double seconds, void (PWFocusImageFrame::*step)());

    std::vector<PWFocusImageItem> m_imageItems;
    std::weak_ptr<PWFocusImageFrameDelegate> m_delegate;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<UPage> m_pageControl;
    // Delayed calls are cancelled per target: the advance and the resume each have one of their own.
    const char m_advanceRequests = 0;
    const char m_resumeRequests = 0;
};
