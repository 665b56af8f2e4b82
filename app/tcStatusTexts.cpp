/*
 * Keeps the panel's texts about itself with their colour attributes. Each change goes to the front
 * panel that the callback returns, when there is one, and is then signalled. The status line is
 * built from the link status, a note and a replacement text; the preset display is built from the
 * processor's preset and a replacement. showAll copies everything onto a newly loaded panel.
 */
#include "tcStatusTexts.h"

#include "tcControlCatalogue.h"
#include "tcControlGroupMain.h"
#include "tcLogMessage.h"

tcStatusTexts::tcStatusTexts(std::function<tcControlGroupMain *()> front, QObject *parent)
    : QObject(parent), m_front(std::move(front))
{}

// Returns false for an identical text and attribute, so callers skip the panel, the log and the
// signals; repeated sets stay silent.
bool tcStatusTexts::assign(Text &text, const QString &value, int attribute)
{
    if (text.text == value && text.attribute == attribute) {
        return false; // nothing to repaint
    }
    text.text = value;
    text.attribute = attribute;
    return true;
}

void tcStatusTexts::setStatus(const QString &text, int attribute)
{
    // The link status is kept even when unchanged; showStatus decides whether what is shown
    // differs.
    m_link = Text{text, attribute};
    showStatus();
}

void tcStatusTexts::setStatusNote(const QString &note)
{
    m_note = note;
    showStatus();
}

void tcStatusTexts::setStatusInstead(const QString &text)
{
    m_instead = text;
    showStatus();
}

void tcStatusTexts::showStatus()
{
    // The replacement beats the note, and the note beats the link alone. Example: link "OnLine "
    // with note "2 changes not sent" shows "OnLine, 2 changes not sent" in the link's colour. A
    // replacement always shows as Plain.
    QString text = m_link.text;
    int attribute = m_link.attribute;
    if (!m_instead.isEmpty()) {
        text = m_instead;
        attribute = Plain;
    } else if (!m_note.isEmpty()) {
        text = QStringLiteral("%1, %2").arg(m_link.text.trimmed(), m_note);
    }
    if (!assign(m_status, text, attribute)) {
        return;
    }
    // Logged only on a real change, so the log lists each transition once.
    tcLogMessage(LogApp, LogInfo, "STATUS: %s", text.trimmed().toLocal8Bit().constData());
    if (tcControlGroupMain *group = m_front()) {
        group->set_display_text(tcCtl::StatOnline, text);
        group->set_display_state(tcCtl::StatOnline, attribute);
    }
    emit sig_status(text, attribute);
    emit sig_changed();
}

void tcStatusTexts::setDevice(const QString &text, int attribute)
{
    // Only the text reaches the panel; the attribute counts just for the change check.
    if (!assign(m_device, text, attribute)) {
        return;
    }
    if (tcControlGroupMain *group = m_front()) {
        group->set_display_text(tcCtl::StatDevice, text);
    }
    emit sig_changed();
}

void tcStatusTexts::setPreset(const QString &text, int attribute)
{
    m_processorPreset = {text, attribute};
    showPreset();
}

void tcStatusTexts::setPresetInstead(const QString &text)
{
    m_presetInstead = text;
    showPreset();
}

void tcStatusTexts::showPreset()
{
    // A replacement preset always shows as Plain, whatever the processor's preset attribute is.
    const Text shown =
        m_presetInstead.isEmpty() ? m_processorPreset : Text{m_presetInstead, Plain};
    if (!assign(m_preset, shown.text, shown.attribute)) {
        return;
    }
    if (tcControlGroupMain *group = m_front()) {
        group->set_display_text(tcCtl::StatPreset, shown.text);
        group->set_display_state(tcCtl::StatPreset, shown.attribute);
    }
    emit sig_changed();
}

void tcStatusTexts::setOnLineSwitch(bool on)
{
    // Passed on every time, with no change check and no signal.
    m_onLine = on;
    if (tcControlGroupMain *group = m_front()) {
        group->switch_changed(tcCtl::Online, on);
    }
}

void tcStatusTexts::showAll()
{
    // Without a panel nothing is shown; the texts stay kept for the next one.
    tcControlGroupMain *group = m_front();
    if (!group) {
        return;
    }
    group->set_display_text(tcCtl::StatOnline, m_status.text);
    group->set_display_state(tcCtl::StatOnline, m_status.attribute);
    group->set_display_text(tcCtl::StatDevice, m_device.text);
    group->set_display_text(tcCtl::StatPreset, m_preset.text);
    group->set_display_state(tcCtl::StatPreset, m_preset.attribute);
    group->switch_changed(tcCtl::Online, m_onLine);
}
