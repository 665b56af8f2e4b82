#include "tcDeviceInfo.h"

#include "tcIniStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
const char *const LabelKeys[tcDeviceInfo::ChannelCount] = {"chA", "chB", "chC", "chD"};
}

bool tcDeviceInfo::isValidName(const QString &name)
{
    static const QRegularExpression rule(QStringLiteral("^[a-zA-Z0-9 _]{1,40}$"));
    return rule.match(name).hasMatch();
}

QString tcDeviceInfo::defaultLabel(int channel)
{
    return QStringLiteral("Mic %1").arg(channel + 1);
}

tcDeviceInfo::tcDeviceInfo(const QString &mapsFolder, const QString &name)
    : m_mapsFolder(mapsFolder), m_name(name.left(MaxNameLength)),
      m_ipAddress(QStringLiteral("0.0.0.0"))
{
    if (!isValidName(m_name)) {
        return;
    }
    m_store = std::make_unique<tcIniStore>(filePath(), tcIniStore::XmlMode);
    // The file holds the login password number: keep it private to the user.
    m_store->setFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_ipAddress = QString::fromStdString(m_store->getText("Device", "IPAddr", "0.0.0.0"));
    m_passwordNumber = uint32_t(m_store->getInt("Access", "rcrc", 0));
}

tcDeviceInfo::~tcDeviceInfo()
{
    release();
}

QString tcDeviceInfo::filePath() const
{
    return QDir(m_mapsFolder).filePath(m_name + QStringLiteral(".cfg"));
}

int tcDeviceInfo::setLoginPasswordNumber(uint32_t number)
{
    m_passwordNumber = number;
    if (!m_store) {
        return -1;
    }
    m_store->setInt("Access", "rcrc", int(number));
    return m_store->flush();
}

QString tcDeviceInfo::label(int channel) const
{
    if (channel < 0 || channel >= ChannelCount) {
        return {};
    }
    const QString def = defaultLabel(channel);
    if (!m_store) {
        return def;
    }
    return QString::fromStdString(
        m_store->getText("TABS", LabelKeys[channel], def.toUtf8().constData()));
}

void tcDeviceInfo::setLabels(const QString labels[ChannelCount])
{
    if (!m_store) {
        return;
    }
    for (int c = 0; c < ChannelCount; ++c) {
        const QString text = labels[c].isEmpty() ? defaultLabel(c) : labels[c].left(MaxLabelLength);
        m_store->setText("TABS", LabelKeys[c], text.toUtf8().constData());
    }
}

int tcDeviceInfo::save()
{
    if (!m_store) {
        return -1;
    }
    m_store->setText("Device", "IPAddr", m_ipAddress.toLatin1().constData());
    if (!m_store->contains("TABS", LabelKeys[0])) {
        for (int c = 0; c < ChannelCount; ++c) {
            m_store->setText("TABS", LabelKeys[c], defaultLabel(c).toUtf8().constData());
        }
    }
    return m_store->flush();
}

void tcDeviceInfo::release()
{
    if (m_store) {
        m_store->flush();
        m_store.reset();
    }
}

bool tcDeviceInfo::removeFile()
{
    if (!isValidName(m_name)) {
        return false;
    }
    m_store.reset();
    return QFile::remove(filePath());
}
