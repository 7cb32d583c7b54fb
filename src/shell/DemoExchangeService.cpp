/*
 * Keeps the exchange centre's pictures and posts for one run in memory and answers the composer's
 * requests for them. answer() dispatches on "op" either to upload(), which stores a JPEG and hands
 * back its thumbnail address, or to post(), which adds a post or counts a reply. post() recognises
 * in the content only the exact tags that tag() writes for pictures stored here, so an upload must
 * come before the post that shows it. picture() serves the stored bytes by number and posts()
 * lists a block's posts. Every method that reads or changes the stored pictures or posts holds
 * m_mutex, so server threads can call them concurrently.
 */
#include "shell/DemoExchangeService.h"

#include <algorithm>
#include <ctime>

namespace shell {

namespace {

// The static posts of the demo page run up to this id.
constexpr int firstPostId = 3108;
constexpr std::string_view jpegSignature = "\xff\xd8\xff";

// An absent field reads as an empty string, which the checks below treat as missing.
std::string field(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

bool isNumber(std::string_view text)
{
    // Digits only, one to twelve of them: "3108" passes, while "", "-1" and "12a" fail. The text
    // is never converted, so the length cap only bounds what gets compared.
    return !text.empty() && text.size() <= 12 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

DemoHttpReply plain(std::string body, int status = 200)
{
    return { status, "text/plain; charset=utf-8", std::move(body) };
}

// Local time as "YYYY-MM-DD HH:MM" for a post's time, or an empty string when the clock cannot be
// converted or formatted.
std::string now()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local {};
    char text[32] = "";
    if (localtime_r(&seconds, &local) && std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) > 0)
        return text;
    return {};
}

}

DemoExchangeService::DemoExchangeService(std::string host)
    : m_host(std::move(host))
{
}

std::string DemoExchangeService::address(std::size_t number, bool thumbnail) const
{
    return "http://" + m_host + std::string(picturesPath) + std::to_string(number) + (thumbnail ? "_s.jpg" : ".jpg");
}

// As the composer writes it for an address this service answered.
std::string DemoExchangeService::tag(std::size_t number) const
{
    // post() looks for this exact string, so both attributes must match byte for byte for a
    // picture to be picked out.
    return "<img src=\"" + address(number, true) + "\" data-src=\"" + address(number, false) + "\" />";
}

// Any op other than img, add or replay is refused with "-1" and status 400. add and replay share
// post(), which reads op again.
DemoHttpReply DemoExchangeService::answer(const std::map<std::string, std::string>& fields, const std::map<std::string, std::string>& files)
{
    const std::string op = field(fields, "op");
    if (op == "img")
        return upload(files);
    if (op == "add" || op == "replay")
        return post(fields);
    return plain("-1", 400);
}

DemoHttpReply DemoExchangeService::upload(const std::map<std::string, std::string>& files)
{
    const auto picture = files.find("pic");
    // The composer sends JPEG bytes, whatever its part's label says.
    if (picture == files.end() || !picture->second.starts_with(jpegSignature) || picture->second.size() > largestPicture)
        return plain("", 400);
    // The size checks above need no lock; the running total and the vector change together under
    // it.
    std::lock_guard lock(m_mutex);
    // Refused with 507 when the stored bytes would pass largestTotal. Pictures are never removed,
    // so the limit holds for the whole run.
    if (m_pictureBytes + picture->second.size() > largestTotal)
        return plain("", 507);
    m_pictures.push_back(picture->second);
    m_pictureBytes += picture->second.size();
    // The number is the vector's size after the push: the first upload of a run answers
    // ".../1_s.jpg", the next ".../2_s.jpg".
    return plain(address(m_pictures.size(), true));
}

DemoHttpReply DemoExchangeService::post(const std::map<std::string, std::string>& fields)
{
    const std::string content = field(fields, "content");
    const bool reply = field(fields, "op") == "replay";
    // Bad fields answer "-1" with status 200, unlike an unknown op. A reply also needs a numeric
    // "replayid".
    if (!isNumber(field(fields, "bid")) || content.empty() || content.size() > largestContent
        || (reply && !isNumber(field(fields, "replayid"))))
        return plain("-1");

    std::lock_guard lock(m_mutex);
    if (reply) {
        // Replies count on the posts of this run; the page's own posts keep their figures.
        const std::string id = field(fields, "replayid");
        // Ids are compared as text, so "03108" matches no post. An unknown id still answers "0"
        // and adds no post.
        for (auto& post : m_posts) {
            if (std::to_string(post.id) == id)
                ++post.replies;
        }
        return plain("0");
    }
    // Only new posts count against mostPosts. Once 200 are stored, further adds answer "-1" while
    // replies still work.
    if (m_posts.size() >= mostPosts)
        return plain("-1");

    // The tags of pictures uploaded here become the post's pictures; everything else is its text.
    Post post { firstPostId + static_cast<int>(m_posts.size()), field(fields, "bid"), {}, {}, {}, now(), 0 };
    // Every picture tag written for this host starts with this prefix. Scanning jumps from one
    // occurrence to the next and copies the text in between.
    const std::string prefix = "<img src=\"http://" + m_host + std::string(picturesPath);
    std::size_t at = 0;
    while (at < content.size()) {
        const std::size_t open = content.find(prefix, at);
        if (open == std::string::npos)
            break;
        std::size_t digits = open + prefix.size();
        std::size_t number = 0;
        // Stops once the number passes the count of pictures, so a long run of digits cannot
        // overflow. With 3 pictures, "12_s.jpg" reads 1, then 12, and stops.
        while (digits < content.size() && content[digits] >= '0' && content[digits] <= '9' && number <= m_pictures.size())
            number = number * 10 + static_cast<std::size_t>(content[digits++] - '0');
        // Number 0, or any number beyond the stored pictures, is unknown, and its tag stays in the
        // text.
        const bool known = number >= 1 && number <= m_pictures.size();
        const std::string expected = known ? tag(number) : std::string();
        post.text.append(content, at, open - at);
        // Only the full tag for a known number becomes a picture, and it leaves no trace in the
        // text. Otherwise the prefix is copied and scanning resumes right after it, so the rest of
        // that tag stays as text.
        if (known && content.compare(open, expected.size(), expected) == 0) {
            post.pictures.push_back(address(number, false));
            post.thumbnails.push_back(address(number, true));
            at = open + expected.size();
        } else {
            post.text += prefix;
            at = open + prefix.size();
        }
    }
    // Copies the text after the last prefix, or the whole content when no prefix occurs.
    if (at < content.size())
        post.text.append(content, at);
    // When the post has pictures, one trailing "<br/>" is dropped: "Hi<br/>" followed by a tag
    // leaves "Hi".
    if (!post.pictures.empty() && post.text.ends_with("<br/>"))
        post.text.resize(post.text.size() - std::string_view("<br/>").size());
    m_posts.push_back(std::move(post));
    return plain("0");
}

DemoHttpReply DemoExchangeService::picture(std::string_view name) const
{
    const bool thumbnail = name.ends_with("_s.jpg");
    // Strips "_s.jpg" or ".jpg". Any other name yields an empty number, which the check below
    // refuses. "2_s.jpg" and "2.jpg" serve the same stored bytes.
    const std::string_view number = name.substr(0, name.size() - (thumbnail ? 6 : name.ends_with(".jpg") ? 4 : name.size()));
    std::lock_guard lock(m_mutex);
    // Leading zeros are refused, which also rules out 0. At most nine digits are allowed, so stoul
    // cannot fail on the value.
    if (!isNumber(number) || number.front() == '0' || number.size() > 9)
        return plain("Not Found", 404);
    const std::size_t index = static_cast<std::size_t>(std::stoul(std::string(number)));
    if (index > m_pictures.size())
        return plain("Not Found", 404);
    // The index has been checked to lie between 1 and the picture count, so index - 1 is in range.
    return { 200, "image/jpeg", m_pictures[index - 1] };
}

std::vector<DemoExchangeService::Post> DemoExchangeService::posts(const std::string& bid) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Post> found;
    // Walks backwards so the newest post comes first. The posts are copied while the lock is held.
    for (auto post = m_posts.rbegin(); post != m_posts.rend(); ++post) {
        if (post->bid == bid)
            found.push_back(*post);
    }
    return found;
}

}
