// Delivery through NPP_WriteReady and NPP_Write into the probe plug-in (logging off), fed by the
// host in 1 MiB pieces: 256 MiB with 64 KiB readiness against memcpy of the same bytes, and
// 1 MiB taken one byte per NPP_Write call against a plain loop making the same two indirect calls
// per byte (NPP_WriteReady, NPP_Write), which shows the delivery loop's cost per plug-in call.
#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginStream.h>
#include <Vantorel/QZNetscapePluginView.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t piece = size_t(1) << 20;

struct ProbeInstance {
    explicit ProbeInstance(std::vector<std::string> keys, std::vector<std::string> values)
    {
        package = QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/Probe.plugin");
        view = QZNetscapePluginView::create(NSMakeRect(0, 0, 10, 10), package, "application/x-probe", keys, values);
        started = view && view->start();
    }
    std::shared_ptr<QZNetscapePlugin> package;
    std::shared_ptr<QZNetscapePluginView> view;
    bool started = false;
};

void deliver(benchmark::State& state, ProbeInstance& probe, size_t total)
{
    auto bytes = NSData::dataWithString(std::string(piece, 'x'));
    auto url = NSURL::URLWithString("http://example.com/bench");
    for (auto _ : state) {
        auto stream = QZNetscapePluginStream::create(NSURLRequest::requestWithURL(url), probe.view->plugin(), nullptr, false);
        stream->startStreamWithResponse(NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(url,
            std::string("application/x-probe"), static_cast<int64_t>(total), std::nullopt));
        for (size_t sent = 0; sent < total; sent += piece)
            stream->receivedData(total - sent >= piece ? bytes : bytes->subdataWithRange(0, total - sent));
        stream->finishedLoadingWithData(nullptr);
        if (!stream->isTerminated())
            state.SkipWithError("the stream did not end");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

void BM_DeliverToPlugin(benchmark::State& state)
{
    ProbeInstance probe({"quiet-streams", "writeready-answers"}, {"", "65536"});
    if (!probe.started)
        return state.SkipWithError("the probe did not start");
    deliver(state, probe, static_cast<size_t>(state.range(0)));
}

// The limit: the same bytes copied once, piece by piece, as the host's buffer takes them.
void BM_DeliverToPlugin_Limit(benchmark::State& state)
{
    const size_t total = static_cast<size_t>(state.range(0));
    std::vector<char> source(piece, 'x');
    std::vector<char> target(piece);
    for (auto _ : state) {
        for (size_t sent = 0; sent < total; sent += piece) {
            std::memcpy(target.data(), source.data(), piece);
            benchmark::DoNotOptimize(target.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

void BM_DeliverOneBytePerWrite(benchmark::State& state)
{
    ProbeInstance probe({"quiet-streams", "write-answers"}, {"", "1"});
    if (!probe.started)
        return state.SkipWithError("the probe did not start");
    deliver(state, probe, piece);
}

// The limit: the two indirect calls per byte the host cannot avoid, one that asks how much the
// plug-in takes and one that gives it the byte.
int32_t readyForOne()
{
    return 1;
}

int32_t takeOne(const char* byte)
{
    benchmark::DoNotOptimize(*byte);
    return 1;
}

void BM_DeliverOneBytePerWrite_Limit(benchmark::State& state)
{
    std::vector<char> source(piece, 'x');
    int32_t (*volatile ready)() = readyForOne;
    int32_t (*volatile take)(const char*) = takeOne;
    for (auto _ : state) {
        size_t delivered = 0;
        while (delivered < source.size()) {
            if (ready() > 0)
                delivered += static_cast<size_t>(take(source.data() + delivered));
        }
        benchmark::DoNotOptimize(delivered);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece));
}

BENCHMARK(BM_DeliverToPlugin)->Arg(256 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliverToPlugin_Limit)->Arg(256 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliverOneBytePerWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliverOneBytePerWrite_Limit)->Unit(benchmark::kMillisecond);

} // namespace
