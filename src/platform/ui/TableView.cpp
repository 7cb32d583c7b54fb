/*
 * Lays out a vertically scrolling list of sections and rows, creating cells and header and footer
 * views only for the part in view. loadData asks the data source and delegate for counts, titles
 * and heights and stores cumulative row offsets per section; placeSections stacks the sections in
 * content coordinates. tile, run on layout and on every offset change, recycles cells through
 * reuse queues keyed by identifier and keeps m_visible sorted by global row. Touch handlers turn a
 * still touch into a tap that selects through the delegate's will and did calls, and a leftward
 * swipe into a delete button. Batched edits are checked against the data source and then applied
 * as a full reload.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ui {

namespace {

// Movement in window points from the touch start below which a touch still counts as a tap;
// touchesMoved and touchesEnded both compare against it.
constexpr double tapSlop = 10;
// Leftward travel touchesEnded needs for a swipe to delete; e.g. a move of (-40, 12) qualifies,
// while (-25, 0) and (-40, 50) do not.
constexpr double swipeDistance = 30;

// Half-open overlap test on y only; an a of zero height never overlaps, so empty headers or
// sections never count as on screen.
bool overlapsVertically(const graphics::Rect& a, const graphics::Rect& b)
{
    return a.height() > 0 && a.minY() < b.maxY() && a.maxY() > b.minY();
}

double distance(graphics::Point a, graphics::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}

// Plain tables default to 22-point section headers and footers, grouped ones to 10;
// resolvedHeaderHeight uses these when the delegate gives a negative height.
TableView::TableView(CreateKey key, const graphics::Rect& frame, TableViewStyle style)
    : ScrollView(key, frame)
    , m_style(style)
    , m_sectionHeaderHeight(style == TableViewStyle::Grouped ? 10 : 22)
    , m_sectionFooterHeight(style == TableViewStyle::Grouped ? 10 : 22)
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Grouped ? graphics::Color::groupTableViewBackground() : graphics::Color::white());
    m_separatorColor = graphics::Color::fromWhite(0.88);
}

TableView::~TableView() = default;

std::shared_ptr<TableView> TableView::create(const graphics::Rect& frame, TableViewStyle style)
{
    return make<TableView>(frame, style);
}

// Only marks the table stale: the data source is read on the next layout pass, where
// layoutSubviews reloads. It is held weakly, so the table does not keep it alive, and once it
// expires the table shows no rows.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    // One object serves as both the table delegate and the scroll view delegate; the typed copy is
    // kept so table callbacks need no cast.
    m_tableDelegate = delegate;
    ScrollView::setDelegate(std::move(delegate));
    m_needsReload = true;
    setNeedsLayout();
}

// ---- Loading ----

void TableView::reloadData()
{
    // Held across the whole reload because data source and delegate callbacks run here and could
    // drop the last outside reference to the table.
    auto protector = shared_from_this();
    // The delete button and highlight are cleared while their cells are still in m_visible and can
    // be found; only then do all cells go back to the queues and headers get removed, so no view
    // from the old data survives.
    hideDeleteConfirmation();
    setHighlightedRow(std::nullopt);
    // A reload drops the selection; the cells enqueued next have their selected state turned off
    // in enqueue.
    m_selected.reset();
    enqueueAllCells();
    removeSupplements();
    loadData();
    tile();
}

// Both row and section reloads ignore their arguments and animation and reload the whole table.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }

void TableView::reloadSections(const std::vector<int>&, TableViewRowAnimation) { reloadData(); }

void TableView::loadData()
{
    // Cleared first so a layout pass triggered from inside the callbacks below does not start
    // another reload.
    m_needsReload = false;
    auto dataSource = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    // No data source means zero sections, so the loops below never dereference an empty
    // dataSource.
    int sectionCount = dataSource ? dataSource->numberOfSectionsInTableView(*this) : 0;
    assert(sectionCount >= 0 && "a negative number of sections");
    // A negative count fails the assert when asserts are on and is treated as zero otherwise.
    m_sections.assign(static_cast<std::size_t>(std::max(0, sectionCount)), Section {});
    int firstRow = 0;
    // First pass, counts only: each section gets firstRow, the global index of its first row. E.g.
    // counts 3, 0, 2 give firstRow 0, 3, 3.
    for (int s = 0; s < sectionCount; ++s) {
        int rows = dataSource->numberOfRowsInSection(*this, s);
        assert(rows >= 0 && "a negative number of rows");
        Section& section = m_sections[static_cast<std::size_t>(s)];
        // rows + 1 entries: rowOffsets[r] is the top of row r relative to the section's rows, and
        // the last entry is the sum of all row heights.
        section.rowOffsets.assign(static_cast<std::size_t>(std::max(0, rows)) + 1, 0.0);
        section.firstRow = firstRow;
        firstRow += std::max(0, rows);
    }
    // Second pass, titles and heights; any negative height from the delegate falls back to a table
    // default.
    for (int s = 0; s < sectionCount; ++s) {
        Section& section = m_sections[static_cast<std::size_t>(s)];
        double header = delegate ? delegate->heightForHeaderInSection(*this, s) : TableViewAutomaticDimension;
        section.headerTitle = dataSource->titleForHeaderInSection(*this, s);
        section.headerHeight = header < 0 ? resolvedHeaderHeight(m_sectionHeaderHeight, section.headerTitle) : header;
        double footer = delegate ? delegate->heightForFooterInSection(*this, s) : TableViewAutomaticDimension;
        section.footerTitle = dataSource->titleForFooterInSection(*this, s);
        section.footerHeight = footer < 0 ? resolvedHeaderHeight(m_sectionFooterHeight, section.footerTitle) : footer;
        // Running sum of heights; e.g. heights 44 and 60 give rowOffsets {0, 44, 104}.
        for (int r = 0; r < section.rows(); ++r) {
            double height = delegate ? delegate->heightForRowAtIndexPath(*this, { s, r }) : TableViewAutomaticDimension;
            if (height < 0)
                height = m_rowHeight;
            auto i = static_cast<std::size_t>(r);
            section.rowOffsets[i + 1] = section.rowOffsets[i] + height;
        }
    }
    placeSections();
}

// For a negative delegate height: grouped sections always take the standard height, plain ones
// only when they have a title, so untitled plain sections take no space.
double TableView::resolvedHeaderHeight(double standard, const std::string& title) const
{
    if (m_style == TableViewStyle::Grouped)
        return standard;
    return title.empty() ? 0 : standard;
}

// Stacks the table header, the sections and the table footer, and sets the content size from them.
void TableView::placeSections()
{
    // The content is as wide as the view; only its height comes from the sections.
    double width = bounds().width();
    double y = 0;
    if (m_tableHeaderView) {
        // The table header view keeps the height it was given; only its width and position are
        // set.
        double height = m_tableHeaderView->frame().height();
        m_tableHeaderView->setFrame({ 0, 0, width, height });
        y = height;
    }
    for (auto& section : m_sections) {
        // Sections are contiguous, each starting where the previous one ends, below the table
        // header view.
        section.top = y;
        y += section.height();
    }
    if (m_tableFooterView) {
        double height = m_tableFooterView->frame().height();
        m_tableFooterView->setFrame({ 0, y, width, height });
        y += height;
    }
    setContentSize({ width, y });
}

void TableView::layoutSubviews()
{
    // A pending reload waits while there is no live data source; reloadData already places and
    // tiles, so the rest is skipped.
    if (m_needsReload && !m_dataSource.expired()) {
        reloadData();
        return;
    }
    placeSections();
    tile();
}

// Every offset change re-tiles, which brings cells in and out and moves floating plain headers.
void TableView::contentOffsetDidChange() { tile(); }

// ---- Tiling ----

void TableView::tile()
{
    // m_tiling turns away a nested call made while a pass is still changing m_visible and the
    // header and footer lists.
    if (m_tiling)
        return;
    auto protector = shared_from_this();
    m_tiling = true;
    // bounds() is the visible part in content coordinates, so the background view framed to it
    // stays in place on screen as the content scrolls.
    graphics::Rect visible = bounds();
    if (m_backgroundView)
        m_backgroundView->setFrame(visible);
    tileRows(visible);
    tileSupplements(visible);
    m_tiling = false;
}

// Keeps m_visible sorted by globalRow and contiguous: rows that left the range are dropped from
// either end, the missing ones are added at either end, then every visible cell is re-framed.
void TableView::tileRows(const graphics::Rect& visible)
{
    // No row in view (empty table, or only headers showing) or no data source: every cell is
    // recycled.
    auto range = globalRowsInRange(visible.minY(), visible.maxY());
    if (!range || m_dataSource.expired()) {
        enqueueAllCells();
        return;
    }
    auto [first, last] = *range;
    while (!m_visible.empty() && m_visible.front().globalRow < first) {
        enqueue(m_visible.front());
        m_visible.erase(m_visible.begin());
    }
    while (!m_visible.empty() && m_visible.back().globalRow > last) {
        enqueue(m_visible.back());
        m_visible.pop_back();
    }
    // With nothing kept, the whole range is requested in order and appended.
    if (m_visible.empty()) {
        for (int row = first; row <= last; ++row)
            showCell(indexPathForGlobalRow(row), row, m_visible.size());
    } else {
        // Rows that came in above are asked for top to bottom, each going in before the rows already shown.
        int top = m_visible.front().globalRow;
        int bottom = m_visible.back().globalRow;
        // position counts cells actually inserted, so a failed showCell leaves no gap; e.g. kept
        // rows 5..8 and range 3..10 ask for 3 and 4 at positions 0 and 1, then 9 and 10 at the
        // end.
        std::size_t position = 0;
        for (int row = first; row < top; ++row) {
            if (showCell(indexPathForGlobalRow(row), row, position))
                ++position;
        }
        for (int row = bottom + 1; row <= last; ++row)
            showCell(indexPathForGlobalRow(row), row, m_visible.size());
    }
    // Re-framed after the adds because row heights or the view's width may have changed since a
    // kept cell was placed.
    for (auto& visibleCell : m_visible)
        visibleCell.cell->setFrame(rectForRowAtIndexPath(visibleCell.indexPath));
}

// Returns false, adding nothing, when the data source has gone or gave no cell; tileRows relies on
// this to keep its insert position right.
bool TableView::showCell(const IndexPath& indexPath, int globalRow, std::size_t position)
{
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return false;
    auto cell = dataSource->cellForRowAtIndexPath(*this, indexPath);
    assert(cell && "the data source returned no cell");
    if (!cell)
        return false;
    cell->setFrame(rectForRowAtIndexPath(indexPath));
    // Editing, selection and highlight are applied without animation so a cell taken from a reuse
    // queue matches the row it now shows.
    if (cell->isEditing() != m_editing)
        cell->setEditing(m_editing, false);
    cell->setSelected(m_selected == indexPath, false);
    cell->setHighlighted(m_highlighted == indexPath, false);
    // Cells go below the section headers and the table's own header views.
    insertSubview(cell, m_backgroundView ? 1 : 0);
    // An out-of-range position is clamped, so the insert lands at the end at worst.
    position = std::min(position, m_visible.size());
    m_visible.insert(m_visible.begin() + static_cast<std::ptrdiff_t>(position), VisibleCell { indexPath, globalRow, cell });
    // The delegate sees the cell once it is framed, configured and in m_visible, before the cell
    // lays itself out.
    if (auto delegate = m_tableDelegate.lock())
        delegate->willDisplayCell(*this, *cell, indexPath);
    cell->layoutIfNeeded();
    return true;
}

// Undoes the per-row state from showCell, then queues the cell under its identifier; a cell with
// an empty identifier is not queued.
void TableView::enqueue(VisibleCell& visible)
{
    auto cell = visible.cell;
    // m_deleteConfirmation is cleared here so a later hideDeleteConfirmation does not look for
    // this row.
    if (m_deleteConfirmation == visible.indexPath) {
        m_deleteConfirmation.reset();
        cell->hideDeleteConfirmation();
    }
    if (cell->isHighlighted())
        cell->setHighlighted(false, false);
    if (cell->isSelected())
        cell->setSelected(false, false);
    cell->removeFromSuperview();
    if (auto delegate = m_tableDelegate.lock())
        delegate->didEndDisplayingCell(*this, *cell, visible.indexPath);
    if (!cell->reuseIdentifier().empty())
        m_reuseQueues[cell->reuseIdentifier()].push_back(std::move(cell));
}

void TableView::enqueueAllCells()
{
    // m_visible is emptied before any callback runs, so a delegate looking up visible cells during
    // didEndDisplayingCell finds none; clear() gives the moved-from vector a definite state.
    auto cells = std::move(m_visible);
    m_visible.clear();
    for (auto& visible : cells)
        enqueue(visible);
}

// Returns the most recently queued cell for the identifier after prepareForReuse, or nullptr when
// none is queued, in which case the data source has to make a new one.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = m_reuseQueues.find(identifier);
    if (it == m_reuseQueues.end() || it->second.empty())
        return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Footers sit at the bottom of their section and headers at its top, except plain headers, which
// float.
graphics::Rect TableView::supplementFrame(int section, Supplement kind) const
{
    const Section& s = m_sections[static_cast<std::size_t>(section)];
    double width = bounds().width();
    if (kind == Supplement::Footer)
        return { 0, s.top + s.height() - s.footerHeight, width, s.footerHeight };
    double y = s.top;
    if (m_style == TableViewStyle::Plain) {
        // A plain header sticks to the top of the view while its section is in view.
        double limit = s.top + s.height() - s.footerHeight - s.headerHeight;
        // Pinning goes below the top inset, not the raw offset.
        double pinned = contentOffset().y + contentInset().top;
        y = std::max(s.top, std::min(pinned, limit));
    }
    return { 0, y, width, s.headerHeight };
}

// The delegate's view wins; otherwise a default titled view is built, or nullptr when the title is
// empty.
ViewPtr TableView::makeSupplement(int section, Supplement kind)
{
    auto delegate = m_tableDelegate.lock();
    ViewPtr view;
    if (delegate)
        view = kind == Supplement::Header ? delegate->viewForHeaderInSection(*this, section)
                                          : delegate->viewForFooterInSection(*this, section);
    if (view)
        return view;
    const Section& s = m_sections[static_cast<std::size_t>(section)];
    const std::string& title = kind == Supplement::Header ? s.headerTitle : s.footerTitle;
    if (title.empty())
        return nullptr;
    graphics::Rect frame = supplementFrame(section, kind);
    auto container = View::create(frame);
    bool plain = m_style == TableViewStyle::Plain;
    // Plain headers get a translucent bar and 12-point margins, grouped ones a clear background
    // and 20-point margins; the label width takes both margins off the frame, floored at zero.
    container->setBackgroundColor(plain ? graphics::Color::fromRGB(161, 171, 179, 0.9) : graphics::Color::clear());
    auto label = Label::create({ plain ? 12.0 : 20.0, 0, std::max(0.0, frame.width() - (plain ? 24 : 40)), frame.height() });
    label->setText(title);
    label->setBackgroundColor(graphics::Color::clear());
    label->setFont(graphics::Font::boldSystemFont(plain ? 18 : 17));
    label->setTextColor(plain ? graphics::Color::white() : graphics::Color::fromRGB(76, 86, 108));
    label->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    container->addSubview(label);
    return container;
}

void TableView::tileSupplements(const graphics::Rect& visible)
{
    // Shared by headers and footers: a section's view is made when it comes into view, re-framed
    // while it stays, and removed once it leaves. shown is unordered and searched by section
    // number.
    auto update = [&](std::vector<std::pair<int, ViewPtr>>& shown, Supplement kind) {
        for (int s = 0; s < numberOfSections(); ++s) {
            const Section& section = m_sections[static_cast<std::size_t>(s)];
            double height = kind == Supplement::Header ? section.headerHeight : section.footerHeight;
            graphics::Rect frame = supplementFrame(s, kind);
            // A plain header can float anywhere in its section, so its visibility is judged by the
            // whole section's rect rather than its current frame.
            graphics::Rect area = kind == Supplement::Header && m_style == TableViewStyle::Plain ? rectForSection(s) : frame;
            // A zero height means no view is ever asked for that section.
            bool onScreen = height > 0 && overlapsVertically(area, visible);
            auto it = std::find_if(shown.begin(), shown.end(), [s](const auto& entry) { return entry.first == s; });
            if (!onScreen) {
                if (it != shown.end()) {
                    if (it->second)
                        it->second->removeFromSuperview();
                    shown.erase(it);
                }
                continue;
            }
            if (it == shown.end()) {
                ViewPtr view = makeSupplement(s, kind);
                if (view)
                    addSubview(view);
                // The entry is stored even when makeSupplement gave nullptr, so an untitled
                // section is not asked again on each pass while it stays in view.
                shown.emplace_back(s, std::move(view));
                it = shown.end() - 1;
            }
            // Re-framed on every pass because plain headers move with the offset.
            if (it->second)
                it->second->setFrame(frame);
        }
    };
    update(m_headers, Supplement::Header);
    update(m_footers, Supplement::Footer);
}

void TableView::removeSupplements()
{
    for (auto* shown : { &m_headers, &m_footers }) {
        for (auto& entry : *shown) {
            if (entry.second)
                entry.second->removeFromSuperview();
        }
        shown->clear();
    }
}

// ---- Geometry ----

int TableView::totalRows() const
{
    // The last section's firstRow already counts every row before it.
    if (m_sections.empty())
        return 0;
    const Section& last = m_sections.back();
    return last.firstRow + last.rows();
}

// Precondition: 0 <= globalRow < totalRows(). Binary search for the first section whose rows reach
// past globalRow, passing over empty ones. E.g. sections of 3, 0 and 2 rows map global row 4 to
// section 2, row 1.
IndexPath TableView::indexPathForGlobalRow(int globalRow) const
{
    auto it = std::partition_point(m_sections.begin(), m_sections.end(),
        [globalRow](const Section& s) { return s.firstRow + s.rows() <= globalRow; });
    assert(it != m_sections.end());
    return { static_cast<int>(it - m_sections.begin()), globalRow - it->firstRow };
}

// Returns the first and last global rows overlapping [minY, maxY), or nullopt when the range is
// empty or holds no row. Sections wholly above are skipped and the scan stops at the first one
// wholly below.
std::optional<std::pair<int, int>> TableView::globalRowsInRange(double minY, double maxY) const
{
    if (maxY <= minY)
        return std::nullopt;
    std::optional<int> first;
    int last = -1;
    for (const auto& section : m_sections) {
        if (section.rows() == 0)
            continue;
        double base = section.rowsTop();
        const auto& offsets = section.rowOffsets;
        if (base + offsets.back() <= minY)
            continue;
        if (base >= maxY)
            break;
        // Row r spans [offsets[r], offsets[r + 1]).
        int from = static_cast<int>(std::upper_bound(offsets.begin() + 1, offsets.end(), minY - base) - (offsets.begin() + 1));
        int to = static_cast<int>(std::lower_bound(offsets.begin(), offsets.end() - 1, maxY - base) - offsets.begin()) - 1;
        if (from > to)
            continue;
        if (!first)
            first = section.firstRow + from;
        last = section.firstRow + to;
    }
    if (!first)
        return std::nullopt;
    return std::pair { *first, last };
}

// Out-of-range sections count as zero rows, which the rect, scroll and swipe methods use to reject
// bad index paths.
int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[static_cast<std::size_t>(section)].rows();
}

graphics::Rect TableView::rectForSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[static_cast<std::size_t>(section)];
    return { 0, s.top, bounds().width(), s.height() };
}

// The unpinned position at the top of the section, which can differ from a floating plain header's
// actual frame.
graphics::Rect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[static_cast<std::size_t>(section)];
    return { 0, s.top, bounds().width(), s.headerHeight };
}

graphics::Rect TableView::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    return supplementFrame(section, Supplement::Footer);
}

graphics::Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return {};
    const Section& s = m_sections[static_cast<std::size_t>(indexPath.section)];
    auto r = static_cast<std::size_t>(indexPath.row);
    return { 0, s.rowsTop() + s.rowOffsets[r], bounds().width(), s.rowOffsets[r + 1] - s.rowOffsets[r] };
}

// Sections are checked in order; a point above a section's rows that was not in an earlier
// section's rows, such as on a header, returns nullopt at once.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(graphics::Point point) const
{
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& section = m_sections[static_cast<std::size_t>(s)];
        double y = point.y - section.rowsTop();
        if (y < 0)
            return std::nullopt;
        if (y >= section.rowOffsets.back())
            continue;
        const auto& offsets = section.rowOffsets;
        // upper_bound finds the first offset beyond y and the row is the one before it; e.g.
        // offsets {0, 44, 104} and y 50 find 104 at index 2, so row 1.
        int row = static_cast<int>(std::upper_bound(offsets.begin(), offsets.end(), y) - offsets.begin()) - 1;
        return IndexPath { s, row };
    }
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const graphics::Rect& rect) const
{
    std::vector<IndexPath> paths;
    // Standardized so a rect with negative height still yields its rows.
    graphics::Rect r = rect.standardized();
    if (auto range = globalRowsInRange(r.minY(), r.maxY())) {
        for (int row = range->first; row <= range->second; ++row)
            paths.push_back(indexPathForGlobalRow(row));
    }
    return paths;
}

// Only visible cells are searched; a cell not on screen gives nullopt.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const
{
    for (const auto& visible : m_visible) {
        if (visible.cell.get() == cell)
            return visible.indexPath;
    }
    return std::nullopt;
}

// nullptr for any row not currently shown, even a valid one.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    for (const auto& visible : m_visible) {
        if (visible.indexPath == indexPath)
            return visible.cell;
    }
    return nullptr;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> cells;
    cells.reserve(m_visible.size());
    for (const auto& visible : m_visible)
        cells.push_back(visible.cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> paths;
    paths.reserve(m_visible.size());
    for (const auto& visible : m_visible)
        paths.push_back(visible.indexPath);
    return paths;
}

// nullptr for a section whose header is off screen or has no view.
View* TableView::headerViewForSection(int section) const
{
    for (const auto& entry : m_headers) {
        if (entry.first == section)
            return entry.second.get();
    }
    return nullptr;
}

View* TableView::footerViewForSection(int section) const
{
    for (const auto& entry : m_footers) {
        if (entry.first == section)
            return entry.second.get();
    }
    return nullptr;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated)
{
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return;
    graphics::Rect row = rectForRowAtIndexPath(indexPath);
    graphics::Point offset = contentOffset();
    double height = bounds().height();
    const auto& inset = contentInset();
    // The offsets that put the row flush with the top or the bottom of the view inside its insets.
    double top = row.minY() - inset.top;
    double bottom = row.maxY() - height + inset.bottom;
    double y = offset.y;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = top;
        break;
    case TableViewScrollPosition::Middle:
        y = row.midY() - height / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = bottom;
        break;
    case TableViewScrollPosition::None:
        // The least movement that shows the whole row.
        if (top < offset.y)
            y = top;
        else if (bottom > offset.y)
            y = bottom;
        // E.g. offset 100, view height 400, no insets: a row at 520..564 gives bottom 164, so the
        // view scrolls to 164; a row at 450..494 is already in view and the offset stays.
        break;
    }
    // Clamped to the scrollable range, so a Top request for one of the last rows stops at the
    // maximum offset.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({ offset.x, y }, animated);
}

// ---- Selection ----

void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position)
{
    // Only the old row's cell is turned off here; an off-screen row needs nothing, since showCell
    // sets the selected state when it comes back.
    if (m_selected && m_selected != indexPath) {
        if (auto cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(false, animated);
    }
    // nullopt clears the selection. No delegate calls are made here; those come only from
    // handleTap.
    m_selected = indexPath;
    if (!indexPath)
        return;
    if (auto cell = cellForRowAtIndexPath(*indexPath))
        cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

// Only acts on the currently selected row; any other path is ignored.
void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    if (m_selected != indexPath)
        return;
    m_selected.reset();
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

// Visual only: m_highlighted follows the touched row, and showCell applies it to cells that come
// into view.
void TableView::setHighlightedRow(std::optional<IndexPath> indexPath)
{
    if (m_highlighted == indexPath)
        return;
    if (m_highlighted) {
        if (auto cell = cellForRowAtIndexPath(*m_highlighted))
            cell->setHighlighted(false, false);
    }
    m_highlighted = indexPath;
    if (m_highlighted) {
        if (auto cell = cellForRowAtIndexPath(*m_highlighted))
            cell->setHighlighted(true, false);
    }
}

void TableView::handleTap(const IndexPath& indexPath)
{
    auto protector = shared_from_this();
    auto delegate = m_tableDelegate.lock();
    // A built-in detail disclosure button takes the tap when the touch began on it: the delegate
    // is told and selection is skipped. Not checked when the cell has its own accessory view.
    if (auto cell = cellForRowAtIndexPath(indexPath);
        cell && cell->accessoryType() == TableViewCellAccessoryType::DetailDisclosureButton && !cell->accessoryView()) {
        // The hit test uses where the touch began, converted from window to cell coordinates.
        if (cell->accessoryRect().contains(cell->convertPointFromView(m_touchStartInWindow, nullptr))) {
            if (delegate)
                delegate->accessoryButtonTappedForRowWithIndexPath(*this, indexPath);
            return;
        }
    }
    if (!m_allowsSelection || (m_editing && !m_allowsSelectionDuringEditing))
        return;
    // willSelectRowAtIndexPath can redirect the selection to another row or return nullopt to
    // cancel it.
    std::optional<IndexPath> target = delegate ? delegate->willSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target)
        return;
    // Tapping the selected row again skips deselection but still sends didSelectRowAtIndexPath.
    if (m_selected && *m_selected != *target) {
        IndexPath old = *m_selected;
        // The delegate can redirect or veto the deselection; selectRowAtIndexPath below replaces
        // the selection either way.
        std::optional<IndexPath> deselect = delegate ? delegate->willDeselectRowAtIndexPath(*this, old) : old;
        if (deselect) {
            deselectRowAtIndexPath(*deselect, false);
            if (delegate)
                delegate->didDeselectRowAtIndexPath(*this, *deselect);
        }
    }
    selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
    if (delegate)
        delegate->didSelectRowAtIndexPath(*this, *target);
}

// ---- Touches ----

bool TableView::shouldBeginDragging(graphics::Point translation) const
{
    // A sideways movement over a table that only scrolls vertically is a swipe, not a drag.
    if (std::abs(translation.x) > std::abs(translation.y) && contentSize().width <= bounds().width())
        return false;
    return ScrollView::shouldBeginDragging(translation);
}

void TableView::touchesBegan(const TouchSet& touches, const Event& event)
{
    // The base class handles the scroll side first; the rest records the touch for tap and swipe
    // detection, using the first touch only.
    ScrollView::touchesBegan(touches, event);
    if (touches.empty())
        return;
    auto protector = shared_from_this();
    const Touch& touch = *touches.front();
    m_touchStartInWindow = m_touchLastInWindow = touch.locationInWindow;
    m_touchRow.reset();
    m_touchIsTap = false;
    if (m_deleteConfirmation) {
        // A touch elsewhere only puts the delete button away.
        hideDeleteConfirmation();
        return;
    }
    // A touch outside every row leaves m_touchRow empty, so touchesEnded does nothing with it.
    m_touchRow = indexPathForRowAtPoint(touch.locationInView(this));
    m_touchIsTap = m_touchRow.has_value();
    // Highlighting follows the same selection rules handleTap applies later, so a row that can't
    // be selected never lights up.
    if (m_touchIsTap && m_allowsSelection && !(m_editing && !m_allowsSelectionDuringEditing))
        setHighlightedRow(m_touchRow);
}

void TableView::touchesMoved(const TouchSet& touches, const Event& event)
{
    ScrollView::touchesMoved(touches, event);
    if (touches.empty())
        return;
    m_touchLastInWindow = touches.front()->locationInWindow;
    // Once the finger has moved tapSlop or more, or a drag began, the touch stops being a tap for
    // good and the highlight goes.
    if (m_touchIsTap && (isDragging() || distance(m_touchStartInWindow, m_touchLastInWindow) >= tapSlop)) {
        m_touchIsTap = false;
        setHighlightedRow(std::nullopt);
    }
}

void TableView::touchesEnded(const TouchSet& touches, const Event& event)
{
    auto protector = shared_from_this();
    // Read before the base class handles the end of the touch, so it tells whether this gesture
    // was a drag.
    bool wasDragging = isDragging();
    if (!touches.empty())
        m_touchLastInWindow = touches.front()->locationInWindow;
    ScrollView::touchesEnded(touches, event);
    graphics::Point moved = m_touchLastInWindow - m_touchStartInWindow;
    // Both fields are reset here whatever follows, so the next touch starts clean.
    std::optional<IndexPath> row = std::exchange(m_touchRow, std::nullopt);
    bool tap = std::exchange(m_touchIsTap, false) && distance(m_touchStartInWindow, m_touchLastInWindow) < tapSlop;
    setHighlightedRow(std::nullopt);
    // A drag neither selects nor swipes.
    if (!row || wasDragging)
        return;
    // Leftward and more horizontal than vertical; the delete button opens on the row where the
    // touch began.
    if (moved.x <= -swipeDistance && std::abs(moved.x) > std::abs(moved.y))
        beginSwipeToDelete(*row);
    else if (tap)
        handleTap(*row);
}

void TableView::touchesCancelled(const TouchSet& touches, const Event& event)
{
    // Drops the touch's row and highlight without selecting anything.
    m_touchRow.reset();
    m_touchIsTap = false;
    setHighlightedRow(std::nullopt);
    ScrollView::touchesCancelled(touches, event);
}

// ---- Editing ----

void TableView::setEditing(bool editing, bool animated)
{
    // Leaving editing mode puts away any delete button first, which sends
    // didEndEditingRowAtIndexPath.
    if (!editing)
        hideDeleteConfirmation();
    m_editing = editing;
    auto delegate = m_tableDelegate.lock();
    // Only visible cells are updated; cells shown later pick up m_editing in showCell.
    for (auto& visible : m_visible) {
        // Without a delegate every row gets the delete style in editing mode.
        auto style = editing ? (delegate ? delegate->editingStyleForRowAtIndexPath(*this, visible.indexPath)
                                         : TableViewCellEditingStyle::Delete)
                             : TableViewCellEditingStyle::None;
        visible.cell->setEditingStyle(style);
        visible.cell->setEditing(editing, animated);
    }
}

void TableView::beginSwipeToDelete(const IndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return;
    auto protector = shared_from_this();
    auto dataSource = m_dataSource.lock();
    // Swipe to delete needs a live data source that allows editing the row, and an editing style
    // of Delete.
    if (!dataSource || !dataSource->canEditRowAtIndexPath(*this, indexPath))
        return;
    auto delegate = m_tableDelegate.lock();
    auto style = delegate ? delegate->editingStyleForRowAtIndexPath(*this, indexPath) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete)
        return;
    // A button shown on another row is put away before this one opens, so at most one row shows
    // it.
    hideDeleteConfirmation();
    if (delegate)
        delegate->willBeginEditingRowAtIndexPath(*this, indexPath);
    std::string title = delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath) : "Delete";
    auto cell = cellForRowAtIndexPath(indexPath);
    // A row out of view is scrolled in without animation and looked up again; if it still has no
    // cell, nothing is shown.
    if (!cell) {
        scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
        cell = cellForRowAtIndexPath(indexPath);
    }
    if (!cell)
        return;
    auto button = Button::create(ButtonType::Custom);
    button->setTitle(title, ControlState::Normal);
    button->setTitleColor(graphics::Color::white(), ControlState::Normal);
    button->setBackgroundColor(graphics::Color::red());
    // The button holds the table only weakly, so it does not keep it alive; the pointer is held as
    // View, hence the cast back.
    std::weak_ptr<View> weakSelf = weak_from_this();
    // The index path is captured when the button opens; a tap deletes that path.
    button->addTarget([weakSelf, indexPath](Control&) {
        if (auto self = std::static_pointer_cast<TableView>(weakSelf.lock()))
            self->confirmDelete(indexPath);
    }, ControlEvent::TouchUpInside);
    cell->setEditingStyle(TableViewCellEditingStyle::Delete);
    cell->showDeleteConfirmation(std::move(button));
    m_deleteConfirmation = indexPath;
}

void TableView::hideDeleteConfirmation()
{
    if (!m_deleteConfirmation)
        return;
    // Cleared before the callbacks, so a nested call returns at once and
    // didEndEditingRowAtIndexPath is sent once per shown button.
    IndexPath indexPath = *std::exchange(m_deleteConfirmation, std::nullopt);
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->hideDeleteConfirmation();
    if (auto delegate = m_tableDelegate.lock())
        delegate->didEndEditingRowAtIndexPath(*this, indexPath);
}

void TableView::confirmDelete(const IndexPath& indexPath)
{
    auto protector = shared_from_this();
    // didEndEditingRowAtIndexPath is sent only if the button for this path was showing.
    bool wasShowing = m_deleteConfirmation == indexPath;
    if (wasShowing) {
        // Cleared before commitEditingStyle, so a reload during the commit finds no button in
        // hideDeleteConfirmation and the end callback is not sent twice.
        m_deleteConfirmation.reset();
        if (auto cell = cellForRowAtIndexPath(indexPath))
            cell->hideDeleteConfirmation();
    }
    if (auto dataSource = m_dataSource.lock())
        dataSource->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, indexPath);
    if (wasShowing) {
        if (auto delegate = m_tableDelegate.lock())
            delegate->didEndEditingRowAtIndexPath(*this, indexPath);
    }
}

// ---- Batched updates ----

void TableView::beginUpdates()
{
    // Nested begin and end pairs: only the outermost begin snapshots each section's current row
    // count.
    if (m_updateDepth++ > 0)
        return;
    m_updates = {};
    for (const auto& section : m_sections)
        m_updates.rowCounts.push_back(section.rows());
}

void TableView::endUpdates()
{
    assert(m_updateDepth > 0 && "endUpdates without beginUpdates");
    // An unmatched call returns without touching the depth; inner ends only decrement.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    auto protector = shared_from_this();
    PendingUpdates updates = std::exchange(m_updates, {});
    if (auto dataSource = m_dataSource.lock()) {
        int oldSections = static_cast<int>(updates.rowCounts.size());
        [[maybe_unused]] int newSections = dataSource->numberOfSectionsInTableView(*this);
        // Checked only with asserts on; e.g. 4 sections with 1 inserted and 2 deleted must now
        // report 3.
        assert(newSections == oldSections + static_cast<int>(updates.insertedSections.size())
                - static_cast<int>(updates.deletedSections.size())
            && "the number of sections after the update must equal the number before, plus inserted, minus deleted");
        // Row counts are checked only when no sections were inserted or deleted, since those
        // change which old section an index refers to.
        if (updates.insertedSections.empty() && updates.deletedSections.empty()) {
            for (int s = 0; s < oldSections; ++s) {
                auto inSection = [s](const IndexPath& path) { return path.section == s; };
                // E.g. a section of 5 rows with 2 inserted and 1 deleted paths must now report 6.
                [[maybe_unused]] int expected = updates.rowCounts[static_cast<std::size_t>(s)]
                    + static_cast<int>(std::count_if(updates.inserted.begin(), updates.inserted.end(), inSection))
                    - static_cast<int>(std::count_if(updates.deleted.begin(), updates.deleted.end(), inSection));
                [[maybe_unused]] int actual = dataSource->numberOfRowsInSection(*this, s);
                assert(actual == expected
                    && "the number of rows after the update must equal the number before, plus inserted, minus deleted");
            }
        }
    }
    // The batch is applied as a full reload with no per-row animation; the recorded paths only
    // feed the checks above.
    reloadData();
    // Rows removed at the end must not leave the view beyond the content.
    if (!isDragging()) {
        graphics::Point offset = contentOffset();
        double high = maximumContentOffset().y;
        if (offset.y > high)
            setContentOffset({ offset.x, std::max(high, minimumContentOffset().y) });
    }
}

// Wraps one edit in its own begin and end pair: inside an outer beginUpdates it only adds to the
// batch, otherwise it is checked and applied at once.
void TableView::noteEdit(std::vector<IndexPath> inserted, std::vector<IndexPath> deleted, std::vector<int> insertedSections,
    std::vector<int> deletedSections)
{
    beginUpdates();
    auto append = [](auto& to, auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(m_updates.inserted, inserted);
    append(m_updates.deleted, deleted);
    append(m_updates.insertedSections, insertedSections);
    append(m_updates.deletedSections, deletedSections);
    endUpdates();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation)
{
    noteEdit(indexPaths, {}, {}, {});
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation)
{
    noteEdit({}, indexPaths, {}, {});
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation) { noteEdit({}, {}, sections, {}); }

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation) { noteEdit({}, {}, {}, sections); }

// ---- Own views ----

void TableView::setTableHeaderView(ViewPtr view)
{
    // The header's height shifts every section, so sections are re-stacked and cells re-tiled.
    replaceOwnedSubview(m_tableHeaderView, std::move(view));
    placeSections();
    tile();
}

void TableView::setTableFooterView(ViewPtr view)
{
    replaceOwnedSubview(m_tableFooterView, std::move(view));
    placeSections();
    tile();
}

void TableView::setBackgroundView(ViewPtr view)
{
    // Framed to the current visible area now; tile re-frames it on every later pass.
    if (view)
        view->setFrame(bounds());
    replaceOwnedSubview(m_backgroundView, std::move(view), true);
}

}
