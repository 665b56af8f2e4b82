// The baseline of bench_idle: an empty frameless Qt window of the given size (the default
// skin's by default), shown and left alone. With Q9_REPORT_FIRST_FRAME set it reports its first
// frame as the program does.
//
//   bench_idle_empty [width height]

#include "tcFirstFrameReport.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(argc > 2 ? std::atoi(argv[1]) : 460, argc > 2 ? std::atoi(argv[2]) : 230);
    tcFirstFrameReport::installOn(&window);
    window.show();
    return app.exec();
}
