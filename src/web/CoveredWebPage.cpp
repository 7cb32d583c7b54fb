/*
 * Drives the loading of a screen's web page. build() makes the web view and, when
 * `coverOutOfSight` is set, a loading cover above it; both are kept as weak references, owned by
 * `parent`. open() and reopen() load the kept request and arm a check for loads that never start.
 * loadStarted() arms a check that stops a load still unfinished 8 s on, and loadFinished() clears
 * that flag and moves the cover away a second later. Every delayed call captures a weak reference
 * and is registered under `this`, so the destructor can cancel them.
 */
#include "web/CoveredWebPage.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/kits/ProgressHud.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "web/WebLoadingCover.h"
#include "web/WebPageHeader.h"
#include "web/WebPageRules.h"

namespace {

constexpr double watchdogSeconds = 8.0;

}

CoveredWebPage::CoveredWebPage(CreateKey, Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

// Cancels the delayed calls registered under this page.
CoveredWebPage::~CoveredWebPage() { foundation::RunLoop::main().cancelPreviousPerformRequests(this); }

std::shared_ptr<CoveredWebPage> CoveredWebPage::create(Configuration configuration)
{
    // The page always lives in a shared_ptr, so the weak_from_this calls in build, reopen and
    // loadStarted have an owner to point at.
    return std::make_shared<CoveredWebPage>(CreateKey {}, std::move(configuration));
}

std::shared_ptr<ui::WebView> CoveredWebPage::build(ui::View& parent, std::weak_ptr<ui::WebViewDelegate> delegate)
{
    auto webView = ui::WebView::create(m_configuration.frame);
    webView->setBackgroundColor(graphics::Color::clear());
    webView->setOpaque(false);
    webView->setDelegate(std::move(delegate));
    webView->setScalesPageToFit(m_configuration.scalesPageToFit);
    webView->scrollView()->setShowsVerticalScrollIndicator(true);
    webView->scrollView()->setShowsHorizontalScrollIndicator(false);
    // Bouncing is turned off on every direct ScrollView subview of the web view.
    if (!m_configuration.bounces) {
        for (const auto& subview : webView->subviews()) {
            if (auto* scroll = dynamic_cast<ui::ScrollView*>(subview.get()))
                scroll->setBounces(false);
        }
    }
    parent.addSubview(webView);
    m_webView = webView;

    if (m_configuration.coverOutOfSight) {
        WebLoadingCover::Layout layout;
        layout.frame = m_configuration.frame;
        // The four-inch screen places the spinner and the reload button lower: 248 and 228 against
        // 160 and 140.
        layout.spinnerY = ui::isFourInch() ? 248 : 160;
        layout.reloadY = ui::isFourInch() ? 228 : 140;
        layout.outOfSight = *m_configuration.coverOutOfSight;
        std::weak_ptr<CoveredWebPage> weak = weak_from_this();
        // The button holds only a weak reference, so the cover does not keep the page alive.
        auto cover = WebLoadingCover::create(layout, [weak] {
            if (auto page = weak.lock())
                page->coverReloadTapped();
        });
        parent.addSubview(cover);
        m_cover = cover;
    }
    return webView;
}

void CoveredWebPage::open(foundation::UrlRequest request)
{
    m_request = std::move(request);
    reopen();
}

void CoveredWebPage::reopen()
{
    auto webView = m_webView.lock();
    // Before build, or once the web view is gone, nothing loads and no check is armed.
    if (!webView)
        return;
    if (m_cover.lock()) {
        // A load that never starts (refused by the screen under the address the engine made of it) reports
        // nothing: this check ends it too, unless a load has started since, whose own check takes over.
        std::weak_ptr<CoveredWebPage> weak = weak_from_this();
        // The count is captured at arming. If it is 3 here and a load start makes it 4 within 8 s,
        // this check does nothing and that start's own check decides; if it is still 3, the load
        // is stopped.
        foundation::RunLoop::main().performAfterDelay(this, watchdogSeconds, [weak, starts = m_loadsStarted] {
            auto page = weak.lock();
            if (page && page->m_loadsStarted == starts)
                page->stopUnfinishedLoad();
        });
    }
    webView->loadRequest(m_request);
}

void CoveredWebPage::headerReloadTapped()
{
    if (auto webView = m_webView.lock())
        webView->reload();
}

void CoveredWebPage::loadStarted(ui::WebView& webView)
{
    webView.setUserInteractionEnabled(false);
    // From the new iOS, with naturalSizeFromIOS7, scaling is off from every load start on,
    // whatever build() set.
    webView.setScalesPageToFit(m_configuration.scalesPageToFit && !(m_configuration.naturalSizeFromIOS7 && ui::isNewIOS()));
    WebPageHeader::showLoading(m_configuration.reloadButton, m_configuration.indicator, true);
    if (!m_cover.lock())
        return;
    // Every start arms its own check; none is cancelled, each looks at the flag it finds.
    m_isReload = 1;
    // The count tells any pending reopen check that a load has started.
    ++m_loadsStarted;
    std::weak_ptr<CoveredWebPage> weak = weak_from_this();
    foundation::RunLoop::main().performAfterDelay(this, watchdogSeconds, [weak] {
        if (auto page = weak.lock())
            page->watchdogFired();
    });
}

void CoveredWebPage::loadFinished(ui::WebView& webView)
{
    webView.setUserInteractionEnabled(true);
    // The title is read through JavaScript only when keepsTitle is set, so it stays empty
    // otherwise.
    if (m_configuration.keepsTitle)
        m_title = webView.stringByEvaluatingJavaScriptFromString("document.title");
    // Clearing the flag makes every pending start check do nothing.
    m_isReload = 0;
    if (auto indicator = m_configuration.indicator.lock())
        indicator->stopAnimating();
    WebPageHeader::showLoading(m_configuration.reloadButton, m_configuration.indicator, false);
    std::weak_ptr<CoveredWebPage> weak = weak_from_this();
    // Each finished load schedules its own settling a second later.
    foundation::RunLoop::main().performAfterDelay(this, 1.0, [weak] {
        if (auto page = weak.lock())
            page->loadSettled();
    });
    if (m_configuration.runsImageTapScript)
        webView.stringByEvaluatingJavaScriptFromString(WebPageRules::createJavaScript());
}

void CoveredWebPage::loadFailed()
{
    // The page keeps refusing touches and the watchdog flag stays set: only the header's reload comes back.
    WebPageHeader::showLoading(m_configuration.reloadButton, m_configuration.indicator, false);
}

void CoveredWebPage::watchdogFired()
{
    // Acts only while no load has finished since the last start.
    if (m_isReload == 1)
        stopUnfinishedLoad();
}

void CoveredWebPage::stopUnfinishedLoad()
{
    auto cover = m_cover.lock();
    // Without a cover there is no reload button to offer, so the load runs on.
    if (!cover)
        return;
    cover->showReloadButton();
    if (auto webView = m_webView.lock())
        webView->stopLoading();
}

void CoveredWebPage::coverReloadTapped()
{
    if (auto cover = m_cover.lock())
        cover->showSpinner();
    reopen();
}

void CoveredWebPage::loadSettled()
{
    if (m_configuration.dismissesHud)
        kits::ProgressHud::dismiss();
    if (auto cover = m_cover.lock())
        cover->moveOutOfSight();
}
