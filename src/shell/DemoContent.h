#pragma once

#include "shell/DemoExchangeService.h"
#include "shell/DemoHttpServer.h"
#include "shell/DemoUserService.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace shell {

// The demo content server's answers, read from the demo folder: the JSON API under /api/Json.aspx by its
// `type` parameter, the web pages at their ".aspx" addresses (filled from an ".html" template of the same
// name), the user service below /user (DemoUserService), the exchange centre's uploads and posts
// (DemoExchangeService, whose posts the exchange page lists first), and every other file as it is. Text files name the
// server as "127.0.0.1:8080"; the answers carry the real address instead. Thread-safe.
class DemoContent {
public:
    static constexpr std::string_view placeholderHost = "127.0.0.1:8080";

    using Reply = DemoHttpReply;

    // `host` is "127.0.0.1:PORT", the address the answers should name.
    DemoContent(std::filesystem::path root, std::string host);

    // `query` holds the first value of each query or form field, `files` the uploaded file parts by field name.
    Reply answer(std::string_view path, const std::map<std::string, std::string>& query,
        const std::map<std::string, std::string>& files = {}) const;

private:
    Reply api(const std::map<std::string, std::string>& query) const;
    Reply page(std::string_view path, const std::map<std::string, std::string>& query) const;
    Reply file(std::string_view path) const;
    Reply text(std::string contentType, std::string body, int status = 200) const;
    std::string withHost(std::string text) const;
    std::string postsHtml(const std::string& bid) const;

    std::filesystem::path m_root;
    std::string m_host;
    std::unique_ptr<DemoUserService> m_users;
    std::unique_ptr<DemoExchangeService> m_exchange;
};

}
