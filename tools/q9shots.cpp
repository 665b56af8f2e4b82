// Renders the main window's dialogs and menus to PNG files, for looking at them without a
// display: q9shots <output folder>. With --metainfo, the screenshots the desktop's metainfo
// names, from the default skin of a build.
#include "ZR5Widget.h"
#include "tcDeviceEditDlg.h"
#include "tcFontSetup.h"
#include "tcPasswordKeybdDlg.h"
#include "tcPswdEntryDlg.h"
#include "tcSoftKeybdBtn.h"
#include "tcSoftKeybdWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QMenu>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(QWidget *widget, const QString &path)
{
    widget->adjustSize();
    widget->show();
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    widget->hide();
    return ok;
}

// The screenshots the desktop's metainfo names: the main window in the default skin, loaded
// from the application folder of a build, with its settings in a fresh folder.
int metainfoShots(const QString &applicationFolder, const QDir &out)
{
    QTemporaryDir home;
    ZR5Widget window;
    tcStartOptions options;
    options.arguments = {QStringLiteral("q9")};
    options.workingDirectory = applicationFolder;
    options.documentsFolder = home.path();
    window.initialise(options);
    if (window.skinIsBuiltIn()) {
        std::fprintf(stderr, "q9shots: no default skin in %s\n", qPrintable(applicationFolder));
        return 1;
    }
    window.show();
    QApplication::processEvents();
    const QString path = out.filePath(QStringLiteral("panel.png"));
    const bool ok = window.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool metainfo = argc == 4 && QByteArray(argv[1]) == "--metainfo";
    if (argc != 2 && !metainfo) {
        std::fprintf(stderr, "usage: q9shots <output folder>\n"
                             "       q9shots --metainfo <application folder> <output folder>\n");
        return 2;
    }
    tcFontSetup::registerBundledFonts();
    QApplication::setFont(QFont(QStringLiteral("Lato"), 9));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (metainfo) {
        const QDir out(QString::fromLocal8Bit(argv[3]));
        QDir().mkpath(out.path());
        return metainfoShots(QString::fromLocal8Bit(argv[2]), out);
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    tcPswdEntryDlg login(nullptr, tcPswdEntryDlg::Login);
    save(&login, out.filePath(QStringLiteral("password-login.png")));
    tcPswdEntryDlg change(nullptr, tcPswdEntryDlg::Change);
    change.hideCheckBox()->setChecked(false);
    change.passwordEdit()->setText(QStringLiteral("old"));
    save(&change, out.filePath(QStringLiteral("password-change.png")));

    tcPasswordKeybdDlg keyboard(nullptr, QStringLiteral("Login Password"), 0, QString());
    keyboard.keyboard()->keyByPlainText(QStringLiteral("q"))->click();
    keyboard.keyboard()->keyByPlainText(QStringLiteral("9"))->click();
    save(&keyboard, out.filePath(QStringLiteral("keyboard.png")));
    keyboard.keyboard()->keyByPlainText(QStringLiteral("shift"))->click();
    save(&keyboard, out.filePath(QStringLiteral("keyboard-shifted.png")));

    // An address this build keeps but does not connect to: the dialog says so under it. The
    // dialog only shows the text; nothing connects.
    tcDeviceEditDlg edit(QStringLiteral("Studio 3"), QStringLiteral("10.20.0.15"), true);
    save(&edit, out.filePath(QStringLiteral("edit-device.png")));

    QTemporaryDir home;
    ZR5Widget window;
    tcStartOptions options;
    options.arguments = {QStringLiteral("q9")};
    options.workingDirectory = home.path();
    options.documentsFolder = home.path();
    window.initialise(options);
    save(&window, out.filePath(QStringLiteral("main-builtin.png")));
    QMenu *menu = window.popupMenu();
    save(menu, out.filePath(QStringLiteral("menu.png")));
    int i = 0;
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu()) {
            save(sub, out.filePath(QStringLiteral("menu-%1.png").arg(++i)));
        }
    }
    return 0;
}
