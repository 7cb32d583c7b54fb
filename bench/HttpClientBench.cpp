#include "platform/net/CurlHandle.h"
#include "platform/net/HttpClient.h"
#include "support/CountingHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>

namespace {

constexpr std::size_t replySize = 5 * 1024;

// A keep-alive loopback server per benchmark, so that each counts its own connections.
std::unique_ptr<support::CountingHttpServer> startServer(benchmark::State& state)
{
    auto server = std::make_unique<support::CountingHttpServer>(std::string(replySize, 'x'));
    if (!server->start()) {
        state.SkipWithError("cannot start the loopback server");
        return nullptr;
    }
    return server;
}

// Compare medians from a run with --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true, so load
// hits both alike.
void loopbackSettings(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);
}

void HttpClientKeptConnectionGet(benchmark::State& state)
{
    auto server = startServer(state);
    if (!server)
        return;
    const std::string url = server->url("/bench?type=Bench&page=1");
    for (auto _ : state) {
        // A client per request, as the application's callers make them.
        auto result = net::HttpClient().get(url, {}, 10);
        if (!result.ok() || result.response().body().size() != replySize)
            state.SkipWithError("request failed");
        benchmark::DoNotOptimize(result);
    }
    state.counters["connections"] = static_cast<double>(server->connections());
}
BENCHMARK(HttpClientKeptConnectionGet)->Apply(loopbackSettings);

// What a bare handle also sends or sets, beside the address.
enum class BareExtras {
    None,
    // The user agent and the accepted encodings the client sends, through libcurl's own options.
    SameFields,
    // The same two fields as header lines, as the client sends them, and the client's time-out: what libcurl
    // itself does for the client's request, so that the client's own share of its figure shows.
    ClientRequest,
};

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// The same requests through one libcurl easy handle kept for the whole run, with nothing around it.
void bareCurlGet(benchmark::State& state, BareExtras extras)
{
    auto server = startServer(state);
    if (!server)
        return;
    const std::string url = server->url("/bench?type=Bench&page=1");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* handle = curl_easy_init();
    std::string body;
    const std::string agent = net::HttpClient::defaultUserAgent();
    const std::string encodings(net::CurlHandle::acceptedEncodings());
    const std::string agentLine = "User-Agent: " + agent;
    const std::string encodingsLine = "Accept-Encoding: " + encodings;
    curl_slist fieldLines[2] = { { const_cast<char*>(agentLine.c_str()), &fieldLines[1] }, { const_cast<char*>(encodingsLine.c_str()), nullptr } };
    bool set = handle && curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body) == CURLE_OK;
    if (set && extras == BareExtras::SameFields)
        set = curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK
            && curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
    if (set && extras == BareExtras::ClientRequest)
        set = curl_easy_setopt(handle, CURLOPT_HTTPHEADER, fieldLines) == CURLE_OK
            && curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, encodings.c_str()) == CURLE_OK
            && curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 10000L) == CURLE_OK;
    if (!set) {
        state.SkipWithError("cannot set up the handle");
        curl_easy_cleanup(handle);
        return;
    }
    for (auto _ : state) {
        body.clear();
        if (curl_easy_perform(handle) != CURLE_OK || body.size() != replySize)
            state.SkipWithError("request failed");
        benchmark::DoNotOptimize(body);
    }
    curl_easy_cleanup(handle);
    state.counters["connections"] = static_cast<double>(server->connections());
}

void BareCurlReusedHandleGet(benchmark::State& state)
{
    bareCurlGet(state, BareExtras::None);
}
BENCHMARK(BareCurlReusedHandleGet)->Apply(loopbackSettings);

void BareCurlReusedHandleSameFieldsGet(benchmark::State& state)
{
    bareCurlGet(state, BareExtras::SameFields);
}
BENCHMARK(BareCurlReusedHandleSameFieldsGet)->Apply(loopbackSettings);

void BareCurlReusedHandleClientRequestGet(benchmark::State& state)
{
    bareCurlGet(state, BareExtras::ClientRequest);
}
BENCHMARK(BareCurlReusedHandleClientRequestGet)->Apply(loopbackSettings);

}
