/*
 * Shows the current user's favourites as a table of fixed-height rows built from tagged subviews,
 * each filled as a news or a product record. Every callback finds its row's record through keyAt,
 * which reads the "collect" default again and takes the key at that row's position. Count, fill,
 * tap and delete therefore agree for as long as the store is unchanged. A tap pushes a detail page
 * for the record. A long press shades the row and asks through an alert; the alert's answer, or a
 * swipe delete, removes the key, writes the whole store back and reloads the table.
 */
#include "content/YRKCollectViewController.h"

#include "app/AppDelegate.h"
#include "app/ScreenSupport.h"
#include "content/BlockRowCell.h"
#include "content/StrikeThroughLabel.h"
#include "navigation/HeaderBackButton.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageFiller.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "web/DetailPageAddress.h"
#include "web/RQNewsListViewController.h"

using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Image;
using graphics::Rect;

namespace {

// Shared by dequeue and makeRowView, so a reused cell is always a row built by makeRowView.
constexpr const char* cellIdentifier = "Cell";
constexpr const char* favouritesKey = "collect";

// The tags by which subview finds each piece of a row in fillNews and fillProduct; they must stay
// distinct within one content view.
enum Tag { TitleTag = 100, AbstractTag = 200, CurrentPriceTag = 2000, FullPriceTag = 3000, LineTag = 400, PictureTag = 500 };

// The owner of the favourites, as the detail page stores them: the "username" default, empty when absent.
std::string userName()
{
    return foundation::UserDefaults::standard().stringForKey("username").value_or("");
}

// The current user's favourites, read anew: absent when there is no store or no entry for the name.
Value favourites()
{
    // Indexing a missing store or a missing user gives something that is not a dictionary, which
    // is turned into the absent Value, so callers see either the user's dictionary or nothing.
    Value entry = foundation::UserDefaults::standard().objectForKey(favouritesKey)[userName()];
    return entry.isDictionary() ? entry : Value();
}

// Looks a tagged view up in the cell's content view as the type asked for and returns a reference,
// so the fill code can chain calls on it without null checks.
template<typename T>
T& subview(const ui::TableViewCell& cell, int tag)
{
    auto* view = cell.contentView()->viewWithTag<T>(tag);
    // Made with the row view, so a missing one is a programming error.
    if (!view)
        std::abort();
    return *view;
}

// Creates a transparent label of the given frame with a system font of `size` points, tags it and
// adds it to `parent`. The label is returned so the caller can set more on it.
std::shared_ptr<ui::Label> addLabel(ui::View& parent, int tag, const Rect& frame, double size)
{
    auto label = ui::Label::create(frame);
    label->setTag(tag);
    label->setFont(Font::systemFont(size));
    label->setBackgroundColor(Color::clear());
    parent.addSubview(label);
    return label;
}

// Builds one row: title, abstract, current-price and struck full-price labels, a separator line at
// y 64 of the 65-point row, and a picture on the left. The abstract and the price labels overlap,
// so fillNews and fillProduct each hide the ones their kind does not use.
std::shared_ptr<ui::TableViewCell> makeRowView()
{
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, cellIdentifier);
    auto& content = *cell->contentView();
    addLabel(content, TitleTag, { 80, 7, 230, 18 }, 15);
    addLabel(content, AbstractTag, { 80, 23, 230, 35 }, 12)->setNumberOfLines(0);
    addLabel(content, CurrentPriceTag, { 80, 37, 150, 15 }, 14)->setTextColor(Color::fromRGB(0.8398, 0.3789, 0.2344));

    auto full = StrikeThroughLabel::create({ 160, 37, 150, 15 });
    full->setTag(FullPriceTag);
    full->setFont(Font::systemFont(14));
    full->setBackgroundColor(Color::clear());
    full->setTextColor(Color::gray());
    // Only a starting value; fillProduct sets it again for each record from prices.struck.
    full->setStrikeThroughEnabled(true);
    content.addSubview(full);

    auto line = ui::ImageView::create({ 0, 64, 320, 2 });
    line->setTag(LineTag);
    content.addSubview(line);
    auto picture = ui::ImageView::create({ 5, 10, 62, 48 });
    picture->setTag(PictureTag);
    content.addSubview(picture);
    return cell;
}

}

YRKCollectViewController::YRKCollectViewController(CreateKey key)
    : ViewController(key)
{
}

std::shared_ptr<YRKCollectViewController> YRKCollectViewController::create()
{
    return make<YRKCollectViewController>();
}

