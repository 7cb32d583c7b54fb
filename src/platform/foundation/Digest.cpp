/*
 * Computes MD5 as lower-case hex and converts between bytes and unwrapped Base64 through OpenSSL's
 * EVP calls. Decoding checks the text's shape itself before OpenSSL sees it, because OpenSSL's
 * decoder is laxer than the header promises.
 */
#include "platform/foundation/Digest.h"

#include <openssl/evp.h>

#include <memory>

namespace foundation {

namespace {

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string encode(const unsigned char* bytes, std::size_t size)
{
    // Four characters per started group of three bytes: 5 bytes give 4 * (7 / 3) = 8 characters.
    std::string out(4 * ((size + 2) / 3), '\0');
    if (size == 0)
        return out;
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

} // namespace

std::string md5Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    // MD5 gives 16 bytes, and each is split into its high and low nibble: 0xA7 becomes "a7".
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

std::string base64Encode(std::string_view bytes)
{
    return encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string base64Encode(const Data& bytes)
{
    return encode(bytes.data(), bytes.size());
}

std::optional<Data> base64Decode(std::string_view text)
{
    // EVP_DecodeBlock skips white space and ignores misplaced padding, so check the shape first.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // Up to two trailing '=' count as padding; a '=' anywhere earlier fails the character check
    // below.
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Character(text[i]))
            return std::nullopt;
    }
    Data out(text.size() / 4 * 3);
    if (text.empty())
        return out;
    const int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0)
        return std::nullopt;
    // The decoder counts padded positions as output bytes, so they are taken off: "QQ==" decodes
    // to 3 bytes, of which 1 is kept.
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

} // namespace foundation
