#include "tcApWidget.h"

#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcIniStore.h"
#include "tcLogMessage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace {
constexpr int MeterInterval = 101;
constexpr int AnimateInterval = 100;
constexpr int PingInterval = 15000;
constexpr int CrcInterval = 1000;
constexpr int MaxDeviceNameLength = 40;
} // namespace

tcStartOptions tcStartOptions::fromEnvironment()
{
    tcStartOptions options;
    options.arguments = QCoreApplication::arguments();
    options.workingDirectory = QDir::currentPath();
    options.documentsFolder = tcFolders::standardDocumentsFolder();
    return options;
}

tcApWidget::tcApWidget(QWidget *parent) : tcKWGuiWidget(parent) {}

tcApWidget::~tcApWidget()
{
    teardown();
}

void tcApWidget::initialise(const tcStartOptions &options)
{
    readCommandLine(options.arguments);
    setWindowTitle(QStringLiteral("Q9"));
    setWindowIcon(QIcon(QStringLiteral(":/Resources/tarvex_vee.png")));
    makeFolders(options);
    renameLegacySettings(options.workingDirectory);

    m_mainStore = std::make_unique<tcIniStore>(m_folders.mainSettingsFile(), tcIniStore::XmlMode);
    m_skinTextDebug = m_mainStore->getBool("OPTIONS", "DEBUG_SKIN_TEXT", false);

    connectOwnSignals();
    setStatusText(QStringLiteral("OffLine "), 0);
    setDeviceText(QStringLiteral("--------"), 0);
    setPresetText(QStringLiteral("--------"), 0);

    createSharedObjects();
    chooseProcessor();

    m_meterRequestsEnabled = true;
    startTimers();
    centreOnScreen();

    emit sig_preset_pkg_install();
    emit sig_startup_connect();
    emit sig_crc_check();
}

void tcApWidget::readCommandLine(const QStringList &arguments)
{
    m_commandLine = tcCommandLine::parse(arguments);
}

void tcApWidget::makeFolders(const tcStartOptions &options)
{
    m_folders = tcFolders::make(options.workingDirectory, options.documentsFolder,
                                QString::fromLocal8Bit(m_commandLine.data));
    tcDebugMessage("APP  DIR: %s", QDir::toNativeSeparators(m_folders.application).toLocal8Bit().constData());
    tcDebugMessage("DATA DIR: %s", QDir::toNativeSeparators(m_folders.data).toLocal8Bit().constData());
}

void tcApWidget::renameLegacySettings(const QString &workingDirectory)
{
    const QDir dir(workingDirectory);
    const QString legacy = dir.filePath(QStringLiteral("ZR5QT.ini"));
    if (QFile::exists(legacy)) {
        QFile::rename(legacy, dir.filePath(QStringLiteral("q9.ini")));
    }
}

void tcApWidget::connectOwnSignals()
{
    const auto queued = Qt::QueuedConnection;
    connect(this, &tcApWidget::sig_crc_check, this, &tcApWidget::slot_crc_check, queued);
    connect(this, &tcApWidget::sig_preset_pkg_install, this, &tcApWidget::slot_preset_pkg_install,
            queued);
    connect(this, &tcApWidget::sig_startup_connect, this, &tcApWidget::slot_startup_connect, queued);
}

void tcApWidget::createSharedObjects()
{
    m_devices = std::make_unique<tcDeviceList>(m_folders.maps);
    m_devices->load();
}

void tcApWidget::chooseProcessor()
{
    const QString requested = QString::fromLocal8Bit(m_commandLine.devname);
    if (!requested.isEmpty() && !tcDeviceInfo::isValidName(requested)) {
        std::fprintf(stderr,
                     "q9: ignoring -devname \"%s\": a device name is 1 to 40 letters, digits, "
                     "blanks or underscores\n",
                     m_commandLine.devname.constData());
    } else if (!requested.isEmpty()) {
        if (!m_devices->find(requested)) {
            auto device = std::make_unique<tcDeviceInfo>(m_folders.maps, requested);
            device->setIpAddress(QString::fromLocal8Bit(m_commandLine.devip));
            m_devices->add(std::move(device));
        }
        m_devices->select(requested);
        setDeviceText(requested, 0);
        m_onLine = true;
        return;
    }
    char name[MaxDeviceNameLength + 1];
    m_mainStore->getText("DEVICE", "name", "????????", name, sizeof name);
    const QString stored = QString::fromLocal8Bit(name);
    m_devices->select(stored);
    setDeviceText(stored, 0);
    m_onLine = m_mainStore->getInt("OPTIONS", "ONLINE", 0) != 0;
}

