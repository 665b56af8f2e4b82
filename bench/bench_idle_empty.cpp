// The baseline of bench_idle: an empty Qt window, shown and left alone.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(460, 230);
    window.show();
    return app.exec();
}
