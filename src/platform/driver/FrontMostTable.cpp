/*
 * Finds the front-most visible table under a root view and scrolls it to an existing row of its
 * first section.
 */
#include "platform/driver/FrontMostTable.h"

#include "platform/kits/FrontMostView.h"
#include "platform/ui/TableView.h"

namespace driver {

ui::TableView* frontMostTable(ui::View& root)
{
    return kits::frontMostVisible<ui::TableView>(root);
}

bool scrollToRow(ui::TableView& table, int row)
{
    // Lays out first so that the section and row counts and the row geometry are current.
    table.layoutIfNeeded();
    if (table.numberOfSections() < 1 || row < 0 || row >= table.numberOfRowsInSection(0))
        return false;
    table.scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::None, false);
    return true;
}

}
