#pragma once

#include "platform/foundation/UrlRequest.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class WebLoadingCover;
namespace ui {
class ActivityIndicatorView;
class Button;
class View;
class WebView;
class WebViewDelegate;
}

// The web page of a screen and its load cycle: the web view (the screen's view owns it), the request it was given
// and, where the screen has them, the loading cover with its 8-second watchdog and the header's reload button with
// its activity indicator. The screen stays the web view's delegate and hands each load event on to it; what
// differs from screen to screen is its configuration. Main thread.
class CoveredWebPage : public std::enable_shared_from_this<CoveredWebPage> {
public:
    struct Configuration {
        // The web view's frame; the cover lies over the same frame.
        graphics::Rect frame {};
        bool bounces = false;
        // Scaling when the page is made; from iOS 7 `naturalSizeFromIOS7` turns it off at every load start.
        bool scalesPageToFit = true;
        bool naturalSizeFromIOS7 = true;
        // Where the cover goes a second after a finished load; none: the page has neither cover nor watchdog.
        std::optional<graphics::Rect> coverOutOfSight {};
        // The cover's going dismisses the progress HUD that the screen put up while it was built.
        bool dismissesHud = true;
        // After every finished load: the image-tap script runs in the page, and its "document.title" is kept.
        bool runsImageTapScript = false;
        bool keepsTitle = false;
        // The header's reload button and indicator: hidden and shown while a load runs, and the button offered
        // again when a load fails.
        std::weak_ptr<ui::Button> reloadButton {};
        std::weak_ptr<ui::ActivityIndicatorView> indicator {};
    };

    // Only create() makes one: the page's delayed calls and the cover's button reach it through weak references.
    struct CreateKey {
        explicit CreateKey() = default;
    };
    CoveredWebPage(CreateKey, Configuration configuration);
    ~CoveredWebPage();
    static std::shared_ptr<CoveredWebPage> create(Configuration configuration);

    // Makes the web view, with `delegate` as its delegate, and the cover above it, both in `parent`.
    std::shared_ptr<ui::WebView> build(ui::View& parent, std::weak_ptr<ui::WebViewDelegate> delegate);

    std::shared_ptr<ui::WebView> webView() const { return m_webView.lock(); }
    std::shared_ptr<WebLoadingCover> cover() const { return m_cover.lock(); }
    // The request last given with `open`, which the cover's reload button loads again.
    const foundation::UrlRequest& request() const { return m_request; }
    // 1 from a load's start to the next finished load, on a page with a watchdog.
    std::uint8_t isReload() const { return m_isReload; }
    // "document.title" of the last finished load; empty before one.
    const std::string& title() const { return m_title; }

    // The screen's page: the request is kept and loaded. Under a cover the watchdog ends it 8 s on if no load has
    // started by then, since a load the engine never starts reports nothing.
    void open(foundation::UrlRequest request);
    // The kept request loaded again, watched the same way (the screen's own reloads: a pull-down, a return after a
    // post).
    void reopen();
    // The header's reload button: the page shown, read again.
    void headerReloadTapped();

    // The web view's load events, handed on by the screen.
    void loadStarted(ui::WebView& webView);
    void loadFinished(ui::WebView& webView);
    void loadFailed();

private:
    // 8 s after a load's start: a load still under way is stopped and the cover offers its reload button.
    void watchdogFired();
    void stopUnfinishedLoad();
    // The cover's reload button: the spinner again, and the kept request loaded again.
    void coverReloadTapped();
    // A second after a finished load: the HUD goes and the cover moves out of sight, for good.
    void loadSettled();

    Configuration m_configuration;
    std::weak_ptr<ui::WebView> m_webView;
    std::weak_ptr<WebLoadingCover> m_cover;
    foundation::UrlRequest m_request;
    std::uint8_t m_isReload = 0;
    // Loads started so far: a load asked for and followed by none never started.
    std::uint64_t m_loadsStarted = 0;
    std::string m_title;
};
