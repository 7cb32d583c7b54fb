#pragma once

#include "platform/foundation/Value.h"
#include "shell/DemoHttpServer.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace shell {

// The demo's user service for its one account (user/account.json in the demo folder: phone number, password,
// user id, nickname and the other login fields): the login through the JSON API, and under /user the nickname
// change, the avatar upload and the avatar pictures. A new nickname or avatar lasts for the run, so the next
// login shows it. Registration and password reset through the JSON API add an account or change a password for
// the run; their SMS code is always `demoCode`. Thread-safe.
class DemoUserService {
public:
    // `host` is "127.0.0.1:PORT", the address the avatar addresses name.
    DemoUserService(std::filesystem::path folder, std::string host);

    static constexpr std::string_view demoCode = "123456";

    // Whether the JSON API request of this type is the service's.
    static bool answersType(std::string_view type);
    // type=userLogin with "phoneNum" and "password", or one of the registration types: MessageAuthenticationCode
    // and userRegister (with "types" 1 and 2 for a reset), VerificationCode.
    DemoHttpReply api(const std::map<std::string, std::string>& fields);
    // A request below /user: "Default.aspx" with type=UserManageNickModify or type=UserHeadIco, or an avatar.
    DemoHttpReply answer(std::string_view path, const std::map<std::string, std::string>& fields,
        const std::map<std::string, std::string>& files);

private:
    // A registered account, or the demo account with a reset password.
    struct Registered {
        std::string password;
        std::string userId;
    };

    DemoHttpReply login(const std::map<std::string, std::string>& fields);
    DemoHttpReply sendCode(const std::map<std::string, std::string>& fields);
    DemoHttpReply verifyCode(const std::map<std::string, std::string>& fields);
    DemoHttpReply setPassword(const std::map<std::string, std::string>& fields);
    bool isKnown(const std::string& phone) const;
    DemoHttpReply changeNickname(const std::map<std::string, std::string>& fields);
    DemoHttpReply uploadAvatar(const std::map<std::string, std::string>& fields, const std::map<std::string, std::string>& files);
    DemoHttpReply avatar(std::string_view name);
    bool isTheAccount(const std::map<std::string, std::string>& fields) const;
    std::string avatarAddress() const;

    std::filesystem::path m_folder;
    std::string m_host;
    std::mutex m_mutex;
    foundation::Value m_account;
    std::optional<std::string> m_nickName;
    std::string m_uploadedAvatar;
    int m_avatarVersion = 0;
    std::map<std::string, Registered> m_registered;
    // Numbers a code was sent to, and those whose code was verified since.
    std::set<std::string> m_codesSent;
    std::set<std::string> m_verified;
};

}
