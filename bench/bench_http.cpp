/*
 * Measures what fetching a small page costs and whether repeated fetches leave memory behind. Each
 * benchmark starts its own local server and one fetcher, then sends the fetches through a helper
 * that turns a failed one into a benchmark error. The server answers one connection at a time with
 * a fixed text. The memory benchmark compares heap and resident size after its warm-up with the
 * same figures after the timed loop.
 */
#include "core/platform/CurlHttpFetcher.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace tarvik;

// A small page served from its own thread, so that the fetching thread's CPU time, which
// Google Benchmark reports, is the fetcher's alone.
class PageServer final {
public:
    PageServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is still 0 here, so the kernel picks a free one; getsockname below reads it
        // back for url().
        bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        listen(listener_, 16);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~PageServer() {
        // The flag goes up before shutdown makes the blocked accept return, so that serve() sees
        // it and leaves its loop. The socket is closed after the join, when the thread can no
        // longer use it.
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/status").arg(port_); }

private:
    void serve() {
        static constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                          "Content-Length: 15\r\nConnection: close\r\n\r\n"
                                          "<html>up</html>";
        char request[4096];
        while (!stopping_) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            size_t received = 0;
            // One byte stays free for the terminator strstr needs. A request of 4095 bytes without
            // a blank line is closed unanswered.
            while (received < sizeof request - 1) {
                const ssize_t n =
                    recv(client, request + received, sizeof request - 1 - received, 0);
                if (n <= 0) {
                    break;
                }
                received += static_cast<size_t>(n);
                request[received] = '\0';
                if (std::strstr(request, "\r\n\r\n") != nullptr) {
                    send(client, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
                    break;
                }
            }
            close(client);
        }
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    // The kernel counts pages: with pages of 4096 bytes, 500 resident pages give 500 * 4 = 2000
    // KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void FetchOrFail(benchmark::State& state, CurlHttpFetcher& fetcher, const QString& url) {
    const FetchResult result = fetcher.fetch(url);
    if (!result.ok) {
        state.SkipWithError(qPrintable(result.error));
    }
}

// One check of a small page on loopback: connection, request, answer, close.
void BM_FetchSmallPage(benchmark::State& state) {
    PageServer server;
    CurlHttpFetcher fetcher;
    for (auto _ : state) {
        FetchOrFail(state, fetcher, server.url());
    }
}
BENCHMARK(BM_FetchSmallPage)->Unit(benchmark::kMicrosecond);

// Heap in use and resident memory across many checks, after a warm-up: both stay flat.
void BM_MemoryOverFetches(benchmark::State& state) {
    PageServer server;
    CurlHttpFetcher fetcher;
    for (int i = 0; i < 200; ++i) {
        FetchOrFail(state, fetcher, server.url());
    }
    const size_t heapBefore = mallinfo2().uordblks;
    const long residentBefore = ResidentKiB();
    for (auto _ : state) {
        FetchOrFail(state, fetcher, server.url());
    }
    // Both readings become double before the subtraction, because an unsigned difference would
    // wrap if the heap had shrunk.
    const auto heapGrowth =
        static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore);
    state.counters["heap_growth_B"] = heapGrowth;
    state.counters["heap_growth_B_per_fetch"] =
        heapGrowth / static_cast<double>(state.iterations());
    state.counters["rss_growth_KiB"] = static_cast<double>(ResidentKiB() - residentBefore);
}
// The fixed count keeps the total growth comparable between runs; otherwise the library would
// choose the iterations by time.
BENCHMARK(BM_MemoryOverFetches)->Iterations(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the fetcher waits in a local event loop
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so what is left is a mistake.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
