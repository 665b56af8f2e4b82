#include "tcSkinHost.h"

#include "tcControlGroupMain.h"
#include "tcDeviceInfo.h"
#include "tcFailureBox.h"
#include "tcFolders.h"
#include "tcGuiObject.h"
#include "tcIniStore.h"
#include "tcKWGuiWidget.h"
#include "tcLogMessage.h"
#include "tcMeterBlock.h"
#include "tcMeterStore.h"
#include "tcSkinDlg.h"
#include "tcSkinPacker.h"
#include "tcSkinScale.h"
#include "tcSkinUnpacker.h"
#include "tcZR5Bench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int AnimateInterval = 100;

QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}
} // namespace

tcSkinHost::tcSkinHost(Context context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    // Nothing ticks while nothing moves. Each meter block wakes the window once, when it
    // arrives; the meter timer only waits for the stream to stop, on line, and is put off by
    // every block. The animation tick runs while a skin object animates.
    if (m_context.meters) {
        m_context.meters->setArrivalHandler(this, [](void *owner) {
            QMetaObject::invokeMethod(static_cast<tcSkinHost *>(owner),
                                      &tcSkinHost::slot_meters_arrived, Qt::QueuedConnection);
        });
    }
    m_meterTimer = new QTimer(this);
    m_meterTimer->setObjectName(QStringLiteral("meterTimer"));
    m_meterTimer->setInterval(StaleMetersMs);
    m_meterTimer->setSingleShot(true);
    connect(m_meterTimer, &QTimer::timeout, this, &tcSkinHost::slot_meters_stale);
    m_animateTimer = new QTimer(this);
    m_animateTimer->setObjectName(QStringLiteral("animationTimer"));
    m_animateTimer->setInterval(AnimateInterval);
    connect(m_animateTimer, &QTimer::timeout, this, &tcSkinHost::slot_animate_timer,
            Qt::QueuedConnection);
}

tcSkinHost::~tcSkinHost()
{
    shutDown();
}

void tcSkinHost::shutDown()
{
    // The store outlives this, and the link's thread may be offering a block right now: once
    // the handler is gone nothing new is queued, and what is queued finds no store.
    if (m_context.meters) {
        m_context.meters->setArrivalHandler(nullptr, nullptr);
        m_context.meters = nullptr;
    }
    // A timer deleted is stopped and disconnected.
    for (QTimer **timer : {&m_meterTimer, &m_animateTimer}) {
        delete *timer;
        *timer = nullptr;
    }
    m_bench = nullptr;
}

tcControlGroupMain *tcSkinHost::mainGroup() const
{
    return m_bench ? dynamic_cast<tcControlGroupMain *>(m_bench->mainGroup()) : nullptr;
}

QString tcSkinHost::packFile(const QString &name) const
{
    const QDir skins(m_context.folders->skins);
    if (!QFileInfo::exists(skins.filePath(name)) &&
        QFileInfo::exists(skins.filePath(name + QStringLiteral(".skin")))) {
        return skins.filePath(name + QStringLiteral(".skin"));
    }
    return skins.filePath(name);
}

