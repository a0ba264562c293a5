// A gzip body that inflates from 256 KiB or so to 256 MiB, loaded by a stream from the test HTTP
// server into the probe plug-in (which takes everything it is offered, logging off), against
// zlib inflating the same compressed bytes into one reused buffer. Beside the times, the run's
// peak resident memory: the bytes waiting for the plug-in are bounded, so it stays far below the
// body's size.
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginStream.h>
#include <Vantorel/QZNetscapePluginView.h>

#include "TestHttpServer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <sys/resource.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t block = size_t(64) << 10;

// The gzip form of inflatedSize zero bytes, deflated block by block: the body is never whole
// in memory on the way.
const std::string& compressedZeros(size_t inflatedSize)
{
    static std::map<size_t, std::string> bodies;
    auto [body, made] = bodies.try_emplace(inflatedSize);
    if (!made)
        return body->second;
    body->second = [inflatedSize] {
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        std::vector<Bytef> zeros(block, 0);
        std::vector<Bytef> out(block);
        std::string result;
        for (size_t fed = 0; fed <= inflatedSize; fed += block) {
            const bool last = fed == inflatedSize;
            stream.next_in = zeros.data();
            stream.avail_in = last ? 0 : static_cast<uInt>(block);
            do {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
                result.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        return result;
    }();
    return body->second;
}

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoadGzipBodyIntoPlugin(benchmark::State& state)
{
    const auto inflatedSize = static_cast<size_t>(state.range(0));
    TestHttpServer server;
    const std::string& body = compressedZeros(inflatedSize);
    server.on("GET", "/zeros", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content(body, "application/octet-stream");
    });
    auto package = QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/Probe.plugin");
    auto view = QZNetscapePluginView::create(NSMakeRect(0, 0, 10, 10), package, "application/x-probe",
        {"quiet-streams"}, {""});
    if (!view->start())
        return state.SkipWithError("the probe did not start");
    auto request = NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/zeros")));
    for (auto _ : state) {
        auto stream = QZNetscapePluginStream::create(request, view->plugin(), nullptr, false);
        stream->start();
        while (!stream->isTerminated())
            NSRunLoop::currentRunLoop().runModeBeforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(1));
        if (stream->npStream().ndata)
            state.SkipWithError("the stream did not end");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inflatedSize));
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

// The limit: the same compressed bytes inflated once into a reused buffer.
void BM_LoadGzipBodyIntoPlugin_Limit(benchmark::State& state)
{
    const auto inflatedSize = static_cast<size_t>(state.range(0));
    const std::string& body = compressedZeros(inflatedSize);
    std::vector<Bytef> out(block);
    for (auto _ : state) {
        z_stream stream{};
        inflateInit2(&stream, 15 + 16);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
        stream.avail_in = static_cast<uInt>(body.size());
        size_t produced = 0;
        int result = Z_OK;
        while (result == Z_OK) {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            produced += out.size() - stream.avail_out;
            benchmark::DoNotOptimize(out.data());
        }
        inflateEnd(&stream);
        if (produced != inflatedSize)
            state.SkipWithError("inflate did not give the whole body");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inflatedSize));
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

// The limit runs first, so that its peak is the process's before any load.
BENCHMARK(BM_LoadGzipBodyIntoPlugin_Limit)->Arg(256 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadGzipBodyIntoPlugin)->Arg(256 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
