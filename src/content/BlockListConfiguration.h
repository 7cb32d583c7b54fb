#pragma once

#include "content/BlockRowCell.h"

#include <optional>
#include <string>

// The five block lists: one engine, these differences.
enum class BlockListKind { RQNews, GNNewList, RQProduct, GNPdcList, GNPdc };
enum class BlockFamily { News, Products };
enum class ProbeHost { A, B };
enum class DetailTitle { Title, BlockNameDetail };
enum class Page1Thread { Background, Main };
enum class BackButtonRule { Always, UnlessProductHome };
enum class HeaderTitleRule { Label, LogoOnProductHome };
enum class RowKindRule { ListFlag, RowFlag };
enum class RowHeightRule { NewsBanner, ByM, Products };

struct BlockListConfiguration {
    BlockListKind kind;
    BlockFamily family;

    // Row taps.
    BlockListKind subBlockOpens;
    bool subBlockSetsM;
    DetailTitle detailTitle;
    bool detailStyletypeYes;

    // Loads.
    ProbeHost probeHost;
    const char* offlineText;
    // "plan" or "product": the list cache file is "<prefix><block id>.plist" under Documents.
    const char* cacheFilePrefix;
    // True: "newCount<block id>"; false: the one "proPageCount" of every product list.
    bool rowCountPerBlock;
    bool flagFromRow0;
    Page1Thread changedCheckLoad;
    bool page1Reloads;
    bool endTestAfterRefresh;

    // Header and table.
    BackButtonRule backButton;
    HeaderTitleRule headerTitle;
    bool backSelectsFirstTab;
    // The type of navigation entry 0 that gives tags 1000/1001 and the first-tab layout shift; none for sub-lists.
    std::optional<std::string> firstTabType;
    bool blueHeaderBacking;

    // Rows.
    const char* reuseIdentifier;
    RowKindRule rowKind;
    RowHeightRule rowHeights;
    BlockRowLayout subBlockLayout;
    BlockRowLayout itemLayout;

    static const BlockListConfiguration& forKind(BlockListKind kind);

    std::string cacheFileName(const std::string& blockId) const;
    std::string rowCountKey(const std::string& blockId) const;
    const char* listType() const { return family == BlockFamily::News ? "AppNewBlocks" : "AppProductsBlocks"; }
};
