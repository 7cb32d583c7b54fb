/*
 * Supports block-list tests in three parts. BlockServer answers the block listing and change-check
 * requests from data the test sets per family and block, and can hold page-1 replies to act as a
 * slow server. ListWorld writes the settings and navigation files into the simulator's bundle,
 * launches the app against that server, and drives tabs and pulls. The free helpers build server
 * rows and read or write the list cache archives in the documents folder. Tests set blocks and
 * entries, launch, then compare the request log, the cache files and the shown row counts.
 */
#pragma once

#include "app/AppDelegate.h"
#include "content/BlockListViewController.h"
#include "navigation/VarexTabBarController.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/PullToRefreshTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "support/ContentServer.h"
#include "support/Simulator.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lists_testing {

using foundation::Array;
using foundation::Value;

inline const char* hostA = "probe-a.test";
inline const char* hostB = "probe-b.test";

// One block row as the server sends it; `flag` 1 makes a sub-block.
inline Value blockRow(const std::string& block, int index, int flag = 0)
{
    foundation::Dictionary row;
    // The id is the block number times 1000 plus the index, so block "12" row 3 gets id 12003.
    // std::stoll throws if the block is not numeric.
    row.set("id", Value(std::stoll(block) * 1000 + index));
    // Titles read "<block>-<index>", which titles() collects for comparisons.
    row.set("title", Value(block + "-" + std::to_string(index)));
    row.set("block_name", Value("栏目" + block + "-" + std::to_string(index)));
    row.set("abstract", Value("摘要"));
    row.set("imageurl", Value(""));
    row.set("updatetime", Value("2014-3-5 9:07:02"));
    row.set("flag", Value(flag));
    row.set("IsTop", Value(0));
    row.set("mediastate", Value(0));
    row.set("price", Value("100"));
    row.set("discount_price", Value("85"));
    row.set("apps_id", Value(7));
    return Value(std::move(row));
}

inline Array blockRows(const std::string& block, int count, int flag = 0)
{
    // Rows 0 to count-1 of one block, all with the same flag.
    Array rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(blockRow(block, i, flag));
    return rows;
}

// The content server's block listings: pages cut by the request's page size, a total count, and the answer to
// change checks, per family ("AppNewBlocks" / "AppProductsBlocks") and block.
class BlockServer {
public:
    struct Block {
        Block(Array rows = {}, Value pagecount = {}, Value changed = Value("0"))
            : rows(std::move(rows))
            , pagecount(std::move(pagecount))
            , changed(std::move(changed))
        {
        }
        Array rows;
        // Sent as Table1[0].pagecount with every page reply.
        Value pagecount;
        // Sent as Table1[0].pagecount in the reply to a change check, which is a request with st.
        // It defaults to "0".
        Value changed;
        // Replaces the page-1 body when set.
        std::optional<std::string> rawPage1;
        // The HTTP status of every reply about the block.
        int status = 200;
    };

    BlockServer()
    {
        EXPECT_TRUE(m_server.start());
        // One handler per family: /api.aspx requests of that type go to answer(), together with
        // the family name.
        for (const char* type : { "AppNewBlocks", "AppProductsBlocks" }) {
            m_server.respond("/api.aspx", std::string(type), [this, type](const support::ReceivedRequest& request) {
                return answer(type, request);
            });
        }
    }

    ~BlockServer()
    {
        // Releasing first wakes any handler still waiting at the gate, so it returns before the
        // server stops.
        releasePage1();
        m_server.stop();
    }

    support::ContentServer& server() { return m_server; }

    // A slow server under the test's control: page-1 replies wait until released.
    void holdPage1()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    void releasePage1()
    {
        {
            std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        m_gate.notify_all();
    }
    // Waits until `count` page-1 requests wait at the gate; false on time-out.
    bool waitUntilHeld(int count = 1, double seconds = support::waitCeiling)
    {
        std::unique_lock lock(m_mutex);
        // Waits on the same condition variable that answer() notifies when a request reaches the
        // gate.
        return m_gate.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_held >= count; });
    }
    std::string api() const { return m_server.url("/api.aspx?"); }

    void set(const std::string& type, const std::string& block, Block content)
    {
        std::lock_guard lock(m_mutex);
        // Replaces the whole block; change() edits it in place under the same lock.
        m_blocks[{ type, block }] = std::move(content);
    }
    template<typename Change>
    void change(const std::string& type, const std::string& block, Change fn)
    {
        std::lock_guard lock(m_mutex);
        // operator[] creates an empty Block when the family and block are new.
        fn(m_blocks[{ type, block }]);
    }

    // The requests of one family, each as "check <block> st=<start>" or "page <block> <n>".
    std::vector<std::string> log(const std::string& type) const
    {
        std::vector<std::string> lines;
        for (const auto& request : m_server.requestsTo("/api.aspx", type)) {
            auto field = [&](const char* name) {
                auto it = request.queryMap.find(name);
                return it == request.queryMap.end() ? std::string("-") : it->second;
            };
            // A request with st is logged as a change check and any other as a page; a missing
            // field shows as "-".
            if (request.queryMap.contains("st"))
                lines.push_back("check " + field("blocks_id") + " st=" + field("st"));
            else
                lines.push_back("page " + field("blocks_id") + " " + field("page"));
        }
        return lines;
    }
    void clearLog() { m_server.clearRequests(); }

