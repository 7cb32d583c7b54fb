// The module that `portal demo` loads: the demo server's HTTP side over cpp-httplib.
#include "shell/DemoHttpServer.h"
#include "shell/LoopbackHttpServer.h"

#include <httplib.h>

namespace {

// Adapts LoopbackHttpServer to the DemoHttpServer interface. bind, stop, isServing and port pass
// straight through.
class LoopbackDemoHttpServer final : public shell::DemoHttpServer {
public:
    bool bind() override { return m_server.bind(); }

    void serve(Handler handler) override
    {
        // Each library request is turned into a DemoHttpRequest before the handler sees it, so the
        // handler never touches library types.
        m_server.serve([handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            shell::DemoHttpRequest asked;
            asked.target = request.target;
            asked.path = request.path;
            // Query fields first, then form fields; the first value of a name wins.
            for (const auto& [name, value] : request.params)
                asked.fields.emplace(name, value);
            // A part without a file name is an ordinary form field. Like a query field, it keeps
            // only its first value, since emplace never overwrites.
            for (const auto& [name, file] : request.files) {
                if (file.filename.empty())
                    asked.fields.emplace(name, file.content);
                else
                    asked.files.emplace(name, file.content);
            }
            const shell::DemoHttpReply reply = handler(asked);
            response.status = reply.status;
            // The status, body and content type come only from the handler's reply.
            response.set_content(reply.body, reply.contentType);
        });
    }

    void stop() override { m_server.stop(); }
    bool isServing() const override { return m_server.isServing(); }
    int port() const override { return m_server.port(); }

private:
    shell::LoopbackHttpServer m_server;
};

}

// Exported with default visibility so the loader can look it up by name.
extern "C" __attribute__((visibility("default"))) void portalCreateDemoHttpServer(std::unique_ptr<shell::DemoHttpServer>& server)
{
    server = std::make_unique<LoopbackDemoHttpServer>();
}
