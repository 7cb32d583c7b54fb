#include "platform/net/HttpClient.h"
#include "support/ContentServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdlib>

namespace {

// One loopback server for both measurements, so that they differ only in the client.
const std::string& benchUrl()
{
    static support::ContentServer server;
    static const std::string url = [] {
        if (!server.start())
            std::abort();
        server.reply("/bench", support::Reply::bytes(std::string(512, 'x'), "application/octet-stream"));
        return server.url("/bench?type=Bench&page=1");
    }();
    return url;
}

// Every request opens a connection that then waits out TIME_WAIT: a bounded count keeps loopback ports free.
// Compare medians from a run with --benchmark_enable_random_interleaving=true, so load hits both alike.
void loopbackSettings(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300)->Repetitions(10)->ReportAggregatesOnly(true);
}

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void HttpClientGet(benchmark::State& state)
{
    const std::string& url = benchUrl();
    net::HttpClient client;
    for (auto _ : state) {
        auto result = client.get(url, {}, 10);
        if (!result.ok() || result.response().body().size() != 512)
            state.SkipWithError("request failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(HttpClientGet)->Apply(loopbackSettings);

// The same request through libcurl's easy interface with nothing around it.
void BareCurlGet(benchmark::State& state)
{
    const std::string& url = benchUrl();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        std::string body;
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(handle) != CURLE_OK || body.size() != 512)
            state.SkipWithError("request failed");
        curl_easy_cleanup(handle);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BareCurlGet)->Apply(loopbackSettings);

}
