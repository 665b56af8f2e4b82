// The preset library driven as a user drives it: mouse clicks, right clicks, key presses and
// drags with real mouse events, against the simulated processor on this thread's event loop and
// a favorites tree in a temporary folder.
#include "CPresetsDlg.h"
#include "tcApIface.h"
#include "tcFileSizeLimit.h"
#include "tcGrabPushProgress.h"
#include "tcIniStore.h"
#include "tcLinkProbe.h"
#include "tcMsgIds.h"
#include "tcPDlgArcBox.h"
#include "tcPDlgFavFilesBox.h"
#include "tcPDlgFavFoldersBox.h"
#include "tcPackage.h"
#include "tcPackageFlows.h"
#include "tcPackageList.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcPresetList.h"
#include "tcPresetTransfer.h"
#include "tcPresetTreeItems.h"
#include "tcSimServer.h"
#include "tcSimTestSupport.h"
#include "tcTestFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {
// Answers every message box that comes up with the button asked for (OK, else Yes) and keeps
// what each said. Boxes must never wait for a person.
struct Boxes
{
    struct Seen
    {
        QString title;
        QString text;
    };
    QList<Seen> seen;
    QMessageBox::StandardButton press = QMessageBox::Yes;
    QTimer timer;

    Boxes()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible()) {
                    continue;
                }
                seen.append({box->windowTitle(), box->text()});
                QAbstractButton *button = box->button(press);
                if (!button) {
                    button = box->button(QMessageBox::Ok);
                }
                if (!button) {
                    button = box->buttons().first();
                }
                button->click();
            }
        });
        timer.start(10);
    }
    bool sawText(const QString &text) const
    {
        for (const Seen &s : seen) {
            if (s.text == text) {
                return true;
            }
        }
        return false;
    }
};

// Does something with the next pop-up menu once it is open: the menu's own event loop runs
// while it waits.
void onNextMenu(std::function<void(QMenu *)> work)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, work] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            timer->stop();
            timer->deleteLater();
            work(menu);
        }
    });
    timer->start(10);
}

QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text || action->text().section(QLatin1Char('\t'), 0, 0) == text) {
            return action;
        }
    }
    return nullptr;
}

// Clicks the menu entry with the mouse.
void clickEntry(QMenu *menu, const QString &text)
{
    QAction *action = actionNamed(menu, text);
    QVERIFY2(action, qPrintable(text));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// A key press on a pane that has the focus. The progress window of a transfer takes the
// activation while it is up; without a window manager nothing gives it back, so this does.
void key(QWidget *pane, Qt::Key code, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *window = pane->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QVERIFY(pane->hasFocus());
    QTest::keyClick(pane, code, modifiers);
}

QPoint centreOf(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    return tree->visualItemRect(item).center();
}

void click(QTreeWidget *tree, QTreeWidgetItem *item, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, centreOf(tree, item));
}

// What the window system delivers while a drag passes over a widget: the pointer enters at the
// top, moves to the end point and is released there.
Qt::DropAction deliverDrag(QWidget *destination, QPoint end, QMimeData *mime)
{
    const QPoint entry(end.x(), 2);
    QDragEnterEvent enter(entry, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(destination, &enter);
    if (!enter.isAccepted()) {
        return Qt::IgnoreAction;
    }
    for (const QPoint &at : {entry, end}) {
        QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(destination, &move);
    }
    QDropEvent drop(end, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(destination, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// A drag as a user makes it: a press on the item and a move beyond the start distance start
// the drag; the pointer then enters the target pane, moves onto the target item and is
// released there. The offscreen platform runs no drags of its own, so the drag's enter, move
// and drop events are delivered here as the window system would deliver them.
void drag(QTreeWidget *from, QTreeWidgetItem *item, QTreeWidget *to, QTreeWidgetItem *target)
{
    const QPoint start = centreOf(from, item);
    const QPoint end = target ? centreOf(to, target) : QPoint(5, to->viewport()->height() - 5);
    QWidget *destination = to->viewport();
    bool ran = false;
    tcPDlgListBox::setDragRunner([&](QDrag *running) {
        ran = true;
        return deliverDrag(destination, end, running->mimeData());
    });
    QTest::mousePress(from->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(from->viewport(), start + QPoint(QApplication::startDragDistance() + 2, 0));
    QTest::mouseRelease(destination, Qt::LeftButton, {}, end);
    tcPDlgListBox::setDragRunner(nullptr);
    QVERIFY(ran);
}

// While it lives, types the text into the rename dialog as soon as one shows, then presses
// Return.
class RenameTyper
{
public:
    explicit RenameTyper(const QString &text)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, text] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == "CPresetRenameDlg" && w->isVisible()) {
                    m_timer.stop();
                    auto *edit = w->findChild<QLineEdit *>("editName");
                    edit->selectAll();
                    QTest::keyClicks(edit, text);
                    QTest::keyClick(edit, Qt::Key_Return);
                    return;
                }
            }
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

// Writes a preset file named after the preset into the folder and lists it in the index.
void writePreset(const QString &folder, const QString &name, float inputGain = 20.0f)
{
    SETTINGS settings;
    settings.set_value(0x0100, inputGain, 0);
    PSET_SUMMARY summary;
    summary.set_name(name.toLatin1().constData());
    QVERIFY(pset_write(QDir(folder).filePath(name + ".q9"), summary, settings) == 0);
    idx_add(folder, name + ".q9");
}

QStringList texts(QTreeWidget *tree)
{
    QStringList list;
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        list.append(tree->topLevelItem(row)->text(0));
    }
    return list;
}

QTreeWidgetItem *findFolder(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found =
        tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

QTreeWidgetItem *findRow(QTreeWidget *tree, const QString &text)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        if (tree->topLevelItem(row)->text(0) == text) {
            return tree->topLevelItem(row);
        }
    }
    return nullptr;
}

// The panel's side: the probe as the main window, a main store, folders on disk, the preset
// operations and the library dialog.
struct Rig
{
    QTemporaryDir dir;
    tcLinkProbe probe;
    std::unique_ptr<tcIniStore> store;
    std::unique_ptr<tcPresetTransfer> transfer;
    tcLibraryContext library;
    std::unique_ptr<CPresetsDlg> dialog;

    explicit Rig(int timeoutMs = 10000)
    {
        probe.requestMeters = false;
        store = std::make_unique<tcIniStore>(dir.filePath("q9.ini"), tcIniStore::XmlMode);
        library.data = dir.path();
        library.presets = dir.filePath("presets");
        library.favorites = dir.filePath("presets/favorites");
        QDir().mkpath(library.favorites);
        tcPresetContext c;
        c.table = &probe.presets;
        c.grabber = &probe.grabber;
        c.pusher = &probe.pusher;
        c.live = probe.live.get();
        c.globals = probe.globals.get();
        c.store = store.get();
        c.iface = [this] { return probe.iface(); };
        c.connected = [this] { return probe.iface() && probe.iface()->is_connected(); };
        c.summaryChanged = [this] { emit probe.sig_summary_changed(); };
        c.timeoutMs = timeoutMs;
        transfer = std::make_unique<tcPresetTransfer>(c);
        library.transfer = transfer.get();
        library.store = store.get();
    }
    ~Rig() { dialog.reset(); }

    bool openSim(const tcSimServer &sim)
    {
        probe.open(sim.port());
        return QTest::qWaitFor(
            [this] { return probe.count_event("accepted") >= 1 && probe.count_event("mac ") >= 1; },
            5000);
    }

    QString favorite(const QString &relative) const
    {
        return QDir(library.favorites).filePath(relative);
    }

    // A folder of installed package: made and listed.
    void makePackage(const QString &name, const QStringList &files)
    {
        QDir().mkpath(favorite(name + "/inner"));
        QCOMPARE(pkg_list_add(*store, name), 0);
        for (const QString &file : files) {
            writePreset(favorite(name), file);
        }
    }

    CPresetsDlg *open(bool onLine)
    {
        dialog.reset();
        dialog = std::make_unique<CPresetsDlg>(onLine, nullptr, library);
        QObject::connect(&probe, &tcLinkProbe::sig_summary_changed, dialog.get(),
                         &CPresetsDlg::slot_populate_arc_list);
        dialog->show();
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog.get())) {
            return nullptr;
        }
        return dialog.get();
    }

    tcPDlgArcBox *arc() const { return dialog->arcBox(); }
    tcPDlgFavFoldersBox *folders() const { return dialog->foldersBox(); }
    tcPDlgFavFilesBox *files() const { return dialog->filesBox(); }

    // Selects a folder with a click and waits until the file pane shows it.
    void showFolder(const QString &name)
    {
        QTreeWidgetItem *item =
            name.isEmpty() ? folders()->topLevelItem(0) : findFolder(folders(), name);
        QVERIFY2(item, qPrintable(name));
        click(folders(), item);
        const QString path = tcPresetItem::path(item);
        QTRY_COMPARE(files()->folder(), path);
    }

    void selectSlots(const QList<int> &rows)
    {
        click(arc(), arc()->topLevelItem(rows.first()));
        for (int i = 1; i < rows.size(); ++i) {
            click(arc(), arc()->topLevelItem(rows[i]), Qt::ControlModifier);
        }
    }
};

