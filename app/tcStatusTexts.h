#pragma once

#include <QObject>
#include <QString>

#include <functional>

class tcControlGroupMain;

// The texts the panel shows about itself: the link's status, the processor's name and the
// viewed channel's preset, each with an attribute that colours it, and the on-line switch. They
// are kept here so that a skin loaded later, or the built-in face, shows the current ones.
class tcStatusTexts : public QObject
{
    Q_OBJECT

public:
    // How a text is coloured.
    enum Attribute : int { Plain = 0, Alarm = 1, Busy = 2 };

    static QString noText() { return QStringLiteral("--------"); }

    // front: the loaded skin's front panel, or none.
    explicit tcStatusTexts(std::function<tcControlGroupMain *()> front, QObject *parent = nullptr);

    // The link's status.
    void setStatus(const QString &text, int attribute);
    // What the status line says besides the link's status: a note after it ("2 changes not
    // sent"), or, while the panel shows something other than the unit, a plain text in its
    // place ("Snapshot: show"). Empty: none.
    void setStatusNote(const QString &note);
    void setStatusInstead(const QString &text);
    void setDevice(const QString &text, int attribute);
    // The viewed channel's preset on the processor; while the panel shows something other
    // than the unit, a plain text in its place (a snapshot's preset). Empty: none.
    void setPreset(const QString &text, int attribute);
    void setPresetInstead(const QString &text);
    void setOnLineSwitch(bool on);

    // The status line as shown, and the link's status alone.
    QString status() const { return m_status.text; }
    QString linkStatus() const { return m_link.text; }
    int statusAttribute() const { return m_status.attribute; }
    QString device() const { return m_device.text; }
    QString preset() const { return m_preset.text; }
    int presetAttribute() const { return m_preset.attribute; }
    bool onLineSwitch() const { return m_onLine; }

    // Shows every text and the switch on a front panel that has just been loaded.
    void showAll();

signals:
    // A text or attribute changed (not the switch): the built-in face repaints.
    void sig_changed();
    // The status text changed; what the link went through, in order.
    void sig_status(const QString &text, int attribute);

private:
    struct Text
    {
        QString text;
        int attribute = Plain;
    };
    // False when nothing changes.
    static bool assign(Text &text, const QString &value, int attribute);
    void showStatus();
    void showPreset();

    std::function<tcControlGroupMain *()> m_front;
    Text m_link{QStringLiteral("OffLine "), Plain};
    QString m_note;
    QString m_instead;
    Text m_status = m_link; // what the status line shows
    Text m_device{noText(), Plain};
    Text m_processorPreset{noText(), Plain};
    QString m_presetInstead;
    Text m_preset = m_processorPreset; // what the preset display shows
    bool m_onLine = false;
};
