#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// The layouts of block-list rows. A row view is built for one layout and only ever filled as that layout.
enum class BlockRowLayout {
    NewsSubBlock, // title only, on the news background
    NewsItem, // banner on row 0, else title on the news background, top badge, media marks
    SubNewsSubBlock, // picture, title and abstract
    SubNewsItem, // banner and caption on row 0, else title on the news background
    ProductSubBlock, // picture, title and abstract
    ProductItem, // picture, title, prices and abstract
    ProductItemWithBadge, // the same with the top badge and its title frames
};

// A block-list row view: its subviews are made once, for its layout, and refilled by tag for each row shown.
class BlockRowCell : public ui::TableViewCell {
public:
    BlockRowCell(CreateKey key, BlockRowLayout layout, std::string reuseIdentifier);
    static std::shared_ptr<BlockRowCell> create(BlockRowLayout layout, std::string reuseIdentifier);

    BlockRowLayout layout() const { return m_layout; }

    // Shows `row` (a block row dictionary) as row `index` of its list; `noPictureAddress` counts as no picture.
    void fill(const foundation::Value& row, int index, const std::string& noPictureAddress);

    // The three price texts of a product row and whether the full price is struck through.
    struct Prices {
        std::string full;
        std::string current;
        std::string discount;
        bool struck = false;
    };
    static Prices pricesFor(const foundation::Value& price, const foundation::Value& discountPrice);

private:
    void build();
    void fillNewsSubBlock(const foundation::Value& row);
    void fillNewsItem(const foundation::Value& row, int index, const std::string& noPictureAddress);
    void fillSubNewsItem(const foundation::Value& row, int index, const std::string& noPictureAddress);
    void fillPictureSubBlock(const foundation::Value& row, int scale);
    void fillProductItem(const foundation::Value& row, const std::string& noPictureAddress);
    void showBadge(bool shown);

    BlockRowLayout m_layout;
    // The top badge carries no tag, so the row view keeps it; it shows only while the row is pinned.
    std::shared_ptr<ui::ImageView> m_badge;
};
