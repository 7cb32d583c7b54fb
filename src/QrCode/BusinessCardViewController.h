#pragma once

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class YRKNavbar;

// The business card read from a scanned code: name, mobile number, QQ number and e-mail, and a button that saves
// name, mobile number and e-mail as a new contact after a confirmation. The four texts are set before the view
// loads. Main thread; the save itself may run on the address book's answer thread.
class BusinessCardViewController : public ui::ViewController,
                                   public ui::AlertViewDelegate,
                                   public ui::GestureRecognizerDelegate {
public:
    explicit BusinessCardViewController(CreateKey key);
    static std::shared_ptr<BusinessCardViewController> create();

    void viewDidLoad() override;
    void initView();

    // The header's back button: pops the screen.
    void goBack();
    // The save button: asks first.
    void NewContacts();
    // "确定" (index 1) saves, from iOS 6 on once the address book allows it.
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    // Adds the card as a new contact: first name, the mobile number and the work e-mail; false when not saved.
    bool saveContactToAddressBook() const;
    // The pan recogniser's action; it only keeps horizontal drags from the side menu.
    void tap();

    const std::string& strName() const { return m_strName; }
    void setStrName(std::string text) { m_strName = std::move(text); }
    const std::string& strTelp() const { return m_strTelp; }
    void setStrTelp(std::string text) { m_strTelp = std::move(text); }
    const std::string& stremails() const { return m_stremails; }
    void setStremails(std::string text) { m_stremails = std::move(text); }
    const std::string& strQQ() const { return m_strQQ; }
    void setStrQQ(std::string text) { m_strQQ = std::move(text); }
    const std::shared_ptr<YRKNavbar>& navBar() const { return m_navBar; }

private:
    // The save itself, on copies, so that the answer thread never holds the screen.
    static bool saveContact(const std::string& name, const std::string& mobile, const std::string& email);

    std::string m_strName;
    std::string m_strTelp;
    std::string m_stremails;
    std::string m_strQQ;
    std::shared_ptr<YRKNavbar> m_navBar;
};
