#include "tcDeviceInfo.h"

#include "tcIniStore.h"
#include "tcProcessorAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const char *const LabelKeys[tcDeviceInfo::ChannelCount] = {"chA", "chB", "chC", "chD"};

// The address in host byte order, or 0 (no address) for any text that is not one.
uint32_t addressValue(const QString &text)
{
    uint32_t value = 0;
    if (text.contains(QChar(0)) || !tcProcessorAddress::parse(text.toLatin1().constData(), value)) {
        return 0;
    }
    return value;
}
} // namespace

bool tcDeviceInfo::isValidName(const QString &name)
{
    // Anchored to the whole text: "$" alone would also accept a trailing line feed.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9 _]{1,40}")));
    return rule.match(name).hasMatch();
}

bool tcDeviceInfo::isValidAddress(const QString &address)
{
    return tcProcessorAddress::isUnicast(addressValue(address));
}

bool tcDeviceInfo::isPermittedAddress(const QString &address)
{
    const uint32_t value = addressValue(address);
    return tcProcessorAddress::isUnicast(value) && tcProcessorAddress::reachable(value);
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
    m_ipAddress = QString::fromUtf8(m_store->getText("Device", "IPAddr", "0.0.0.0"));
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

int tcDeviceInfo::flushOrForget()
{
    if (m_store->flush() == 0) {
        m_error.clear();
        return 0;
    }
    // The values stay pending in memory and are written at the next chance.
    m_error = QStringLiteral("Unable to write the device file \"%1\".").arg(filePath());
    return -1;
}

int tcDeviceInfo::setLoginPasswordNumber(uint32_t number)
{
    if (!m_store) {
        return -1;
    }
    m_passwordNumber = number;
    m_store->setInt("Access", "rcrc", int(number));
    return flushOrForget();
}

int tcDeviceInfo::quickSaveSlot() const
{
    return m_store && m_store->getInt("Panel", "QuickSave", 0) == 1 ? 1 : 0;
}

int tcDeviceInfo::setQuickSaveSlot(int slot)
{
    if (!m_store) {
        return -1;
    }
    m_store->setInt("Panel", "QuickSave", slot == 1 ? 1 : 0);
    return flushOrForget();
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
    // A hand-edited file may hold anything: the channel buttons have room for 8 characters on
    // one line, so control characters (a tab, a line break) become blanks.
    QString stored = QString::fromStdString(
        m_store->getText("TABS", LabelKeys[channel], def.toUtf8().constData()));
    for (QChar &c : stored) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            c = QLatin1Char(' ');
        }
    }
    stored.truncate(MaxLabelLength);
    return stored.trimmed().isEmpty() ? def : stored;
}

int tcDeviceInfo::setLabels(const QString labels[ChannelCount])
{
    if (!m_store) {
        return -1;
    }
    for (int c = 0; c < ChannelCount; ++c) {
        const QString text = labels[c].isEmpty() ? defaultLabel(c) : labels[c].left(MaxLabelLength);
        m_store->setText("TABS", LabelKeys[c], text.toUtf8().constData());
    }
    return 0;
}

int tcDeviceInfo::save()
{
    if (!m_store) {
        return -1;
    }
    m_store->setText("Device", "IPAddr", m_ipAddress.toUtf8().constData());
    if (!m_store->contains("TABS", LabelKeys[0])) {
        for (int c = 0; c < ChannelCount; ++c) {
            m_store->setText("TABS", LabelKeys[c], defaultLabel(c).toUtf8().constData());
        }
    }
    return flushOrForget();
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
    // Pending changes go first, so that nothing writes the file again once it is gone.
    if (m_store) {
        m_store->flush();
    }
    const QFileInfo info(filePath());
    if (info.isSymLink() || (info.exists() && !info.isFile()) ||
        (info.exists() && !QFile::remove(filePath()))) {
        m_error = QStringLiteral("Unable to delete the device file \"%1\".").arg(filePath());
        return false;
    }
    m_store.reset();
    m_error.clear();
    return true;
}
