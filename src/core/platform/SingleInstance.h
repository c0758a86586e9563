#pragma once

#include <QString>

namespace tarvik {

// The claim of this user's one running instance. The first instance to claim it holds it
// for as long as it lives.
class SingleInstance {
public:
    enum class Claim {
        Acquired,      // this process is the one instance
        OtherInstance, // another instance holds the claim
        Unavailable,   // the claim cannot be made at all; see problem()
    };

    virtual ~SingleInstance() = default;
    virtual Claim claim() = 0;
    // Why the claim could not be made, for the operator.
    virtual QString problem() const = 0;
};

} // namespace tarvik