QMap<QString, bool> enabledOf(const QList<QPair<QString, QAction *>> &actions)
{
    QMap<QString, bool> map;
    for (const auto &[name, action] : actions) {
        if (action) {
            map.insert(name, action->isEnabled());
        }
    }
    return map;
}

QMap<QString, bool> expected(const QStringList &all, const QStringList &on)
{
    QMap<QString, bool> map;
    for (const QString &name : all) {
        map.insert(name, on.contains(name));
    }
    return map;
}
} // namespace

class tst_presetLibrary : public QObject
{
    Q_OBJECT

private slots:
    void copyThreeSlotsAndPasteAtAnother();
    void dragSlotOntoFolderAndFileOntoSlot();
    void sortKeepsTheOrderAfterReopening();
    void lockAndUnlockThroughTheMenus();
    void changesFromAnotherPanelAreShown();
    void deleteIsRefusedForLockedSlots();
    void reportsStopAtTheFirstPresetThatDoesNotArrive();
    void aReportWaitIsModalAndCanBeCancelled();
    void processorPaneEnabling_data();
    void processorPaneEnabling();
    void filePaneEnabling_data();
    void filePaneEnabling();
    void folderPaneEnabling_data();
    void folderPaneEnabling();
    void menuBarFollowsTheFocusedPane();
    void pasteIntoAProtectedFolderIsRefused();
    void filePaneHeader_data();
    void filePaneHeader();
    void presetNamesCannotLeaveTheFolder();
    void sameNamedPresetsPastedTogetherBothStay();
    void anIndexThatCannotBeWrittenIsTold();
    void folderDeleteRemovesLinksNotTheirTargets();
    void renameOntoAnExistingFileChangesNothing();
    void presetPackagesThroughTheFolderPane();
    void factoryPackageThroughTheProcessorPane();
    void aColonInAProcessorNameSurvivesAFile();
    void aDeletedPackageIsForgottenAtOnce();
    void tenThousandFavoritesPasteWithProgress();
    void aStoreCutOffIsToldAsMaybeStored();
    void namesWithLineBreaksShowOnOneLine();
    void libraryOpensLargeAndKeepsItsLayout();
    void processorPaneFollowsTheLink();
};

void tst_presetLibrary::copyThreeSlotsAndPasteAtAnother()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    tcPDlgArcBox *arc = rig.arc();

    // Slots 2 to 4 with a click and a shift-click, copied with Ctrl+C.
    click(arc, arc->topLevelItem(1));
    click(arc, arc->topLevelItem(3), Qt::ShiftModifier);
    QCOMPARE(arc->selected_slots(), (QList<int>{1, 2, 3}));
    QVERIFY(arc->hasFocus());
    QVERIFY(!arc->actionPaste()->isEnabled()); // three rows selected
    key(arc, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(rig.dialog->clipboard().count(), 3);
    QCOMPARE(nameOf(rig.dialog->clipboard().at(0).summary), QByteArray("Announcer Bright"));

    // Pasted at slot 21 with Ctrl+V.
    click(arc, arc->topLevelItem(20));
    QVERIFY(arc->actionPaste()->isEnabled());
    key(arc, Qt::Key_V, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) {
        QTRY_COMPARE(nameOf(sim->unit().preset_summary(20 + i)),
                     nameOf(sim->unit().preset_summary(1 + i)));
        QVERIFY(sim->unit().preset_settings(20 + i).pos(0x0100) ==
                sim->unit().preset_settings(1 + i).pos(0x0100));
    }
    QVERIFY(!sim->unit().preset_summary(23).used);
    // The pane shows what the processor reported.
    QTRY_COMPARE(arc->topLevelItem(22)->text(1), QStringLiteral("Newsreader"));
}

void tst_presetLibrary::dragSlotOntoFolderAndFileOntoSlot()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QDir().mkpath(rig.favorite("Voices"));
    writePreset(rig.favorite("Voices"), "Old Voice");
    writePreset(rig.library.favorites, "Drive Time", 33.0f);
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    Boxes boxes;

    // Slot 5 ("Sports Commentary") onto the folder "Voices".
    QTreeWidgetItem *voices = findFolder(rig.folders(), "Voices");
    QVERIFY(voices);
    click(rig.arc(), rig.arc()->topLevelItem(4));
    drag(rig.arc(), rig.arc()->topLevelItem(4), rig.folders(), voices);
    QTRY_VERIFY(QFile::exists(rig.favorite("Voices/Sports Commentary.q9")));
    QCOMPARE(idx_read(rig.favorite("Voices")),
             (QStringList{"Old Voice.q9", "Sports Commentary.q9"}));
    PSET_SUMMARY read;
    SETTINGS settings;
    QCOMPARE(pset_read(rig.favorite("Voices/Sports Commentary.q9"), read, settings), 0);
    QCOMPARE(settings.pos(0x0100), sim->unit().preset_settings(4).pos(0x0100));
    // The drop made "Voices" the folder shown below.
    QTRY_COMPARE(rig.files()->folder(), rig.favorite("Voices"));
    QTRY_COMPARE(texts(rig.files()), (QStringList{"Old Voice", "Sports Commentary"}));

    // The favorite file "Drive Time" onto slot 31.
    rig.showFolder(QString());
    QTreeWidgetItem *file = findRow(rig.files(), "Drive Time");
    QVERIFY(file);
    click(rig.files(), file);
    drag(rig.files(), file, rig.arc(), rig.arc()->topLevelItem(30));
    QTRY_COMPARE(nameOf(sim->unit().preset_summary(30)), QByteArray("Drive Time"));
    SETTINGS expectedSettings;
    expectedSettings.set_value(0x0100, 33.0f, 0);
    QCOMPARE(sim->unit().preset_settings(30).pos(0x0100), expectedSettings.pos(0x0100));
    QTRY_COMPARE(rig.arc()->topLevelItem(30)->text(1), QStringLiteral("Drive Time"));
    QVERIFY(boxes.seen.isEmpty());

    // A drag let go outside the library leaves nothing behind: a later drop from another
    // program onto a folder pastes nothing.
    click(rig.arc(), rig.arc()->topLevelItem(0));
    tcPDlgListBox::setDragRunner([](QDrag *) { return Qt::IgnoreAction; });
    const QPoint start = centreOf(rig.arc(), rig.arc()->topLevelItem(0));
    QTest::mousePress(rig.arc()->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(rig.arc()->viewport(), start + QPoint(QApplication::startDragDistance(), 0));
    QTest::mouseRelease(rig.arc()->viewport(), Qt::LeftButton, {}, start);
    tcPDlgListBox::setDragRunner(nullptr);
    QMimeData foreign;
    foreign.setText(QString::fromLatin1(PresetDragText));
    const QPoint onVoices = centreOf(rig.folders(), findFolder(rig.folders(), "Voices"));
    QCOMPARE(deliverDrag(rig.folders()->viewport(), onVoices, &foreign), Qt::CopyAction);
    QVERIFY(!QFile::exists(rig.favorite("Voices/Announcer Warm.q9")));
}

