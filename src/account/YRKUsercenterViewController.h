#pragma once

#include "app/RequestDeadline.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/kits/ImagePicker.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class Label;
class TableView;
class TextField;
class View;
}

// The user centre: the login form, or once logged in the avatar, the nickname and its editor, the avatar upload
// and the row that opens the favourites. Owns the account state in the user defaults; the auto-login password
// lives in the keychain. Made with a plain create(), as a tab root or pushed by other screens.
class YRKUsercenterViewController : public ui::ViewController,
                                    public ui::TextFieldDelegate,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::AlertViewDelegate,
                                    public ui::ActionSheetDelegate,
                                    public kits::ImagePickerDelegate {
public:
    explicit YRKUsercenterViewController(CreateKey key);
    ~YRKUsercenterViewController() override;
    static std::shared_ptr<YRKUsercenterViewController> create();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    void login();
    void beforlogin();
    void Logout();
    void burttonclick();
    void forgetpassword();
    void userregist();
    void uploadimg();
    void edingbuttonclick();
    void enterbuttonclick();
    void Back();
    // The login request for the phone number and password (`two`); the reply text, or nothing without a reply.
    std::optional<std::string> requstdate(const std::string& phoneNum, const std::string& two, const RequestDeadline& deadline);
    // The reply read as JSON; nothing when it is not JSON.
    static std::optional<foundation::Value> parserjson(const std::optional<std::string>& text);

    // Views, for the delegates' callers and tests; null while the view is not loaded.
    std::shared_ptr<ui::View> UnloginView() const { return m_UnloginView.lock(); }
    std::shared_ptr<ui::View> LoginView() const { return m_LoginView.lock(); }
    std::shared_ptr<ui::TextField> UserNamefiled() const { return m_UserNamefiled.lock(); }
    std::shared_ptr<ui::TextField> UserPasswordfiled() const { return m_UserPasswordfiled.lock(); }
    std::shared_ptr<ui::Button> IsLoginbutton() const { return m_IsLoginbutton.lock(); }
    std::shared_ptr<ui::View> EdingSelfinfoView() const { return m_EdingSelfinfoView.lock(); }
    std::shared_ptr<ui::TextField> Nelkfiled() const { return m_Nelkfiled.lock(); }
    std::shared_ptr<ui::Label> usernamelabel() const { return m_usernamelabel.lock(); }
    std::shared_ptr<ui::Button> loginoutBtn() const { return m_loginoutBtn.lock(); }
    std::shared_ptr<ui::Button> selfimgview() const { return m_selfimgview.lock(); }
    std::shared_ptr<ui::TableView> datetable() const { return m_datetable.lock(); }
    std::shared_ptr<ui::View> XTVIEW() const { return m_XTVIEW.lock(); }
    bool flag() const { return _flag; }

    // Text fields.
    bool textFieldShouldReturn(ui::TextField& textField) override;
    // The favourites table: one section of one 40-point row.
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // The avatar source sheet.
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
    // The picker.
    void didFinishPickingMediaWithInfo(kits::ImagePicker& picker, const foundation::Value& info,
        const kits::PickedMedia& media) override;
    void imagePickerControllerDidCancel(kits::ImagePicker& picker) override;

private:
    void buildHeader(double headerHeight, double top);
    void buildLoginView(double headerHeight, double areaHeight, bool tall);
    void buildUnloginView(double headerHeight, double areaHeight);
    void openPicker(kits::ImagePickerSourceType sourceType);
    void startUpload();
    void uploadFinished();
    void uploadFailed();
    void showBusyBox();
    void hideBusyBox();
    void showNotice(const std::string& text);
    void showAvatarBytes();
    void hideTabBar(bool hide);
    graphics::Point screenCentreInView() const;

    // Subviews of the view, which owns them.
    std::weak_ptr<ui::View> m_UnloginView;
    std::weak_ptr<ui::View> m_LoginView;
    std::weak_ptr<ui::TextField> m_UserNamefiled;
    std::weak_ptr<ui::TextField> m_UserPasswordfiled;
    std::weak_ptr<ui::Button> m_IsLoginbutton;
    std::weak_ptr<ui::Label> m_usernamelabel;
    std::weak_ptr<ui::Button> m_loginoutBtn;
    std::weak_ptr<ui::Button> m_selfimgview;
    std::weak_ptr<ui::Button> m_EdingSelfinfoButton;
    std::weak_ptr<ui::View> m_EdingSelfinfoView;
    std::weak_ptr<ui::TextField> m_Nelkfiled;
    std::weak_ptr<ui::TableView> m_datetable;
    std::weak_ptr<ui::View> m_XTVIEW;
    bool _flag = true;
    graphics::ImagePtr _sibada;
    bool m_keepsPickedPicture = false;
};
