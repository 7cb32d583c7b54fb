#pragma once

namespace kits {

class ImagePicker;
class ImagePickerDelegate;
class Keychain;
struct PickedMedia;
enum class ImagePickerSourceType;
class ShareKit;
class WeChatResponseReceiver;
struct ShareServiceConnection;
struct ShareOpenUrlRecord;
enum class ShareService;
class SideMenuContainer;

}