void tst_presetLibrary::sortKeepsTheOrderAfterReopening()
{
    Rig rig;
    const QString folder = rig.favorite("Morning");
    QDir().mkpath(folder);
    for (const char *name : {"Alpha", "Bravo", "Charlie", "Delta"}) {
        writePreset(folder, name);
    }
    QVERIFY(rig.open(false));
    rig.showFolder("Morning");
    tcPDlgFavFilesBox *files = rig.files();
    QCOMPARE(texts(files), (QStringList{"Alpha", "Bravo", "Charlie", "Delta"}));

    // Charlie up with Ctrl+U, twice: it stays selected and moves to the top.
    click(files, findRow(files, "Charlie"));
    key(files, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(texts(files), (QStringList{"Alpha", "Charlie", "Bravo", "Delta"}));
    QCOMPARE(files->selectedItems().size(), 1);
    QCOMPARE(files->selectedItems().first()->text(0), QStringLiteral("Charlie"));
    key(files, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(texts(files), (QStringList{"Charlie", "Alpha", "Bravo", "Delta"}));
    QVERIFY(!files->actionSortUp()->isEnabled()); // the first row is selected

    // Alpha and Bravo down together with Ctrl+D.
    click(files, findRow(files, "Alpha"));
    click(files, findRow(files, "Bravo"), Qt::ShiftModifier);
    key(files, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(texts(files), (QStringList{"Charlie", "Delta", "Alpha", "Bravo"}));
    QVERIFY(!files->actionSortDown()->isEnabled()); // the last row is selected
    QCOMPARE(idx_read(folder), (QStringList{"Charlie.q9", "Delta.q9", "Alpha.q9", "Bravo.q9"}));

    // Closed and opened again: the order is the kept one.
    rig.dialog->close();
    QVERIFY(rig.open(false));
    rig.showFolder("Morning");
    QCOMPARE(texts(rig.files()), (QStringList{"Charlie", "Delta", "Alpha", "Bravo"}));
}

void tst_presetLibrary::lockAndUnlockThroughTheMenus()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    tcPDlgArcBox *arc = rig.arc();
    const QColor black = QColor::fromRgba(0xFF000000);
    const QColor blue = QColor::fromRgba(0xFF0000C0);
    QCOMPARE(arc->topLevelItem(2)->foreground(1).color(), black);

    // Slot 3 locked from the context menu that a right click opens.
    click(arc, arc->topLevelItem(2));
    onNextMenu([](QMenu *menu) { clickEntry(menu, "Lock Preset"); });
    QTest::mousePress(arc->viewport(), Qt::RightButton, {}, centreOf(arc, arc->topLevelItem(2)));
    QTest::mouseRelease(arc->viewport(), Qt::RightButton, {}, centreOf(arc, arc->topLevelItem(2)));
    QTRY_COMPARE(sim->unit().preset_summary(2).lock, uint8_t(1));
    QTRY_COMPARE(arc->topLevelItem(2)->foreground(1).color(), blue);
    QCOMPARE(arc->selected_slots(), QList<int>{2}); // the refill kept the selection

    // Unlocked through the menu bar's "&Edit" menu.
    QMenuBar *bar = rig.dialog->menuBar();
    QAction *edit = nullptr;
    for (QAction *a : bar->actions()) {
        if (a->text() == QStringLiteral("&Edit")) {
            edit = a;
        }
    }
    QVERIFY(edit);
    onNextMenu([](QMenu *menu) { clickEntry(menu, "Un-Lock Preset"); });
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
    QTRY_COMPARE(sim->unit().preset_summary(2).lock, uint8_t(0));
    QTRY_COMPARE(arc->topLevelItem(2)->foreground(1).color(), black);
}

// Another panel on the same processor renames, locks and deletes: the open library shows each
// change as the processor reports it, and keeps the selection.
void tst_presetLibrary::changesFromAnotherPanelAreShown()
{
    auto sim = startSim();
    QVERIFY(sim);
    // Three used slots other than the selected one, unlocked.
    const QList<int> free{5, 6, 7};
    for (int slot : free) {
        QCOMPARE(sim->unit().lock_preset(slot, 0), 0);
    }
    Rig rig;
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    tcPDlgArcBox *arc = rig.arc();
    click(arc, arc->topLevelItem(4));
    tcLinkProbe other;
    other.requestMeters = false;
    other.open(sim->port());
    QTRY_VERIFY(other.count_event("accepted") >= 1);

    QCOMPARE(other.iface()->rename_preset(uint8_t(free[0]), "Elsewhere"), 0);
    QTRY_COMPARE(arc->topLevelItem(free[0])->text(1), QStringLiteral("Elsewhere"));
    QCOMPARE(other.iface()->set_preset_lock(uint8_t(free[1]), 1), 0);
    QTRY_COMPARE(arc->topLevelItem(free[1])->foreground(1).color(), QColor::fromRgba(0xFF0000C0));
    QCOMPARE(other.iface()->delete_presets(uint16_t(free[2]), 1), 0);
    QTRY_COMPARE(arc->topLevelItem(free[2])->text(1), QString());
    QCOMPARE(arc->selected_slots(), QList<int>{4});
}

// Settings... on three slots of a processor that has stopped answering: one wait, one box that
// names all three, and no second and third wait of their own.
void tst_presetLibrary::reportsStopAtTheFirstPresetThatDoesNotArrive()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig(400);
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    rig.selectSlots({0, 1, 2});
    sim->mutable_options().stall = true;
    Boxes boxes;
    const int requests = sim->stats().count(PSET_REQ_MSG);
    QMenuBar *bar = rig.dialog->menuBar();
    QAction *view = nullptr;
    for (QAction *a : bar->actions()) {
        if (a->text() == QStringLiteral("&View")) {
            view = a;
        }
    }
    QVERIFY(view);
    onNextMenu([](QMenu *menu) { clickEntry(menu, "Settings..."); });
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(view).center());
    QTRY_COMPARE(boxes.seen.size(), 1);
    // One wait: the box comes after every wait of the report, and each wait follows a request,
    // so a report that went on after the first silence would have asked three times by now.
    QCOMPARE(sim->stats().count(PSET_REQ_MSG), requests + 1);
    QCOMPARE(boxes.seen.first().title, QStringLiteral("Preset Transfer"));
    const QStringList lines = boxes.seen.first().text.split('\n');
    QCOMPARE(lines.size(), 3 + 3);
    for (int slot = 0; slot < 3; ++slot) {
        QCOMPARE(lines[3 + slot],
                 QStringLiteral("    %1 \"%2\"")
                     .arg(slot + 1, 3, 10, QLatin1Char('0'))
                     .arg(QString::fromLatin1(nameOf(sim->unit().preset_summary(slot)))));
    }
}

// While a report waits for its preset the library cannot start other work on the processor
// (it would find the fetch busy), and the wait can be cancelled like every other fetch.
void tst_presetLibrary::aReportWaitIsModalAndCanBeCancelled()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig; // a long time limit: only Cancel ends the wait early
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    rig.selectSlots({3});
    sim->mutable_options().stall = true;
    Boxes boxes;
    bool modalWhileWaiting = false;
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, [&] {
        auto *progress = qobject_cast<tcGrabPushProgress *>(QApplication::activeModalWidget());
        if (progress && progress->isVisible()) {
            cancel.stop();
            modalWhileWaiting = progress->windowModality() == Qt::ApplicationModal;
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        }
    });
    cancel.start(20);
    rig.arc()->actionDiff()->trigger();
    // The box says the transfer was cancelled, not that the preset never came.
    QTRY_COMPARE(boxes.seen.size(), 1);
    QVERIFY(modalWhileWaiting);
    QCOMPARE(boxes.seen.first().text,
             QStringLiteral("The transfer was cancelled.\nThese presets were not fetched from the "
                            "processor:\n\n    004 \"%1\"")
                 .arg(QString::fromLatin1(nameOf(sim->unit().preset_summary(3)))));
}

void tst_presetLibrary::deleteIsRefusedForLockedSlots()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    Boxes boxes;
    tcPDlgArcBox *arc = rig.arc();
    // Slot 6 is unlocked, slot 7 ("Interview Room") locked: nothing is deleted.
    rig.selectSlots({5, 6});
    QVERIFY(arc->actionDelete()->isEnabled());
    key(arc, Qt::Key_Delete);
    QVERIFY(boxes.sawText("One or more of the selected presets is locked."));
    const int requests = sim->stats().meterRequests;
    QVERIFY(rig.probe.send_marker());
    QTRY_COMPARE(sim->stats().meterRequests, requests + 1);
    QVERIFY(sim->unit().preset_summary(5).used);
    QVERIFY(sim->unit().preset_summary(6).used);

    // Slot 6 alone is asked about and deleted.
    boxes.seen.clear();
    boxes.press = QMessageBox::Yes;
    rig.selectSlots({5});
    key(arc, Qt::Key_Delete);
    QVERIFY(boxes.sawText("Are you sure you want to delete the selected presets?"));
    QTRY_VERIFY(!sim->unit().preset_summary(5).used);
    QTRY_COMPARE(arc->topLevelItem(5)->text(1), QString());
    QCOMPARE(arc->topLevelItem(6)->text(1), QStringLiteral("Interview Room"));
}

