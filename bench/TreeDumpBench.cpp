/*
 * Times a JSON dump of a fixed thousand-view window; the window is built and laid out once before
 * timing, so each iteration measures only the dump.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewTreeDump.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

namespace {

// A window of 1,000 views shaped like a long list screen: 111 rows of a cell view holding a label, a button
// and six more views, nested four deep. Budget: under 5 ms per dump.
std::shared_ptr<ui::Window> listScreen()
{
    foundation::RunLoop::adoptCurrentThread();
    auto window = ui::Window::create({ 0, 0, 320, 568 });
    auto content = ui::View::create({ 0, 20, 320, 548 });
    window->addSubview(content);
    // The window and content view count as two. Each full row adds nine views, so 110 rows reach
    // 992 and the last row stops after five children, at exactly 1,000.
    int count = 2;
    for (int row = 0; count < 1000; ++row) {
        auto cell = ui::View::create({ 0, row * 65.0, 320, 65 });
        cell->setTag(row + 1);
        content->addSubview(cell);
        ++count;
        auto title = ui::Label::create({ 80, 8, 230, 20 });
        title->setText("第" + std::to_string(row) + "条新闻公告的标题");
        cell->addSubview(title);
        ++count;
        auto button = ui::Button::create({ 10, 8, 60, 48 });
        button->setTitle("查看", ui::ControlState::Normal);
        cell->addSubview(button);
        ++count;
        auto box = cell;
        // Each odd child becomes the next parent: children 0–1 sit under the cell, 2–3 under child
        // 1, 4–5 under child 3.
        for (int i = 0; i < 6 && count < 1000; ++i, ++count) {
            auto child = ui::View::create({ 1.5, 2.25, 300.0 - i, 40 });
            child->setAlpha(i % 2 ? 0.5 : 1);
            box->addSubview(child);
            if (i % 2)
                box = child;
        }
    }
    return window;
}

void BM_TreeDumpOfAThousandViews(benchmark::State& state)
{
    auto window = listScreen();
    // Laid out before timing, so no iteration pays for layout.
    window->layoutIfNeeded();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string json = ui::ViewTreeDump::json(*window);
        bytes = json.size();
        benchmark::DoNotOptimize(json);
    }
    // Holds the size of the last dump only.
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TreeDumpOfAThousandViews)->Unit(benchmark::kMillisecond);

}