private:
    support::Reply answer(const std::string& type, const support::ReceivedRequest& request)
    {
        std::unique_lock lock(m_mutex);
        // Only page-1 requests that are not change checks are held. m_held counts the waiting
        // ones, and the notify lets waitUntilHeld see the new count.
        if (m_holding && !request.queryMap.contains("st") && request.queryMap.count("page") && request.queryMap.at("page") == "1") {
            ++m_held;
            m_gate.notify_all();
            // wait releases the mutex, so other requests and releasePage1 can run meanwhile.
            m_gate.wait(lock, [&] { return !m_holding; });
            --m_held;
        }
        auto block = request.queryMap.count("blocks_id") ? request.queryMap.at("blocks_id") : "";
        // An unknown block is created empty, so it answers with no rows, an empty pagecount and
        // changed "0".
        Block& content = m_blocks[{ type, block }];
        foundation::Dictionary reply;
        if (request.queryMap.contains("st")) {
            foundation::Dictionary summary;
            summary.set("pagecount", content.changed);
            reply.set("Table1", Value(Array { Value(std::move(summary)) }));
            return support::Reply::json(foundation::toJson(Value(std::move(reply)))).withStatus(content.status);
        }
        int page = foundation::intValue(request.queryMap.count("page") ? request.queryMap.at("page") : "");
        int size = foundation::intValue(request.queryMap.count("pagesize") ? request.queryMap.at("pagesize") : "");
        // rawPage1 replaces only page 1; later pages are still cut from rows.
        if (page == 1 && content.rawPage1)
            return support::Reply::json(*content.rawPage1).withStatus(content.status);
        Array slice;
        // Page n holds rows (n-1)*size to n*size-1, so page 2 with pagesize 10 gives rows 10 to
        // 19. Page 0 starts below zero and gives an empty slice, as does a start past the last
        // row.
        for (int i = (page - 1) * size; i >= 0 && i < page * size && i < static_cast<int>(content.rows.size()); ++i)
            slice.push_back(content.rows[static_cast<std::size_t>(i)]);
        reply.set("Table", Value(std::move(slice)));
        foundation::Dictionary summary;
        summary.set("pagecount", content.pagecount);
        reply.set("Table1", Value(Array { Value(std::move(summary)) }));
        return support::Reply::json(foundation::toJson(Value(std::move(reply)))).withStatus(content.status);
    }

    support::ContentServer m_server;
    // Guards m_holding, m_held and m_blocks, which both the handlers and the test's calls touch.
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_holding = false;
    int m_held = 0;
    // Keyed by family and block id.
    std::map<std::pair<std::string, std::string>, Block> m_blocks;
};

// One navigation item. launch() writes it into myxml.xml as name, type and bid attributes,
// followed by attributes as given.
struct Entry {
    std::string name;
    std::string type;
    std::string bid;
    // Further attributes as written in the element, such as `pptid="301" weburl="110"`.
    std::string attributes = {};
};

inline std::filesystem::path documents(const std::string& file) { return foundation::Sandbox::documents() / file; }

// Writes the rows under "collect<block>" in a keyed archive in the documents folder, the key
// readCache reads. A failed write fails the test and returns from this helper.
inline void writeCache(const std::string& file, const std::string& block, const Array& rows)
{
    foundation::Dictionary roots;
    roots.set("collect" + block, Value(rows));
    ASSERT_TRUE(foundation::KeyedArchive::write(roots, documents(file)));
}
// The rows of a list cache file; nothing when the file or its entry cannot be read.
inline std::optional<Array> readCache(const std::string& file, const std::string& block)
{
    auto roots = foundation::KeyedArchive::read(documents(file));
    if (!roots)
        return std::nullopt;
    // A missing key or a non-array entry gives nullopt.
    const Value& rows = (*roots)["collect" + block];
    if (!rows.array())
        return std::nullopt;
    return *rows.array();
}
inline std::vector<std::string> titles(const Array& rows)
{
    std::vector<std::string> result;
    for (const auto& row : rows)
        result.push_back(foundation::describe(row["title"]));
    return result;
}
// The rows the table shows after a display pass (which loads a table that was never loaded).
inline int shownRows(const BlockListViewController& list)
{
    list.aTableView()->layoutIfNeeded();
    return list.aTableView()->numberOfRowsInSection(0);
}

