#pragma once

#include "platform/net/HttpHeaders.h"
#include "shell/LoopbackHttpServer.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A scripted answer.
struct Reply {
    int statusCode = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    net::HttpHeaders headers;

    static Reply json(std::string text);
    static Reply text(std::string text);
    static Reply html(std::string text);
    static Reply bytes(std::string data, std::string contentType);
    static Reply redirect(std::string location, int statusCode = 302);
    static Reply notFound();

    Reply withStatus(int code) const;
    Reply withHeader(std::string name, std::string value) const;
};

struct ReceivedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// One request as the server received it.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string queryText;
    Fields query;
    // First value of each query name.
    std::map<std::string, std::string> queryMap;
    net::HttpHeaders headers;
    std::string body;
    // The fields of an application/x-www-form-urlencoded body.
    Fields form;
    // The parts of a multipart/form-data body, fields and files alike, ordered by name.
    std::vector<ReceivedPart> parts;

    // The first value from the query, else from the form body.
    std::optional<std::string> param(std::string_view name) const;
    // The `type` parameter, or empty.
    std::string type() const;
    const ReceivedPart* part(std::string_view name) const;
};

// An HTTP server on 127.0.0.1 and a free port that answers from a script: replies by path and by the
// `type` parameter (a reply for a path and type wins over one for the path alone), delays, static
// folders, and 404 for the rest. It logs every request. All methods are thread-safe.
class ContentServer {
public:
    using Responder = std::function<Reply(const ReceivedRequest&)>;

    ContentServer();
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds a free port and serves on a thread of its own; false when no port could be bound.
    bool start();
    // Cuts scripted delays short, waits for running handlers and closes the port.
    void stop();
    bool isRunning() const;

    int port() const;
    // "http://127.0.0.1:PORT".
    std::string baseUrl() const;
    // baseUrl() followed by a path and query such as "/api.aspx?type=x".
    std::string url(std::string_view pathAndQuery) const;

    // A route for any `type`; scripting the same route again replaces the earlier reply.
    void reply(std::string path, Reply reply);
    void reply(std::string path, std::string type, Reply reply);
    void respond(std::string path, std::optional<std::string> type, Responder responder);
    // Holds back the answers to that route (or to files under that path) for so many seconds after each arrived; a
    // new delay applies to the answers already held, so a shorter one (0) lets them go.
    void delay(std::string path, double seconds);
    void delay(std::string path, std::string type, double seconds);
    // Serves the files below `directory` at addresses below `mount` ("/" or "/demo"), for GET and HEAD.
    void serveDirectory(std::string mount, std::filesystem::path directory);

    std::vector<ReceivedRequest> requests() const;
    std::vector<ReceivedRequest> requestsTo(std::string_view path, std::optional<std::string_view> type = std::nullopt) const;
    // Waits until at least `count` requests have arrived since the last clear; false on time-out.
    bool waitForRequests(std::size_t count, double timeoutSeconds) const;
    void clearRequests();

private:
    struct RouteKey {
        std::string path;
        std::optional<std::string> type;
        auto operator<=>(const RouteKey&) const = default;
    };
    void handle(const ReceivedRequest& request, Reply& reply);
    std::optional<Reply> fileReply(const std::string& path) const;
    template<typename Value>
    static const Value* lookup(const std::map<RouteKey, Value>& table, const ReceivedRequest& request);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<RouteKey, Responder> m_responders;
    std::map<RouteKey, double> m_delays;
    std::vector<std::pair<std::string, std::filesystem::path>> m_directories;
    std::vector<ReceivedRequest> m_requests;
    bool m_stopping = false;
    bool m_running = false;
    int m_port = -1;
    shell::LoopbackHttpServer m_server;
};

}
