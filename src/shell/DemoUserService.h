#pragma once

#include "platform/foundation/Value.h"
#include "shell/DemoHttpServer.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The demo's user service for its one account (user/account.json in the demo folder: phone number, password,
// user id, nickname and the other login fields): the login through the JSON API, and under /user the nickname
// change, the avatar upload and the avatar pictures. A new nickname or avatar lasts for the run, so the next
// login shows it. Thread-safe.
class DemoUserService {
public:
    // `host` is "127.0.0.1:PORT", the address the avatar addresses name.
    DemoUserService(std::filesystem::path folder, std::string host);

    // type=userLogin with "phoneNum" and "password".
    DemoHttpReply login(const std::map<std::string, std::string>& fields);
    // A request below /user: "Default.aspx" with type=UserManageNickModify or type=UserHeadIco, or an avatar.
    DemoHttpReply answer(std::string_view path, const std::map<std::string, std::string>& fields,
        const std::map<std::string, std::string>& files);

private:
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
};

}
