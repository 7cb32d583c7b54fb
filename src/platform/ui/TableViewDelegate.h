#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewCell.h"

#include <optional>
#include <string>

namespace ui {

class TableView;

// A height answer that leaves the choice to the table (its rowHeight, or its section header or footer rule).
inline constexpr double TableViewAutomaticDimension = -1;

// What a table tells and asks its delegate, which is also its scroll view's delegate. Every method is optional.
// Heights are asked when the table loads its data; the rest as things happen. Main thread.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual double heightForRowAtIndexPath(TableView&, const IndexPath&) { return TableViewAutomaticDimension; }
    virtual double heightForHeaderInSection(TableView&, int /*section*/) { return TableViewAutomaticDimension; }
    virtual double heightForFooterInSection(TableView&, int /*section*/) { return TableViewAutomaticDimension; }
    // Asked when the section's header or footer comes into view; nullptr: the title's standard view, if any.
    virtual ViewPtr viewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
    virtual ViewPtr viewForFooterInSection(TableView&, int /*section*/) { return nullptr; }

    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) { }
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) { }

    // The row to select instead, or nullopt to select none.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) { }

    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&)
    {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) { return "Delete"; }
    virtual void willBeginEditingRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void didEndEditingRowAtIndexPath(TableView&, const IndexPath&) { }
};

}
