#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// A vertical list of rows in sections, filled by a data source and steered by a delegate (both held weakly; the
// delegate is also the scroll view's delegate).
//
// Loading (reloadData, or the first layout after a data source was set): numberOfSectionsInTableView, then each
// section's numberOfRowsInSection, then per section its header height, footer height and row heights (an
// automatic height asks the section's title), then the content size; then cellForRowAtIndexPath and
// willDisplayCell for each visible row from top to bottom, then the visible section headers' and footers' views.
// Before the first load the table has no rows. Scrolling asks for the rows that come into view and puts the rows
// that leave into the reuse queue, so a table only ever makes the cells that fit on screen at once.
//
// Section header heights when the delegate leaves them automatic: grouped tables sectionHeaderHeight (10) for
// every section; plain tables sectionHeaderHeight (22) for a section with a title, else 0. Footers alike. Plain
// headers stay at the top while their section is in view. Cells span the full width in both styles.
//
// A tap on a row (a touch that ends without moving 10 points) highlights it, asks willSelectRowAtIndexPath,
// deselects the previous row (willDeselect, didDeselect), selects and calls didSelectRowAtIndexPath. A swipe of
// 30 points to the left over a row shows its delete confirmation button. Main thread only.
class TableView : public ScrollView {
public:
    TableView(CreateKey key, const graphics::Rect& frame, TableViewStyle style);
    ~TableView() override;
    static std::shared_ptr<TableView> create(const graphics::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    TableViewStyle style() const { return m_style; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_tableDelegate.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // Asks the data source again for everything; clears the selection.
    void reloadData();
    // Re-asks the given rows or sections; here the same as reloadData.
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);

    // Batched edits: between beginUpdates and endUpdates the table only notes them; endUpdates reloads and
    // asserts that the data source's new counts equal the old ones with the edits applied.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height) { m_sectionHeaderHeight = height; }
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height) { m_sectionFooterHeight = height; }

    // Above the first section and below the last, as tall as their own frames, as wide as the table.
    const ViewPtr& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(ViewPtr view);
    const ViewPtr& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(ViewPtr view);
    // Fills the table behind everything and does not scroll.
    const ViewPtr& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(ViewPtr view);

    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { m_separatorStyle = style; }
    const std::optional<graphics::Color>& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(std::optional<graphics::Color> color) { m_separatorColor = std::move(color); }

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool allows) { m_allowsSelectionDuringEditing = allows; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);

    // Geometry from the last load.
    int numberOfSections() const { return static_cast<int>(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    graphics::Rect rectForSection(int section) const;
    graphics::Rect rectForHeaderInSection(int section) const;
    graphics::Rect rectForFooterInSection(int section) const;
    graphics::Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    // The row under a point of the table's own (content) coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(graphics::Point point) const;
    std::vector<IndexPath> indexPathsForRowsInRect(const graphics::Rect& rect) const;
    // The row a visible cell shows; nullopt for any other cell.
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // The visible cell of the row, or nullptr when the row is not on screen.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // The header or footer view on screen for the section, or nullptr.
    View* headerViewForSection(int section) const;
    View* footerViewForSection(int section) const;

    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    // No delegate calls, as the platform's; nullopt clears the selection.
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // A cell from the reuse queue after its prepareForReuse, or nullptr when none waits.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    // Swipe to delete: when the data source can edit the row and the delegate's editing style for it is Delete,
    // shows a button titled by titleForDeleteConfirmationButtonForRowAtIndexPath on the row's cell (scrolling it
    // into view); tapping that button calls confirmDelete.
    void beginSwipeToDelete(const IndexPath& indexPath);
    // Hides the button and calls the data source's commitEditingStyle with Delete, then didEndEditingRowAtIndexPath.
    void confirmDelete(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathShowingDeleteConfirmation() const { return m_deleteConfirmation; }
    void hideDeleteConfirmation();

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void contentOffsetDidChange() override;
    bool shouldBeginDragging(graphics::Point translation) const override;

private:
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        // Row tops relative to the end of the header; one more entry than rows, the last being the rows' end.
        std::vector<double> rowOffsets { 0 };
        std::string headerTitle;
        std::string footerTitle;
        int firstRow = 0; // index of the section's first row among all rows

        int rows() const { return static_cast<int>(rowOffsets.size()) - 1; }
        double rowsTop() const { return top + headerHeight; }
        double height() const { return headerHeight + rowOffsets.back() + footerHeight; }
    };
    struct VisibleCell {
        IndexPath indexPath;
        int globalRow = 0;
        std::shared_ptr<TableViewCell> cell;
    };
    enum class Supplement { Header, Footer };

    void loadData();
    void placeSections();
    double resolvedHeaderHeight(double answer, const std::string& title) const;
    void tile();
    void tileRows(const graphics::Rect& visible);
    void tileSupplements(const graphics::Rect& visible);
    graphics::Rect supplementFrame(int section, Supplement kind) const;
    ViewPtr makeSupplement(int section, Supplement kind);
    bool showCell(const IndexPath& indexPath, int globalRow, std::size_t position);
    void enqueue(VisibleCell& visible);
    void enqueueAllCells();
    void removeSupplements();
    IndexPath indexPathForGlobalRow(int globalRow) const;
    int totalRows() const;
    std::optional<std::pair<int, int>> globalRowsInRange(double minY, double maxY) const;
    void handleTap(const IndexPath& indexPath);
    void setHighlightedRow(std::optional<IndexPath> indexPath);
    void noteEdit(std::vector<IndexPath> inserted, std::vector<IndexPath> deleted, std::vector<int> insertedSections,
        std::vector<int> deletedSections);

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    std::vector<Section> m_sections;
    std::vector<VisibleCell> m_visible; // in row order, one contiguous run of rows
    std::vector<std::pair<int, ViewPtr>> m_headers; // section → view on screen (nullptr: none to show)
    std::vector<std::pair<int, ViewPtr>> m_footers;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reuseQueues;
    ViewPtr m_tableHeaderView;
    ViewPtr m_tableFooterView;
    ViewPtr m_backgroundView;
    std::optional<graphics::Color> m_separatorColor;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_highlighted;
    std::optional<IndexPath> m_deleteConfirmation;
    std::optional<IndexPath> m_touchRow;
    graphics::Point m_touchStartInWindow;
    graphics::Point m_touchLastInWindow;

    struct PendingUpdates {
        std::vector<int> rowCounts; // per section, at beginUpdates
        std::vector<IndexPath> inserted;
        std::vector<IndexPath> deleted;
        std::vector<int> insertedSections;
        std::vector<int> deletedSections;
    };
    PendingUpdates m_updates;
    int m_updateDepth = 0;

    double m_rowHeight = 44;
    double m_sectionHeaderHeight;
    double m_sectionFooterHeight;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    bool m_allowsSelection = true;
    bool m_allowsSelectionDuringEditing = false;
    bool m_editing = false;
    bool m_needsReload = true;
    bool m_tiling = false;
    bool m_touchIsTap = false;
};

}