// The lists inside the launched application: a bundle whose settings point at the block server, fixed probe
// answers, and the navigation entries of the test. One at a time.
class ListWorld {
public:
    // Uses the lists fixture from the source tree; the appearance counts are reset so each world
    // counts from zero.
    explicit ListWorld(support::DeviceProfile profile = {})
        : simulator(profile, std::filesystem::path(PORTAL_SOURCE_DIR) / "tests/fixtures/lists")
    {
        BlockListViewController::resetAppearanceCounts();
        // Both probe hosts are reachable by default.
        setReachable(hostA, true);
        setReachable(hostB, true);
    }

    void setReachable(const std::string& host, bool reachable)
    {
        simulator.device().setReachability(host, reachable ? net::NetworkStatus::ReachableViaWiFi : net::NetworkStatus::NotReachable);
    }

    void launch(const std::vector<Entry>& entries, int producescount = 10, Value launchOptions = {})
    {
        // Each launch rewrites strings.xml and myxml.xml in the bundle, resets the shared
        // application and launches a new AppDelegate.
        std::string settings = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
        auto setting = [&](const std::string& name, const std::string& value) {
            settings += "    <string name=\"" + name + "\">" + value + "</string>\n";
        };
        setting("appsid", "7");
        setting("appname", "测试门户");
        setting("serveripaddress", blocks.api());
        setting("phoneipaddress", blocks.server().url("/phone"));
        setting("ipaddress", blocks.server().baseUrl());
        setting("producescount", std::to_string(producescount));
        setting("probehosta", hostA);
        setting("probehostb", hostB);
        setting("nopictureaddress", blocks.server().url("/nopic.png"));
        // extraSettings come after the fixed settings, so a repeated name appears twice in the
        // file.
        for (const auto& [name, value] : extraSettings)
            setting(name, value);
        settings += "</resources>\n";
        std::ofstream(simulator.bundle() / "strings.xml", std::ios::trunc) << settings;

        std::string navigation = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<navigation>\n";
        for (const auto& entry : entries)
            navigation += "    <item name=\"" + entry.name + "\" type=\"" + entry.type + "\" bid=\"" + entry.bid + "\" " + entry.attributes + "/>\n";
        navigation += "</navigation>\n";
        std::ofstream(simulator.bundle() / "myxml.xml", std::ios::trunc) << navigation;

        ui::Application::sharedApplication().reset();
        app = std::make_shared<AppDelegate>();
        ASSERT_TRUE(simulator.launch(app, std::move(launchOptions)));
    }

    // Further settings that the next launch writes.
    std::map<std::string, std::string> extraSettings;

    // The root list of navigation entry `index`.
    std::shared_ptr<BlockListViewController> listOf(std::size_t index) const
    {
        // at() throws for an index beyond the tab controllers. A missing navigation controller
        // fails the expectation and gives nullptr; a root that is not a list also gives nullptr.
        auto navigation = navigationControllerOf(app->ctrlArr().at(index));
        EXPECT_TRUE(navigation);
        if (!navigation || navigation->viewControllers().empty())
            return nullptr;
        return std::dynamic_pointer_cast<BlockListViewController>(navigation->viewControllers().front());
    }

    // Selects the tab, which loads the list's view on its first showing.
    std::shared_ptr<BlockListViewController> openTab(std::size_t index)
    {
        app->varexTabBarCon()->setSelectedIndex(static_cast<unsigned>(index));
        return listOf(index);
    }

    // The automatic refresh of an opening: juhua, then loadData one second later.
    void runOpeningRefresh()
    {
        // The 1.01 s wait passes the one-second delay between the two steps, with a settle before
        // and after so that queued work runs.
        simulator.settle();
        simulator.wait(1.01);
        simulator.settle();
    }
    void pullUp(BlockListViewController& list)
    {
        // The same 1.01 s wait and settle follow the pull, so its delayed load has run before the
        // test reads the list.
        list.aTableView()->pullUp();
        simulator.wait(1.01);
        simulator.settle();
    }
    void pullDown(BlockListViewController& list)
    {
        list.aTableView()->pullDown();
        simulator.wait(1.01);
        simulator.settle();
    }

    // Declared before simulator, so it is built first and destroyed last.
    BlockServer blocks;
    support::Simulator simulator;
    std::shared_ptr<AppDelegate> app;
};

}
