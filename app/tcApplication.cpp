#include "tcApplication.h"

#include "ZR5Widget.h"
#include "tcFontSetup.h"
#include "tcLogMessage.h"
#include "tcSplash.h"

#include <QApplication>
#include <QStyleFactory>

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
    tcSetLogSink(&tcDebugOutputSink);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("q9"));
    QApplication::setOrganizationName(QStringLiteral("Brantholme"));
    tcFontSetup::registerBundledFonts();
    applyLookAndFeel(app);

    auto splash = std::make_unique<tcSplash>(QPixmap(QStringLiteral(":/Resources/splash.bmp")));
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    ZR5Widget window;
    window.initialise(tcStartOptions::fromEnvironment());
    window.show();
    splash->finish(&window);
    splash.reset();
    return QApplication::exec();
}
