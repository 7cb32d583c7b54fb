#pragma once

#include "photos/KZTapDetectingViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>

// A plain view that reports single, double and triple taps to its tap delegate (held weakly) and passes the
// touches on up the responder chain.
class KZTapDetectingView : public ui::View {
public:
    KZTapDetectingView(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<KZTapDetectingView> create(const graphics::Rect& frame = {});

    std::shared_ptr<KZTapDetectingViewDelegate> tapDelegate() const { return m_tapDelegate.lock(); }
    void setTapDelegate(std::weak_ptr<KZTapDetectingViewDelegate> delegate) { m_tapDelegate = std::move(delegate); }

    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void handleSingleTap(const ui::Touch& touch);
    void handleDoubleTap(const ui::Touch& touch);
    void handleTripleTap(const ui::Touch& touch);

private:
    std::weak_ptr<KZTapDetectingViewDelegate> m_tapDelegate;
};
