#pragma once

#include <functional>
#include <memory>

namespace quillet {

// Calls its handler every Interval milliseconds while enabled, from the event loop: never
// while another event is being handled. Tests, which run no event loop, call the handler
// themselves.
class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    int Interval() const { return interval; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // A timer without a handler does not run.
    void SetOnTimer(std::function<void()> handler);
    bool Running() const;

private:
    struct Clock;
    void Restart();

    int interval = 1000;
    bool enabled = true;
    std::function<void()> onTimer;
    std::unique_ptr<Clock> clock;
};

}  // namespace quillet