void YRKCollectViewController::viewDidLoad()
{
    auto& root = *view();
    root.setBackgroundColor(Color::white());
    // On a new system the back button moves down 20 points and the table starts at 55 instead of
    // 35; a four-inch screen gives a taller table.
    bool isNew = ui::isNewIOS();
    bool tall = ui::isFourInch();
    buildHeader(isNew ? 20 : 0);

    // The data source, the delegate and the press handler hold the controller only weakly, so the
    // table does not keep it alive.
    auto weak = app::weakSelf(*this);
    auto table = ui::TableView::create({ 0, isNew ? 55.0 : 35.0, 320, tall ? 478.0 : 390.0 }, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(Color::fromWhite(235.0 / 255.0));
    table->setDataSource(weak);
    table->setDelegate(weak);
    // Once the controller is gone the lock fails and the press does nothing.
    auto press = ui::LongPressGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->longPressToDo(recognizer);
    });
    // The hold must last one second. longPressToDo acts only on the Began state, so one press asks
    // only once.
    press->setMinimumPressDuration(1.0);
    table->addGestureRecognizer(press);
    root.addSubview(table);
    // Kept weakly because the view hierarchy owns the table; aTableView() returns null once the
    // table is gone.
    _aTableView = table;

    auto pan = ui::PanGestureRecognizer::create([](ui::GestureRecognizer&) {
        foundation::Log::write("favourites: pan");
    });
    // The pan only swallows drags for the containers around; the table still sees its sideways swipe.
    pan->setCancelsTouchesInView(false);
    root.addGestureRecognizer(pan);
}

void YRKCollectViewController::buildHeader(double top)
{
    auto header = ui::View::create({ 0, 0, 320, 35 });
    auto picture = ui::ImageView::create({ 0, 0, 320, 35 });
    picture->setImage(Image::named("back.png"));
    header->addSubview(picture);

    auto title = ui::Label::create({ 110, 0, 100, 35 });
    title->setText("我的收藏");
    title->setFont(Font::systemFont(16));
    title->setTextColor(Color::white());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setBackgroundColor(Color::clear());
    header->addSubview(title);

    // The back button sits at `top` (20 or 0) and pops this controller.
    HeaderBackButton::add(*header, top)->addTarget(app::weakSelf(*this), &YRKCollectViewController::goUpView, ui::ControlEvent::TouchUpInside);

    view()->addSubview(header);
}

void YRKCollectViewController::goUpView()
{
    // Keeps the controller alive while popping drops the navigation stack's reference to it.
    auto protector = shared_from_this();
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

std::optional<std::string> YRKCollectViewController::keyAt(int row) const
{
    // The store's own (sorted) key order, the same for the count, the fill, the tap and the delete.
    Value mine = favourites();
    // The dictionary is indexed by position. A missing store, a negative row or a row past the end
    // gives no key: with keys a and b, row 1 gives b and row 2 gives nothing.
    const auto* entries = mine.dictionary();
    if (!entries || row < 0 || static_cast<std::size_t>(row) >= entries->size())
        return std::nullopt;
    return entries->at(static_cast<std::size_t>(row)).first;
}

int YRKCollectViewController::numberOfRowsInSection(ui::TableView&, int)
{
    Value mine = favourites();
    // The row count is the number of keys in the user's dictionary, or 0 when the user has none.
    return mine.dictionary() ? static_cast<int>(mine.dictionary()->size()) : 0;
}

double YRKCollectViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // Fixed, matching makeRowView's layout, whose separator line lies at y 64.
    return rowHeight;
}

std::shared_ptr<ui::TableViewCell> YRKCollectViewController::cellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(cellIdentifier);
    if (!cell)
        cell = makeRowView();
    // Set on every reuse, because shadeRow may have left a pressed cell darker.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->contentView()->setBackgroundColor(Color::fromWhite(0.94));

    // A row with no key (the store shrank since the rows were counted) is filled from an absent
    // record, which is not a product.
    auto key = keyAt(indexPath.row);
    Value record = key ? favourites()[*key] : Value();
    flag = foundation::describe(record["collectType"]);
    // A record of no known kind (one stored from a page opened by a push message holds only "id") shows as news.
    if (flag == "product")
        fillProduct(*cell, record);
    else
        fillNews(*cell, record);
    return cell;
}

void YRKCollectViewController::fillNews(ui::TableViewCell& cell, const Value& record)
{
    // Shows the abstract and hides both prices, undoing what a reused product row set.
    subview<ui::Label>(cell, AbstractTag).setHidden(false);
    subview<ui::Label>(cell, CurrentPriceTag).setHidden(true);
    subview<StrikeThroughLabel>(cell, FullPriceTag).setHidden(true);
    subview<ui::Label>(cell, TitleTag).setText(app::shownText(record["title"]));
    subview<ui::Label>(cell, AbstractTag).setText(app::shownText(record["abstract"]));
    subview<ui::ImageView>(cell, LineTag).setImage(Image::named("xw_lxx.png"));
    // The picture loads from the record's "imageurl", with tpwjz.png as the placeholder.
    ui::ImageFiller::shared().setImage(subview<ui::ImageView>(cell, PictureTag), app::shownText(record["imageurl"]),
        Image::named("tpwjz.png"));
}

