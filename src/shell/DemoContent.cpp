/*
 * Answers the demo HTTP server's requests from a folder on disk. answer routes each path to one of
 * several handlers. API queries go to the user service when it claims the type, or else to api,
 * which pages or counts block rows or returns a named JSON file. Paths under /user/ and the
 * exchange upload and picture paths go to their services. Other .aspx paths fill an .html template
 * through page, and file serves everything else. Each text reply passes through withHost, which
 * puts the real host in place of the placeholder.
 */
#include "shell/DemoContent.h"

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <array>
#include <optional>

namespace shell {

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

// Block ids name files, so only digits pass.
bool isBlockId(std::string_view text)
{
    return !text.empty() && text.size() <= 12 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isTypeName(std::string_view text)
{
    // Letters and digits only, at most 40 of them, so the type can name a file under api without
    // any separator or dot.
    return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

std::string valueOr(const std::map<std::string, std::string>& query, const std::string& name, std::string fallback = {})
{
    const auto it = query.find(name);
    return it == query.end() ? std::move(fallback) : it->second;
}

// The six numbers of an update time ("2025-06-18 09:30:00", "2025-6-18 9:30:0"), or nothing.
std::optional<std::array<int, 6>> timeParts(std::string_view text)
{
    std::array<int, 6> parts {};
    std::size_t count = 0;
    std::size_t i = 0;
    // Anything that is not a digit acts as a separator. For example, "2025-06-18 09:30:00" yields
    // {2025,6,18,9,30,0}. Scanning stops after six numbers and ignores the rest.
    while (i < text.size() && count < parts.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        int value = 0;
        // Once a value reaches 100000 the digit run is cut off, so the int stays below 1000000 and
        // any leftover digits count as the next number.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000)
            value = value * 10 + (text[i++] - '0');
        parts[count++] = value;
    }
    if (count != parts.size())
        return std::nullopt;
    return parts;
}

std::string escapeHtml(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string contentTypeFor(const std::filesystem::path& file)
{
    static const std::map<std::string, std::string> types = {
        { ".html", "text/html; charset=utf-8" },
        { ".css", "text/css; charset=utf-8" },
        { ".js", "application/javascript; charset=utf-8" },
        { ".json", "application/json; charset=utf-8" },
        { ".xml", "application/xml; charset=utf-8" },
        { ".plist", "application/xml; charset=utf-8" },
        { ".txt", "text/plain; charset=utf-8" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
    };
    const auto it = types.find(file.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

bool isText(const std::string& contentType)
{
    return contentType.find("charset=utf-8") != std::string::npos;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    // An empty `from` would match at every position and never advance, and equal strings need no
    // work.
    if (from.empty() || from == to)
        return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}

DemoContent::DemoContent(std::filesystem::path root, std::string host)
    : m_root(std::filesystem::absolute(root).lexically_normal())
    , m_host(std::move(host))
    , m_users(std::make_unique<DemoUserService>(m_root / "user", m_host))
    , m_exchange(std::make_unique<DemoExchangeService>(m_host))
{
}

std::string DemoContent::withHost(std::string text) const
{
    return replaceAll(std::move(text), placeholderHost, m_host);
}

DemoContent::Reply DemoContent::text(std::string contentType, std::string body, int status) const
{
    return { status, std::move(contentType), withHost(std::move(body)) };
}

DemoContent::Reply DemoContent::answer(std::string_view path, const std::map<std::string, std::string>& query,
    const std::map<std::string, std::string>& files) const
{
    // The user service is asked first, by type. Only types it does not claim fall through to the
    // files under api.
    if (path == "/api/Json.aspx" && DemoUserService::answersType(valueOr(query, "type")))
        return m_users->api(query);
    if (path == "/api/Json.aspx")
        return api(query);
    // The account file is the service's own, never served as a file.
    if (path.starts_with("/user/"))
        return m_users->answer(path, query, files);
    if (path == DemoExchangeService::uploadPath)
        return m_exchange->answer(query, files);
    // The rest of the path after the pictures prefix is passed to the exchange service as the
    // picture's name.
    if (path.starts_with(DemoExchangeService::picturesPath))
        return m_exchange->picture(path.substr(DemoExchangeService::picturesPath.size()));
    if (path.ends_with(".aspx"))
        return page(path, query);
    return file(path);
}

DemoContent::Reply DemoContent::api(const std::map<std::string, std::string>& query) const
{
    const std::string type = valueOr(query, "type");
    // These three types share the block files: one JSON file per blocks_id, holding a "Table"
    // array of rows.
    if (type == "AppNewBlocks" || type == "AppProductsBlocks" || type == "new") {
        const std::string blockId = valueOr(query, "blocks_id");
        Array rows;
        // A bad id, a missing file or a file without a Table array all leave rows empty. The reply
        // is then an empty Table with pagecount 0, not an error.
        if (isBlockId(blockId)) {
            if (const auto json = foundation::Sandbox::readTextFile(m_root / "api" / "blocks" / (blockId + ".json"))) {
                if (const auto parsed = foundation::JsonReader::parse(*json); parsed && (*parsed)["Table"].array())
                    rows = *(*parsed)["Table"].array();
            }
        }
        if (const auto since = query.find("st"); since != query.end()) {
            // Rows are kept newest first; the count is how many are newer than the caller's newest row.
            const auto start = timeParts(since->second);
            const auto changed = std::count_if(rows.begin(), rows.end(), [&](const Value& row) {
                const auto time = timeParts(row["updatetime"].textOr(""));
                // If `st` cannot be read, every row counts as changed. A row whose updatetime
                // holds fewer than six numbers never counts. The arrays compare element by
                // element, so the year decides first, then the month, and so on.
                return !start || (time && *time > *start);
            });
            return text("application/json; charset=utf-8",
                foundation::toJson(Dictionary { { "Table1", Array { Dictionary { { "pagecount", static_cast<std::int64_t>(changed) } } } } }));
        }
        // Pages start at 1 and the size is clamped to 1..100. For example, page=3 and pagesize=10
        // on 25 rows give first 20 and last 25, which is five rows. page=5 gives first = last = 25
        // and an empty Table.
        const int page = std::max(1, foundation::intValue(valueOr(query, "page", "1")));
        const int pageSize = std::clamp(foundation::intValue(valueOr(query, "pagesize", "10")), 1, 100);
        const std::size_t first = std::min(rows.size(), static_cast<std::size_t>(page - 1) * pageSize);
        const std::size_t last = std::min(rows.size(), first + pageSize);
        Dictionary reply {
            { "Table", Array(rows.begin() + first, rows.begin() + last) },
            { "Table1", Array { Dictionary { { "pagecount", static_cast<std::int64_t>(rows.size()) } } } },
        };
        return text("application/json; charset=utf-8", foundation::toJson(reply));
    }
    // Any other well-formed type name is served as api/<type>.json, changed only by the host
    // rewrite.
    if (isTypeName(type)) {
        if (auto json = foundation::Sandbox::readTextFile(m_root / "api" / (type + ".json")))
            return text("application/json; charset=utf-8", std::move(*json));
    }
    return text("text/plain; charset=utf-8", "unknown type", 404);
}

DemoContent::Reply DemoContent::page(std::string_view path, const std::map<std::string, std::string>& query) const
{
    // For example, /a/Page.aspx becomes a/Page.html, which is read through file so the same
    // containment check under the root applies.
    std::filesystem::path templatePath(std::string(path).substr(1));
    templatePath.replace_extension(".html");
    Reply reply = file("/" + templatePath.generic_string());
    // A missing template returns file's 404 as it is, before any row lookup.
    if (reply.status != 200)
        return reply;

    // The detail and share pages show the row of their id, looked up in every block.
    std::map<std::string, std::string> fields = query;
    // The id comes from nid, then pid, then id, and the first one present wins even when its value
    // is empty.
    const std::string id = valueOr(query, "nid", valueOr(query, "pid", valueOr(query, "id")));
    if (!id.empty()) {
        std::optional<Value> found;
        std::error_code error;
        // The error_code form of the iterator keeps a missing blocks folder from throwing. The
        // loop simply does not run, and the page then answers 404.
        for (auto entry = std::filesystem::directory_iterator(m_root / "api" / "blocks", error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            const auto json = foundation::Sandbox::readTextFile(entry->path());
            const auto parsed = json ? foundation::JsonReader::parse(*json) : std::nullopt;
            if (!parsed || !(*parsed)["Table"].array())
                continue;
            for (const Value& row : *(*parsed)["Table"].array()) {
                // Rows match by the text form of their id, and rows with flag 1 are skipped. A
                // later match overwrites an earlier one, so the last match in directory order
                // wins.
                if (foundation::describe(row["id"]) == id && row["flag"].intValue() != 1)
                    found = row;
            }
        }
        if (!found)
            return text("text/html; charset=utf-8", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>页面不存在</title></head><body><p>页面不存在</p></body></html>", 404);
        // Each field of the row becomes a template value and replaces any query field of the same
        // name.
        for (const auto& [key, value] : *found->dictionary())
            fields[key] = foundation::describe(value);
        const std::string image = found->operator[]("imageurl").textOr("");
        // An empty image, or one ending in /nopic.png, is replaced by a fixed picture under the
        // placeholder host, which withHost rewrites later.
        fields["picture"] = image.empty() || image.ends_with("/nopic.png") ? std::string("http://") + std::string(placeholderHost) + "/upload/news/08.jpg" : image;
        const std::string price = fields["price"];
        const std::string discount = fields["discount_price"];
        // A missing or "-1" price gets fixed text. A missing or "-1" discount shows the price
        // alone. Otherwise the price is struck through beside the discount. Each of these values
        // is a key ending in _html, so the filling loop inserts it without escaping.
        if (price.empty() || price == "-1")
            fields["price_html"] = "<strong>价格面议</strong>";
        else if (discount.empty() || discount == "-1")
            fields["price_html"] = "<strong>¥" + escapeHtml(price) + "</strong>";
        else
            fields["price_html"] = "<del>¥" + escapeHtml(price) + "</del> <strong>¥" + escapeHtml(discount) + "</strong>";
    }

    // Posts are listed only on the first page of the exchange page, and a missing `page` counts as
    // 1.
    if (path.ends_with("/ExchangeCenter.aspx") && valueOr(query, "page", "1") == "1")
        fields["posts_html"] = postsHtml(valueOr(query, "bid"));

    std::string body;
    const std::string& source = reply.body;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = source.find("{{", at);
        // If an opening "{{" has no "}}" after it, the rest of the template is copied as it is.
        const std::size_t close = open == std::string::npos ? open : source.find("}}", open + 2);
        if (close == std::string::npos) {
            body.append(source, at);
            break;
        }
        body.append(source, at, open - at);
        const std::string key = source.substr(open + 2, close - open - 2);
        // Unknown keys give empty text, so a placeholder with no field simply disappears.
        const std::string value = valueOr(fields, key);
        // Keys ending in "_html" are markup made above; everything else is text.
        body += key.ends_with("_html") ? value : escapeHtml(value);
        at = close + 2;
    }
    // The host is replaced after the template is filled, so host text inside row values and query
    // fields is rewritten too.
    reply.body = withHost(std::move(body));
    return reply;
}

// The posts of this run as the page shows its own: text, thumbnails that open the photo browser, a reply link.
std::string DemoContent::postsHtml(const std::string& bid) const
{
    std::string html;
    for (const auto& post : m_exchange->posts(bid)) {
        html += "<div class=\"post\">\n  <span class=\"who\">访客</span><span class=\"when\">" + escapeHtml(post.time) + "</span>\n";
        html += "  <div class=\"text\">" + replaceAll(escapeHtml(post.text), "\n", "<br>") + "</div>\n";
        if (!post.pictures.empty()) {
            // The addresses are the service's own, made of digits: safe inside the script's quotes.
            std::string list;
            for (const auto& picture : post.pictures)
                list += (list.empty() ? "'" : ",'") + picture + "'";
            html += "  <div class=\"photos\">\n";
            // thumbnails is indexed by each picture's position, so it must hold at least as many
            // entries as pictures.
            for (std::size_t i = 0; i < post.pictures.size(); ++i)
                html += "    <img src=\"" + post.thumbnails[i] + "\" onclick=\"showPhotos([" + list + "], '" + post.pictures[i] + "')\">\n";
            html += "  </div>\n";
        }
        html += "  <a class=\"reply\" href=\"Replay.aspx?id=" + std::to_string(post.id) + "\">回复(" + std::to_string(post.replies) + ")</a>\n</div>\n";
    }
    return html;
}

DemoContent::Reply DemoContent::file(std::string_view path) const
{
    std::string_view rest = path;
    // Leading slashes are stripped so the path joins under the root; an absolute path would
    // replace the root instead.
    while (rest.starts_with('/'))
        rest.remove_prefix(1);
    std::filesystem::path target = (m_root / std::filesystem::path(rest)).lexically_normal();
    // After normalisation, a path whose ".." steps leave the root no longer starts with all of the
    // root's components. A mismatch before the root's end therefore answers 404.
    const auto [rootEnd, targetAt] = std::mismatch(m_root.begin(), m_root.end(), target.begin(), target.end());
    if (rootEnd != m_root.end())
        return text("text/plain; charset=utf-8", "Not Found", 404);
    std::error_code error;
    if (std::filesystem::is_directory(target, error))
        target /= "index.html";
    const auto bytes = std::filesystem::is_regular_file(target, error) ? foundation::Sandbox::readTextFile(target) : std::nullopt;
    if (!bytes)
        return text("text/plain; charset=utf-8", "Not Found", 404);
    const std::string type = contentTypeFor(target);
    if (isText(type))
        return text(type, *bytes);
    return { 200, type, *bytes };
}

}
