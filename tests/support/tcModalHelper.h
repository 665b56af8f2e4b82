#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs fn on the next modal dialog or message box once it is shown, so that a test can drive a
// dialog opened by exec() deep inside the code under test.
inline void onNextModal(std::function<void(QWidget *)> fn)
{
    QTimer::singleShot(0, [fn] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            onNextModal(fn);
            return;
        }
        fn(modal);
    });
}
