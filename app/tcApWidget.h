#pragma once

#include "tcCommandLine.h"
#include "tcFolders.h"
#include "tcKWGuiWidget.h"

#include <QString>
#include <QStringList>

#include <memory>

class QTimer;
class tcDeviceList;
class tcIniStore;

// How the program was started: what start-up reads from its surroundings.
struct tcStartOptions
{
    QStringList arguments;   // the argument vector, program path first
    QString workingDirectory; // the application folder
    QString documentsFolder;  // the user's documents folder; empty: the working directory

    static tcStartOptions fromEnvironment();
};

// The program's controller: owns the application-wide objects, the folders and the main store,
// chooses the processor, runs the periodic timers and carries the connection lifecycle.
class tcApWidget : public tcKWGuiWidget
{
    Q_OBJECT

public:
    enum ConnectionState : int { Idle = 0, Connecting = 1, Pending = 2, OnLine = 3, OffLine = 4 };

    explicit tcApWidget(QWidget *parent = nullptr);
    ~tcApWidget() override;

    // Start-up: folders, main store, command line, shared objects, processor choice, timers,
    // and the three queued start requests.
    virtual void initialise(const tcStartOptions &options);

    const tcFolders &folders() const { return m_folders; }
    const tcCommandLine &commandLine() const { return m_commandLine; }
    tcIniStore *mainStore() const { return m_mainStore.get(); }
    tcDeviceList *deviceList() const { return m_devices.get(); }
    bool skinTextDebug() const { return m_skinTextDebug; }

    int connectionState() const { return m_state; }
    bool onLineFlag() const { return m_onLine; }
    bool meterRequestsEnabled() const { return m_meterRequestsEnabled; }

    QString statusText() const { return m_statusText; }
    int statusAttribute() const { return m_statusAttribute; }
    QString deviceText() const { return m_deviceText; }
    QString presetText() const { return m_presetText; }
    int presetAttribute() const { return m_presetAttribute; }

    virtual void setStatusText(const QString &text, int attribute);
    virtual void setDeviceText(const QString &text, int attribute);
    virtual void setPresetText(const QString &text, int attribute);

    // Stores the user's choice to be on line and writes it to the main store.
    virtual void setOnLineMode(bool on);

    // Pairs of label and path for the folder overview.
    virtual QList<QPair<QString, QString>> folderList() const;

signals:
    void sig_map_settings_dirty(int channel);
    void sig_gui_settings_dirty(int channel);
    void sig_map_globals_dirty();
    void sig_gui_globals_dirty();
    void sig_crc_check();
    void sig_connecting();
    void sig_connect();
    void sig_connect_accepted();
    void sig_connect_rejected();
    void sig_disconnect();
    void sig_summary_changed();
    void sig_recv_version();
    void sig_recv_macaddr();
    void sig_preset_pkg_install();
    void sig_startup_connect();
    void sig_request_meters();
    void sig_sgmap_version_update(int channel, int version);
    void sig_set_analysis(int a, int b);
    void sig_set_analysis_chain(int a, int b);
    void sig_install_factory_presets();

public slots:
    virtual void slot_preset_pkg_install();
    virtual void slot_startup_connect();
    virtual void slot_crc_check();
    virtual void slot_meter_timer();
    virtual void slot_animate_timer();
    virtual void slot_ping_timer();

protected:
    void closeEvent(QCloseEvent *event) override;

    // Teardown of everything start-up created, in reverse dependency order.
    virtual void teardown();

private:
    void readCommandLine(const QStringList &arguments);
    void makeFolders(const tcStartOptions &options);
    void renameLegacySettings(const QString &workingDirectory);
    void connectOwnSignals();
    void createSharedObjects();
    void chooseProcessor();
    void startTimers();

    tcCommandLine m_commandLine;
    tcFolders m_folders;
    std::unique_ptr<tcIniStore> m_mainStore;
    std::unique_ptr<tcDeviceList> m_devices;
    bool m_skinTextDebug = false;
    bool m_tornDown = false;

    int m_state = Idle;
    bool m_onLine = false;
    bool m_meterRequestsEnabled = true;
    QString m_statusText = QStringLiteral("OffLine ");
    int m_statusAttribute = 0;
    QString m_deviceText = QStringLiteral("--------");
    int m_deviceAttribute = 0;
    QString m_presetText = QStringLiteral("--------");
    int m_presetAttribute = 0;

    QTimer *m_meterTimer = nullptr;
    QTimer *m_animateTimer = nullptr;
    QTimer *m_pingTimer = nullptr;
    QTimer *m_crcTimer = nullptr;
};
