/*
 * Runs a test HTTP server on loopback that records each request and answers from registered routes
 * or served folders. The HTTP library's handler turns each request into a ReceivedRequest and
 * passes it to handle. handle logs the request, looks up a responder by path and optional "type"
 * parameter, holds the reply for any delay set on the route, then answers from the responder, a
 * matching file or a 404. One mutex guards the routes, delays, folders, request log and running
 * state. The condition variable wakes waiters when a request arrives, a delay changes or the
 * server stops.
 */
#include "support/ContentServer.h"

#include "platform/foundation/TextUtil.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace support {

namespace {

using foundation::hexDigitValue;

// Form decoding: '+' is a space and %XX a byte; a malformed escape stays as written.
std::string decodeComponent(std::string_view text)
{
    // Example: "a%2Fb+c" decodes to "a/b c", while "%G1", or a "%" with fewer than two characters
    // after it, is copied unchanged.
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            result += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
            result += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            result += c;
        }
    }
    return result;
}

Fields parseFields(std::string_view text)
{
    Fields fields;
    while (!text.empty()) {
        // find returns npos when no '&' remains, and min clamps that to the end, so the last item
        // runs to the end of the text.
        const size_t end = std::min(text.find('&'), text.size());
        const std::string_view item = text.substr(0, end);
        // Empty items, as in "a=1&&b=2", are skipped, and an item with no '=' gets an empty value.
        if (!item.empty()) {
            const size_t equals = item.find('=');
            if (equals == std::string_view::npos)
                fields.emplace_back(decodeComponent(item), std::string());
            else
                fields.emplace_back(decodeComponent(item.substr(0, equals)), decodeComponent(item.substr(equals + 1)));
        }
        // Steps past the '&'; at the end, min keeps the removal within the text, so the loop ends.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return fields;
}

// Repeated names all stay in the list; this returns the value of the first one.
std::optional<std::string> firstValue(const Fields& fields, std::string_view name)
{
    for (const auto& [fieldName, value] : fields) {
        if (fieldName == name)
            return value;
    }
    return std::nullopt;
}

ReceivedRequest received(const httplib::Request& request)
{
    ReceivedRequest result;
    result.method = request.method;
    result.path = request.path;
    // The query is cut from the raw target and decoded by parseFields, so "+" and %XX follow the
    // same rules as form bodies.
    if (const size_t mark = request.target.find('?'); mark != std::string::npos)
        result.queryText = request.target.substr(mark + 1);
    result.query = parseFields(result.queryText);
    for (const auto& [name, value] : result.query)
        result.queryMap.emplace(name, value);
    for (const auto& [name, value] : request.headers)
        result.headers.add(name, value);
    result.body = request.body;
    // Form fields are parsed only for url-encoded bodies; multipart uploads arrive through
    // request.files as parts.
    if (request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
        result.form = parseFields(request.body);
    for (const auto& [name, file] : request.files)
        result.parts.push_back({ file.name, file.filename, file.content_type, file.content });
    return result;
}

std::string contentTypeFor(const std::filesystem::path& file)
{
    static const std::map<std::string, std::string> types = {
        { ".html", "text/html; charset=utf-8" },
        { ".htm", "text/html; charset=utf-8" },
        { ".css", "text/css" },
        { ".js", "application/javascript" },
        { ".json", "application/json; charset=utf-8" },
        { ".xml", "application/xml" },
        { ".plist", "application/xml" },
        { ".txt", "text/plain; charset=utf-8" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".gif", "image/gif" },
        { ".svg", "image/svg+xml" },
    };
    std::string extension = file.extension().string();
    // The extension is lowercased so ".PNG" matches ".png"; an unknown or missing extension falls
    // back to application/octet-stream.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto it = types.find(extension);
    return it == types.end() ? "application/octet-stream" : it->second;
}

bool pathIsBelow(const std::filesystem::path& path, const std::filesystem::path& root)
{
    // Compares whole path elements, so "/srv/a/b" is below "/srv/a" but "/srv/ab" is not, unlike a
    // plain string prefix test.
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

}

// With a charset the HTTP library leaves the body uncompressed, as the demo server sends it.
Reply Reply::json(std::string text)
{
    return { .statusCode = 200, .contentType = "application/json; charset=utf-8", .body = std::move(text), .headers = {} };
}

Reply Reply::text(std::string text)
{
    return { .statusCode = 200, .contentType = "text/plain; charset=utf-8", .body = std::move(text), .headers = {} };
}

Reply Reply::html(std::string text)
{
    return { .statusCode = 200, .contentType = "text/html; charset=utf-8", .body = std::move(text), .headers = {} };
}

Reply Reply::bytes(std::string data, std::string contentType)
{
    return { .statusCode = 200, .contentType = std::move(contentType), .body = std::move(data), .headers = {} };
}

Reply Reply::redirect(std::string location, int statusCode)
{
    // The body is empty and the status is whatever the caller passes, with the target in the
    // Location header.
    return Reply::text({}).withStatus(statusCode).withHeader("Location", std::move(location));
}

Reply Reply::notFound()
{
    return Reply::text("Not Found").withStatus(404);
}

// The with- methods return a changed copy, so one base Reply can be reused for several routes.
Reply Reply::withStatus(int code) const
{
    Reply copy = *this;
    copy.statusCode = code;
    return copy;
}

Reply Reply::withHeader(std::string name, std::string value) const
{
    Reply copy = *this;
    copy.headers.add(std::move(name), std::move(value));
    return copy;
}

std::optional<std::string> ReceivedRequest::param(std::string_view name) const
{
    // A query parameter wins over a form field of the same name.
    if (auto value = firstValue(query, name))
        return value;
    return firstValue(form, name);
}

// A missing "type" gives "", which is a different route key from the path-only key used for routes
// registered without a type.
std::string ReceivedRequest::type() const
{
    return param("type").value_or(std::string());
}

const ReceivedPart* ReceivedRequest::part(std::string_view name) const
{
    const auto it = std::find_if(parts.begin(), parts.end(), [&](const ReceivedPart& part) { return part.name == name; });
    // The pointer refers into `parts` and stays valid only while this request object is unchanged.
    return it == parts.end() ? nullptr : &*it;
}

ContentServer::ContentServer() = default;

ContentServer::~ContentServer()
{
    stop();
}

// Calling start while already running returns true without binding again.
bool ContentServer::start()
{
    std::lock_guard startLock(m_mutex);
    if (m_running)
        return true;
    if (!m_server.bind())
        return false;
    m_port = m_server.port();
    // Clears the flag left by an earlier stop, so delays hold replies again after a restart.
    m_stopping = false;
    m_running = true;
    m_server.serve([this](const httplib::Request& request, httplib::Response& response) {
        Reply reply;
        handle(received(request), reply);
        response.status = reply.statusCode;
        for (const auto& [name, value] : reply.headers.fields())
            response.set_header(name, value);
        response.set_content(std::move(reply.body), reply.contentType);
    });
    return true;
}

// The flag is set and waiters are woken before m_server.stop, so replies held by a delay finish at
// once; the lock is released first because in-flight handlers take the same mutex.
void ContentServer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        // Delayed replies end their wait at once.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_server.stop();
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool ContentServer::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

int ContentServer::port() const
{
    std::lock_guard lock(m_mutex);
    return m_port;
}

std::string ContentServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

std::string ContentServer::url(std::string_view pathAndQuery) const
{
    return baseUrl() + std::string(pathAndQuery);
}

void ContentServer::reply(std::string path, Reply reply)
{
    // The reply is captured once and copied for every matching request.
    respond(std::move(path), std::nullopt, [reply = std::move(reply)](const ReceivedRequest&) { return reply; });
}

void ContentServer::reply(std::string path, std::string type, Reply reply)
{
    respond(std::move(path), std::move(type), [reply = std::move(reply)](const ReceivedRequest&) { return reply; });
}

void ContentServer::respond(std::string path, std::optional<std::string> type, Responder responder)
{
    std::lock_guard lock(m_mutex);
    // Registering the same path and type again replaces the earlier responder.
    m_responders[{ std::move(path), std::move(type) }] = std::move(responder);
}

void ContentServer::delay(std::string path, double seconds)
{
    {
        std::lock_guard lock(m_mutex);
        m_delays[{ std::move(path), std::nullopt }] = seconds;
    }
    // Waking waiters makes a reply already held recompute its due time, so setting a delay of 0
    // releases it at once.
    m_changed.notify_all();
}

void ContentServer::delay(std::string path, std::string type, double seconds)
{
    {
        std::lock_guard lock(m_mutex);
        m_delays[{ std::move(path), std::move(type) }] = seconds;
    }
    m_changed.notify_all();
}

void ContentServer::serveDirectory(std::string mount, std::filesystem::path directory)
{
    // Trailing slashes are trimmed while "/" itself is kept, so "/static/" and "/static" mount
    // alike.
    while (mount.size() > 1 && mount.back() == '/')
        mount.pop_back();
    std::lock_guard lock(m_mutex);
    m_directories.emplace_back(std::move(mount), std::filesystem::absolute(directory).lexically_normal());
    // The longest mount decides.
    std::stable_sort(m_directories.begin(), m_directories.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::vector<ReceivedRequest> ContentServer::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so callers can read it while handlers keep appending.
    return m_requests;
}

std::vector<ReceivedRequest> ContentServer::requestsTo(std::string_view path, std::optional<std::string_view> type) const
{
    std::vector<ReceivedRequest> result;
    std::lock_guard lock(m_mutex);
    for (const auto& request : m_requests) {
        // With no type every request to the path counts; with one, the request's "type" parameter
        // must equal it.
        if (request.path == path && (!type || request.type() == *type))
            result.push_back(request);
    }
    return result;
}

bool ContentServer::waitForRequests(std::size_t count, double timeoutSeconds) const
{
    std::unique_lock lock(m_mutex);
    // Returns false on timeout; handle notifies after logging each request, so the count is
    // checked again on every arrival.
    return m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return m_requests.size() >= count; });
}

void ContentServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

template<typename Value>
const Value* ContentServer::lookup(const std::map<RouteKey, Value>& table, const ReceivedRequest& request)
{
    // A route for the exact path and type takes precedence over the path-only route.
    if (auto it = table.find({ request.path, request.type() }); it != table.end())
        return &it->second;
    if (auto it = table.find({ request.path, std::nullopt }); it != table.end())
        return &it->second;
    return nullptr;
}

void ContentServer::handle(const ReceivedRequest& request, Reply& reply)
{
    // The delay is measured from arrival, so time spent before the wait starts counts toward it.
    const auto arrived = std::chrono::steady_clock::now();
    Responder responder;
    {
        std::lock_guard lock(m_mutex);
        // The request is logged before any delay, so waitForRequests sees a held request straight
        // away.
        m_requests.push_back(request);
        // The responder is copied out so that it runs later without the lock held.
        if (const auto* found = lookup(m_responders, request))
            responder = *found;
    }
    m_changed.notify_all();

    {
        // The route's delay as it stands while the reply waits, so that a test can let a held reply go.
        std::unique_lock lock(m_mutex);
        // due is recomputed on every pass: with a 5-second delay lowered to 0 by the test, due
        // becomes `arrived`, and the loop ends.
        const auto due = [&] {
            const auto* seconds = lookup(m_delays, request);
            return arrived + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds ? *seconds : 0));
        };
        // The loop rechecks the time and the stop flag after each wake, including spurious ones.
        while (!m_stopping && std::chrono::steady_clock::now() < due())
            m_changed.wait_until(lock, due());
    }

    // A registered responder wins over a served file, and a 404 is sent only when neither applies.
    if (responder) {
        reply = responder(request);
    } else if (auto file = fileReply(request.path)) {
        reply = std::move(*file);
    } else {
        reply = Reply::notFound();
    }
}