void tcApWidget::startTimers()
{
    const auto queued = Qt::QueuedConnection;
    m_meterTimer = new QTimer(this);
    connect(m_meterTimer, &QTimer::timeout, this, &tcApWidget::slot_meter_timer);
    m_animateTimer = new QTimer(this);
    connect(m_animateTimer, &QTimer::timeout, this, &tcApWidget::slot_animate_timer, queued);
    m_pingTimer = new QTimer(this);
    connect(m_pingTimer, &QTimer::timeout, this, &tcApWidget::slot_ping_timer, queued);
    m_crcTimer = new QTimer(this);
    connect(m_crcTimer, &QTimer::timeout, this, &tcApWidget::slot_crc_check, queued);
    m_meterTimer->start(MeterInterval);
    m_animateTimer->start(AnimateInterval);
    m_pingTimer->start(PingInterval);
    m_crcTimer->start(CrcInterval);
}

void tcApWidget::setStatusText(const QString &text, int attribute)
{
    m_statusText = text;
    m_statusAttribute = attribute;
}

void tcApWidget::setDeviceText(const QString &text, int attribute)
{
    m_deviceText = text;
    m_deviceAttribute = attribute;
}

void tcApWidget::setPresetText(const QString &text, int attribute)
{
    m_presetText = text;
    m_presetAttribute = attribute;
}

void tcApWidget::setOnLineMode(bool on)
{
    m_onLine = on;
    if (m_mainStore) {
        m_mainStore->setInt("OPTIONS", "ONLINE", on ? 1 : 0);
        m_mainStore->flush();
    }
}

QList<QPair<QString, QString>> tcApWidget::folderList() const
{
    return {{QStringLiteral("Application Folder"), m_folders.application},
            {QStringLiteral("Skin Folder"), m_folders.skins},
            {QStringLiteral("Presets Folder"), m_folders.presets},
            {QStringLiteral("Application INI File"), m_mainStore ? m_mainStore->path() : QString()}};
}

void tcApWidget::slot_preset_pkg_install()
{
    QDir autoload(m_folders.presets);
    autoload.mkpath(QStringLiteral("autoload"));
    autoload.cd(QStringLiteral("autoload"));
    const QStringList packages =
        autoload.entryList({QStringLiteral("*.pkg")}, QDir::Files, QDir::Unsorted);
    if (!packages.isEmpty()) {
        // Package installation arrives with the preset packages; until then the files wait.
        tcDebugMessage("AUTOLOAD: %d package(s) waiting in %s", int(packages.size()),
                       autoload.path().toLocal8Bit().constData());
    }
}

void tcApWidget::slot_startup_connect()
{
    setOnLineMode(m_onLine);
}

void tcApWidget::slot_crc_check() {}

void tcApWidget::slot_meter_timer() {}

void tcApWidget::slot_animate_timer() {}

void tcApWidget::slot_ping_timer() {}

void tcApWidget::closeEvent(QCloseEvent *event)
{
    teardown();
    tcKWGuiWidget::closeEvent(event);
}

void tcApWidget::teardown()
{
    if (m_tornDown) {
        return;
    }
    m_tornDown = true;
    for (QTimer **timer : {&m_meterTimer, &m_animateTimer, &m_pingTimer, &m_crcTimer}) {
        if (*timer) {
            (*timer)->stop();
            (*timer)->disconnect();
            delete *timer;
            *timer = nullptr;
        }
    }
    if (m_devices) {
        m_devices->releaseAll();
        m_devices.reset();
    }
    if (m_mainStore) {
        m_mainStore->flush();
        m_mainStore.reset();
    }
}
