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

    void setStatus(const QString &text, int attribute);
    void setDevice(const QString &text, int attribute);
    void setPreset(const QString &text, int attribute);
    void setOnLineSwitch(bool on);

    QString status() const { return m_status.text; }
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

    std::function<tcControlGroupMain *()> m_front;
    Text m_status{QStringLiteral("OffLine "), Plain};
    Text m_device{noText(), Plain};
    Text m_preset{noText(), Plain};
    bool m_onLine = false;
};
