#pragma once

namespace tarvik {

// One audible system beep.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

} // namespace tarvik
