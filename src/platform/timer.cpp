/*
 * Wraps a QTimer that runs while the timer is enabled, has a positive interval and has a handler;
 * the setters store their value and leave that decision to Restart.
 */
#include "platform/timer.h"

#include "platform/form.h"

#include <QTimer>

namespace quillet {

struct TTimer::Clock {
    QTimer timer;
};

TTimer::TTimer() : clock(std::make_unique<Clock>())
{
    QObject::connect(&clock->timer, &QTimer::timeout, [this] {
        if (onTimer)
            RunHandler(onTimer);
    });
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds)
{
    interval = milliseconds;
    Restart();
}

void TTimer::SetEnabled(bool value)
{
    enabled = value;
    Restart();
}

void TTimer::SetOnTimer(std::function<void()> handler)
{
    onTimer = std::move(handler);
    Restart();
}

bool TTimer::Running() const
{
    return clock->timer.isActive();
}

void TTimer::Restart()
{
    if (enabled && interval > 0 && onTimer)
        clock->timer.start(interval);
    else
        clock->timer.stop();
}

}  // namespace quillet
