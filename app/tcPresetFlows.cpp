/*
 * Wraps tcPresetTransfer with the Presets menu actions and the once-a-second preset check. The
 * transfer's two hooks are bound back into this object. Requests that may come from other threads,
 * the factory-preset offer and the preset check, become signals queued to slots on this object's
 * thread. Each entry point tests the atomic m_shutDown flag first, because shutDown frees the
 * timer, the take dialog and the transfer while queued calls may still be waiting. setOnLine
 * starts and stops the check timer and passes the state on to an open library.
 */
#include "tcPresetFlows.h"

#include "CPresetsDlg.h"
#include "tcFolders.h"
#include "tcGlobals.h"
#include "tcLinkWait.h"
#include "tcLiveSettings.h"
#include "tcLogMessage.h"
#include "tcPackageFlows.h"
#include "tcParamCatalogue.h"
#include "tcPresetGrabber.h"
#include "tcPresetPusher.h"
#include "tcPresetSaveDlg.h"
#include "tcPresetTakeDlg.h"
#include "tcStatusTexts.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>

namespace {
// Milliseconds between preset checks while on line.
constexpr int CheckInterval = 1000;
} // namespace

tcPresetFlows::tcPresetFlows(Context context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    // A copy of the caller's context, with the two hooks filled in here so that the transfer
    // reports back to this object.
    tcPresetContext transfer = m_context.transfer;
    transfer.summaryChanged = [this] { emit sig_summary_changed(); };
    transfer.channelPreset = [this](int channel, const PSET_SUMMARY &summary) {
        channelPreset(channel, summary);
    };
    m_transfer = std::make_unique<tcPresetTransfer>(std::move(transfer));

    // Queued even within one thread, so a check or an offer raised inside the transfer's work runs
    // later from the event loop, on this object's thread.
    const auto q = Qt::QueuedConnection;
    connect(this, &tcPresetFlows::sig_install_factory_presets, this,
            &tcPresetFlows::installFactoryPresets, q);
    connect(this, &tcPresetFlows::sig_check_preset, this, &tcPresetFlows::checkPreset, q);
    // The timer is parented to this object and only set up here; setOnLine(true) starts it.
    m_checkTimer = new QTimer(this);
    m_checkTimer->setObjectName(QStringLiteral("checksumTimer"));
    m_checkTimer->setInterval(CheckInterval);
    connect(m_checkTimer, &QTimer::timeout, this, &tcPresetFlows::checkPreset, q);
}

tcPresetFlows::~tcPresetFlows()
{
    shutDown();
}

tcPresetTakeDlg *tcPresetFlows::takeDialog() const
{
    return m_takeDlg.data();
}

bool tcPresetFlows::endWaitBeforeClose()
{
    tcPresetGrabber *grabber = m_context.transfer.grabber;
    tcPresetPusher *pusher = m_context.transfer.pusher;
    // Only while a link wait is active and both workers exist; otherwise false lets the close go
    // on at once.
    if (!m_transfer || tcLinkWait::active() == 0 || !grabber || !pusher) {
        return false;
    }
    // Both workers are aborted, since the running wait may belong to either one.
    grabber->abort(tcWaitEnd::Cancelled);
    pusher->abort(tcWaitEnd::Cancelled);
    return true;
}

void tcPresetFlows::shutDown()
{
    // Requests queued before the teardown (a login's preset check, the start's work) may still
    // arrive: they find the flows shut down, not the objects the teardown frees after this.
    m_shutDown = true;
    m_onLine = false;
    delete m_checkTimer; // stopped and disconnected with it
    m_checkTimer = nullptr;
    // The QPointer reads null when the dialog is already gone, and deleting null does nothing.
    delete m_takeDlg;
    m_transfer.reset();
}

void tcPresetFlows::setOnLine(bool on)
{
    m_onLine = on;
    // The timer is touched only on a real change of state, and not at all once shutDown has
    // deleted it; the signal is emitted either way.
    if (m_checkTimer && on != m_checkTimer->isActive()) {
        if (on) {
            m_checkTimer->start();
        } else {
            m_checkTimer->stop();
        }
    }
    emit sig_online_changed(on);
}

void tcPresetFlows::channelPreset(int channel, const PSET_SUMMARY &summary)
{
    if (m_shutDown) {
        return;
    }
    tcLiveSettings *live = m_context.transfer.live;
    // A result of 0 from set_summary counts as a stored change and queues a check; any other
    // result asks for none.
    if (live && live->set_summary(uint16_t(channel), summary) == 0) {
        emit sig_check_preset();
    }
}

