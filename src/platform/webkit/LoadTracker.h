#pragma once

#include "platform/ui/WebEngine.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <set>
#include <string>

namespace webkit {

// Whether a page's engine view is new or one a closed page left.
enum class ViewOrigin { New, Reused };

// One page's loads in its engine view, told to the page's client: each load's start, its commit and its end in
// every way (finished, failed, refused by the engine, timed out, its web process gone), and where the page's own
// history begins in a view a closed page left. The page forwards the engine's load signals. Main thread.
class LoadTracker {
public:
    explicit LoadTracker(ui::WebPageClient& client);
    ~LoadTracker();
    LoadTracker(const LoadTracker&) = delete;
    LoadTracker& operator=(const LoadTracker&) = delete;

    // The page shows its loads in `view` from now on; a reused view's history so far is not the page's.
    void viewTaken(WebKitWebView* view, ViewOrigin origin);

    // Before the page asks its view for `url`; then startTimeout once it asked.
    void loadAsked(const std::string& url);
    // The load asked for fails as timed out when not finished within `seconds` of real time (none when 0).
    void startTimeout(double seconds);
    // Before a reload or a step back: the engine's questions are about this navigation again.
    void navigationAsked();
    // The engine asks whether to go to `url`: an empty page asked for is no refusal.
    void navigationDecided(const std::string& url);

    // After the view was told to stop. Until the engine answered the page after this stop (stopAnswered with the
    // number returned) or the next load, the engine's questions are about navigations it had begun.
    std::uint64_t stopped();
    void stopAnswered(std::uint64_t stop);
    bool refusesStale() const { return m_staleSince != 0; }

    void started();
    void committed();
    void finished();
    void failed(const GError* error);
    // The view's web process ended; `loading` when a load (or a question about one) was under way.
    void processEnded(WebKitWebProcessTerminationReason reason, bool loading);

    // The page's own address: what the view shows once the page asked for something, else nothing.
    std::string url() const;
    // The address of the page's own last committed page; empty before one.
    const std::string& shownUrl() const { return m_shownUrl; }
    // The page asked its view for nothing yet: what a reused view shows is not the page's.
    bool inherited() const { return m_inherited; }
    // Every document the page committed was of the origin of the one it shows: a script run there reaches all
    // the session storage the page had.
    bool sessionInShownOrigin() const;
    // The item before the current one is where the page's history begins.
    bool backIsFloor() const;
    // For a back/forward navigation with the list already at its target: true when that lies at or behind where
    // the page's history begins.
    bool targetBeyondFloor() const;

private:
    static gboolean onTimedOut(gpointer data);
    void cancelTimeout();
    void releaseFloor();
    foundation::Error errorFor(const GError* error) const;

    ui::WebPageClient& m_client;
    WebKitWebView* m_view = nullptr;
    // In a reused view: what it showed when the page got it.
    WebKitBackForwardListItem* m_historyFloor = nullptr;
    bool m_inherited = false;
    std::string m_shownUrl;
    // The origins of the page's own documents, and of the one the view shows (empty for an empty page).
    std::set<std::string> m_origins;
    std::string m_documentOrigin;
    // An empty page was asked for since the last commit; the engine also commits one in place of a load it refuses.
    bool m_blankAsked = false;
    // The engine put an empty page in place of the load under way.
    bool m_refused = false;
    // load-failed reported the load's end already; the engine ends it once more with load-changed.
    bool m_failed = false;
    bool m_timedOut = false;
    guint m_timeoutSource = 0;
    // Stops are numbered; the stop whose guard holds, 0 when none does. An earlier stop's answer leaves a later
    // one's guard alone.
    std::uint64_t m_stops = 0;
    std::uint64_t m_staleSince = 0;
};

}
