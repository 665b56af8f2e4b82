/*
 * Keeps unsent panel edits in a map ordered by channel and catalogue place, and saves and restores
 * them as a JSON file. key_of is the single gate: set, remove, contains, value and fromJson accept
 * only the pairs it maps, so each stored edit names an identifier its catalogue lists. toJson and
 * fromJson mirror each other, writing channels one-based and the globals as the word "globals";
 * save and load wrap them with the file handling.
 */
#include "tcPendingEdits.h"

#include "tcParamContainer.h"
#include "tcParamJson.h"
#include "tcParamValue.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Far more than 4 channels of 37 settings and 17 globals: anything larger is not ours.
constexpr qint64 MaxFileSize = 1024 * 1024;
// The globals sort after the four channels because their key takes channel number 4, one past the
// last channel.
constexpr int GlobalsOrder = tcPendingEdits::ChannelCount;
} // namespace

bool tcPendingEdits::key_of(int channel, uint16_t id, Key &key)
{
    if (channel == Globals) {
        const int index = tcParamCatalogue::globals().index_of(id);
        // The key is filled even for an unlisted identifier, but callers use it only when true is
        // returned. For example, channel 2 with a setting at catalogue place 5 gives {2, 5}.
        key = {GlobalsOrder, index};
        return index >= 0;
    }
    if (channel < 0 || channel >= ChannelCount) {
        return false;
    }
    const int index = tcParamCatalogue::settings().index_of(id);
    key = {channel, index};
    return index >= 0;
}

bool tcPendingEdits::set(int channel, uint16_t id, uint32_t value)
{
    Key key;
    if (!key_of(channel, id, key)) {
        return false;
    }
    m_edits[key] = Edit{channel, id, value};
    return true;
}

bool tcPendingEdits::set_from(int channel, const tcParamContainer &container, uint16_t id)
{
    return set(channel, id, param_value_of(container, id).value);
}

bool tcPendingEdits::remove(int channel, uint16_t id)
{
    Key key;
    return key_of(channel, id, key) && m_edits.erase(key) > 0;
}

bool tcPendingEdits::contains(int channel, uint16_t id) const
{
    Key key;
    return key_of(channel, id, key) && m_edits.count(key) > 0;
}

bool tcPendingEdits::value(int channel, uint16_t id, uint32_t &value) const
{
    Key key;
    if (!key_of(channel, id, key)) {
        return false;
    }
    const auto found = m_edits.find(key);
    if (found == m_edits.end()) {
        return false;
    }
    value = found->second.value;
    return true;
}

std::vector<tcPendingEdits::Edit> tcPendingEdits::edits() const
{
    std::vector<Edit> out;
    out.reserve(m_edits.size());
    for (const auto &entry : m_edits) {
        out.push_back(entry.second);
    }
    return out;
}

QByteArray tcPendingEdits::toJson(const QString &device) const
{
    QJsonArray list;
    for (const auto &entry : m_edits) {
        const Edit &edit = entry.second;
        const tcParamCatalogue &catalogue =
            edit.channel == Globals ? tcParamCatalogue::globals() : tcParamCatalogue::settings();
        QJsonObject item;
        item.insert(QStringLiteral("channel"), edit.channel == Globals
                                                   ? QJsonValue(QStringLiteral("globals"))
                                                   : QJsonValue(edit.channel + 1));
        item.insert(QStringLiteral("id"), tcParamJson::id_text(edit.id));
        item.insert(QStringLiteral("name"),
                    QString::fromLatin1(catalogue.descriptor(edit.id)->name));
        item.insert(QStringLiteral("value"), tcParamJson::to_json(catalogue, edit.id, edit.value));
        list.append(item);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), QString::fromLatin1(FormatName));
    root.insert(QStringLiteral("version"), FormatVersion);
    root.insert(QStringLiteral("device"), device);
    root.insert(QStringLiteral("edits"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

int tcPendingEdits::fromJson(const QByteArray &json, QString *reason)
{
    QJsonObject root;
    if (tcParamJson::read_document(json, FormatName, FormatVersion,
                                   QStringLiteral("a file of pending edits"), root, reason) != 0) {
        return -1;
    }
    // The map is filled separately and moved in at the end, so the old set is replaced whole
    // rather than merged with the file's edits.
    std::map<Key, Edit> edits;
    const QJsonArray list = root.value(QStringLiteral("edits")).toArray();
    for (const QJsonValue &entry : list) {
        const QJsonObject item = entry.toObject();
        const QJsonValue channelValue = item.value(QStringLiteral("channel"));
        // Channel 1 in the file becomes 0, and "globals" becomes Globals.
        const int channel = channelValue.toString() == QLatin1String("globals")
                                ? Globals
                                : channelValue.toInt(0) - 1;
        uint16_t id = 0;
        Key key;
        if (!tcParamJson::parse_id(item.value(QStringLiteral("id")), id) ||
            !key_of(channel, id, key)) {
            // An entry with an unreadable identifier, a channel out of range, or a parameter from
            // the other catalogue is dropped, while the rest are kept.
            continue;
        }
        const tcParamCatalogue &catalogue =
            channel == Globals ? tcParamCatalogue::globals() : tcParamCatalogue::settings();
        uint32_t value = 0;
        if (!tcParamJson::from_json(catalogue, id, item.value(QStringLiteral("value")), value)) {
            continue;
        }
        // When the file names the same parameter twice, the later entry wins.
        edits[key] = Edit{channel, id, value};
    }
    m_edits = std::move(edits);
    return 0;
}

int tcPendingEdits::save(const QString &path, const QString &device, QString *reason) const
{
    if (m_edits.empty()) {
        // A symbolic link at the path is refused rather than removed.
        if (QFileInfo(path).isSymLink() || (QFile::exists(path) && !QFile::remove(path))) {
            if (reason) {
                *reason = QStringLiteral("The file of pending edits could not be removed.");
            }
            return -1;
        }
        return 0;
    }
    // The folder is created first, since a processor's first save may find it missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString why;
    if (tcSafeFile::writeFile(path, toJson(device), tcSafeFile::DefaultPermissions, nullptr,
                              &why) != 0) {
        if (reason) {
            *reason = why;
        }
        return -1;
    }
    return 0;
}

int tcPendingEdits::load(const QString &path, QString *reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        clear();
        return 0;
    }
    QFile file(path);
    // The size is checked before reading, so an oversized or non-regular file is refused without
    // being loaded; the read is capped as well in case the file grows meanwhile.
    if (!info.isFile() || info.size() > MaxFileSize || !file.open(QIODevice::ReadOnly)) {
        if (reason) {
            *reason = QStringLiteral("The file cannot be read.");
        }
        return -1;
    }
    return fromJson(file.read(MaxFileSize), reason);
}

QString tcPendingEdits::countText(int count)
{
    return count == 1 ? QStringLiteral("1 change not sent")
                      : QStringLiteral("%1 changes not sent").arg(count);
}
