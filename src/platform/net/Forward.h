/*
 * Forward declarations of the net module's classes, structs and enums, so that headers can name
 * them without including their definitions.
 */
#pragma once

namespace net {

class HttpClient;
class HttpHeaders;
class HttpResponse;
class HttpResult;
class ImageDecoder;
class ImageDecoderDelegate;
class ImageDiskCache;
class ImageDownloader;
class ImageDownloaderDelegate;
class ImageMemoryCache;
class MultipartBody;
class Reachability;
struct HttpError;
struct HttpRequest;
struct ImageDownloadError;
enum class HttpErrorKind;
enum class HttpMethod;
enum class ImageDownloadErrorKind;
enum class NetworkStatus;
enum class RedirectPolicy;

}
