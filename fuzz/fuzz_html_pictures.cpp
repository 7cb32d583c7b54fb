// Web pages: the pictures taken from a page, written back as a page of their own, are taken out the same.
#include "FuzzSupport.h"

#include "web/WebPictureList.h"

namespace {

// Escapes each of & " < > as an entity so that any value fits inside a double-quoted attribute and
// reads back as the same characters.
std::string attributeText(const std::string& value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto list = WebPictureList::fromHtml(std::string(bytesOf(data, size)));
    for (const auto& src : list.imgConArray)
        FUZZ_CHECK(!src.empty());
    for (const auto& title : list.titleArray)
        FUZZ_CHECK(!title.empty());

    // The page declares UTF-8, so the values are read back in the encoding they were written in.
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body>";
    // Sources and titles go on separate img elements, each with one attribute, so the second
    // reading must give back both lists in their order.
    for (const auto& src : list.imgConArray)
        page += "<img src=\"" + attributeText(src) + "\">";
    for (const auto& title : list.titleArray)
        page += "<img title=\"" + attributeText(title) + "\">";
    page += "</body></html>";
    auto again = WebPictureList::fromHtml(page);
    // Both lists must match exactly, duplicates and order included.
    FUZZ_CHECK(again.imgConArray == list.imgConArray);
    FUZZ_CHECK(again.titleArray == list.titleArray);
    return 0;
}
