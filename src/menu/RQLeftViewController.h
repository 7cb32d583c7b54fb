#pragma once

#include "app/RequestDeadline.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/kits/QrReader.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
class ImageView;
}

// The settings menu: the right-hand panel of the side-menu container, made anew for every opening. Its content
// lies in the right-hand 180 points (x 140 to 320): the login head when the application has a user centre, the
// about, update-check and scan items (tags 100 to 102) and the clear-cache button. Keeps nothing between
// openings and writes no setting. It also runs the code scan that its scan item starts, as the reader's delegate.
class RQLeftViewController : public ui::ViewController, public ui::AlertViewDelegate, public kits::QrReaderDelegate {
public:
    explicit RQLeftViewController(CreateKey key);
    static std::shared_ptr<RQLeftViewController> create();

    static constexpr int aboutTag = 100;
    static constexpr int updateTag = 101;
    static constexpr int scanTag = 102;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Queues the head refresh on the main run loop.
    void initData();
    // The head refresh: the login request with the stored account, then the nickname and picture, or "立即登录".
    void TouXiang();
    // The user centre's login request for that name and password; the reply text, or nothing without a reply.
    std::optional<std::string> requstdate(const std::string& phoneNum, const std::string& two, const RequestDeadline& deadline);
    static std::optional<foundation::Value> parserjson(const std::optional<std::string>& text);

    // Both head buttons: closes the menu and pushes a new user centre.
    void AccountCenter();
    // The three items, by the tapped button's tag.
    void pushNextController(ui::Control& sender);
    // The clear-cache button: asks first.
    void qingchu();
    // The confirmation's answer: "确定" (index 0) clears the caches on a background thread.
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    // Main thread, after the clearing: the fading report and the new figure.
    void clearCacheSuccess();

    // One step of the scan line, 2 points down or up inside the scan frame.
    void animation1();
    // The reader: cancelled, or a code read (an address is opened, any other text shows the business card).
    void imagePickerControllerDidCancel(kits::QrReader& reader) override;
    void didFinishPickingMediaWithInfo(kits::QrReader& reader, const kits::QrReaderInfo& info) override;

    // Megabytes (1,048,576 bytes) held by every file and folder below `path` as the file system reports their
    // sizes; 0 for a missing folder.
    static float folderSizeAtPath(const std::filesystem::path& path);
    // One item's size in bytes, links not followed; 0 when it does not exist.
    static std::uint64_t fileSizeAtPath(const std::filesystem::path& path);

    const foundation::Value& aDic() const { return m_aDic; }
    const std::vector<std::string>& titleArray() const { return m_titleArray; }
    const std::vector<std::string>& imageArray() const { return m_imageArray; }
    std::shared_ptr<ui::ImageView> imgHeadView() const { return m_imgHeadView.lock(); }
    std::shared_ptr<ui::Button> btnHeadImg() const { return m_btnHeadImg.lock(); }
    std::shared_ptr<ui::Button> btnNameCut() const { return m_btnNameCut.lock(); }
    std::shared_ptr<ui::Button> clearCacheButton() const { return m_clearCacheButton.lock(); }
    const std::shared_ptr<ui::ImageView>& line() const { return m_line; }
    int num() const { return m_num; }
    bool upOrdown() const { return m_upOrdown; }
    const std::string& strData() const { return m_strData; }

private:
    void buildHead(ui::View& head, bool isNew);
    void buildItems(ui::View& container);
    void showHeadLoggedOut();
    void showAbout();
    void checkForUpdate();
    void updateClearCacheTitle();
    void startScan();
    void stopScan();
    void showBusinessCard(const std::string& text);

    foundation::Value m_aDic;
    std::vector<std::string> m_titleArray { "关于", "检测升级", "扫一扫" };
    std::vector<std::string> m_imageArray { "sz_gy.png", "sz_sj.png", "sz_sys.png", "sz_qchc.png" };
    // Subviews of the view, which owns them.
    std::weak_ptr<ui::ImageView> m_imgHeadView;
    std::weak_ptr<ui::Button> m_btnHeadImg;
    std::weak_ptr<ui::Button> m_btnNameCut;
    std::weak_ptr<ui::Button> m_clearCacheButton;
    // In the reader's overlay, outside this view; kept so that it stays where a scan left it.
    std::shared_ptr<ui::ImageView> m_line;
    foundation::Timer m_timer;
    int m_num = 0;
    bool m_upOrdown = false;
    std::string m_strData;
};
