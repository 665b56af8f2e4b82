#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAction;
class QWidget;

// The main window's right-click menu. Its first menu is File (View in a window that puts its
// view entries first); Edit comes after it once the window adds it; then Hardware, Presets,
// Channel and View > Size, in the places they have always had. An entry with a shortcut is
// also added to the window, so that its keys work without the menu open; the menu shows them
// beside the entry.
class tcMainMenu : public QObject
{
    Q_OBJECT

public:
    // What each entry does. Entries whose action is empty do nothing.
    struct Actions
    {
        std::function<void()> help, about, chooseSkin, labels;
        std::function<void()> saveSnapshot, openSnapshot, compareWithUnit, restoreSnapshot;
        std::function<void()> exit, devices, onLine, password, version;
        std::function<void()> take, save, library;
        std::function<void(int channel)> viewChannel;
        std::function<void(double factor)> setSize;
        // View > Size is about to show: tick the size in use and grey out what does not fit.
        std::function<void(QMenu *sizes)> sizesShowing;
        // Entries at the head of a first menu named View.
        std::function<void(QMenu *view)> viewEntries;
    };
    struct Options
    {
        bool firstIsView = false;
        bool offersSkinChoice = true;
        int channels = 4;
    };

    tcMainMenu(QWidget *window, const Options &options, Actions actions);
    ~tcMainMenu() override;

    QMenu *menu() const { return m_menu; }
    // Hardware > On-Line Mode, ticked while the user wants to be on line.
    QAction *onLineAction() const { return m_onLine; }
    QMenu *sizeMenu() const { return m_sizes; }

    // Edit, after the first menu: the entries in order, a separator before the last one.
    void addEdit(const QList<QAction *> &entries);
    void popup(const QPoint &at);
    // Hides the menu; it goes once whatever runs inside it has returned (a close can arrive
    // from the window manager while the menu is open).
    void shutDown();

private:
    QAction *add(QMenu *menu, const QString &text, const std::function<void()> &action);
    // Adds the action to the window with its keys, working wherever the focus is in it.
    void addShortcut(QAction *action, const QKeySequence &keys);

    QWidget *m_window;
    Actions m_actions;
    QPointer<QMenu> m_menu;
    QAction *m_onLine = nullptr;
    QMenu *m_sizes = nullptr;
};
