#pragma once

#include "app/AppDelegate.h"
#include "menu/RQLeftViewController.h"
#include "platform/kits/SideMenuContainer.h"
#include "platform/ui/View.h"
#include "support/ContentServer.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace testing_menu {

constexpr const char* apiPath = "/api/Json.aspx";

inline const char* withUserCentre = R"(    <item name="新闻动态" type="news" bid="101" title="新闻"/>
    <item name="用户中心" type="UserManage" bid="601" title="登录"/>
)";
inline const char* withoutUserCentre = R"(    <item name="新闻动态" type="news" bid="101" title="新闻"/>
)";

// The real bundle with settings that point at a test content server, and the menu opened through the side-menu
// container as the home screen's settings button does.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // `overrides` replace or add settings; an empty value leaves the setting out.
    void launch(const char* entries = withUserCentre, std::map<std::string, std::string> overrides = {})
    {
        std::map<std::string, std::string> settings = {
            { "appsid", "1088" },
            { "appname", "华信科技" },
            { "serveripaddress", server.baseUrl() + apiPath + "?" },
            { "probehostb", "127.0.0.1" },
            { "banquaninfo", "华信科技有限公司版权所有 技术支持:云帆移动" },
            { "creditmarker", "技术支持" },
            { "creditline", "技术支持:云帆移动" },
            { "makerlogo", "makerlogo.png" },
        };
        for (auto& [key, value] : overrides)
            settings[key] = value;
        std::string file = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
        for (auto& [key, value] : settings) {
            if (!value.empty())
                file += "    <string name=\"" + key + "\">" + value + "</string>\n";
        }
        writeBundleFile("strings.xml", file + "</resources>\n");
        writeBundleFile("myxml.xml", std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<navigation>\n") + entries + "</navigation>\n");
        app = std::make_shared<AppDelegate>();
        ASSERT_TRUE(sim.launch(app));
        // The first list loads a second after it shows.
        sim.wait(2);
        dismissAlerts();
    }

    void writeBundleFile(const std::string& name, const std::string& contents)
    {
        std::ofstream(sim.bundle() / name, std::ios::binary | std::ios::trunc) << contents;
    }

    // The lists behind the menu may have said they are offline; the menu's own alerts come after.
    void dismissAlerts()
    {
        sim.settle();
        for (auto alerts = sim.alerts(); !alerts.empty() && !alerts.back().buttons.empty(); alerts = sim.alerts())
            ASSERT_TRUE(sim.alertTap(alerts.back().buttons.front()));
    }

    std::shared_ptr<RQLeftViewController> openMenu()
    {
        auto menu = RQLeftViewController::create();
        app->sideMenuCon()->setRightController(menu);
        app->sideMenuCon()->showRightController(true);
        sim.wait(1);
        return menu;
    }

    void closeMenu()
    {
        app->sideMenuCon()->showRootController(true);
        sim.wait(1);
    }

    bool tapView(const ui::View& view)
    {
        auto centre = view.convertPointToView(view.bounds().center(), nullptr);
        return sim.tap(centre.x, centre.y);
    }

    static graphics::Rect windowFrame(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

    support::ContentServer server;
    support::Simulator sim { {}, std::filesystem::path(PORTAL_SOURCE_DIR) / "resources" };
    std::shared_ptr<AppDelegate> app;
};

}
