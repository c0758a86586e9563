#include "core/platform/CurlMulti.h"

#include <algorithm>
#include <climits>

namespace tarvik {

CurlMulti::CurlMulti(Finished finished) : finished_(std::move(finished)) {
    // Reference-counted and thread-safe in the libcurl we build against; paired in the
    // destructor.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti() {
    // May still call onSocket to drop watches, so it runs while the members live.
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
}

bool CurlMulti::add(CURL* easy) {
    return curl_multi_add_handle(multi_, easy) == CURLM_OK;
}

void CurlMulti::remove(CURL* easy) {
    curl_multi_remove_handle(multi_, easy);
}

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    static_cast<CurlMulti*>(self)->watch(socket, what);
    return 0;
}

int CurlMulti::onTimer(CURLM*, long timeoutMs, void* self) {
    QTimer& timer = static_cast<CurlMulti*>(self)->timer_;
    if (timeoutMs < 0) {
        timer.stop();
    } else {
        // Even a zero time-out goes through the event loop: libcurl must not be re-entered
        // from its own callback.
        timer.start(static_cast<int>(std::min<long>(timeoutMs, INT_MAX)));
    }
    return 0;
}

void CurlMulti::watch(curl_socket_t socket, int what) {
    if (what == CURL_POLL_REMOVE) {
        // libcurl closes the socket next; its number may come back at once for a new one.
        // Deleting a notifier inside its own activation is safe in Qt.
        sockets_.erase(socket);
        return;
    }
    std::unique_ptr<SocketWatch>& slot = sockets_[socket];
    if (!slot) {
        slot = std::make_unique<SocketWatch>();
        slot->read.setSocket(socket);
        slot->write.setSocket(socket);
        QObject::connect(&slot->read, &QSocketNotifier::activated, &slot->read,
                         [this, socket] { act(socket, CURL_CSELECT_IN); });
        QObject::connect(&slot->write, &QSocketNotifier::activated, &slot->write,
                         [this, socket] { act(socket, CURL_CSELECT_OUT); });
    }
    slot->read.setEnabled((what & CURL_POLL_IN) != 0);
    slot->write.setEnabled((what & CURL_POLL_OUT) != 0);
}

void CurlMulti::act(curl_socket_t socket, int events) {
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    reportFinished();
}

void CurlMulti::reportFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            finished_(message->easy_handle, message->data.result);
        }
    }
}

} // namespace tarvik
