#pragma once

#include "content/PWFocusImageFrameDelegate.h"
#include "content/PWFocusImageItem.h"
#include "navigation/EntryScreen.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class PWFocusImageFrame;
namespace ui {
class TableView;
}

// The home screen of a "firstpage" entry: a header with the logo and the settings button, a carousel of one news
// block as the header of a list of the navigation entries after the fifth. The carousel rows load on a background
// thread (from the server, or from their cache when the server's host is unreachable). Main thread otherwise.
class RQIndexViewController : public ui::ViewController,
                              public PWFocusImageFrameDelegate,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::AlertViewDelegate {
public:
    using ViewController::ViewController;
    static std::shared_ptr<RQIndexViewController> create() { return make<RQIndexViewController>(); }

    // The run-wide appearance counter of the first-tab layout back to zero, as at a new launch. For tests.
    static void resetAppearanceCount();

    const foundation::Array& pptArray() const { return m_pptArray; }
    const foundation::Array& pptNewsArray() const { return m_pptNewsArray; }
    const std::vector<PWFocusImageItem>& itemArray() const { return m_itemArray; }
    const foundation::Array& conArray() const { return m_conArray; }
    std::shared_ptr<ui::TableView> aTableView() const { return m_aTableView.lock(); }
    const std::shared_ptr<PWFocusImageFrame>& imageFrame() const { return m_imageFrame; }
    const std::string& strTel() const { return m_strTel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // A new carousel from `itemArray` as the table's header.
    void PPTShow();
    // The 6-second check: warns when no carousel row has arrived.
    void EnterTheProgram();
    // Opens the settings menu beside the screen.
    void rightShow();

    void foucusImageFrame(PWFocusImageFrame& imageFrame, const PWFocusImageItem& item) override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

private:
    struct Carousel {
        foundation::Array rows;
        foundation::Array ids;
        std::vector<PWFocusImageItem> items;
    };
    // Loads the carousel rows (from the server, or from the cache when its host is unreachable) and builds the
    // items; runs on a background thread.
    static Carousel NetWorkPPT(const foundation::Value& settings, const foundation::Array& entries);
    void takeCarousel(Carousel carousel);
    void buildHeader(double height);
    void fillEntryCell(ui::TableViewCell& cell, const foundation::Value& entry);

    foundation::Array m_pptArray;
    foundation::Array m_pptNewsArray;
    std::vector<PWFocusImageItem> m_itemArray;
    foundation::Array m_conArray;
    std::weak_ptr<ui::TableView> m_aTableView;
    // Held, since the first carousel is made before the table that shows it.
    std::shared_ptr<PWFocusImageFrame> m_imageFrame;
    std::string m_strTel;
    foundation::Timer m_checkTimer;
};
