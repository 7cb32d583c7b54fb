#pragma once

namespace net {

class HttpClient;
class HttpHeaders;
class HttpResponse;
class HttpResult;
class MultipartBody;
class Reachability;
struct HttpError;
struct HttpRequest;
enum class HttpErrorKind;
enum class HttpMethod;
enum class NetworkStatus;
enum class RedirectPolicy;

}
