#include "tcQTcpThrd.h"

#include "tcQTcp.h"

tcQTcpThrd::tcQTcpThrd(tcQTcp *owner) : m_owner(owner)
{
    setObjectName(QStringLiteral("tcQTcpThrd"));
}

tcQTcpThrd::~tcQTcpThrd() = default;

void tcQTcpThrd::set_priority(QThread::Priority priority)
{
    // Under the usual time-sharing policy a POSIX thread has no priority to change; QThread then
    // does nothing, which is as far as the platform allows.
    if (priority != m_priority) {
        m_priority = priority;
        setPriority(priority);
    }
}

void tcQTcpThrd::run()
{
    m_priority = priority();
    m_owner->run_loop(this);
}
