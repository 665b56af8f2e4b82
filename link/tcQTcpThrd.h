#pragma once

#include <QThread>

class tcQTcp;

// The socket's worker thread: runs its tcQTcp's loop (connect, reconnect, receive) and nothing
// else. No event loop runs in it.
class tcQTcpThrd : public QThread
{
public:
    explicit tcQTcpThrd(tcQTcp *owner);
    ~tcQTcpThrd() override;

    // Changes the running thread's priority only when it differs from the last one set.
    void set_priority(QThread::Priority priority);

protected:
    void run() override;

private:
    tcQTcp *m_owner;
    QThread::Priority m_priority = QThread::InheritPriority;
};
