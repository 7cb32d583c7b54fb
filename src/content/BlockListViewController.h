#pragma once

#include "app/RequestDeadline.h"
#include "content/BlockListConfiguration.h"
#include "content/ListCacheReader.h"
#include "platform/foundation/Value.h"
#include "platform/kits/PullToRefreshTableDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BlockRowCell;
class RQJson;
namespace kits {
class PullToRefreshTable;
}

// A paged block list with a disk cache of its first page: refreshes on opening and on every pull-down (after
// asking the server whether anything changed), appends the next page on every pull-up, and opens a tapped row
// (a sub-block in the next list, an item in the detail page). The five list classes are this engine with their
// configurations. Main thread, except the page-1 loads it sends to a background thread.
class BlockListViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public kits::PullToRefreshTableDelegate,
                                public ui::GestureRecognizerDelegate {
public:
    BlockListViewController(CreateKey key, const BlockListConfiguration& configuration, std::string URLString,
        std::string planId, int otherId, std::string titile);
    ~BlockListViewController() override;

    // A list of `kind`, as initWithString:planId:otherId:titile: makes it.
    static std::shared_ptr<BlockListViewController> createList(BlockListKind kind, std::string URLString,
        std::string planId, int otherId, std::string titile);

    // Run-wide appearance counters of the first-tab layout shift back to zero, as at a new launch. For tests.
    static void resetAppearanceCounts();

    const BlockListConfiguration& configuration() const { return m_configuration; }

    const std::string& URLString() const { return m_URLString; }
    const std::string& aID() const { return m_aID; }
    int otherId() const { return m_otherId; }
    const std::string& titileLab() const { return m_titileLab; }
    const foundation::Array& Stitle() const { return m_Stitle; }
    const std::string& flag() const { return m_flag; }
    const foundation::Value& aUpdataTime() const { return m_aUpdataTime; }
    int page() const { return m_page; }
    int pageNum() const { return m_pageNum; }
    bool refreshing() const { return m_refreshing; }
    const std::shared_ptr<kits::PullToRefreshTable>& aTableView() const { return m_aTableView; }
    int m() const { return m_m; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Starts a refresh of the table as a pull-down would, with `page` back at 0.
    void juhua();
    // One refresh (after a pull-down) or one next-page step (after a pull-up).
    void loadData();
    // The page-1 load on the calling thread, bounded by `deadline`; the rows reach the screen on the main thread.
    void returnCon(const RequestDeadline& deadline = RequestDeadline::standard());
    // The back button.
    void goUpView();
    void tap(ui::GestureRecognizer& recognizer);

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    void pullDownStarted(kits::PullToRefreshTable&) override;
    void pullUpStarted(kits::PullToRefreshTable&) override;

protected:
    void setM(int m) { m_m = m; }

private:
    // What a page-1 load brings: nothing when the reply could not be read.
    struct Page1 {
        foundation::Array rows;
        foundation::Value count;
    };
    struct Sources {
        std::shared_ptr<RQJson> json;
        std::string URLString;
        std::string aID;
        std::filesystem::path cachePath;
        std::string cacheKey;
    };

    void buildHeader();
    void buildTable(double top);
    void readCacheAtOpening();
    // The rows of the list cache again, after a change check found nothing new.
    void takeCacheAgain();
    std::optional<foundation::Array> readCache();
    std::filesystem::path cachePath() const;
    std::shared_ptr<RQJson> fetcher();
    Sources sources();
    static std::optional<Page1> fetchPage1(const BlockListConfiguration& configuration, const Sources& sources,
        const RequestDeadline& deadline);
    void takePage1(const Page1& page1, bool reload);
    // A page 1 from the background, which may arrive after the list has moved on.
    void takeLatePage1(const Page1& page1);
    void startBackgroundPage1();
    bool probe();
    void finishStep(bool reload);
    void setPageNumFromCount(const foundation::Value& count);
    void openRow(std::size_t index);
    std::shared_ptr<BlockRowCell> rowView(ui::TableView& tableView, BlockRowLayout layout);
    bool isSubBlockList() const { return m_flag == "1"; }

    const BlockListConfiguration& m_configuration;
    std::string m_URLString;
    std::string m_aID;
    int m_otherId = 0;
    std::string m_titileLab;
    foundation::Array m_Stitle;
    std::string m_flag;
    foundation::Value m_aUpdataTime;
    int m_page = 0;
    int m_pageNum = 0;
    bool m_refreshing = false;
    std::shared_ptr<kits::PullToRefreshTable> m_aTableView;
    int m_m = 0;
    // The product lists' one fetcher, made when the view loads.
    std::shared_ptr<RQJson> m_json;
    std::string m_noPictureAddress;
    // Row views taken from the reuse queue that were built for the other kind, kept for a row of their kind.
    std::vector<std::shared_ptr<BlockRowCell>> m_spareRowViews;
    ListCacheReader m_cacheReader;
    // Whether the rows shown are still just as m_cacheReader read them.
    bool m_rowsAsRead = false;
};
