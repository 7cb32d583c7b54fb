#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {

class TableView;

// What a table asks for its content. Called on the main thread: counts and titles when the table loads its data,
// cellForRowAtIndexPath for each row as it comes into view.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    // A cell taken from dequeueReusableCellWithIdentifier or made new, filled for the row; never nullptr.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& indexPath) = 0;
    // Empty: no title.
    virtual std::string titleForHeaderInSection(TableView&, int /*section*/) { return {}; }
    virtual std::string titleForFooterInSection(TableView&, int /*section*/) { return {}; }
    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // The user confirmed the edit (the delete button); the data source updates its model and the table.
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) { }
};

}
