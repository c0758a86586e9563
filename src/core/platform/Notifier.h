#pragma once

#include <QString>

namespace tarvik {

// Desktop notifications. Each belongs to an entry (for example "web 3"): a later notification
// of the same entry takes the place of the one before instead of piling up beside it.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const QString& entry, const QString& title, const QString& body) = 0;
};

} // namespace tarvik