void tcPresetFlows::checkPreset()
{
    if (m_shutDown) {
        return;
    }
    tcLiveSettings *live = m_context.transfer.live;
    if (!m_onLine || !live) {
        return;
    }
    const uint16_t channel = live->viewed_channel();
    PSET_SUMMARY summary;
    // The summary is copied out of the live settings before the compare.
    live->copy_summary(channel, summary);
    const SETTINGS *settings = live->settings(channel);
    // Without a skin, or without settings for the channel, the preset display is left as it is.
    if (!m_context.hasSkin() || !settings) {
        return;
    }
    const tcSettingsChecksums checksums = settings->checksums();
    const tcGlobals &globals = *m_context.transfer.globals;
    // A preset taken with a follow switch off leaves that gain the channel's own: only what the
    // switches take from the preset is compared.
    const bool match = summary.crc_plain == checksums.crc_plain &&
                       settings->follow_matches(
                           summary.crc_follow,
                           globals.bool_value(uint16_t(tcParamId::InpGainFollowA + channel)) != 0,
                           globals.bool_value(uint16_t(tcParamId::OutGainFollowA + channel)) != 0);
    // The name shows plain when the plain checksum and the followed gains both match, and in the
    // Alarm style otherwise.
    m_context.texts->setPreset(QString::fromLatin1(summary.name_text().text()),
                               match ? tcStatusTexts::Plain : tcStatusTexts::Alarm);
}

void tcPresetFlows::autoloadPackages()
{
    if (m_shutDown) {
        return;
    }
    QDir presets(m_context.folders->presets);
    // mkpath creates "autoload" when it is missing, so the flow is handed a folder that should
    // exist.
    presets.mkpath(QStringLiteral("autoload"));
    pkg_autoload_flow(m_context.window, *m_context.store,
                      presets.filePath(QStringLiteral("autoload")), m_context.folders->favorites);
}

void tcPresetFlows::library()
{
    if (m_shutDown) {
        return;
    }
    tcLibraryContext context;
    context.transfer = m_transfer.get();
    context.store = m_context.store;
    context.data = m_context.folders->data;
    context.presets = m_context.folders->presets;
    context.favorites = m_context.folders->favorites;
    // The dialog runs modally; while it is open, the two connections refresh its archive list and
    // its on-line state, and Qt drops them when the dialog is destroyed.
    CPresetsDlg dialog(m_onLine, m_context.window, context);
    connect(this, &tcPresetFlows::sig_summary_changed, &dialog,
            &CPresetsDlg::slot_populate_arc_list);
    connect(this, &tcPresetFlows::sig_online_changed, &dialog, &CPresetsDlg::slot_set_on_line);
    dialog.exec();
}

void tcPresetFlows::take()
{
    if (m_shutDown) {
        return;
    }
    // An open Take dialog is deleted first, so at most one exists; m_takeDlg reads null once that
    // dialog has been destroyed elsewhere.
    delete m_takeDlg;
    m_takeDlg =
        new tcPresetTakeDlg(m_onLine, m_context.deviceName(), m_context.window, m_transfer.get(),
                            m_context.folders->favorites, m_context.store);
    m_takeDlg->show();
    m_takeDlg->raise();
    m_takeDlg->activateWindow();
}

void tcPresetFlows::save()
{
    if (m_shutDown) {
        return;
    }
    if (!m_context.checkOnLine(QStringLiteral("Preset Save"))) {
        return;
    }
    // A negative slot means none was chosen; the dialogs count slots from one, so slot 0 shows as
    // 1 and the answer is turned back by subtracting one.
    const int slot = m_transfer->pset_default_save_slot(m_context.window);
    if (slot < 0) {
        return;
    }
    tcPresetSaveDlg dialog(tcPresetSaveDlg::Processor, slot + 1, m_context.window,
                           m_context.transfer.table);
    if (dialog.exec() == QDialog::Accepted) {
        m_transfer->pset_save_live(dialog.slotNumber() - 1, dialog.name());
    }
}

void tcPresetFlows::installFactoryPresets()
{
    if (m_shutDown) {
        return;
    }
    tcLogMessage(LogPresets, LogInfo, "The processor holds no presets.");
    QMessageBox question(QMessageBox::Question, QStringLiteral("Install Factory Presets"),
                         QStringLiteral("There are no presets installed. Press Yes if you would "
                                        "like to install presets now."),
                         QMessageBox::Yes | QMessageBox::No, m_context.window);
    question.setDefaultButton(QMessageBox::Yes);
    // The transfer is checked again after the modal question, because shutDown may have run while
    // the question was open.
    if (question.exec() != QMessageBox::Yes || !m_transfer) {
        return;
    }
    fpp_install_flow(m_context.window, *m_transfer);
}