namespace {
const QStringList ArcActions = {"Save",   "Take",   "Copy",           "Paste", "Delete",
                                "Rename", "Lock",   "Unlock",         "View",  "Diff",
                                "Print",  "Export", "Install factory"};

QList<QPair<QString, QAction *>> arcActions(tcPDlgArcBox *arc)
{
    return {{"Save", arc->actionSave()},
            {"Take", arc->actionTake()},
            {"Copy", arc->actionCopy()},
            {"Paste", arc->actionPaste()},
            {"Delete", arc->actionDelete()},
            {"Rename", arc->actionRename()},
            {"Lock", arc->actionLock()},
            {"Unlock", arc->actionUnlock()},
            {"View", arc->actionView()},
            {"Diff", arc->actionDiff()},
            {"Print", arc->actionPrint()},
            {"Export", arc->actionExport()},
            {"Install factory", arc->actionInstallFactory()}};
}
} // namespace

void tst_presetLibrary::processorPaneEnabling_data()
{
    QTest::addColumn<bool>("onLine");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("off line") << false << QList<int>{} << false << QStringList{"Install factory"};
    QTest::newRow("nothing selected")
        << true << QList<int>{} << false << QStringList{"Install factory"};
    QTest::newRow("one used slot")
        << true << QList<int>{0} << false
        << QStringList{"Save",   "Take", "Copy", "Delete", "Rename", "Lock",
                       "Unlock", "View", "Diff", "Print",  "Export", "Install factory"};
    QTest::newRow("one used slot, clipboard filled")
        << true << QList<int>{0} << true
        << QStringList{"Save",   "Take", "Copy", "Paste", "Delete", "Rename",         "Lock",
                       "Unlock", "View", "Diff", "Print", "Export", "Install factory"};
    QTest::newRow("slots 3 and 5, 5 empty")
        << true << QList<int>{2, 4} << true
        << QStringList{"Delete", "Rename", "Lock", "Unlock", "Install factory"};
    QTest::newRow("one empty slot")
        << true << QList<int>{4} << false
        << QStringList{"Save", "Take", "Delete", "Rename", "Lock", "Unlock", "Install factory"};
}

void tst_presetLibrary::processorPaneEnabling()
{
    QFETCH(bool, onLine);
    QFETCH(QList<int>, rows);
    QFETCH(bool, clipboard);
    QFETCH(QStringList, enabled);
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QVERIFY(rig.openSim(*sim));
    rig.probe.presets.clear_range(4, 1); // slot 5 empty
    QVERIFY(rig.open(onLine));
    tcPDlgArcBox *arc = rig.arc();
    QCOMPARE(arc->isEnabled(), onLine);
    if (clipboard) {
        rig.dialog->clipboard().append(rig.probe.presets.entry(1), SETTINGS());
    }
    if (!rows.isEmpty()) {
        rig.selectSlots(rows);
    }
    arc->update_actions();
    QCOMPARE(enabledOf(arcActions(arc)), expected(ArcActions, enabled));
}

namespace {
const QStringList FileActions = {"Save", "Take", "Copy", "Paste", "Delete", "Rename",
                                 "Up",   "Down", "View", "Diff",  "Print",  "Export"};

QList<QPair<QString, QAction *>> fileActions(tcPDlgFavFilesBox *files)
{
    return {{"Save", files->actionSave()},     {"Take", files->actionTake()},
            {"Copy", files->actionCopy()},     {"Paste", files->actionPaste()},
            {"Delete", files->actionDelete()}, {"Rename", files->actionRename()},
            {"Up", files->actionSortUp()},     {"Down", files->actionSortDown()},
            {"View", files->actionView()},     {"Diff", files->actionDiff()},
            {"Print", files->actionPrint()},   {"Export", files->actionExport()}};
}
} // namespace

void tst_presetLibrary::filePaneEnabling_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<QStringList>("enabled");
    const QStringList reports = {"View", "Diff", "Print", "Export"};
    QTest::newRow("ordinary folder, middle file")
        << "Evening" << QStringList{"B"} << true
        << QStringList{"Save", "Take", "Copy", "Paste", "Delete", "Rename", "Up", "Down"} + reports;
    QTest::newRow("ordinary folder, first file")
        << "Evening" << QStringList{"A"} << false
        << QStringList{"Save", "Take", "Copy", "Delete", "Rename", "Down"} + reports;
    QTest::newRow("ordinary folder, last two files")
        << "Evening" << QStringList{"B", "C"} << false
        << QStringList{"Save", "Copy", "Delete", "Rename", "Up"} + reports;
    QTest::newRow("ordinary folder, nothing selected")
        << "Evening" << QStringList{} << true << QStringList{"Save", "Paste"};
    QTest::newRow("package folder, one file")
        << "Pack" << QStringList{"P2"} << true << QStringList{"Take", "Copy"} + reports;
    QTest::newRow("folder inside a package, nothing selected")
        << "inner" << QStringList{} << true << QStringList{};
}

void tst_presetLibrary::filePaneEnabling()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    QFETCH(bool, clipboard);
    QFETCH(QStringList, enabled);
    Rig rig;
    QDir().mkpath(rig.favorite("Evening"));
    for (const char *name : {"A", "B", "C"}) {
        writePreset(rig.favorite("Evening"), name);
    }
    rig.makePackage("Pack", {"P1", "P2", "P3"});
    QVERIFY(rig.open(false));
    if (clipboard) {
        rig.dialog->clipboard().append(PSET_SUMMARY(), SETTINGS());
    }
    rig.showFolder(folder);
    tcPDlgFavFilesBox *pane = rig.files();
    if (!files.isEmpty()) {
        click(pane, findRow(pane, files.first()));
        for (int i = 1; i < files.size(); ++i) {
            click(pane, findRow(pane, files[i]), Qt::ControlModifier);
        }
    } else {
        pane->clearSelection();
    }
    pane->update_actions();
    QCOMPARE(enabledOf(fileActions(pane)), expected(FileActions, enabled));
}

namespace {
const QStringList FolderActions = {"New Folder", "Save",  "Paste",  "Delete",
                                   "Rename",     "Build", "Install"};

QList<QPair<QString, QAction *>> folderActions(tcPDlgFavFoldersBox *folders)
{
    return {{"New Folder", folders->actionNewFolder()}, {"Save", folders->actionSave()},
            {"Paste", folders->actionPaste()},          {"Delete", folders->actionDelete()},
            {"Rename", folders->actionRename()},        {"Build", folders->actionBuild()},
            {"Install", folders->actionInstall()}};
}
} // namespace

void tst_presetLibrary::folderPaneEnabling_data()
{
    QTest::addColumn<QString>("folder"); // "-": none selected; "": the root
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("none") << "-" << true << QStringList{"Install"};
    QTest::newRow("root, empty clipboard")
        << "" << false << QStringList{"New Folder", "Save", "Install"};
    QTest::newRow("root, clipboard filled")
        << "" << true << QStringList{"New Folder", "Save", "Paste", "Install"};
    QTest::newRow("ordinary folder")
        << "Evening" << true
        << QStringList{"New Folder", "Save", "Paste", "Delete", "Rename", "Build", "Install"};
    QTest::newRow("package root") << "Pack" << true << QStringList{"Delete", "Build", "Install"};
    QTest::newRow("folder inside a package") << "inner" << true << QStringList{"Build", "Install"};
}

void tst_presetLibrary::folderPaneEnabling()
{
    QFETCH(QString, folder);
    QFETCH(bool, clipboard);
    QFETCH(QStringList, enabled);
    Rig rig;
    QDir().mkpath(rig.favorite("Evening"));
    rig.makePackage("Pack", {"P1"});
    QVERIFY(rig.open(false));
    if (clipboard) {
        rig.dialog->clipboard().append(PSET_SUMMARY(), SETTINGS());
    }
    tcPDlgFavFoldersBox *pane = rig.folders();
    if (folder == "-") {
        pane->clearSelection();
    } else {
        rig.showFolder(folder);
    }
    pane->update_actions();
    QCOMPARE(enabledOf(folderActions(pane)), expected(FolderActions, enabled));
}