void YRKCollectViewController::fillProduct(ui::TableViewCell& cell, const Value& record)
{
    subview<ui::Label>(cell, AbstractTag).setHidden(true);
    auto& current = subview<ui::Label>(cell, CurrentPriceTag);
    auto& full = subview<StrikeThroughLabel>(cell, FullPriceTag);
    current.setHidden(false);
    full.setHidden(false);
    subview<ui::Label>(cell, TitleTag).setText(app::shownText(record["title"]));

    // pricesFor gives the full-price text, the current-price text and whether the full price is
    // struck.
    auto prices = BlockRowCell::pricesFor(record["price"], record["discount_price"]);
    full.setText(prices.full);
    full.setStrikeThroughEnabled(prices.struck);
    // A discount_price of "-1" leaves the current-price label empty, so only the full price shows.
    bool discounted = foundation::describe(record["discount_price"]) != "-1";
    current.setText(discounted ? "现价:" + prices.current : std::string());

    subview<ui::ImageView>(cell, LineTag).setImage(Image::named("xw_lxx.png"));
    std::string address = app::shownText(record["imageurl"]);
    // An empty address, or one equal to the configured "nopictureaddress", gets the product
    // placeholder instead of the usual one.
    bool noPicture = address.empty() || address == app::shownText(app::settings()["nopictureaddress"]);
    ui::ImageFiller::shared().setImage(subview<ui::ImageView>(cell, PictureTag), address,
        Image::named(noPicture ? "product.png" : "tpwjz.png"));
}

void YRKCollectViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // The record is read again by key, so the detail opens with what is stored now.
    auto key = keyAt(indexPath.row);
    if (!key)
        return;
    Value record = favourites()[*key];
    Value config = app::settings();
    // Anything not stored as a product reopens as news, as its row shows.
    bool product = foundation::describe(record["collectType"]) == "product";
    std::string address = DetailPageAddress::forItem(config,
        product ? DetailPageAddress::Kind::Product : DetailPageAddress::Kind::News, record["id"]);
    // The detail gets the whole record; its title is the record's block_name followed by a fixed
    // suffix.
    auto detail = RQNewsListViewController::create(address, 1, record, foundation::describe(record["block_name"]) + "详情");
    detail->setStyletype("yes");
    if (auto* navigation = navigationController())
        navigation->pushViewController(detail, true);
}

void YRKCollectViewController::longPressToDo(ui::GestureRecognizer& recognizer)
{
    auto table = aTableView();
    // A press on empty space, or one after the table is gone, asks nothing.
    if (!table || recognizer.state() != ui::GestureRecognizerState::Began)
        return;
    auto indexPath = table->indexPathForRowAtPoint(recognizer.locationInView(table.get()));
    if (!indexPath)
        return;
    // Remembered for the alert's answer, which arrives later through clickedButtonAtIndex.
    m_pressedRow = indexPath->row;
    // Darkens the row while the alert asks; 0.94 is the normal shade that cellForRowAtIndexPath
    // sets and the cancel button restores.
    shadeRow(m_pressedRow, 0.85);
    ui::AlertView::create("温馨提示", "确定要删除所选内容", std::weak_ptr<ui::AlertViewDelegate>(app::weakSelf(*this)), "取消", { "确定" })
        ->show();
}

void YRKCollectViewController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex)
{
    auto protector = shared_from_this();
    // The pressed row is taken and reset to -1 before acting, so any later answer has no row:
    // shadeRow skips -1 and keyAt gives no key for it.
    int row = std::exchange(m_pressedRow, -1);
    // Index 0 is the cancel button and restores the shade; index 1 is the one other button and
    // deletes.
    if (buttonIndex == 0)
        shadeRow(row, 0.94);
    else if (buttonIndex == 1)
        deleteRow(row);
}

void YRKCollectViewController::shadeRow(int row, double white)
{
    auto table = aTableView();
    // When there is no table, the row is negative or the table gives no cell for the row, nothing
    // is shaded.
    auto cell = table && row >= 0 ? table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)) : nullptr;
    if (cell)
        cell->contentView()->setBackgroundColor(Color::fromWhite(white));
}

bool YRKCollectViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // Every row may be swiped to delete.
    return true;
}

std::string YRKCollectViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return "删除";
}

void YRKCollectViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
    const ui::IndexPath& indexPath)
{
    // Only the delete style removes a row; any other editing style does nothing.
    if (style == ui::TableViewCellEditingStyle::Delete)
        deleteRow(indexPath.row);
}

void YRKCollectViewController::deleteRow(int row)
{
    // The store may have changed since the row was shown; a row past the end deletes nothing.
    auto key = keyAt(row);
    if (!key)
        return;
    auto& defaults = foundation::UserDefaults::standard();
    Value mine = favourites();
    // Removes the key from a fresh copy of the user's dictionary.
    mine.mutableDictionary().remove(*key);
    Value all = defaults.objectForKey(favouritesKey);
    // The copy goes back under the user's name into the whole store, read again, so other users'
    // entries are kept.
    all.set(userName(), mine);
    defaults.setObject(all, favouritesKey);
    // The reload numbers the rows again from the new key order.
    if (auto table = aTableView())
        table->reloadData();
}
