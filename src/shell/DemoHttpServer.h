#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace shell {

// One request to the demo server: the address as asked, its path, the first value of each query or form
// field, and the bytes of each uploaded file part by field name.
struct DemoHttpRequest {
    std::string target;
    std::string path;
    std::map<std::string, std::string> fields;
    std::map<std::string, std::string> files;
};

struct DemoHttpReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The demo server's HTTP side on 127.0.0.1 and a free port (see LoopbackHttpServer). It lives in a module of
// its own (beside the program, or where the build put it), loaded at the first load(), so that only
// `portal demo` pays for loading the HTTP library.
class DemoHttpServer {
public:
    using Handler = std::function<DemoHttpReply(const DemoHttpRequest&)>;

    virtual ~DemoHttpServer() = default;
    // Takes a free port; false when there is none.
    virtual bool bind() = 0;
    // Answers through `handler`, on the server's thread, from now until stop().
    virtual void serve(Handler handler) = 0;
    virtual void stop() = 0;
    virtual bool isServing() const = 0;
    // -1 before bind().
    virtual int port() const = 0;

    // A new server from the module; nullptr, with the reason in `error`, when the module cannot be loaded.
    static std::unique_ptr<DemoHttpServer> load(std::string& error);
};

}

// The module's one entry point: fills `server` with a new server. The result goes out through a parameter because a
// C++ type cannot be the return type of a function with C linkage.
extern "C" void portalCreateDemoHttpServer(std::unique_ptr<shell::DemoHttpServer>& server);