void tst_presetLibrary::menuBarFollowsTheFocusedPane()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    QMenuBar *bar = rig.dialog->menuBar();
    const auto menus = [bar] {
        QStringList list;
        for (QAction *a : bar->actions()) {
            list.append(a->text());
            if (a->menu()) {
                for (QAction *entry : a->menu()->actions()) {
                    if (!entry->isSeparator()) {
                        list.append("  " + entry->text().section('\t', 0, 0));
                    }
                }
            }
        }
        return list;
    };
    // The file pane has the focus when the dialog opens.
    QTRY_COMPARE(rig.dialog->menuOwner(), static_cast<tcPDlgListBox *>(rig.files()));
    QCOMPARE(menus(), (QStringList{"&File", "  Save", "  Take", "&Edit", "  Copy", "  Paste",
                                   "  Delete", "  Rename...", "  Sort Up", "  Sort Down", "&View",
                                   "  Settings...", "  Diff...", "  Print...", "  CSV Export..."}));

    // A click into the processor pane gives it the menu bar.
    click(rig.arc(), rig.arc()->topLevelItem(0));
    QCOMPARE(rig.dialog->menuOwner(), static_cast<tcPDlgListBox *>(rig.arc()));
    const QList<QAction *> arcMenus = bar->actions();
    QCOMPARE(menus(),
             (QStringList{"&File", "  Save", "  Take", "&Edit", "  Copy", "  Paste", "  Delete",
                          "  Rename...", "  Lock Preset", "  Un-Lock Preset", "&View",
                          "  Settings...", "  Diff...", "  Print...", "  Export..."}));
    // Clicking it again changes nothing.
    click(rig.arc(), rig.arc()->topLevelItem(1));
    QCOMPARE(bar->actions(), arcMenus);

    // Tab moves on to the folder pane, which has two menus.
    key(rig.arc(), Qt::Key_Tab);
    QTRY_COMPARE(rig.dialog->menuOwner(), static_cast<tcPDlgListBox *>(rig.folders()));
    QCOMPARE(menus(), (QStringList{"&File", "  Save", "  New Folder...",
                                   "  Install Preset Package...", "  Build Preset Package...",
                                   "&Edit", "  Paste", "  Delete", "  Rename..."}));

    // The context menus: "|" for a separator, the "View" sub-menu's entries after a colon.
    const auto entries = [](QMenu *menu) {
        QStringList list;
        for (QAction *a : menu->actions()) {
            QString text = a->isSeparator() ? QStringLiteral("|") : a->text().section('\t', 0, 0);
            if (a->menu()) {
                QStringList inner;
                for (QAction *entry : a->menu()->actions()) {
                    inner.append(entry->text());
                }
                text += ": " + inner.join(", ");
            }
            list.append(text);
        }
        return list;
    };
    QCOMPARE(entries(rig.files()->contextMenu()),
             (QStringList{"Save", "Take", "|", "Copy", "Paste", "Delete", "Rename...", "|",
                          "Sort Up", "Sort Down", "|", "View: Settings..., Diff...", "|",
                          "Print...", "CSV Export..."}));
    QCOMPARE(entries(rig.arc()->contextMenu()),
             (QStringList{"Save", "Take", "|", "Copy", "Paste", "Delete", "Rename...", "|",
                          "Lock Preset", "Un-Lock Preset", "|", "Install Factory Preset Package",
                          "|", "View: Settings..., Diff...", "|", "Print...", "Export..."}));
}

void tst_presetLibrary::pasteIntoAProtectedFolderIsRefused()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    rig.makePackage("Pack", {"P1"});
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    Boxes boxes;
    const QStringList before = QDir(rig.favorite("Pack")).entryList(QDir::Files);

    // A processor slot dragged onto the package's top folder.
    QTreeWidgetItem *pack = findFolder(rig.folders(), "Pack");
    click(rig.arc(), rig.arc()->topLevelItem(0));
    drag(rig.arc(), rig.arc()->topLevelItem(0), rig.folders(), pack);
    QTRY_VERIFY(boxes.sawText("You can not copy presets to a protected folder."));
    QCOMPARE(boxes.seen.last().title, QStringLiteral("Copy Files"));
    QCOMPARE(QDir(rig.favorite("Pack")).entryList(QDir::Files), before);

    // And onto the file pane while a folder inside the package is shown.
    boxes.seen.clear();
    rig.showFolder("inner");
    click(rig.arc(), rig.arc()->topLevelItem(1));
    drag(rig.arc(), rig.arc()->topLevelItem(1), rig.files(), nullptr);
    QTRY_VERIFY(boxes.sawText("You can not copy presets to a protected folder."));
    QVERIFY(QDir(rig.favorite("Pack/inner")).entryList(QDir::Files).isEmpty());
}

void tst_presetLibrary::filePaneHeader_data()
{
    QTest::addColumn<QString>("relative"); // below the presets folder
    QTest::addColumn<QString>("header");
    QTest::newRow("the favorites folder") << "favorites"
                                          << "favorites";
    QTest::newRow("exactly 25 characters") << "favorites/Studio A Mornin"
                                           << "favorites\\Studio A Mornin";
    QTest::newRow("26 characters") << "favorites/Studio A Morning"
                                   << "...avorites\\Studio A Morning";
    QTest::newRow("a long path") << "favorites/Studio A Morning Shows/Weekday Editions"
                                 << "...ng Shows\\Weekday Editions";
}

void tst_presetLibrary::filePaneHeader()
{
    QFETCH(QString, relative);
    QFETCH(QString, header);
    Rig rig;
    const QString folder = QDir(rig.library.presets).filePath(relative);
    QDir().mkpath(folder);
    QCOMPARE(favorite_files_header(rig.library.presets, folder), header);
    QVERIFY(rig.open(false));
    if (relative != "favorites") {
        rig.showFolder(QFileInfo(folder).fileName());
    }
    QCOMPARE(rig.files()->headerItem()->text(0), header);
}

