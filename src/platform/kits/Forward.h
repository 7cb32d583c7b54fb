#pragma once

namespace kits {

class Keychain;
class ShareKit;
class WeChatResponseReceiver;
struct ShareServiceConnection;
struct ShareOpenUrlRecord;
enum class ShareService;
class SideMenuContainer;

}
