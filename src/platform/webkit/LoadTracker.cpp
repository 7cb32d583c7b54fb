/*
 * LoadTracker follows one page's loads in its WebKitWebView and turns them into the client's load
 * events: started, committed, finished, failed, and page lost. The page passes in the view's
 * signals (started, committed, finished, failed, processEnded) and its own requests (loadAsked,
 * navigationAsked, stopped). From these it keeps the shown address, the set of origins the session
 * has shown, a history floor for a reused view, a stop counter for stale decisions, and one GLib
 * load timeout. Each call that reads the view needs viewTaken to have run first.
 */
#include "platform/webkit/LoadTracker.h"

#include <algorithm>
#include <utility>

namespace webkit {

namespace {

// A null C string becomes empty, so GLib and WebKit getters that may return NULL can be passed
// straight in.
std::string text(const char* value) { return value ? value : ""; }

// This is a prefix test, so any about: address counts, not just about:blank.
bool isBlank(const std::string& url) { return url.rfind("about:", 0) == 0; }

// Scheme, host and port; empty for an address with no origin of its own (about:, data:).
std::string originOf(const std::string& url)
{
    // An address that fails to parse has an empty origin, the same as one with no host.
    GUri* address = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!address)
        return {};
    std::string scheme = text(g_uri_get_scheme(address));
    const char* host = g_uri_get_host(address);
    std::string origin;
    if (host || scheme == "file")
        origin = scheme + "://" + text(host) + ":" + std::to_string(g_uri_get_port(address));
    g_uri_unref(address);
    return origin;
}

}

LoadTracker::LoadTracker(ui::WebPageClient& client)
    : m_client(client)
{
}

LoadTracker::~LoadTracker()
{
    // The pending timeout's callback holds this tracker, so it must be removed before the tracker
    // goes.
    cancelTimeout();
    releaseFloor();
}

void LoadTracker::viewTaken(WebKitWebView* view, ViewOrigin origin)
{
    m_view = view;
    // Any floor taken earlier belonged to the previous view.
    releaseFloor();
    m_shownUrl.clear();
    m_origins.clear();
    m_documentOrigin.clear();
    // In a reused view, url() reports empty until this page asks for a load.
    m_inherited = origin == ViewOrigin::Reused;
    if (origin == ViewOrigin::Reused) {
        // A closed page's view: its history up to here is not this page's.
        if (WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view)))
            m_historyFloor = WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(current));
    }
}

void LoadTracker::releaseFloor()
{
    if (m_historyFloor)
        g_object_unref(std::exchange(m_historyFloor, nullptr));
}

void LoadTracker::loadAsked(const std::string& url)
{
    // A load asked after a stop is this page's own, so it ends the refusal of stale decisions.
    m_staleSince = 0;
    m_inherited = false;
    if (isBlank(url))
        m_blankAsked = true;
}

void LoadTracker::navigationAsked() { m_staleSince = 0; }

void LoadTracker::navigationDecided(const std::string& url)
{
    if (isBlank(url))
        m_blankAsked = true;
}

std::uint64_t LoadTracker::stopped()
{
    // Each stop gets a fresh number. After stops 1 and 2, the answer for stop 1 leaves
    // m_staleSince at 2; only the answer for stop 2 clears it.
    m_staleSince = ++m_stops;
    return m_staleSince;
}

void LoadTracker::stopAnswered(std::uint64_t stop)
{
    if (stop == m_staleSince)
        m_staleSince = 0;
}

void LoadTracker::started()
{
    // A new load starts with no failure and no refused port still pending from the one before.
    m_failed = false;
    m_refused = false;
    m_client.loadStarted();
}

void LoadTracker::committed()
{
    std::string url = text(webkit_web_view_get_uri(m_view));
    // A load to a port the engine refuses commits an empty page in its place and reports nothing: it fails when
    // that page has ended.
    if (url == "about:blank" && !std::exchange(m_blankAsked, false)) {
        m_refused = true;
        m_documentOrigin.clear();
        return;
    }
    // This is a real commit, so the set of origins grows by its document's origin.
    m_blankAsked = false;
    m_shownUrl = url;
    m_documentOrigin = originOf(url);
    if (!m_documentOrigin.empty())
        m_origins.insert(m_documentOrigin);
    m_client.loadCommitted(url);
}

void LoadTracker::finished()
{
    cancelTimeout();
    // The refused-port commit is reported here, once its empty page has finished, as the same
    // error a real restricted-port failure maps to.
    if (std::exchange(m_refused, false)) {
        GError* refused = g_error_new_literal(WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
            "Not allowed to use restricted network port");
        foundation::Error failure = errorFor(refused);
        g_error_free(refused);
        m_failed = false;
        m_client.loadFailed(failure);
        return;
    }
    // A failed load also ends here, after load-failed reported it.
    if (!std::exchange(m_failed, false))
        m_client.loadFinished();
}

void LoadTracker::failed(const GError* error)
{
    // errorFor reads m_timedOut, so it must run before the flag is cleared below.
    foundation::Error failure = errorFor(error);
    cancelTimeout();
    m_timedOut = false;
    // The load-finished that follows a failure must not also report the load as finished.
    m_failed = true;
    m_client.loadFailed(failure);
}

