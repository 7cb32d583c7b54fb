#pragma once

namespace kits {

class ShareKit;
class WeChatResponseReceiver;
struct ShareServiceConnection;
struct ShareOpenUrlRecord;
enum class ShareService;
class SideMenuContainer;

}