std::optional<Reply> ContentServer::fileReply(const std::string& path) const
{
    std::vector<std::pair<std::string, std::filesystem::path>> directories;
    {
        std::lock_guard lock(m_mutex);
        // The folder list is copied under the lock so that files are read from disk without
        // holding it.
        directories = m_directories;
    }
    for (const auto& [mount, root] : directories) {
        std::string_view rest = path;
        if (mount != "/") {
            // The mount must match whole path segments: "/static" matches "/static" and
            // "/static/a.css" but not "/statics/a.css".
            if (!rest.starts_with(mount) || (rest.size() > mount.size() && rest[mount.size()] != '/'))
                continue;
            rest.remove_prefix(mount.size());
        }
        // Leading slashes are removed so that `root / rest` appends to the root instead of
        // replacing it with an absolute path.
        while (rest.starts_with('/'))
            rest.remove_prefix(1);
        // lexically_normal resolves ".." without touching the disk, so root /srv/www with
        // "a/../../etc" becomes /srv/etc, which the next check rejects, ending the whole search.
        std::filesystem::path file = (root / std::filesystem::path(rest)).lexically_normal();
        // ".." in the address must not reach outside the folder.
        if (!pathIsBelow(file, root))
            return std::nullopt;
        std::error_code error;
        // A folder address serves its index.html; a folder without one falls through to the next
        // mount.
        if (std::filesystem::is_directory(file, error))
            file /= "index.html";
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        std::ifstream stream(file, std::ios::binary);
        if (!stream)
            continue;
        std::ostringstream bytes;
        bytes << stream.rdbuf();
        // The whole file is read as bytes and sent with a content type taken from its extension.
        return Reply::bytes(std::move(bytes).str(), contentTypeFor(file));
    }
    return std::nullopt;
}

}