void LoadTracker::processEnded(WebKitWebProcessTerminationReason reason, bool loading)
{
    // The engine reports no end for a load whose process is gone: it would wait for ever. A page it showed is gone
    // too, though the view keeps its address and title.
    if (!loading && m_shownUrl.empty())
        return;
    // Any timeout is dropped because no finish will come for this load.
    cancelTimeout();
    m_timedOut = false;
    m_failed = false;
    foundation::Error failure = foundation::urlError(foundation::UrlErrorCode::Unknown,
        reason == WEBKIT_WEB_PROCESS_CRASHED ? "The page's web process crashed."
            : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "The page's web process ran out of memory."
                                                                 : "The page's web process was ended.");
    // A load under way, or one still waiting on a decision, fails; otherwise the page the process
    // showed is lost.
    if (loading)
        m_client.loadFailed(failure);
    else
        m_client.pageLost(failure);
}

std::string LoadTracker::url() const { return m_inherited ? std::string() : text(webkit_web_view_get_uri(m_view)); }

bool LoadTracker::sessionInShownOrigin() const
{
    // This is true when every origin shown equals the current document's, and also when none was
    // shown. After a refused commit the document origin is empty, so any origin shown earlier
    // makes it false.
    return std::all_of(m_origins.begin(), m_origins.end(), [&](const std::string& origin) { return origin == m_documentOrigin; });
}

bool LoadTracker::backIsFloor() const
{
    // Going back to the floor item would show the previous page's last document.
    return m_historyFloor && webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(m_view)) == m_historyFloor;
}

bool LoadTracker::targetBeyondFloor() const
{
    if (!m_historyFloor)
        return false;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_view);
    // The list is read as it stands when the engine asks. The target lies beyond the floor when
    // the current item is the floor itself or older than it, that is, when the floor sits in the
    // forward list.
    if (webkit_back_forward_list_get_current_item(list) == m_historyFloor)
        return true;
    GList* ahead = webkit_back_forward_list_get_forward_list(list);
    bool beyond = g_list_find(ahead, m_historyFloor) != nullptr;
    g_list_free(ahead);
    return beyond;
}

void LoadTracker::startTimeout(double seconds)
{
    cancelTimeout();
    m_timedOut = false;
    // Zero, negative or NaN seconds leave the load with no timeout.
    if (!(seconds > 0))
        return;
    // The time is capped at one day; for example, 2.5 s becomes 2500 ms.
    guint milliseconds = static_cast<guint>(std::min(seconds, 86400.0) * 1000);
    m_timeoutSource = g_timeout_add(milliseconds, onTimedOut, this);
}

void LoadTracker::cancelTimeout()
{
    if (m_timeoutSource)
        g_source_remove(m_timeoutSource);
    m_timeoutSource = 0;
}

gboolean LoadTracker::onTimedOut(gpointer data)
{
    auto* self = static_cast<LoadTracker*>(data);
    // GLib drops the source on return, so it is zeroed to keep cancelTimeout from removing it
    // again.
    self->m_timeoutSource = 0;
    // The flag makes the cancellation that follows read as a time-out in errorFor.
    if (webkit_web_view_is_loading(self->m_view)) {
        self->m_timedOut = true;
        // This ends the load (its requests and its parsing), not a script the page runs: the web process stops a
        // script at its own limit of processor time, whatever the load.
        webkit_web_view_stop_loading(self->m_view);
    }
    return G_SOURCE_REMOVE;
}

foundation::Error LoadTracker::errorFor(const GError* error) const
{
    using foundation::UrlErrorCode;
    std::string message = error && error->message ? error->message : "unknown error";
    if (!error)
        return foundation::urlError(UrlErrorCode::Unknown, message);
    // A cancelled load counts as a time-out only when onTimedOut stopped it.
    if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) {
        if (m_timedOut)
            return foundation::urlError(UrlErrorCode::TimedOut, "The request timed out.");
        return foundation::urlError(UrlErrorCode::Cancelled, "The load was cancelled.");
    }
    if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
        return { foundation::webKitErrorDomain, static_cast<int>(foundation::WebKitErrorCode::FrameLoadInterruptedByPolicyChange),
            "Frame load interrupted" };
    if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT)
        return { foundation::webKitErrorDomain, static_cast<int>(foundation::WebKitErrorCode::CannotUseRestrictedPort), message };
    if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL)
        return foundation::urlError(UrlErrorCode::UnsupportedUrl, "unsupported URL: " + message);
    if (error->domain == G_RESOLVER_ERROR)
        return foundation::urlError(UrlErrorCode::CannotFindHost, "A server with the specified hostname could not be found: " + message);
    // Any GIO code not listed here falls through to Unknown.
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
            return foundation::urlError(UrlErrorCode::CannotConnectToHost, "Could not connect to the server: " + message);
        case G_IO_ERROR_TIMED_OUT:
            return foundation::urlError(UrlErrorCode::TimedOut, "The request timed out.");
        case G_IO_ERROR_HOST_NOT_FOUND:
        case G_IO_ERROR_HOST_UNREACHABLE:
            return foundation::urlError(UrlErrorCode::CannotFindHost, "A server with the specified hostname could not be found: " + message);
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            return foundation::urlError(UrlErrorCode::NotConnectedToInternet, "The Internet connection appears to be offline: " + message);
        case G_IO_ERROR_CONNECTION_CLOSED:
            return foundation::urlError(UrlErrorCode::NetworkConnectionLost, "The network connection was lost: " + message);
        default:
            break;
        }
    }
    if (error->domain == G_TLS_ERROR)
        return foundation::urlError(UrlErrorCode::SecureConnectionFailed, "A secure connection could not be made: " + message);
    // Every other error keeps the engine's message under Unknown.
    return foundation::urlError(UrlErrorCode::Unknown, message);
}

}
