/*
 * Holds one constant configuration per block-list kind, in the same order as the BlockListKind
 * enumerators, so that forKind can index the table by the enumerator's value. It also builds each
 * block's cache file name, escaping the characters of the server's block id that could lead the
 * name out of its directory. It also picks the user-defaults key under which the row count is
 * stored.
 */
#include "content/BlockListConfiguration.h"

#include <cassert>
#include <cstdio>

namespace {

// Entry order must match BlockListKind, because forKind indexes by the enumerator and its assert
// catches a mismatch only in builds without NDEBUG. The two news kinds keep one row count per
// block. The three product kinds share the single proPageCount key, so whichever product list
// loads page 1 last sets the count for all of them.
const BlockListConfiguration configurations[] = {
    {
        .kind = BlockListKind::RQNews,
        .family = BlockFamily::News,
        .subBlockOpens = BlockListKind::GNNewList,
        .subBlockSetsM = true,
        .detailTitle = DetailTitle::Title,
        .detailStyletypeYes = true,
        .probeHost = ProbeHost::B,
        .offlineText = "请检查网络是否畅通",
        .cacheFilePrefix = "plan",
        .rowCountPerBlock = true,
        .flagFromRow0 = true,
        .changedCheckLoad = Page1Thread::Background,
        .page1Reloads = true,
        .endTestAfterRefresh = false,
        .backButton = BackButtonRule::Always,
        .headerTitle = HeaderTitleRule::Label,
        .backSelectsFirstTab = true,
        .firstTabType = "news",
        .blueHeaderBacking = false,
        .reuseIdentifier = "Cell",
        .rowKind = RowKindRule::ListFlag,
        .rowHeights = RowHeightRule::NewsBanner,
        .subBlockLayout = BlockRowLayout::NewsSubBlock,
        .itemLayout = BlockRowLayout::NewsItem,
    },
    {
        .kind = BlockListKind::GNNewList,
        .family = BlockFamily::News,
        .subBlockOpens = BlockListKind::GNNewList,
        .subBlockSetsM = false,
        .detailTitle = DetailTitle::BlockNameDetail,
        .detailStyletypeYes = false,
        .probeHost = ProbeHost::A,
        .offlineText = "请检查网络是否畅通",
        .cacheFilePrefix = "plan",
        .rowCountPerBlock = true,
        .flagFromRow0 = false,
        .changedCheckLoad = Page1Thread::Background,
        .page1Reloads = true,
        .endTestAfterRefresh = false,
        .backButton = BackButtonRule::Always,
        .headerTitle = HeaderTitleRule::Label,
        .backSelectsFirstTab = false,
        .firstTabType = std::nullopt,
        .blueHeaderBacking = true,
        .reuseIdentifier = "Cell",
        .rowKind = RowKindRule::RowFlag,
        .rowHeights = RowHeightRule::ByM,
        .subBlockLayout = BlockRowLayout::SubNewsSubBlock,
        .itemLayout = BlockRowLayout::SubNewsItem,
    },
    {
        .kind = BlockListKind::RQProduct,
        .family = BlockFamily::Products,
        .subBlockOpens = BlockListKind::GNPdcList,
        .subBlockSetsM = false,
        .detailTitle = DetailTitle::Title,
        .detailStyletypeYes = true,
        .probeHost = ProbeHost::B,
        .offlineText = "请检查网络是否通畅",
        .cacheFilePrefix = "product",
        .rowCountPerBlock = false,
        .flagFromRow0 = true,
        .changedCheckLoad = Page1Thread::Main,
        .page1Reloads = false,
        .endTestAfterRefresh = true,
        .backButton = BackButtonRule::UnlessProductHome,
        .headerTitle = HeaderTitleRule::LogoOnProductHome,
        .backSelectsFirstTab = true,
        .firstTabType = "produces",
        .blueHeaderBacking = false,
        .reuseIdentifier = "cell",
        .rowKind = RowKindRule::ListFlag,
        .rowHeights = RowHeightRule::Products,
        .subBlockLayout = BlockRowLayout::ProductSubBlock,
        .itemLayout = BlockRowLayout::ProductItemWithBadge,
    },
    {
        .kind = BlockListKind::GNPdcList,
        .family = BlockFamily::Products,
        .subBlockOpens = BlockListKind::GNPdc,
        .subBlockSetsM = false,
        .detailTitle = DetailTitle::Title,
        .detailStyletypeYes = false,
        .probeHost = ProbeHost::A,
        .offlineText = "请检查网络是否通畅",
        .cacheFilePrefix = "product",
        .rowCountPerBlock = false,
        .flagFromRow0 = true,
        .changedCheckLoad = Page1Thread::Main,
        .page1Reloads = false,
        .endTestAfterRefresh = true,
        .backButton = BackButtonRule::Always,
        .headerTitle = HeaderTitleRule::Label,
        .backSelectsFirstTab = false,
        .firstTabType = std::nullopt,
        .blueHeaderBacking = false,
        .reuseIdentifier = "cell",
        .rowKind = RowKindRule::ListFlag,
        .rowHeights = RowHeightRule::Products,
        .subBlockLayout = BlockRowLayout::ProductSubBlock,
        .itemLayout = BlockRowLayout::ProductItem,
    },
    {
        .kind = BlockListKind::GNPdc,
        .family = BlockFamily::Products,
        .subBlockOpens = BlockListKind::GNPdcList,
        .subBlockSetsM = false,
        .detailTitle = DetailTitle::BlockNameDetail,
        .detailStyletypeYes = false,
        .probeHost = ProbeHost::B,
        .offlineText = "请检查网络是否通畅",
        .cacheFilePrefix = "product",
        .rowCountPerBlock = false,
        .flagFromRow0 = true,
        .changedCheckLoad = Page1Thread::Main,
        .page1Reloads = false,
        .endTestAfterRefresh = true,
        .backButton = BackButtonRule::Always,
        .headerTitle = HeaderTitleRule::Label,
        .backSelectsFirstTab = false,
        .firstTabType = std::nullopt,
        .blueHeaderBacking = false,
        .reuseIdentifier = "cell",
        .rowKind = RowKindRule::ListFlag,
        .rowHeights = RowHeightRule::Products,
        .subBlockLayout = BlockRowLayout::ProductSubBlock,
        .itemLayout = BlockRowLayout::ProductItem,
    },
};

// A block id comes from the server; it names a file, so it must not reach outside Documents.
std::string fileSafe(const std::string& text)
{
    // Every byte is copied except slash, backslash, percent, control bytes and DEL. Those become a
    // percent sign and two upper-case hex digits, so "a/b" becomes "a%2Fb". Because the percent
    // sign is escaped too, two different ids never give the same name.
    std::string out;
    // Using unsigned char makes bytes of 0x80 and above, such as UTF-8 text, compare as large
    // values, so they pass unchanged instead of counting as below 0x20.
    for (unsigned char c : text) {
        if (c == '/' || c == '\\' || c == '%' || c < 0x20 || c == 0x7f) {
            // Four bytes hold the percent sign, two hex digits and the terminating zero.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}

const BlockListConfiguration& BlockListConfiguration::forKind(BlockListKind kind)
{
    // kind must be one of the five enumerators; its value is the array index.
    const auto& configuration = configurations[static_cast<int>(kind)];
    assert(configuration.kind == kind);
    return configuration;
}

std::string BlockListConfiguration::cacheFileName(const std::string& blockId) const
{
    // For block id "12", a news list gives "plan12.plist" and a product list "product12.plist".
    return cacheFilePrefix + fileSafe(blockId) + ".plist";
}

std::string BlockListConfiguration::rowCountKey(const std::string& blockId) const
{
    // The id is not escaped here because it only forms a user-defaults key, never a file name.
    return rowCountPerBlock ? "newCount" + blockId : "proPageCount";
}
