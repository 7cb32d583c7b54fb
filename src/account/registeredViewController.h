#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class YRKNavbar;

namespace ui {
class Button;
class Control;
class Label;
class TextField;
class View;
}

// Registration of a new account ("register") or reset of a forgotten password ("forgetpassword"), in two steps:
// an SMS code for the phone number, then the password. A success stores the credentials for the user centre's
// auto-login and returns to it. Pushed by the user centre after a plain create().
class registeredViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    // Fields of a request's query after its "type", in order; each value is escaped on its own.
    using QueryFields = std::vector<std::pair<std::string, std::optional<std::string>>>;

    static constexpr int phoneTag = 10;
    static constexpr int codeTag = 11;
    static constexpr int passwordTag = 12;
    static constexpr int codeButtonTag = 20;
    static constexpr int nextButtonTag = 21;
    static constexpr int registerButtonTag = 22;

    explicit registeredViewController(CreateKey key);
    ~registeredViewController() override;
    static std::shared_ptr<registeredViewController> create();

    // "register" or "forgetpassword".
    const std::string& RequstType() const { return m_RequstType; }
    void setRequstType(std::string type) { m_RequstType = std::move(type); }
    // "yes" when the opener hid the tab bar before pushing.
    const std::optional<std::string>& IswhenbackHidden() const { return m_IswhenbackHidden; }
    void setIswhenbackHidden(std::optional<std::string> hidden) { m_IswhenbackHidden = std::move(hidden); }

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    void enterbuttonclik(ui::Control& sender);
    void activityshow(ui::Control& sender);
    void settitle();
    void goback();
    void dismissKeyBoard();
    // One synchronous GET of "serveripaddress" followed by "type=<type>" and the fields; the reply text, or
    // nothing without a reply. The address may carry the password, so it is never logged.
    std::optional<std::string> requstdate(std::string_view type, const QueryFields& two);
    // The reply read as JSON; nothing when there is no reply or it is not JSON.
    static std::optional<foundation::Value> parserjson(const std::optional<std::string>& reply);

    // The phone field's text when the server confirmed sending a code; absent before.
    const std::optional<std::string>& PhonenumberContent() const { return m_PhonenumberContent; }
    int time() const { return m_time; }
    std::shared_ptr<ui::View> OnestepView() const { return m_OnestepView.lock(); }
    std::shared_ptr<ui::View> LaststepView() const { return m_LaststepView.lock(); }

    bool textFieldShouldReturn(ui::TextField& textField) override;

private:
    bool isReset() const { return m_RequstType == "forgetpassword"; }
    void buildOnestep(double headerHeight, double areaHeight);
    void buildLaststep(double headerHeight, double areaHeight, bool tall);
    void requestCode();
    void verifyCode();
    void setPassword();
    void showCountdown();
    void showTabBar();
    void popSelf();

    std::string m_RequstType;
    std::optional<std::string> m_IswhenbackHidden;
    std::weak_ptr<YRKNavbar> m_Navbar;
    std::weak_ptr<ui::View> m_OnestepView;
    std::weak_ptr<ui::View> m_LaststepView;
    std::weak_ptr<ui::TextField> m_Phonefiled;
    std::weak_ptr<ui::TextField> m_Codefiled;
    std::weak_ptr<ui::TextField> m_Passwordfiled;
    std::weak_ptr<ui::Button> m_codeButton;
    std::weak_ptr<ui::Label> m_PhonenumberLabel;
    std::weak_ptr<ui::Label> m_buttontitlelabel;
    std::optional<std::string> m_PhonenumberContent;
    int m_time = 0;
};
