/*
 * Forward declarations of the kits types, so headers can name them by pointer or reference without
 * including their definitions.
 */
#pragma once

namespace kits {

class ImagePicker;
class ImagePickerDelegate;
class Keychain;
class LoadMoreFooter;
class PullToRefreshHeader;
class PullToRefreshHeaderDelegate;
class PullToRefreshTable;
class PullToRefreshTableDelegate;
class RefreshDateFormatter;
struct PickedMedia;
enum class ImagePickerSourceType;
class ShareKit;
class WeChatResponseReceiver;
struct ShareServiceConnection;
struct ShareOpenUrlRecord;
enum class ShareService;
enum class PullState;
enum class LastUpdateStyle;
class SideMenuContainer;

}