void tst_presetLibrary::presetNamesCannotLeaveTheFolder()
{
    auto sim = startSim();
    QVERIFY(sim);
    // A processor whose preset names hold path separators and control characters.
    const QByteArray evil = "../../outside";
    sim->unit().rename_preset(0, evil.constData(), size_t(evil.size()));
    const QByteArray control = "Line\nBreak\\x";
    sim->unit().rename_preset(1, control.constData(), size_t(control.size()));
    Rig rig;
    QDir().mkpath(rig.favorite("Safe"));
    QVERIFY(rig.openSim(*sim));
    QCOMPARE(nameOf(rig.probe.presets.entry(0)), evil);
    QVERIFY(rig.open(true));
    Boxes boxes;
    rig.selectSlots({0, 1});
    key(rig.arc(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(rig.dialog->clipboard().count(), 2);
    rig.showFolder("Safe");
    QVERIFY(rig.folders()->actionPaste()->isEnabled());
    key(rig.folders(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(QDir(rig.favorite("Safe")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{".._.._outside.q9", "Line_Break_x.q9", "q9_pset_idx.txt"}));
    QVERIFY(!QFile::exists(rig.dir.filePath("outside.q9")));
    QVERIFY(!QFile::exists(rig.dir.filePath("presets/outside.q9")));
    QVERIFY(boxes.seen.isEmpty());
}

// Slots of one name pasted together are two files; a file of that name already in the folder
// is replaced, and one named like the free name is left alone.
void tst_presetLibrary::sameNamedPresetsPastedTogetherBothStay()
{
    auto sim = startSim();
    QVERIFY(sim);
    const QByteArray twin = "Twin";
    sim->unit().rename_preset(0, twin.constData(), size_t(twin.size()));
    sim->unit().rename_preset(1, twin.constData(), size_t(twin.size()));
    QVERIFY(!samePositions(sim->unit().preset_settings(0), sim->unit().preset_settings(1)));
    Rig rig;
    QDir().mkpath(rig.favorite("Safe"));
    writePreset(rig.favorite("Safe"), "Twin", 3.0f);
    writePreset(rig.favorite("Safe"), "Twin (2)", 7.0f);
    SETTINGS before;
    PSET_SUMMARY summary;
    QCOMPARE(pset_read(rig.favorite("Safe/Twin (2).q9"), summary, before), 0);
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    Boxes boxes;
    rig.selectSlots({0, 1});
    key(rig.arc(), Qt::Key_C, Qt::ControlModifier);
    rig.showFolder("Safe");
    key(rig.folders(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(idx_read(rig.favorite("Safe")),
             (QStringList{"Twin.q9", "Twin (2).q9", "Twin (3).q9"}));
    const struct
    {
        const char *file;
        int slot;
    } pasted[] = {{"Safe/Twin.q9", 0}, {"Safe/Twin (3).q9", 1}};
    for (const auto &[file, slot] : pasted) {
        SETTINGS settings;
        QCOMPARE(pset_read(rig.favorite(file), summary, settings), 0);
        QCOMPARE(nameOf(summary), twin);
        QVERIFY2(samePositions(settings, sim->unit().preset_settings(slot)), file);
    }
    SETTINGS after;
    QCOMPARE(pset_read(rig.favorite("Safe/Twin (2).q9"), summary, after), 0);
    QVERIFY(samePositions(after, before));
    QVERIFY(boxes.seen.isEmpty());
}

// A folder whose index cannot be written any more (the disk is nearly full: a preset file still
// fits, the longer index does not): pasted and renamed presets are written, and the user learns
// that their order is not kept instead of finding it lost later.
void tst_presetLibrary::anIndexThatCannotBeWrittenIsTold()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QVERIFY(QDir().mkpath(rig.favorite("Stuck")));
    QStringList gone;
    for (int i = 0; i < 200; ++i) {
        gone.append(QStringLiteral("Gone %1.q9").arg(i));
    }
    QCOMPARE(idx_write(rig.favorite("Stuck"), gone), 0);
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    Boxes boxes;
    rig.selectSlots({0});
    key(rig.arc(), Qt::Key_C, Qt::ControlModifier);
    rig.showFolder("Stuck");
    const QString name = QString::fromLatin1(nameOf(sim->unit().preset_summary(0)));
    const QString told = QStringLiteral("The order of the presets could not be saved.\n%1\n%2")
                             .arg(rig.favorite("Stuck/q9_pset_idx.txt"),
                                  QString::fromLocal8Bit(std::strerror(EFBIG)));
    tcPDlgFavFilesBox *files = rig.files();
    {
        tcFileSizeLimit limit(1000);
        QVERIFY(limit.isActive());
        key(rig.folders(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(QFileInfo(rig.favorite("Stuck/" + name + ".q9")).isFile());
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.first().title, QStringLiteral("Copy Files"));
        QCOMPARE(boxes.seen.first().text, told);
        QCOMPARE(idx_read(rig.favorite("Stuck")), gone);
    }
    QCOMPARE(idx_add(rig.favorite("Stuck"), name + ".q9"), 0);

    QTRY_VERIFY(findRow(files, name));
    click(files, findRow(files, name));
    const RenameTyper typing(QStringLiteral("Renamed"));
    {
        tcFileSizeLimit limit(1000);
        QVERIFY(limit.isActive());
        QVERIFY(files->actionRename()->isEnabled());
        files->actionRename()->trigger();
        QTRY_COMPARE(boxes.seen.size(), 2);
    }
    QCOMPARE(boxes.seen.last().text, told);
    QVERIFY(QFileInfo(rig.favorite("Stuck/Renamed.q9")).isFile());
}

void tst_presetLibrary::folderDeleteRemovesLinksNotTheirTargets()
{
    Rig rig;
    // Outside the favorites: a folder with a preset the user keeps elsewhere.
    const QString elsewhere = rig.dir.filePath("elsewhere");
    QDir().mkpath(elsewhere);
    writePreset(elsewhere, "Precious");
    const QString doomed = rig.favorite("Old Shows");
    QDir().mkpath(doomed + "/Season 1");
    writePreset(doomed + "/Season 1", "Pilot");
    QVERIFY(QFile::link(elsewhere, doomed + "/linked folder"));
    QVERIFY(QFile::link(elsewhere + "/Precious.q9", doomed + "/Season 1/linked.q9"));
    QVERIFY(rig.open(false));
    Boxes boxes;
    boxes.press = QMessageBox::Yes;
    rig.showFolder("Old Shows");
    key(rig.folders(), Qt::Key_Delete);
    QVERIFY(boxes.sawText("Are you sure you want to delete the selected folder?"));
    QVERIFY(!QFileInfo::exists(doomed));
    QVERIFY(QFile::exists(elsewhere + "/Precious.q9"));
    QCOMPARE(idx_read(elsewhere), QStringList{"Precious.q9"});
    // The tree was refilled: the root is current and shown below.
    QVERIFY(!findFolder(rig.folders(), "Old Shows"));
    QCOMPARE(rig.folders()->currentItem(), rig.folders()->topLevelItem(0));
}

void tst_presetLibrary::renameOntoAnExistingFileChangesNothing()
{
    Rig rig;
    writePreset(rig.library.favorites, "Morning");
    writePreset(rig.library.favorites, "Evening");
    QVERIFY(rig.open(false));
    Boxes boxes;
    tcPDlgFavFilesBox *files = rig.files();
    click(files, findRow(files, "Morning"));
    onNextMenu([](QMenu *menu) { clickEntry(menu, "Rename..."); });
    // The rename dialog gets the new name typed in and OK.
    const RenameTyper typing(QStringLiteral("Evening"));
    QTest::mouseClick(files->viewport(), Qt::RightButton, {},
                      centreOf(files, findRow(files, "Morning")));
    QTRY_VERIFY(boxes.sawText("A file with that name already exists."));
    QCOMPARE(texts(files), (QStringList{"Morning", "Evening"}));
    PSET_SUMMARY summary;
    SETTINGS settings;
    QCOMPARE(pset_read(rig.favorite("Morning.q9"), summary, settings), 0);
    QCOMPARE(nameOf(summary), QByteArray("Morning"));
    QCOMPARE(idx_read(rig.library.favorites), (QStringList{"Morning.q9", "Evening.q9"}));
}

namespace {
// Answers the package file choosers with a fixed path while it lives.
struct Chooser
{
    QString path;
    QStringList titles;
    Chooser()
    {
        set_package_file_chooser([this](const tcPackageFileRequest &request) {
            titles.append(request.title);
            return path;
        });
    }
    ~Chooser() { set_package_file_chooser({}); }
};

void chooseFromContextMenu(QTreeWidget *pane, QTreeWidgetItem *item, const QString &entry)
{
    onNextMenu([entry](QMenu *menu) { clickEntry(menu, entry); });
    QTest::mouseClick(pane->viewport(), Qt::RightButton, {}, centreOf(pane, item));
}
} // namespace

void tst_presetLibrary::presetPackagesThroughTheFolderPane()
{
    Rig rig;
    QDir().mkpath(rig.favorite("Jingles"));
    writePreset(rig.favorite("Jingles"), "Sting");
    writePreset(rig.favorite("Jingles"), "Bed");
    QVERIFY(rig.open(false));
    Boxes boxes;
    Chooser chooser;
    chooser.path = rig.dir.filePath("jingles.pkg");
    QSignalSpy treeChanges(rig.dialog.get(), &CPresetsDlg::sig_ptree_change);

    rig.showFolder("Jingles");
    chooseFromContextMenu(rig.folders(), findFolder(rig.folders(), "Jingles"),
                          "Build Preset Package...");
    QTRY_VERIFY(QFile::exists(chooser.path));

    chooseFromContextMenu(rig.folders(), findFolder(rig.folders(), "Jingles"),
                          "Install Preset Package...");
    QTRY_VERIFY(findFolder(rig.folders(), "jingles"));
    QCOMPARE(chooser.titles, (QStringList{"Build Preset Package", "Install Preset Package"}));
    QVERIFY(boxes.seen.isEmpty());
    // The tree was refilled: the root is current, the new folder a protected package.
    QTreeWidgetItem *root = rig.folders()->topLevelItem(0);
    QCOMPARE(rig.folders()->currentItem(), root);
    QVERIFY(root->isExpanded());
    QCOMPARE(tcPresetItem::type(findFolder(rig.folders(), "jingles")), tcPresetItem::PackageFolder);
    QCOMPARE(treeChanges.count(), 1);
    rig.showFolder("jingles");
    QCOMPARE(texts(rig.files()), (QStringList{"Sting", "Bed"}));
    QCOMPARE(tcPresetItem::type(rig.files()->topLevelItem(0)), tcPresetItem::PackageFile);
}

void tst_presetLibrary::factoryPackageThroughTheProcessorPane()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    rig.store->setInt("FACTORY", "GURU", 1);
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    Boxes boxes;
    boxes.press = QMessageBox::Yes;
    Chooser chooser;
    chooser.path = rig.dir.filePath("studio.fpp");
    tcPDlgArcBox *arc = rig.arc();
    QVERIFY(arc->actionCreateFactory());

    // Slots 2 and 4 into a factory package.
    rig.selectSlots({1, 3});
    chooseFromContextMenu(arc, arc->topLevelItem(3), "Create Factory Preset Package");
    QTRY_VERIFY(QFile::exists(chooser.path));

    // Installed again: the question names the presets it overwrites, then both slots hold
    // factory-locked presets, and the pane shows them so.
    chooseFromContextMenu(arc, arc->topLevelItem(0), "Install Factory Preset Package");
    QTRY_COMPARE(sim->unit().preset_summary(3).lock, uint8_t(2));
    QTRY_COMPARE(sim->unit().preset_summary(1).lock, uint8_t(2));
    QVERIFY(!boxes.seen.isEmpty());
    QCOMPARE(boxes.seen.first().title, QStringLiteral("Install Factory Preset Package"));
    QVERIFY(boxes.seen.first().text.contains(QStringLiteral("slots 2,4")));
    QCOMPARE(nameOf(sim->unit().preset_summary(3)), QByteArray("Newsreader"));
    const QColor darkRed = QColor::fromRgba(0xFFC00000);
    QTRY_COMPARE(arc->topLevelItem(1)->foreground(1).color(), darkRed);
    QTRY_COMPARE(arc->topLevelItem(3)->foreground(1).color(), darkRed);
}

// Processor names are never checked: "Vox: Live" through a favorite file and back into a slot
// keeps everything but the colon, which a file header cannot hold.
void tst_presetLibrary::aColonInAProcessorNameSurvivesAFile()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QVERIFY(rig.openSim(*sim));
    QCOMPARE(rig.probe.iface()->rename_preset(0, "Vox: Live"), 0);
    QTRY_COMPARE(nameOf(rig.probe.presets.entry(0)), QByteArray("Vox: Live"));
    QVERIFY(rig.open(true));
    Boxes boxes;
    rig.selectSlots({0});
    key(rig.arc(), Qt::Key_C, Qt::ControlModifier);
    rig.showFolder(QString());
    click(rig.folders(), rig.folders()->topLevelItem(0));
    key(rig.folders(), Qt::Key_V, Qt::ControlModifier);
    const QString file = rig.favorite("Vox_ Live.q9");
    QVERIFY(QFileInfo(file).isFile());
    PSET_SUMMARY read;
    SETTINGS settings;
    QCOMPARE(pset_read(file, read, settings), 0);
    QCOMPARE(nameOf(read), QByteArray("Vox_ Live"));

    QTRY_VERIFY(findRow(rig.files(), "Vox_ Live"));
    click(rig.files(), findRow(rig.files(), "Vox_ Live"));
    key(rig.files(), Qt::Key_C, Qt::ControlModifier);
    rig.selectSlots({20});
    key(rig.arc(), Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(nameOf(sim->unit().preset_summary(20)), QByteArray("Vox_ Live"));
    QVERIFY(samePositions(sim->unit().preset_settings(20), sim->unit().preset_settings(0)));
    // The processor's own name is left as it is.
    QCOMPARE(nameOf(sim->unit().preset_summary(0)), QByteArray("Vox: Live"));
    QVERIFY2(boxes.seen.isEmpty(),
             qPrintable(boxes.seen.isEmpty() ? QString() : boxes.seen.first().text));
}

// Deleting a package's folder takes its name out of the installed package list on disk at
// once: a program stopped without its close (killed, a crash) starts again without the stale
// record, so a new folder of that name is an ordinary one and the package installs again under
// its own name.
void tst_presetLibrary::aDeletedPackageIsForgottenAtOnce()
{
    Rig rig;
    rig.makePackage("Studio", {"Morning"});
    QCOMPARE(rig.store->flush(), 0);
    QVERIFY(rig.open(false));
    Boxes boxes;
    rig.showFolder("Studio");
    QVERIFY(rig.folders()->actionDelete()->isEnabled());
    key(rig.folders(), Qt::Key_Delete);
    QTRY_VERIFY(!QFileInfo::exists(rig.favorite("Studio")));
    QVERIFY(boxes.sawText("Are you sure you want to delete the selected folder?\n\nThis is a "
                          "preset package folder!!!"));
    rig.dialog.reset();

    // What the next start reads.
    tcIniStore again(rig.dir.filePath("q9.ini"), tcIniStore::XmlMode);
    QVERIFY(!pkg_list_contains(again, "Studio"));
    QCOMPARE(pkg_install_name(again, rig.library.favorites, rig.dir.filePath("Studio.pkg")),
             QStringLiteral("Studio"));
    QVERIFY(QDir().mkpath(rig.favorite("Studio")));
    writePreset(rig.favorite("Studio"), "Evening");
    QVERIFY(rig.open(false));
    rig.showFolder("Studio");
    QCOMPARE(tcPresetItem::type(findFolder(rig.folders(), "Studio")),
             tcPresetItem::FavoritesFolder);
    for (QAction *action : {rig.folders()->actionSave(), rig.folders()->actionRename(),
                            rig.folders()->actionDelete()}) {
        QVERIFY(action->isEnabled());
    }
    click(rig.files(), rig.files()->topLevelItem(0));
    QVERIFY(rig.files()->actionDelete()->isEnabled());
}

namespace {
// Watches for the progress window: whether it showed, how often its bar was painted, and
// whether Cancel was clicked once the bar passed a share. When given a widget of the library,
// it asks that widget to repaint at every turn of the event loop and counts the paints, and it
// notes the longest time the event loop did not turn (the longest the window was frozen).
class ProgressWatch : public QObject
{
public:
    explicit ProgressWatch(int cancelAt = -1, QWidget *window = nullptr)
        : m_cancelAt(cancelAt), m_window(window)
    {
        if (window) {
            window->installEventFilter(this);
        }
        m_sinceTurn.start();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            longestFreeze = std::max(longestFreeze, m_sinceTurn.restart());
            if (m_window) {
                m_window->update();
            }
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<tcGrabPushProgress *>(w);
                if (!progress || !progress->isVisible()) {
                    continue;
                }
                shown = true;
                if (!m_watched.contains(progress)) {
                    m_watched.append(progress);
                    for (QWidget *child : progress->findChildren<QWidget *>()) {
                        child->installEventFilter(this);
                    }
                }
                if (m_cancelAt >= 0 && progress->value() >= m_cancelAt && !cancelled) {
                    cancelled = true;
                    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
                }
            }
        });
        m_timer.start(5);
    }
    ~ProgressWatch() override
    {
        if (m_window) {
            m_window->removeEventFilter(this);
        }
    }
    bool shown = false;
    bool cancelled = false;
    int paints = 0;
    int windowPaints = 0;
    qint64 longestFreeze = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++(watched == m_window ? windowPaints : paints);
        }
        return false;
    }

private:
    int m_cancelAt;
    QPointer<QWidget> m_window;
    QElapsedTimer m_sinceTurn;
    QTimer m_timer;
    QList<QPointer<tcGrabPushProgress>> m_watched;
};

// Files of a folder that are not whole copies of the presets of the same names in the source
// folder (a preset file holds its time of writing, so sizes are compared), and leftovers of
// writes.
QStringList damagedFiles(const QString &folder, const QString &source)
{
    QStringList damaged;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name == QLatin1String(PsetIndexFileName)) {
            continue;
        }
        PSET_SUMMARY summary;
        SETTINGS settings;
        if (!name.endsWith(".q9") ||
            QFileInfo(dir.filePath(name)).size() != QFileInfo(QDir(source).filePath(name)).size() ||
            pset_read(dir.filePath(name), summary, settings) != 0) {
            damaged.append(name);
        }
    }
    return damaged;
}
} // namespace

