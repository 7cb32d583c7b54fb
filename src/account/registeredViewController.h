#pragma once

#include "platform/ui/ViewController.h"

#include <optional>
#include <string>

// Registration of a new account or reset of a forgotten password; for now a plain screen that keeps what its
// opener gave it.
class registeredViewController : public ui::ViewController {
public:
    explicit registeredViewController(CreateKey key)
        : ViewController(key)
    {
    }
    static std::shared_ptr<registeredViewController> create() { return make<registeredViewController>(); }

    // "register" or "forgetpassword".
    const std::string& RequstType() const { return m_RequstType; }
    void setRequstType(std::string type) { m_RequstType = std::move(type); }
    // "yes" when the opener hid the tab bar before pushing.
    const std::optional<std::string>& IswhenbackHidden() const { return m_IswhenbackHidden; }
    void setIswhenbackHidden(std::optional<std::string> hidden) { m_IswhenbackHidden = std::move(hidden); }

private:
    std::string m_RequstType;
    std::optional<std::string> m_IswhenbackHidden;
};
