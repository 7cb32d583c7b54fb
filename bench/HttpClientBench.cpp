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

// Compare medians from a run with --benchmark_enable_random_interleaving=true, so load hits both alike.
void loopbackSettings(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000)->Repetitions(10)->ReportAggregatesOnly(true);
}

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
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

// The same requests through one libcurl easy handle kept for the whole run, with nothing around it; with
// `sameFields` it also sends the user agent and the accepted encodings that the client sends.
void bareCurlGet(benchmark::State& state, bool sameFields)
{
    auto server = startServer(state);
    if (!server)
        return;
    const std::string url = server->url("/bench?type=Bench&page=1");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* handle = curl_easy_init();
    std::string body;
    const std::string agent = net::HttpClient::defaultUserAgent();
    if (!handle || curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body) != CURLE_OK
        || (sameFields && (curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str()) != CURLE_OK
            || curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "") != CURLE_OK))) {
        state.SkipWithError("cannot set up the handle");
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
    bareCurlGet(state, false);
}
BENCHMARK(BareCurlReusedHandleGet)->Apply(loopbackSettings);

void BareCurlReusedHandleSameFieldsGet(benchmark::State& state)
{
    bareCurlGet(state, true);
}
BENCHMARK(BareCurlReusedHandleSameFieldsGet)->Apply(loopbackSettings);

}