int tcSkinHost::load(const QString &name, bool isPack, bool builtIn)
{
    tcKWGuiWidget *window = m_context.window;
    QString folder;
    m_loadError.clear();
    if (!builtIn && isPack) {
        // The pack is unpacked once and its folder kept: the skin reads its pictures from there
        // when it first draws them.
        tcSkinUnpacker unpacker;
        folder = unpacker.unpackCached(packFile(name), m_context.folders->data);
        if (folder.isEmpty()) {
            tcLogMessage(LogSkin, LogError, "SKIN: %s", local(unpacker.errorText()).constData());
            m_loadError = unpacker.errorText();
            return -1;
        }
    } else if (!builtIn) {
        folder = QDir(m_context.folders->skins).filePath(name);
    }

    m_bench = nullptr;
    window->setBench(nullptr);
    auto bench = builtIn ? std::make_unique<tcZR5Bench>() : std::make_unique<tcZR5Bench>(folder);
    m_bench = bench.get();
    m_builtIn = builtIn;
    window->setBench(std::move(bench));
    if (isPack && !builtIn) {
        // The unpacked files never change under their folder's name, so their decoded pixels
        // can be kept with them.
        m_bench->pictures().setCache(
            folder, QDir(folder).filePath(QLatin1String(tcSkinUnpacker::DecodedFolderName)));
    }
    m_bench->attach(window);
    m_bench->setSettingsStore(m_context.store);
    m_bench->setAnimationRequest([this] { startAnimation(); });
    m_bench->setMainGroupFactory([this](tcZR5Bench &bench) -> std::unique_ptr<tcBenchGroup> {
        return tcMakeMainGroup(bench, m_context.panel);
    });
    if (!builtIn) {
        // A size chosen in this run holds even when "ap_scale.ini" could not take it.
        const tcSkinScale::Factors scale = m_chosenScale > 0
                                               ? tcSkinScale::Factors{m_chosenScale, m_chosenScale}
                                               : tcSkinScale::read(m_context.folders->scaleFile());
        m_bench->setScale(scale.x, scale.y);
    }
    const bool loaded = m_bench->load() == 0;
    if (!loaded) {
        m_loadError = QStringLiteral("Its \"skin.xml\" is missing, unreadable or not well-formed.");
    } else if (!builtIn) {
        // Without its background a skin would open as a tiny or black window.
        m_loadError = m_bench->backgroundProblem();
    }
    if (!m_loadError.isEmpty()) {
        // A kept unpacked copy may be what is damaged (a crash while it was written, a file
        // removed by hand): the pack is unpacked afresh once before the skin counts as broken.
        if (isPack && !builtIn && !m_retryingPack) {
            tcSkinUnpacker::discardCached(folder);
            m_retryingPack = true;
            const int again = load(name, isPack, builtIn);
            m_retryingPack = false;
            return again;
        }
        return -1;
    }
    if (!builtIn) {
        m_bench->fitHostWindow();
    }
    m_bench->setConnectionState(m_state);
    showChannelLabels();
    if (m_bench->animating()) {
        startAnimation();
    }

    const QString styleFolder = builtIn ? m_context.folders->application : folder;
    const QString styleSheet = QDir(styleFolder).filePath(QStringLiteral("skin.qss"));
    if (QFile::exists(styleSheet)) {
        qApp->setStyleSheet(QStringLiteral("file:///") + QFileInfo(styleSheet).absoluteFilePath());
    } else if (!qApp->styleSheet().isEmpty()) {
        // Only skins set the style sheet: the previous skin's look must not stay on this one.
        qApp->setStyleSheet(QString());
    }
    tcLogMessage(
        LogSkin, LogInfo, "SKIN: loaded %s",
        builtIn ? "the built-in skin"
                : local(QDir::toNativeSeparators(isPack ? packFile(name) : folder)).constData());
    emit sig_loaded();
    return 0;
}

void tcSkinHost::loadFallback()
{
    if (load(QStringLiteral("default"), true, false) != 0) {
        load(QString(), false, true);
    }
}

void tcSkinHost::loadStartup()
{
    char name[MaxNameLength + 1];
    m_context.store->getText("SKIN", "name", "default", name, sizeof name);
    m_name = QString::fromLocal8Bit(name);
    m_isPack = m_context.store->getInt("SKIN", "file", 1) != 0;
    if (load(m_name, m_isPack, false) != 0) {
        // A skin that is there but cannot be loaded (a full disk for its unpacked files, a
        // damaged pack) is told once the window shows; a missing one is simply replaced.
        const QString chosen =
            m_isPack ? packFile(m_name) : QDir(m_context.folders->skins).filePath(m_name);
        if (QFileInfo::exists(chosen)) {
            QTimer::singleShot(0, this,
                               [this, skin = m_name, isPack = m_isPack, reason = m_loadError] {
                                   tellNotLoaded(QStringLiteral("Skin"), skin, isPack, reason);
                               });
        }
        loadFallback();
    }
    m_context.window->centreOnScreen();
}

void tcSkinHost::tellNotLoaded(const QString &title, const QString &name, bool isPack,
                               const QString &reason)
{
    tcFailure failure;
    failure.title = title;
    failure.what = QStringLiteral("The skin \"%1\" could not be loaded.").arg(name);
    failure.file = isPack ? packFile(name) : QDir(m_context.folders->skins).filePath(name);
    failure.reason = reason;
    tcShowFailure(m_context.window, failure);
}

void tcSkinHost::choose()
{
    const tcFolders &folders = *m_context.folders;
    // Packing and unpacking are offered only when the packer program is beside the program and
    // the skins folder can take what they write (an installed program's cannot).
    const bool packing =
        tcSkinPacker::packerExists(folders.application) && QFileInfo(folders.skins).isWritable();
    const int flags = packing ? tcSkinDlg::FileView | tcSkinDlg::FolderView | tcSkinDlg::Packing |
                                    tcSkinDlg::Unpacking
                              : int(tcSkinDlg::FileView);
    tcSkinDlg dialog(m_context.window, flags, folders.skins, folders.application,
                     QIcon(QStringLiteral(":/Resources/folder.png")),
                     QIcon(QStringLiteral(":/Resources/doc.png")));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QString name = dialog.chosenName().left(MaxNameLength + 1);
    const bool isPack = dialog.chosenIsPack();
    if (load(name, isPack, false) != 0) {
        // Said plainly: without it the chooser seems to have done nothing.
        const QString reason = m_loadError;
        if (load(m_name, m_isPack, false) != 0) {
            loadFallback();
        }
        tellNotLoaded(QStringLiteral("Choose Skin"), name, isPack, reason);
        return;
    }
    m_name = name;
    m_isPack = isPack;
    m_context.store->setInt("SKIN", "file", isPack ? 1 : 0);
    m_context.store->setText("SKIN", "name", local(name).constData());
    if (m_context.store->flush() != 0) {
        QMessageBox::warning(m_context.window, QStringLiteral("Choose Skin"),
                             QStringLiteral("The choice of skin could not be saved in \"%1\".")
                                 .arg(QDir::toNativeSeparators(folders.mainSettingsFile())));
    }
}

