#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <unordered_map>

namespace tarvik {

// One libcurl multi handle driven by Qt's event loop: libcurl says which sockets to watch and
// when to call it back, socket notifiers and a single-shot timer do the waiting. Transfers run
// while any event loop of this thread runs; a finished transfer is reported to `finished`
// and stays added until remove() is called.
class CurlMulti final {
public:
    using Finished = std::function<void(CURL* easy, CURLcode result)>;

    explicit CurlMulti(Finished finished);
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    bool add(CURL* easy);
    // Takes a transfer out, finished or not; one still running has its connection closed.
    void remove(CURL* easy);

private:
    struct SocketWatch {
        QSocketNotifier read{QSocketNotifier::Read};
        QSocketNotifier write{QSocketNotifier::Write};
    };

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* watch);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void reportFinished();

    CURLM* multi_ = nullptr;
    Finished finished_;
    QTimer timer_;
    std::unordered_map<curl_socket_t, std::unique_ptr<SocketWatch>> sockets_;
};

} // namespace tarvik
