#pragma once

namespace tarvik {

// Tells whether another instance of the program already runs for this user. The first
// instance to ask holds the claim for as long as it lives.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    virtual bool otherInstanceRunning() = 0;
};

} // namespace tarvik
