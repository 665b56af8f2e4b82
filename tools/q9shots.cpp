// Renders the main window's dialogs and menus to PNG files, for looking at them without a
// display: q9shots <output folder>
#include "ZR5Widget.h"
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: q9shots <output folder>\n");
        return 2;
    }
    tcFontSetup::registerBundledFonts();
    QApplication::setFont(QFont(QStringLiteral("Lato"), 9));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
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
