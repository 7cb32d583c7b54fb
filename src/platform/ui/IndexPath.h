#pragma once

#include <compare>

namespace ui {

// A row of a table: its section and its row within the section, ordered by section, then row. A plain value.
struct IndexPath {
    int section = 0;
    int row = 0;

    static constexpr IndexPath forRow(int row, int section) { return { section, row }; }

    friend constexpr auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}
