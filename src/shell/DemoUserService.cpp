#include "shell/DemoUserService.h"

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/Sandbox.h"

namespace shell {

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n";
// Larger pictures are refused rather than kept in memory.
constexpr std::size_t largestAvatar = 4 * 1024 * 1024;

std::string field(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

DemoHttpReply json(const Value& value, int status = 200)
{
    return { status, "application/json; charset=utf-8", foundation::toJson(value) };
}

// The service's answers carry their outcome as the "Text" of the first element of "error".
DemoHttpReply outcome(std::string text, int status = 200)
{
    return json(Dictionary { { "error", Array { Dictionary { { "Text", std::move(text) } } } } }, status);
}

DemoHttpReply notFound()
{
    return { 404, "text/plain; charset=utf-8", "Not Found" };
}

}

DemoUserService::DemoUserService(std::filesystem::path folder, std::string host)
    : m_folder(std::move(folder))
    , m_host(std::move(host))
{
    const auto text = foundation::Sandbox::readTextFile(m_folder / "account.json");
    const auto parsed = text ? foundation::JsonReader::parse(*text) : std::nullopt;
    if (parsed && parsed->isDictionary())
        m_account = *parsed;
}

bool DemoUserService::isTheAccount(const std::map<std::string, std::string>& fields) const
{
    return m_account.isDictionary() && field(fields, "user_id") == foundation::describe(m_account["UserID"]);
}

std::string DemoUserService::avatarAddress() const
{
    return "http://" + m_host + "/user/avatar/" + std::to_string(m_avatarVersion) + ".png";
}

DemoHttpReply DemoUserService::login(const std::map<std::string, std::string>& fields)
{
    std::lock_guard lock(m_mutex);
    const std::string phone = m_account["phoneNum"].textOr("");
    const std::string password = m_account["password"].textOr("");
    if (phone.empty() || field(fields, "phoneNum") != phone || field(fields, "password") != password)
        return outcome("手机号或密码错误");
    Dictionary user {
        { "Text", "登录成功" },
        { "nickName", m_nickName ? Value(*m_nickName) : m_account["nickName"] },
        { "userHeadImg", avatarAddress() },
    };
    for (const char* key : { "UserID", "SentCost", "ExpressName", "ExpressID", "SentTime" })
        user.set(key, m_account[key]);
    return json(Dictionary { { "error", Array { Value(std::move(user)) } } });
}

DemoHttpReply DemoUserService::answer(std::string_view path, const std::map<std::string, std::string>& fields,
    const std::map<std::string, std::string>& files)
{
    if (path == "/user/Default.aspx") {
        const std::string type = field(fields, "type");
        if (type == "UserManageNickModify")
            return changeNickname(fields);
        if (type == "UserHeadIco")
            return uploadAvatar(fields, files);
        return outcome("Fail", 404);
    }
    constexpr std::string_view avatars = "/user/avatar/";
    if (path.starts_with(avatars))
        return avatar(path.substr(avatars.size()));
    return notFound();
}

DemoHttpReply DemoUserService::changeNickname(const std::map<std::string, std::string>& fields)
{
    std::lock_guard lock(m_mutex);
    const std::string nickname = field(fields, "Nickname");
    if (!isTheAccount(fields) || nickname.empty())
        return outcome("Fail");
    m_nickName = nickname;
    return outcome("Success");
}

DemoHttpReply DemoUserService::uploadAvatar(const std::map<std::string, std::string>& fields, const std::map<std::string, std::string>& files)
{
    std::lock_guard lock(m_mutex);
    const auto picture = files.find("headimage");
    if (!isTheAccount(fields) || picture == files.end() || !picture->second.starts_with(pngSignature)
        || picture->second.size() > largestAvatar)
        return outcome("Fail", 400);
    m_uploadedAvatar = picture->second;
    ++m_avatarVersion;
    return outcome("Success");
}

DemoHttpReply DemoUserService::avatar(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    if (name != std::to_string(m_avatarVersion) + ".png")
        return notFound();
    if (m_avatarVersion > 0)
        return { 200, "image/png", m_uploadedAvatar };
    const auto bytes = foundation::Sandbox::readTextFile(m_folder / "avatar.png");
    return bytes ? DemoHttpReply { 200, "image/png", *bytes } : notFound();
}

}
