/*
 * Builds the window's right-click menu from callbacks and options: a first menu named View or
 * File, then Hardware, Presets, Channel, and a second View menu holding the size choices. Every
 * entry calls its callback through add(). Entries with shortcuts are also added to the window, so
 * their keys work while the menu is closed. The On-Line item and the Size menu are kept for later
 * checking. shutDown(), also run by the destructor, deletes the menu, after which popup() and
 * addEdit() do nothing.
 */
#include "tcMainMenu.h"

#include "tcSkinScale.h"

#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

tcMainMenu::tcMainMenu(QWidget *window, const Options &options, Actions actions)
    : QObject(window), m_window(window), m_actions(std::move(actions)),
      m_menu(new QMenu(window))
{
    const Actions &a = m_actions;
    QMenu *first =
        m_menu->addMenu(options.firstIsView ? QStringLiteral("View") : QStringLiteral("File"));
    if (options.firstIsView && a.viewEntries) {
        a.viewEntries(first);
    }
    // F1 opens the help from anywhere in the window, because addShortcut also registers the action
    // on the window.
    addShortcut(add(first, QStringLiteral("Help..."), a.help), QKeySequence(Qt::Key_F1));
    add(first, QStringLiteral("About..."), a.about);
    if (options.offersSkinChoice) {
        first->addSeparator();
        add(first, QStringLiteral("Choose Skin..."), a.chooseSkin);
    }
    first->addSeparator();
    add(first, QStringLiteral("Processor Labels..."), a.labels);
    first->addSeparator();
    add(first, QStringLiteral("Save Snapshot..."), a.saveSnapshot);
    add(first, QStringLiteral("Open Snapshot..."), a.openSnapshot);
    add(first, QStringLiteral("Compare with Unit..."), a.compareWithUnit);
    add(first, QStringLiteral("Restore Snapshot..."), a.restoreSnapshot);
    first->addSeparator();
    add(first, QStringLiteral("Exit"), a.exit);

    QMenu *hardware = m_menu->addMenu(QStringLiteral("Hardware"));
    add(hardware, QStringLiteral("Devices..."), a.devices);
    hardware->addSeparator();
    m_onLine = add(hardware, QStringLiteral("On-Line Mode..."), a.onLine);
    m_onLine->setCheckable(true);
    hardware->addSeparator();
    add(hardware, QStringLiteral("Login Password..."), a.password);
    hardware->addSeparator();
    add(hardware, QStringLiteral("Version..."), a.version);

    QMenu *presets = m_menu->addMenu(QStringLiteral("Presets"));
    add(presets, QStringLiteral("Take..."), a.take);
    add(presets, QStringLiteral("Save..."), a.save);
    addShortcut(add(presets, QStringLiteral("Library..."), a.library),
                QKeySequence(Qt::CTRL | Qt::Key_L));

    QMenu *channels = m_menu->addMenu(QStringLiteral("Channel"));
    // One entry per channel: channel c gets "Mic c+1" and Alt with the digit key c+1, so c = 2
    // gives "Mic 3" on Alt+3.
    for (int c = 0; c < options.channels; ++c) {
        addShortcut(add(channels, QStringLiteral("Mic %1").arg(c + 1),
                        [this, c] {
                            if (m_actions.viewChannel) {
                                m_actions.viewChannel(c);
                            }
                        }),
                    QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + c)));
    }

    // After the menus that have always been there, so that they keep their places.
    m_sizes = m_menu->addMenu(QStringLiteral("View"))->addMenu(QStringLiteral("Size"));
    // An action group is exclusive by default, so checking one size unchecks the others. The
    // factor stored in each action's data lets sizesShowing find the one to check.
    auto *sizes = new QActionGroup(m_sizes);
    for (const double factor : tcSkinScale::Sizes) {
        QAction *action = add(m_sizes, tcSkinScale::label(factor), [this, factor] {
            if (m_actions.setSize) {
                m_actions.setSize(factor);
            }
        });
        action->setCheckable(true);
        action->setData(factor);
        sizes->addAction(action);
    }
    // sizesShowing runs just before the Size submenu opens, so the check mark can follow the
    // current size.
    connect(m_sizes, &QMenu::aboutToShow, this, [this] {
        if (m_actions.sizesShowing) {
            m_actions.sizesShowing(m_sizes);
        }
    });
}

tcMainMenu::~tcMainMenu()
{
    shutDown();
}

QAction *tcMainMenu::add(QMenu *menu, const QString &text, const std::function<void()> &action)
{
    // An empty callback makes the entry do nothing instead of throwing std::bad_function_call.
    return menu->addAction(text, this, [action] {
        if (action) {
            action();
        }
    });
}

void tcMainMenu::addShortcut(QAction *action, const QKeySequence &keys)
{
    action->setShortcut(keys);
    // A QAction's shortcut fires only while the action belongs to a shown widget. Adding it to the
    // window with window scope keeps the keys live while the popup menu is hidden.
    action->setShortcutContext(Qt::WindowShortcut);
    m_window->addAction(action);
}

void tcMainMenu::addEdit(const QList<QAction *> &entries)
{
    if (!m_menu || entries.isEmpty()) {
        return;
    }
    auto *edit = new QMenu(QStringLiteral("Edit"), m_menu);
    edit->addActions(entries);
    // The separator goes before the last entry, setting it apart from the others.
    edit->insertSeparator(entries.last());
    // value(1) is the menu after the first one, so Edit lands second, before Hardware. With fewer
    // than two menus it is null, and Edit is appended at the end.
    m_menu->insertMenu(m_menu->actions().value(1), edit);
    for (QAction *action : entries) {
        action->setShortcutContext(Qt::WindowShortcut);
        m_window->addAction(action);
    }
}

void tcMainMenu::popup(const QPoint &at)
{
    if (m_menu) {
        m_menu->popup(at);
    }
}

void tcMainMenu::shutDown()
{
    if (m_menu) {
        m_menu->hide();
        // deleteLater lets a shutdown started from within one of the menu's own actions finish
        // before the menu is destroyed.
        m_menu->deleteLater();
        m_menu = nullptr;
    }
    // Clearing the kept pointers leaves nothing that refers to the deleted menu's actions.
    m_onLine = nullptr;
    m_sizes = nullptr;
}
