/*
 * Collects the img sources and titles of a page, fetched by address or parsed from HTML, and turns
 * them into captioned KZPhoto objects for the photo browser. fetchInBackground runs the fetch on a
 * detached thread and posts the result to the main run loop. openBrowser builds the photos, finds
 * the tapped index and pushes a browser.
 */
#include "web/WebPictureList.h"

#include "photos/KZPhoto.h"
#include "photos/KZPhotoBrowser.h"
#include "platform/foundation/HtmlDocument.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"

WebPictureList WebPictureList::fetch(const std::string& address)
{
    auto result = net::HttpClient().get(address);
    // The web view shows the reply whatever its status, so its pictures are the ones a tap finds.
    if (!result.ok())
        return {};
    // A body that does not parse as HTML also gives empty lists.
    return fromHtml(result.response().body());
}

void WebPictureList::fetchInBackground(std::string address, std::function<void(WebPictureList)> done)
{
    // The thread is detached, so `done` runs on the main loop even after the caller is gone.
    // Whatever `done` captures must stay valid or be checked.
    foundation::Thread::detach([address = std::move(address), done = std::move(done)]() mutable {
        auto pictures = fetch(address);
        foundation::RunLoop::main().post([done = std::move(done), pictures = std::move(pictures)]() mutable {
            done(std::move(pictures));
        });
    });
}

WebPictureList WebPictureList::fromHtml(const std::string& html)
{
    WebPictureList list;
    auto document = foundation::HtmlDocument::parse(html);
    if (!document)
        return list;
    for (const auto& image : document->search("//img")) {
        // Empty src and empty title are skipped independently, so one picture lacking a title
        // shifts every later title one place earlier.
        if (auto src = image.attribute("src"); !src.empty())
            list.imgConArray.push_back(src);
        if (auto title = image.attribute("title"); !title.empty())
            list.titleArray.push_back(title);
    }
    return list;
}

std::vector<std::string> WebPictureList::captions() const
{
    std::vector<std::string> captions;
    // Example: 3 pictures with titles [" A ", "B"] give "A:1/3", "B:2/3" and ":3/3".
    const auto count = std::to_string(imgConArray.size());
    for (std::size_t i = 0; i < imgConArray.size(); ++i) {
        std::string title = i < titleArray.size() ? foundation::trimWhitespaceAndNewlines(titleArray[i]) : std::string();
        captions.push_back(title + ":" + std::to_string(i + 1) + "/" + count);
    }
    return captions;
}

std::vector<std::shared_ptr<KZPhoto>> WebPictureList::photos() const
{
    std::vector<std::shared_ptr<KZPhoto>> photos;
    auto texts = captions();
    for (std::size_t i = 0; i < imgConArray.size(); ++i) {
        auto photo = KZPhoto::photoWithURL(foundation::Url::create(imgConArray[i]));
        // captions() yields one text per picture, so texts[i] always exists.
        photo->setCaption(std::move(texts[i]));
        photos.push_back(std::move(photo));
    }
    return photos;
}

std::vector<std::shared_ptr<KZPhoto>> WebPictureList::photos(const std::string& tapped, int& numId) const
{
    // The scan does not stop at a match, so the last duplicate wins. With no match numId keeps its
    // value.
    for (std::size_t i = 0; i < imgConArray.size(); ++i) {
        if (imgConArray[i] == tapped)
            numId = static_cast<int>(i);
    }
    return photos();
}

void WebPictureList::openBrowser(const std::string& tapped, int& numId, std::vector<std::shared_ptr<KZPhoto>>& imagePhoto,
    std::weak_ptr<KZPhotoBrowserDelegate> delegate, ui::NavigationController* navigation) const
{
    // imagePhoto is filled before the browser is created and lives on in the caller.
    imagePhoto = photos(tapped, numId);
    auto browser = KZPhotoBrowser::create(std::move(delegate));
    browser->setDisplayActionButton(true);
    browser->setNumID(numId);
    // With a null navigation the browser is built but never shown.
    if (navigation)
        navigation->pushViewController(browser, true);
}
