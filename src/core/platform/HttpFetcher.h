#pragma once

#include <QString>

namespace tarvik {

struct FetchResult {
    bool ok = false; // a response came; false when the fetch raised an error
    QString content; // the response body as text
    QString error;   // why no response came
};

// A synchronous HTTP fetch: OpenURL returns once the response is complete or has failed.
// Other events of the program are handled while it waits.
class HttpFetcher {
public:
    virtual ~HttpFetcher() = default;
    virtual FetchResult OpenURL(const QString& url) = 0;
    // Ends a fetch in progress; its OpenURL then returns a failure.
    virtual void cancel() = 0;
};

} // namespace tarvik