void tcSkinHost::updateSizeMenu(QMenu *menu)
{
    if (!menu) {
        return;
    }
    const QScreen *screen = m_context.window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const bool sized = m_bench && !m_builtIn;
    for (QAction *action : menu->actions()) {
        const double factor = action->data().toDouble();
        action->setChecked(sized && std::abs(m_bench->scaleFactorX() - factor) < 0.001 &&
                           std::abs(m_bench->scaleFactorY() - factor) < 0.001);
        // Sizes larger than the screen are not offered; the current one always is.
        action->setEnabled(sized && (action->isChecked() || available.isEmpty() ||
                                     tcSkinScale::fits(m_bench->windowSize(), factor, available)));
    }
}

void tcSkinHost::setSize(double factor)
{
    if (!m_bench || m_builtIn) {
        return;
    }
    tcKWGuiWidget *window = m_context.window;
    m_chosenScale = tcSkinScale::sane(factor);
    const bool remembered = tcSkinScale::write(m_context.folders->scaleFile(), m_chosenScale) == 0;
    const QPoint centre = window->frameGeometry().center();
    if (load(m_name, m_isPack, false) != 0) {
        loadFallback();
    }
    // The panel grows or shrinks about its centre, and its top band stays on the screen.
    const int width = window->width();
    const int height = window->height();
    QPoint topLeft = centre - QPoint(width / 2, height / 2);
    if (const QScreen *screen = window->screen()) {
        const QRect usable = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), usable.left(),
                                std::max(usable.left(), usable.right() - width)));
        topLeft.setY(std::clamp(topLeft.y(), usable.top(),
                                std::max(usable.top(), usable.bottom() - height)));
    }
    window->move(topLeft);
    if (!remembered) {
        QMessageBox::warning(window, QStringLiteral("Size"),
                             QStringLiteral("The size could not be saved in \"%1\"; it holds "
                                            "until the program ends.")
                                 .arg(QDir::toNativeSeparators(m_context.folders->scaleFile())));
    }
}

void tcSkinHost::setConnectionState(tcConnectionState state)
{
    m_state = state;
    if (m_bench) {
        m_bench->setConnectionState(state);
    }
    const bool run = state == tcConnectionState::OnLine;
    if (m_meterTimer && run != m_meterTimer->isActive()) {
        if (run) {
            m_meterTimer->start();
        } else {
            m_meterTimer->stop();
        }
    }
}

void tcSkinHost::showChannelLabels()
{
    static const char *const items[tcDeviceInfo::ChannelCount] = {"VIEW_CH_A", "VIEW_CH_B",
                                                                  "VIEW_CH_C", "VIEW_CH_D"};
    const tcDeviceInfo *device = m_context.device ? m_context.device() : nullptr;
    if (!m_bench || !device) {
        return;
    }
    for (int c = 0; c < tcDeviceInfo::ChannelCount; ++c) {
        if (tcGuiObject *item = m_bench->findObject(tcString(items[c]))) {
            item->setCaption(tcString(device->label(c).toUtf8().constData()));
        }
    }
}

void tcSkinHost::startAnimation()
{
    if (m_animateTimer && !m_animateTimer->isActive()) {
        m_animateTimer->start();
    }
}

void tcSkinHost::slot_animate_timer()
{
    if (m_bench) {
        m_bench->tick();
    }
    if (m_animateTimer && (!m_bench || !m_bench->animating())) {
        m_animateTimer->stop();
    }
}

void tcSkinHost::slot_meters_arrived()
{
    if (!m_context.meters) {
        return;
    }
    uint8_t block[tcMeterBlock::Size];
    // Taken even off line, so that the store tells of the next block again.
    if (m_context.meters->take_block(block) != 0 || m_state != tcConnectionState::OnLine) {
        return;
    }
    if (m_meterTimer) {
        m_meterTimer->start();
    }
    if (m_bench) {
        m_bench->showMeters(block);
    }
}

void tcSkinHost::slot_meters_stale()
{
    // The processor streams about ten blocks a second. A link that stays up while the stream
    // stops (a hung unit, a cable pulled somewhere on the way) is noticed by the keep-alive only
    // after tens of seconds; meters frozen at their last levels would meanwhile show sound that
    // is not there, so they are cleared after a second of silence.
    if (m_state == tcConnectionState::OnLine && m_bench) {
        m_bench->refreshGroups();
    }
}
