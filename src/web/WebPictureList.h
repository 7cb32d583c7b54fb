#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KZPhoto;
class KZPhotoBrowserDelegate;
namespace ui {
class NavigationController;
}

// The pictures of a web page as its img elements give them: the non-empty "src" and, collected apart, the
// non-empty "title" attributes in document order (so title i belongs to picture i only while every picture has
// one). Web pages use it to open the photo browser on a tapped picture.
struct WebPictureList {
    std::vector<std::string> imgConArray;
    std::vector<std::string> titleArray;

    // The lists of the page at `address`, fetched synchronously; empty lists when the fetch fails. Any thread.
    static WebPictureList fetch(const std::string& address);
    // The same fetch on a background thread; `done` gets the lists on the main thread.
    static void fetchInBackground(std::string address, std::function<void(WebPictureList)> done);
    static WebPictureList fromHtml(const std::string& html);

    // One caption per picture: "title:i/n", or ":i/n" without a title.
    std::vector<std::string> captions() const;
    // One photo per picture, with its caption. Main thread.
    std::vector<std::shared_ptr<KZPhoto>> photos() const;
    // The photos above; `numId` becomes the index of the last picture equal to `tapped` and keeps its value when
    // none is. Main thread.
    std::vector<std::shared_ptr<KZPhoto>> photos(const std::string& tapped, int& numId) const;

    // A tap on `tapped`: `imagePhoto` becomes the photos above and a photo browser over them (action button on,
    // start page `numId`, `delegate` answering for the photos) is pushed, animated, on `navigation`. Main thread.
    void openBrowser(const std::string& tapped, int& numId, std::vector<std::shared_ptr<KZPhoto>>& imagePhoto,
        std::weak_ptr<KZPhotoBrowserDelegate> delegate, ui::NavigationController* navigation) const;
};
