#pragma once

namespace ui {
class TableView;
class View;
}

namespace driver {

// The front-most visible table of any kind under `root`, or nullptr.
ui::TableView* frontMostTable(ui::View& root);
// Scrolls the table the least distance that shows row `row` of section 0 whole; false when there is no such row.
bool scrollToRow(ui::TableView& table, int row);

}
