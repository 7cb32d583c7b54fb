#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class GestureRecognizer;
class TableView;
}

// The favourites list of the current user: the news and product records stored from the detail page, under the
// "username" of their storing. Every table callback reads the store again, so a row always stands for the same
// key of the same dictionary; a row reopens its detail page, and a long press or a swipe deletes it. Made with a
// plain create() by the user centre.
class YRKCollectViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::AlertViewDelegate {
public:
    static constexpr double rowHeight = 65;

    explicit YRKCollectViewController(CreateKey key);
    static std::shared_ptr<YRKCollectViewController> create();

    void viewDidLoad() override;

    void goUpView();
    void longPressToDo(ui::GestureRecognizer& recognizer);

    std::shared_ptr<ui::TableView> aTableView() const { return _aTableView.lock(); }

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

private:
    void buildHeader(double top);
    // The row id at `row` of the current user's favourites, in the store's key order; nothing past the end.
    std::optional<std::string> keyAt(int row) const;
    void fillNews(ui::TableViewCell& cell, const foundation::Value& record);
    void fillProduct(ui::TableViewCell& cell, const foundation::Value& record);
    void deleteRow(int row);
    void shadeRow(int row, double white);

    std::weak_ptr<ui::TableView> _aTableView;
    // The kind of the row filled last.
    std::string flag;
    // The row a long press asked to delete.
    int m_pressedRow = -1;
};
