#include "tcLinkWait.h"

#include "tcApIface.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <mutex>

namespace {
std::atomic<int> g_active{0};

enum class Phase { Idle, Waiting, Ended };
} // namespace

struct tcLinkWait::State
{
    mutable std::mutex lock;
    Phase phase = Phase::Idle;
    tcWaitEnd end = tcWaitEnd::None;
    QEventLoop *loop = nullptr; // user-interface thread only

    // Ends a waiting state; true when this call ended it.
    bool finish(tcWaitEnd why)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (phase != Phase::Waiting) {
            return false;
        }
        phase = Phase::Ended;
        end = why;
        return true;
    }

    bool ended() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return phase == Phase::Ended;
    }
};

namespace {
// Wakes the waiting thread: a queued call that quits the wait's loop if that wait has ended.
// A call that arrives late (its wait is over, another one runs) finds it not ended or quits
// nothing, because the state is per wait object and the loop pointer is cleared after a run.
void wake(const std::shared_ptr<tcLinkWait::State> &state)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    std::weak_ptr<tcLinkWait::State> weak = state;
    QMetaObject::invokeMethod(
        app,
        [weak] {
            const std::shared_ptr<tcLinkWait::State> s = weak.lock();
            if (s && s->loop && s->ended()) {
                s->loop->quit();
            }
        },
        Qt::QueuedConnection);
}
} // namespace

const char *wait_end_text(tcWaitEnd end)
{
    switch (end) {
    case tcWaitEnd::None:
        return "none";
    case tcWaitEnd::Answered:
        return "answered";
    case tcWaitEnd::LinkLost:
        return "link lost";
    case tcWaitEnd::TimedOut:
        return "timed out";
    case tcWaitEnd::Cancelled:
        return "cancelled";
    case tcWaitEnd::Abandoned:
        return "abandoned";
    }
    return "unknown";
}

tcLinkWait::tcLinkWait() : m_state(std::make_shared<State>()) {}

tcLinkWait::~tcLinkWait()
{
    abort(tcWaitEnd::Abandoned);
}

bool tcLinkWait::arm()
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    if (m_state->phase == Phase::Waiting || m_state->loop) {
        return false;
    }
    m_state->phase = Phase::Waiting;
    m_state->end = tcWaitEnd::None;
    return true;
}

bool tcLinkWait::answer()
{
    if (!m_state->finish(tcWaitEnd::Answered)) {
        return false;
    }
    wake(m_state);
    return true;
}

void tcLinkWait::abort(tcWaitEnd why)
{
    if (m_state->finish(why)) {
        wake(m_state);
    }
}

void tcLinkWait::disarm(tcWaitEnd why)
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    if (m_state->phase == Phase::Waiting) {
        m_state->end = why;
    }
    if (!m_state->loop) {
        m_state->phase = Phase::Idle;
    }
}

bool tcLinkWait::armed() const
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->phase == Phase::Waiting;
}

tcWaitEnd tcLinkWait::last_end() const
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->end;
}

int tcLinkWait::active()
{
    return g_active.load();
}

tcWaitEnd tcLinkWait::run(const tcIfaceSource &source, uint64_t serial, uint64_t connection,
                          int timeoutMs)
{
    // From here on only this copy is used: the wait object may be destroyed by an event that
    // the loop below handles, and its destructor then ends the wait as Abandoned.
    const std::shared_ptr<State> state = m_state;
    const auto linkStillThere = [&source, serial, connection] {
        tcApIface *iface = source ? source() : nullptr;
        return iface && iface->serial() == serial && iface->connection_count() == connection &&
               iface->is_connected();
    };
    if (!state->ended() && !linkStillThere()) {
        state->finish(tcWaitEnd::LinkLost);
    }
    if (!state->ended()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&state] {
            if (state->finish(tcWaitEnd::TimedOut)) {
                state->loop->quit();
            }
        });
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&state, &linkStillThere] {
            if (!linkStillThere() && state->finish(tcWaitEnd::LinkLost)) {
                state->loop->quit();
            }
        });
        state->loop = &loop;
        ++g_active;
        limit.start(timeoutMs);
        check.start(LinkCheckMs);
        // An answer that came after the look above has queued its wake-up, which this loop
        // handles; one that comes later wakes it the same way.
        if (!state->ended()) {
            loop.exec(QEventLoop::AllEvents);
        }
        --g_active;
        state->loop = nullptr;
    }
    std::lock_guard<std::mutex> hold(state->lock);
    const tcWaitEnd end = state->end;
    state->phase = Phase::Idle;
    return end;
}
