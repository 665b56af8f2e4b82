#include "tcApplication.h"

#include "ZR5Widget.h"
#include "tcCommandLine.h"
#include "tcFirstFrameReport.h"
#include "tcFontSetup.h"
#include "tcLogMessage.h"
#include "tcQuitOnSignal.h"
#include "tcSplash.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <memory>

namespace {

void applyLookAndFeel(QApplication &app)
{
    QFont font(QStringLiteral("Lato"), 9, QFont::Normal, false);
    QApplication::setFont(font);
    QStyle *style = QStyleFactory::create(QStringLiteral("Plastique"));
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    }
    if (style) {
        QApplication::setStyle(style);
    }
    app.setWindowIcon(QIcon(QStringLiteral(":/Resources/tarvex_vee.png")));
}

} // namespace

int q9Main(int argc, char **argv)
{
    // "--help" and "--version" answer without a display, before any window system is opened.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const tcCommandLine options = tcCommandLine::parse(arguments);
    if (options.help || options.version) {
        const QByteArray text =
            options.help ? tcCommandLine::helpText() : tcCommandLine::versionText();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    tcSetLogSink(&tcDebugOutputSink);
    // On X11 the window's pixels go to the server with their paint request instead of through
    // shared memory. On line the panel repaints a few small areas ten times a second; through
    // shared memory each paint costs a completion event from the server, which wakes two of
    // the program's threads, and a round trip to the server before the next paint of the same
    // place. Sent with the request, small areas cost neither, and a whole window (a start, a
    // new size) costs no more time in practice.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("q9"));
    QApplication::setOrganizationName(QStringLiteral("Brantholme"));
    // The desktop's menu entry: on X11 the window class "q9" (from the application name)
    // matches its StartupWMClass; on Wayland this names the entry itself.
    QGuiApplication::setDesktopFileName(QStringLiteral(Q9_APP_ID));
    tcFontSetup::registerBundledFonts();
    applyLookAndFeel(app);

    auto splash = std::make_unique<tcSplash>(QPixmap(QStringLiteral(":/Resources/splash.bmp")));
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    ZR5Widget window;
    // From here on SIGTERM and SIGINT close the window as its close button does.
    tcQuitOnSignal quitOnSignal(&window);
    window.initialise(tcStartOptions::fromEnvironment());
    tcFirstFrameReport::installOn(&window);
    window.show();
    // Handing over waits for the window to appear and runs events meanwhile: a close that lands
    // then (the window manager's close a moment after the window shows) has already torn the
    // window down. Its quit came before the event loop and was lost, so the loop would wait for
    // ever.
    splash->finish(&window);
    splash.reset();
    if (!window.isVisible()) {
        return 0;
    }
    return QApplication::exec();
}
