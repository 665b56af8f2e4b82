#include "tcLinkWait.h"

#include <QCoreApplication>
#include <QThread>

void link_idle_round()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(1);
}
