#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int rowCount = 10000;
constexpr double rowHeight = 44;
constexpr double step = 4;
constexpr int cellBudget = 20;

// A list's data source as the application writes one: reusable cells holding a tagged label, refilled per row.
class ListSource : public ui::TableViewDataSource {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return rowCount; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            auto label = ui::Label::create({ 10, 12, 280, 18 });
            label->setTag(100);
            label->setFont(graphics::Font::systemFont(13));
            cell->contentView()->addSubview(label);
            ++made;
        }
        cell->contentView()->viewWithTag<ui::Label>(100)->setText(m_titles[static_cast<std::size_t>(path.row % 16)]);
        return cell;
    }

    int made = 0;

private:
    std::string m_titles[16] = { "公司新闻", "产品发布会圆满结束", "Quarterly results", "新品上市", "行业动态",
        "展会邀请", "招聘信息", "技术交流", "客户案例", "售后服务", "企业文化", "合作伙伴", "年度总结", "公告", "活动预告",
        "常见问题" };
};

// Scrolls a 10,000-row table from top to bottom a few points at a time; "time_per_row" is the table's own work
// (tiling, reuse, the data source's refill) per row that scrolls past.
void tableScrollTopToBottom(benchmark::State& state)
{
    foundation::RunLoop::adoptCurrentThread();
    auto root = ui::View::create({ 0, 0, 320, 480 });
    auto table = ui::TableView::create({ 0, 20, 320, 460 });
    auto source = std::make_shared<ListSource>();
    table->setDataSource(source);
    table->setRowHeight(rowHeight);
    root->addSubview(table);
    table->reloadData();
    const double end = table->contentSize().height - table->bounds().height();
    double rowsScrolled = 0;
    for (auto _ : state) {
        for (double y = 0; y <= end; y += step)
            table->setContentOffset({ 0, y });
        rowsScrolled += end / rowHeight;
        state.PauseTiming();
        table->setContentOffset({ 0, 0 });
        state.ResumeTiming();
    }
    if (source->made > cellBudget)
        state.SkipWithError("the table made more cells than its budget");
    state.counters["cells_made"] = source->made;
    state.counters["time_per_row"] = benchmark::Counter(rowsScrolled, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(tableScrollTopToBottom)->Unit(benchmark::kMillisecond);

// Loading the same table: counts, 10,000 heights and the first screenful.
void tableReload(benchmark::State& state)
{
    foundation::RunLoop::adoptCurrentThread();
    auto table = ui::TableView::create({ 0, 0, 320, 460 });
    auto source = std::make_shared<ListSource>();
    table->setDataSource(source);
    for (auto _ : state)
        table->reloadData();
    state.counters["cells_made"] = source->made;
}
BENCHMARK(tableReload)->Unit(benchmark::kMicrosecond);

} // namespace