// Ten thousand favorites copied and pasted as a user does it (Ctrl+A, Ctrl+C, another folder,
// Ctrl+V): the work shows the progress window, the window keeps painting, Cancel stops it with
// every file whole or absent, and the index is written once with what is there.
void tst_presetLibrary::tenThousandFavoritesPasteWithProgress()
{
    constexpr int Count = 10000;
    Rig rig;
    const QString big = rig.favorite("Big");
    QVERIFY(QDir().mkpath(big));
    QVERIFY(QDir().mkpath(rig.favorite("Copy")));
    QVERIFY(QDir().mkpath(rig.favorite("Part")));
    SETTINGS settings;
    QStringList names;
    for (int i = 0; i < Count; ++i) {
        PSET_SUMMARY summary;
        const QByteArray name = "Preset " + QByteArray::number(i);
        summary.set_name(name.constData());
        const QByteArray bytes = pset_encode(summary, settings, 0);
        QVERIFY(writeAll(QDir(big).filePath(QString::fromLatin1(name) + ".q9"), bytes));
        names.append(QString::fromLatin1(name) + ".q9");
    }
    QCOMPARE(idx_write(big, names), 0);
    QElapsedTimer opening;
    opening.start();
    QVERIFY(rig.open(false));
    qInfo("library opened in %lld ms", opening.elapsed());
    Boxes boxes;
    rig.showFolder("Big");
    QCOMPARE(rig.files()->topLevelItemCount(), Count);
    click(rig.files(), rig.files()->topLevelItem(0));
    key(rig.files(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(rig.files()->selectedItems().size(), Count);
    {
        ProgressWatch copying;
        key(rig.files(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(rig.dialog->clipboard().count(), Count);
        QVERIFY(copying.shown);
    }

    // Cancelled about a third of the way.
    rig.showFolder("Part");
    {
        ProgressWatch pasting(30);
        key(rig.folders(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(pasting.shown);
        QVERIFY(pasting.cancelled);
        QVERIFY2(pasting.paints >= 3, qPrintable(QString::number(pasting.paints)));
    }
    const QStringList part = folder_list_presets(rig.favorite("Part"));
    QVERIFY2(part.size() > 0 && part.size() < Count, qPrintable(QString::number(part.size())));
    QCOMPARE(damagedFiles(rig.favorite("Part"), big), QStringList());
    QCOMPARE(idx_read(rig.favorite("Part")), part);
    QCOMPARE(part, names.mid(0, part.size()));

    // And the whole of it, the library's panes repainting all along. A paste that froze the
    // window took some 40 s here; a busy two-core machine pastes in a few seconds, and the
    // window is never frozen for long.
    rig.showFolder("Copy");
    {
        ProgressWatch pasting(-1, rig.folders()->viewport());
        QElapsedTimer clock;
        clock.start();
        key(rig.folders(), Qt::Key_V, Qt::ControlModifier);
        const qint64 took = clock.elapsed();
        qInfo("pasted %d presets in %lld ms; the window was frozen for %lld ms at most, and its "
              "folder pane painted %d times",
              Count, took, pasting.longestFreeze, pasting.windowPaints);
        QVERIFY(pasting.shown);
        QVERIFY2(pasting.paints >= 3, qPrintable(QString::number(pasting.paints)));
        QVERIFY2(pasting.windowPaints >= 3, qPrintable(QString::number(pasting.windowPaints)));
        QVERIFY2(took < 30000, qPrintable(QString::number(took)));
        QVERIFY2(pasting.longestFreeze < 2000, qPrintable(QString::number(pasting.longestFreeze)));
    }
    QCOMPARE(idx_read(rig.favorite("Copy")), names);
    QCOMPARE(damagedFiles(rig.favorite("Copy"), big), QStringList());
    QTRY_COMPARE(rig.files()->topLevelItemCount(), Count);
    QVERIFY2(boxes.seen.isEmpty(),
             qPrintable(boxes.seen.isEmpty() ? QString() : boxes.seen.first().text));
}

// The link drops while a pasted preset is on its way: the processor stored it but its answer
// never came. The box says it may not have been stored (the ones after it were not), and the
// summaries the processor sends on the next connection show what it holds.
void tst_presetLibrary::aStoreCutOffIsToldAsMaybeStored()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QVERIFY(rig.openSim(*sim));
    QVERIFY(rig.open(true));
    QVERIFY(!sim->unit().preset_summary(40).used);
    rig.selectSlots({0, 1});
    key(rig.arc(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(rig.dialog->clipboard().count(), 2);
    rig.selectSlots({40});
    Boxes boxes;
    // The next frame the unit sends is the answer to the first store: cut inside it.
    sim->mutable_options().closeAfter = sim->stats().framesSent;
    key(rig.arc(), Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(boxes.seen.size(), 1);
    sim->mutable_options().closeAfter = 0;
    const QString first = QString::fromLatin1(nameOf(sim->unit().preset_summary(0)));
    const QString second = QString::fromLatin1(nameOf(sim->unit().preset_summary(1)));
    QCOMPARE(boxes.seen.first().title, QStringLiteral("Preset Transfer"));
    QCOMPARE(boxes.seen.first().text,
             QStringLiteral("The connection to the processor was lost.\nThis preset may not have "
                            "been stored in the processor: 041 \"%1\"\nThese presets were not "
                            "stored in the processor:\n\n    042 \"%2\"")
                 .arg(first, second));
    QCOMPARE(nameOf(sim->unit().preset_summary(40)), first.toLatin1()); // it was stored
    QVERIFY(!sim->unit().preset_summary(41).used);
    // On the next connection the processor's summaries show it.
    QTRY_COMPARE_WITH_TIMEOUT(rig.probe.count_event("accepted"), 2, 15000);
    QTRY_COMPARE(rig.arc()->topLevelItem(40)->text(1), first);
    QCOMPARE(rig.arc()->topLevelItem(41)->text(1), QString());
}

void tst_presetLibrary::namesWithLineBreaksShowOnOneLine()
{
    Rig rig;
    QVERIFY(QDir().mkpath(rig.favorite("Two\nFloors")));
    PSET_SUMMARY summary;
    summary.set_name("x");
    QCOMPARE(pset_write(rig.favorite("Two\nLines.q9"), summary, SETTINGS()), 0);
    QVERIFY(rig.open(false));
    QVERIFY(findRow(rig.files(), QStringLiteral("Two\u21B5Lines")));
    QVERIFY(findFolder(rig.folders(), QStringLiteral("Two\u21B5Floors")));
    // One line high, like every other row.
    QTreeWidgetItem *row = findRow(rig.files(), QStringLiteral("Two\u21B5Lines"));
    QCOMPARE(rig.files()->visualItemRect(row).height(),
             rig.files()->visualItemRect(rig.files()->topLevelItem(0)).height());
}

// The library opens as large as a screen of this size allows (it was 450 x 400 everywhere) and
// opens again as the user left it.
void tst_presetLibrary::libraryOpensLargeAndKeepsItsLayout()
{
    Rig rig;
    QVERIFY(rig.open(false));
    const QSize room = rig.dialog->screen()->availableGeometry().size();
    const QSize first = rig.dialog->size();
    QCOMPARE(first, QSize(std::clamp(room.width() * 6 / 10, 450, 1000),
                          std::clamp(room.height() * 3 / 4, 400, 800))
                        .boundedTo(room));
    QVERIFY(first.width() > 450 && first.height() >= 400);
    auto *across = rig.dialog->findChild<QSplitter *>("hsplitter");
    auto *down = rig.dialog->findChild<QSplitter *>("vsplitter");
    QVERIFY(across && down);
    // More room for the folders than the old quarter.
    QVERIFY(down->sizes().at(0) * 3 > down->sizes().at(1));

    rig.dialog->resize(room.width() - 40, room.height() - 60);
    QTRY_COMPARE(rig.dialog->size(), QSize(room.width() - 40, room.height() - 60));
    across->setSizes({150, across->width() - 150 - across->handleWidth()});
    down->setSizes({300, down->height() - 300 - down->handleWidth()});
    const QList<int> acrossKept = across->sizes();
    const QList<int> downKept = down->sizes();
    rig.dialog->reject();
    QVERIFY(rig.open(false));
    QCOMPARE(rig.dialog->size(), QSize(room.width() - 40, room.height() - 60));
    QCOMPARE(rig.dialog->findChild<QSplitter *>("hsplitter")->sizes(), acrossKept);
    QCOMPARE(rig.dialog->findChild<QSplitter *>("vsplitter")->sizes(), downKept);
    // Kept on disk.
    tcIniStore again(rig.dir.filePath("q9.ini"), tcIniStore::XmlMode);
    QCOMPARE(again.getText("LIBRARY", "size", ""),
             QStringLiteral("%1,%2").arg(room.width() - 40).arg(room.height() - 60).toStdString());
}

// A library opened off line follows the link while it is open.
void tst_presetLibrary::processorPaneFollowsTheLink()
{
    auto sim = startSim();
    QVERIFY(sim);
    Rig rig;
    QVERIFY(rig.open(false));
    QVERIFY(!rig.arc()->isEnabled());
    QVERIFY(rig.openSim(*sim));
    rig.dialog->slot_set_on_line(true);
    QVERIFY(rig.arc()->isEnabled());
    QTRY_COMPARE(rig.arc()->topLevelItem(0)->text(1),
                 QString::fromLatin1(nameOf(sim->unit().preset_summary(0))));
    rig.selectSlots({0});
    QVERIFY(rig.arc()->actionCopy()->isEnabled());
    rig.dialog->slot_set_on_line(false);
    QVERIFY(!rig.arc()->isEnabled());
    QVERIFY(!rig.arc()->actionCopy()->isEnabled());
}

QTEST_MAIN(tst_presetLibrary)
#include "tst_presetLibrary.moc"
