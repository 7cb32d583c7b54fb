#pragma once

#include "shell/DemoHttpServer.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The demo's exchange centre for one run: picture uploads and posts at `uploadPath`, the uploaded pictures below
// `picturesPath`, and the posts of this run for the exchange page. Uploaded pictures stay in memory under names the
// service picks ("1_s.jpg" for the address it answers, "1.jpg" for the full size). Thread-safe.
class DemoExchangeService {
public:
    static constexpr std::string_view uploadPath = "/163/ExchangeCenter.aspx";
    static constexpr std::string_view picturesPath = "/upload/exchange/";
    // Larger pictures, and pictures beyond the total, are refused rather than kept in memory.
    static constexpr std::size_t largestPicture = 5 * 1024 * 1024;
    static constexpr std::size_t largestTotal = 64 * 1024 * 1024;
    static constexpr std::size_t largestContent = 64 * 1024;
    static constexpr std::size_t mostPosts = 200;

    // A post of this run: its id, its text without the tags of pictures uploaded here, and those pictures'
    // full-size and thumbnail addresses.
    struct Post {
        int id = 0;
        std::string bid;
        std::string text;
        std::vector<std::string> pictures;
        std::vector<std::string> thumbnails;
        std::string time;
        int replies = 0;
    };

    // `host` is "127.0.0.1:PORT", the address the picture addresses name.
    explicit DemoExchangeService(std::string host);

    // "op"=img with the JPEG file part "pic": the picture's address as text. "op"=add or "op"=replay with "bid",
    // "content" (and "replayid"): "0", or "-1" when a field is missing or wrong.
    DemoHttpReply answer(const std::map<std::string, std::string>& fields, const std::map<std::string, std::string>& files);
    // `name` is the part of the path after `picturesPath`.
    DemoHttpReply picture(std::string_view name) const;
    // The block's posts of this run, newest first.
    std::vector<Post> posts(const std::string& bid) const;

private:
    DemoHttpReply upload(const std::map<std::string, std::string>& files);
    DemoHttpReply post(const std::map<std::string, std::string>& fields);
    std::string address(std::size_t number, bool thumbnail) const;
    std::string tag(std::size_t number) const;

    std::string m_host;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_pictures;
    std::size_t m_pictureBytes = 0;
    std::vector<Post> m_posts;
};

}
