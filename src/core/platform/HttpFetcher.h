#pragma once

#include <QString>

namespace tarvik {

struct FetchResult {
    bool ok = false; // a response came; false when the fetch raised an error
    QString content; // the response body as text
    QString error;   // why no response came
};

// A synchronous HTTP fetch: it returns once the response is complete or has failed.
// Other events of the program are handled while it waits.
class HttpFetcher {
public:
    virtual ~HttpFetcher() = default;
    virtual FetchResult fetch(const QString& url) = 0;
    // Ends a fetch in progress, which then returns a failure.
    virtual void cancel() = 0;
};

} // namespace tarvik
