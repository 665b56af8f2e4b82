/*
 * Holds a snapshot of a whole unit and moves it between live parameter containers and a JSON file.
 * A snapshot holds each channel's settings with a label and preset name, the global parameters,
 * and the preset slots, each with either full settings or only three checksums. takeLive and
 * takePreset fill it; applyChannel, applyGlobals and presetSettings write it back. Each value list
 * is indexed like its catalogue (settings or globals), and the file matches entries by id.
 * fromJson reads into a fresh snapshot, replaces this one only when the whole document passes, and
 * records missing and unknown parameters as notes. The RemotePw global is held as 0 and is never
 * applied or written.
 */
#include "tcSnapshot.h"

#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcParamJson.h"
#include "tcParamValue.h"
#include "tcSafeFile.h"
#include "tcSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <set>

namespace {

// 80 presets of 37 values with names are well below this; anything larger is not a snapshot.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// Both catalogues are fetched through these helpers, and defaults tells them apart by address.
const tcParamCatalogue &settingsCatalogue()
{
    return tcParamCatalogue::settings();
}
const tcParamCatalogue &globalsCatalogue()
{
    return tcParamCatalogue::globals();
}

std::vector<uint32_t> defaults(const tcParamCatalogue &catalogue)
{
    // Read from containers, so the defaults are the entries' own (float defaults snapped to rows).
    static SETTINGS settings;
    static GLOBALS globals;
    // The catalogue is identified by address; any catalogue other than the settings one reads from
    // the globals container. The two static containers are built on the first call and shared by
    // every later call.
    const tcParamContainer &container = &catalogue == &settingsCatalogue()
                                            ? static_cast<const tcParamContainer &>(settings)
                                            : globals;
    std::vector<uint32_t> out;
    for (int i = 0; i < catalogue.count(); ++i) {
        // One value per catalogue row in catalogue order, so index i of the result matches
        // catalogue.at(i).
        out.push_back(param_value_of(container, catalogue.at(i).id).value);
    }
    return out;
}

QJsonArray valuesToJson(const tcParamCatalogue &catalogue, const std::vector<uint32_t> &values,
                        bool (*keep)(uint16_t))
{
    QJsonArray list;
    // Stops at the shorter of the catalogue and the value list. The keep filter, when given, drops
    // ids from the output.
    for (int i = 0; i < catalogue.count() && i < int(values.size()); ++i) {
        const uint16_t id = catalogue.at(i).id;
        if (keep && !keep(id)) {
            continue;
        }
        QJsonObject item;
        // Each entry carries id, name and value. fromJson matches entries by id only, so the name
        // is for readers of the file and the order does not matter.
        item.insert(QStringLiteral("id"), tcParamJson::id_text(id));
        item.insert(QStringLiteral("name"), QString::fromLatin1(catalogue.at(i).name));
        item.insert(QStringLiteral("value"),
                    tcParamJson::to_json(catalogue, id, values[size_t(i)]));
        list.append(item);
    }
    return list;
}

const char *lockName(uint8_t lock)
{
    // A lock byte other than 1 or 2 is written as unlocked.
    switch (lock) {
    case 1:
        return "locked";
    case 2:
        return "factory";
    default:
        return "unlocked";
    }
}

// Reading state: the first fault ends the read; missing and unknown parameters are counted.
struct Reader
{
    QString fault;
    std::set<QString> missing;
    std::set<QString> unknown;

    // Only the first reason is kept. Returning false lets callers write return fail(...).
    bool fail(const QString &why)
    {
        if (fault.isEmpty()) {
            fault = why;
        }
        return false;
    }

    // Values of a list into their places; places the list does not fill keep the defaults.
    bool values(const QJsonValue &source, const tcParamCatalogue &catalogue,
                std::vector<uint32_t> &out, const QString &where, bool (*keep)(uint16_t))
    {
        if (!source.isArray()) {
            return fail(QStringLiteral("%1 has no list of values.").arg(where));
        }
        // seen records which catalogue rows the list filled, so that the missing set can be built
        // afterwards. A repeated id overwrites the earlier value.
        std::vector<bool> seen(size_t(catalogue.count()), false);
        for (const QJsonValue &entry : source.toArray()) {
            const QJsonObject item = entry.toObject();
            uint16_t id = 0;
            // A non-object entry, or one without a parsable id, ends the whole read.
            if (!entry.isObject() || !tcParamJson::parse_id(item.value(QStringLiteral("id")), id)) {
                return fail(QStringLiteral("%1 has a value without a valid \"id\".").arg(where));
            }
            const int index = catalogue.index_of(id);
            // Ids outside the catalogue, or rejected by keep, are recorded as unknown and skipped
            // rather than refused.
            if (index < 0 || (keep && !keep(id))) {
                unknown.insert(tcParamJson::id_text(id));
                continue;
            }
            QString why;
            uint32_t wire = 0;
            // A value that tcParamJson cannot convert ends the read; the message gives the
            // location, the id, the parameter name and the converter's reason.
            if (!tcParamJson::from_json(catalogue, id, item.value(QStringLiteral("value")), wire,
                                        &why)) {
                return fail(QStringLiteral("%1, %2 (%3): %4.")
                                .arg(where, tcParamJson::id_text(id),
                                     QString::fromLatin1(catalogue.at(index).name), why));
            }
            out[size_t(index)] = wire;
            seen[size_t(index)] = true;
        }
        // Rows the list never filled keep the value already in out and are listed as "name (id)".
        // Rows rejected by keep are not counted as missing.
        for (int i = 0; i < catalogue.count(); ++i) {
            if (!seen[size_t(i)] && (!keep || keep(catalogue.at(i).id))) {
                missing.insert(QString::fromLatin1(catalogue.at(i).name) + QStringLiteral(" (") +
                               tcParamJson::id_text(catalogue.at(i).id) + QLatin1Char(')'));
            }
        }
        return true;
    }
};

} // namespace

tcSnapshot::tcSnapshot()
{
    // Every channel starts with the settings defaults and a label "Mic 1", "Mic 2" and so on.
    const std::vector<uint32_t> settings = defaults(settingsCatalogue());
    for (int c = 0; c < ChannelCount; ++c) {
        channels[size_t(c)].label = QStringLiteral("Mic %1").arg(c + 1);
        channels[size_t(c)].values = settings;
    }
    globals = defaults(globalsCatalogue());
    // The globals take their defaults, except RemotePw, which is held as 0.
    globals[size_t(globalsCatalogue().index_of(tcParamId::RemotePw))] = 0;
}

bool tcSnapshot::keepsGlobal(uint16_t id)
{
    return id != tcParamId::RemotePw;
}

void tcSnapshot::takeLive(const tcLiveSettings &live, const tcParamContainer &source)
{
    const tcParamCatalogue &catalogue = settingsCatalogue();
    for (int c = 0; c < ChannelCount; ++c) {
        // Channels without live settings keep the values they held. The preset name is taken only
        // when copy_summary returns 0.
        const SETTINGS *settings = live.settings(uint16_t(c));
        if (!settings) {
            continue;
        }
        Channel &channel = channels[size_t(c)];
        for (int i = 0; i < catalogue.count(); ++i) {
            channel.values[size_t(i)] = param_value_of(*settings, catalogue.at(i).id).value;
        }
        PSET_SUMMARY summary;
        if (live.copy_summary(uint16_t(c), summary) == 0) {
            channel.preset = QByteArray(summary.name_text().text());
        }
    }
    const tcParamCatalogue &globalList = globalsCatalogue();
    for (int i = 0; i < globalList.count(); ++i) {
        const uint16_t id = globalList.at(i).id;
        // RemotePw is stored as 0 instead of its live value.
        globals[size_t(i)] = keepsGlobal(id) ? param_value_of(source, id).value : 0;
    }
}

void tcSnapshot::takePreset(int slot, const PSET_SUMMARY &summary, const tcSettings *settings)
{
    if (slot < 0 || slot >= SlotCount) {
        return;
    }
    Preset &preset = presets[size_t(slot)];
    // The slot is reset first, so an unused summary leaves it empty and no earlier values carry
    // into a new preset.
    preset = Preset();
    preset.used = summary.used != 0;
    if (!preset.used) {
        return;
    }
    preset.name = QByteArray(summary.name_text().text());
    // Lock values above 2 are stored as 1, which is locked.
    preset.lock = summary.lock <= 2 ? summary.lock : 1;
    preset.sgmapVersion = summary.sgmap_version;
    preset.crcPlain = summary.crc_plain;
    preset.crcFollow = summary.crc_follow;
    preset.crcSecret = summary.crc_secret;
    // With settings, every catalogue value is stored; without them, only the three checksums
    // remain, and presetSummary reports them as they are.
    if (settings) {
        preset.hasSettings = true;
        const tcParamCatalogue &catalogue = settingsCatalogue();
        for (int i = 0; i < catalogue.count(); ++i) {
            preset.values.push_back(param_value_of(*settings, catalogue.at(i).id).value);
        }
    }
}

void tcSnapshot::applyChannel(int channel, tcParamContainer &settings, uint8_t origin) const
{
    // Channels are numbered from 0 here; out-of-range numbers are ignored.
    if (channel < 0 || channel >= ChannelCount) {
        return;
    }
    const tcParamCatalogue &catalogue = settingsCatalogue();
    const std::vector<uint32_t> &values = channels[size_t(channel)].values;
    for (int i = 0; i < catalogue.count(); ++i) {
        // Every settings parameter is applied in catalogue order with the caller's origin.
        param_value_apply(settings, PARAM_VALUE{catalogue.at(i).id, values[size_t(i)]}, origin);
    }
}

void tcSnapshot::applyGlobals(tcParamContainer &target, uint8_t origin) const
{
    const tcParamCatalogue &catalogue = globalsCatalogue();
    for (int i = 0; i < catalogue.count(); ++i) {
        const uint16_t id = catalogue.at(i).id;
        // RemotePw is skipped, so applying a snapshot leaves the target's value unchanged.
        if (keepsGlobal(id)) {
            param_value_apply(target, PARAM_VALUE{id, globals[size_t(i)]}, origin);
        }
    }
}

void tcSnapshot::presetSettings(int slot, tcSettings &settings) const
{
    const Preset &preset = presets[size_t(slot)];
    const tcParamCatalogue &catalogue = settingsCatalogue();
    // Applies no more values than the preset holds; a preset without settings holds none, so
    // settings is left as it was. Each value is applied with the PresetBuffer origin.
    for (int i = 0; i < catalogue.count() && i < int(preset.values.size()); ++i) {
        param_value_apply(settings, PARAM_VALUE{catalogue.at(i).id, preset.values[size_t(i)]},
                          tcOrigin::PresetBuffer);
    }
}

PSET_SUMMARY tcSnapshot::presetSummary(int slot) const
{
    const Preset &preset = presets[size_t(slot)];
    PSET_SUMMARY summary;
    // An unused slot gives a cleared summary.
    if (!preset.used) {
        summary.clear();
        return summary;
    }
    summary.set_name(preset.name.constData(), size_t(preset.name.size()));
    summary.lock = preset.lock;
    summary.sgmap_version = preset.sgmapVersion;
    // With stored settings, the checksums are computed from those values applied to a fresh
    // SETTINGS; otherwise the checksums kept from the file or unit are reported.
    if (preset.hasSettings) {
        SETTINGS settings;
        presetSettings(slot, settings);
        summary.set_checksums(settings);
    } else {
        summary.crc_plain = preset.crcPlain;
        summary.crc_follow = preset.crcFollow;
        summary.crc_secret = preset.crcSecret;
    }
    return summary;
}

int tcSnapshot::usedSlotCount() const
{
    int count = 0;
    for (const Preset &preset : presets) {
        count += preset.used ? 1 : 0;
    }
    return count;
}

QByteArray tcSnapshot::toJson() const
{
    QJsonObject root;
    // format and version identify the document, and fromJson checks both through read_document.
    root.insert(QStringLiteral("format"), QString::fromLatin1(FormatName));
    root.insert(QStringLiteral("version"), FormatVersion);
    // The save time is written in UTC, in ISO form.
    root.insert(QStringLiteral("saved"), saved.toUTC().toString(Qt::ISODate));
    QJsonObject unit;
    unit.insert(QStringLiteral("device"), device);
    unit.insert(QStringLiteral("address"), address);
    unit.insert(QStringLiteral("firmware"), firmware);
    // An unknown map version is written as null.
    unit.insert(QStringLiteral("settingsMapVersion"), sgmapVersion == PSET_SUMMARY::SgmapUnknown
                                                          ? QJsonValue()
                                                          : QJsonValue(int(sgmapVersion)));
    root.insert(QStringLiteral("unit"), unit);

    QJsonArray channelList;
    for (int c = 0; c < ChannelCount; ++c) {
        const Channel &channel = channels[size_t(c)];
        QJsonObject item;
        // Channels and slots are numbered from 1 in the file and from 0 in the arrays.
        item.insert(QStringLiteral("channel"), c + 1);
        item.insert(QStringLiteral("label"), channel.label);
        item.insert(QStringLiteral("preset"), QString::fromLatin1(channel.preset));
        item.insert(QStringLiteral("settings"),
                    valuesToJson(settingsCatalogue(), channel.values, nullptr));
        channelList.append(item);
    }
    root.insert(QStringLiteral("channels"), channelList);
    root.insert(QStringLiteral("globals"), valuesToJson(globalsCatalogue(), globals, &keepsGlobal));

    QJsonArray presetList;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const Preset &preset = presets[size_t(slot)];
        // Unused slots are left out of the file entirely; reading treats unlisted slots as unused.
        if (!preset.used) {
            continue;
        }
        QJsonObject item;
        item.insert(QStringLiteral("slot"), slot + 1);
        item.insert(QStringLiteral("name"), QString::fromLatin1(preset.name));
        item.insert(QStringLiteral("lock"), QString::fromLatin1(lockName(preset.lock)));
        if (preset.sgmapVersion != PSET_SUMMARY::SgmapUnknown) {
            item.insert(QStringLiteral("settingsMapVersion"), int(preset.sgmapVersion));
        }
        if (preset.hasSettings) {
            item.insert(QStringLiteral("settings"),
                        valuesToJson(settingsCatalogue(), preset.values, nullptr));
        } else {
            QJsonObject checksums;
            // Checksums are written as JSON numbers. A double holds every 32-bit value exactly,
            // and fromJson checks that each one is whole and in range.
            checksums.insert(QStringLiteral("plain"), double(preset.crcPlain));
            checksums.insert(QStringLiteral("follow"), double(preset.crcFollow));
            checksums.insert(QStringLiteral("secret"), double(preset.crcSecret));
            item.insert(QStringLiteral("checksums"), checksums);
        }
        presetList.append(item);
    }
    root.insert(QStringLiteral("presets"), presetList);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

int tcSnapshot::fromJson(const QByteArray &json, QString *reason)
{
    const auto refuse = [reason](const QString &why) {
        if (reason) {
            *reason = why;
        }
        return -1;
    };
    QJsonObject root;
    // read_document checks the format name and version and receives the caller's reason pointer;
    // any non-zero result ends the load.
    if (tcParamJson::read_document(json, FormatName, FormatVersion, QStringLiteral("a Q9 snapshot"),
                                   root, reason) != 0) {
        return -1;
    }

    // Everything is read into a fresh snapshot that starts from the defaults. This object is
    // replaced only after every check has passed, so a refused file leaves it unchanged.
    tcSnapshot read;
    Reader reader;
    const QJsonObject unit = root.value(QStringLiteral("unit")).toObject();
    read.device = unit.value(QStringLiteral("device")).toString();
    read.address = unit.value(QStringLiteral("address")).toString();
    read.firmware = unit.value(QStringLiteral("firmware")).toString();
    const QJsonValue map = unit.value(QStringLiteral("settingsMapVersion"));
    // A map version is taken only when it is a number from 0 to 0xFFFE; otherwise the default
    // stays.
    if (map.isDouble() && map.toInt(-1) >= 0 && map.toInt(-1) < 0xFFFF) {
        read.sgmapVersion = uint16_t(map.toInt());
    }
    // A missing or malformed save time gives an invalid date, not a refusal.
    read.saved = QDateTime::fromString(root.value(QStringLiteral("saved")).toString(), Qt::ISODate);

    const QJsonValue channelValue = root.value(QStringLiteral("channels"));
    if (!channelValue.isArray()) {
        return refuse(QStringLiteral("The snapshot has no list of \"channels\"."));
    }
    std::array<bool, ChannelCount> seenChannel{};
    for (const QJsonValue &entry : channelValue.toArray()) {
        const QJsonObject item = entry.toObject();
        // Each channel number from 1 to ChannelCount must appear exactly once. A missing or
        // non-numeric channel reads as 0 and is refused.
        const int number = item.value(QStringLiteral("channel")).toInt(0);
        if (number < 1 || number > ChannelCount || seenChannel[size_t(number - 1)]) {
            return refuse(QStringLiteral("A channel entry has no valid \"channel\" number (1 to "
                                         "%1, each once).")
                              .arg(ChannelCount));
        }
        seenChannel[size_t(number - 1)] = true;
        Channel &channel = read.channels[size_t(number - 1)];
        // A missing label keeps the default "Mic n"; a missing preset name becomes empty.
        if (item.contains(QStringLiteral("label"))) {
            channel.label = item.value(QStringLiteral("label")).toString();
        }
        channel.preset = item.value(QStringLiteral("preset")).toString().toLatin1();
        // Settings are read over the channel's default values, so parameters the file lacks keep
        // their defaults and are noted as missing.
        if (!reader.values(item.value(QStringLiteral("settings")), settingsCatalogue(),
                           channel.values, QStringLiteral("Mic %1").arg(number), nullptr)) {
            return refuse(reader.fault);
        }
    }
    // A missing channel refuses the whole file, unlike a missing parameter, which only adds a
    // note.
    for (int c = 0; c < ChannelCount; ++c) {
        if (!seenChannel[size_t(c)]) {
            return refuse(QStringLiteral("The snapshot has no entry for Mic %1.").arg(c + 1));
        }
    }
    // Globals pass through keepsGlobal, so a RemotePw entry in the file is counted as unknown and
    // the held value stays 0.
    if (!reader.values(root.value(QStringLiteral("globals")), globalsCatalogue(), read.globals,
                       QStringLiteral("The globals"), &keepsGlobal)) {
        return refuse(reader.fault);
    }

    const QJsonValue presetValue = root.value(QStringLiteral("presets"));
    if (!presetValue.isArray()) {
        return refuse(QStringLiteral("The snapshot has no list of \"presets\"."));
    }
    for (const QJsonValue &entry : presetValue.toArray()) {
        const QJsonObject item = entry.toObject();
        const int slot = item.value(QStringLiteral("slot")).toInt(0);
        // A slot that is already used in read is a repeated slot number; slots that are not listed
        // stay unused.
        if (slot < 1 || slot > SlotCount || read.presets[size_t(slot - 1)].used) {
            return refuse(QStringLiteral("A preset entry has no valid \"slot\" number (1 to %1, "
                                         "each once).")
                              .arg(SlotCount));
        }
        Preset &preset = read.presets[size_t(slot - 1)];
        const QString name = item.value(QStringLiteral("name")).toString();
        const QByteArray latin = name.toLatin1();
        // The name must have 1 to NameSize characters, and each byte must be printable ASCII from
        // 0x20 to 0x7E.
        bool ascii = !name.isEmpty() && name.size() <= PSET_SUMMARY::NameSize;
        for (const char c : latin) {
            ascii = ascii && uchar(c) >= 0x20 && uchar(c) < 0x7F;
        }
        if (!ascii) {
            return refuse(QStringLiteral("Preset %1 has no valid \"name\" (1 to %2 ASCII "
                                         "characters).")
                              .arg(slot)
                              .arg(PSET_SUMMARY::NameSize));
        }
        preset.used = true;
        preset.name = latin;
        // A missing lock means unlocked; any other unexpected text is refused.
        const QString lock =
            item.value(QStringLiteral("lock")).toString(QStringLiteral("unlocked"));
        if (lock == QLatin1String("unlocked")) {
            preset.lock = 0;
        } else if (lock == QLatin1String("locked")) {
            preset.lock = 1;
        } else if (lock == QLatin1String("factory")) {
            preset.lock = 2;
        } else {
            return refuse(QStringLiteral("Preset %1 has an unknown \"lock\" \"%2\" (unlocked, "
                                         "locked or factory).")
                              .arg(slot)
                              .arg(lock));
        }
        const QJsonValue presetMap = item.value(QStringLiteral("settingsMapVersion"));
        if (presetMap.isDouble() && presetMap.toInt(-1) >= 0 && presetMap.toInt(-1) < 0xFFFF) {
            preset.sgmapVersion = uint16_t(presetMap.toInt());
        }
        // A preset must have either settings, read over the defaults, or all three checksums.
        if (item.contains(QStringLiteral("settings"))) {
            preset.hasSettings = true;
            preset.values = defaults(settingsCatalogue());
            if (!reader.values(item.value(QStringLiteral("settings")), settingsCatalogue(),
                               preset.values, QStringLiteral("Preset %1").arg(slot), nullptr)) {
                return refuse(reader.fault);
            }
        } else {
            const QJsonObject sums = item.value(QStringLiteral("checksums")).toObject();
            uint32_t *fields[] = {&preset.crcPlain, &preset.crcFollow, &preset.crcSecret};
            const char *names[] = {"plain", "follow", "secret"};
            for (int i = 0; i < 3; ++i) {
                const QJsonValue sum = sums.value(QLatin1String(names[i]));
                const double number = sum.toDouble(-1);
                // Each checksum must be a whole JSON number from 0 to 4294967295; for example,
                // 12.5, -1 or a string for "follow" refuses the file.
                if (!sum.isDouble() || number < 0 || number > 4294967295.0 ||
                    number != std::floor(number)) {
                    return refuse(QStringLiteral("Preset %1 has neither \"settings\" nor valid "
                                                 "\"checksums\" (\"%2\" must be a whole "
                                                 "number from 0 to 4294967295).")
                                      .arg(slot)
                                      .arg(QLatin1String(names[i])));
                }
                *fields[i] = uint32_t(number);
            }
        }
    }

    // The missing and unknown sets gather ids from the channels, the globals and the presets, so
    // each is reported once in sorted order. Two missing values give "...lacks 2 values ...; they
    // take the default: ...".
    if (!reader.missing.empty()) {
        QStringList names(reader.missing.begin(), reader.missing.end());
        read.m_notes << QStringLiteral("The snapshot lacks %1 %2 of this program's settings "
                                       "map; %3 the default: %4.")
                            .arg(names.size())
                            .arg(names.size() == 1 ? QStringLiteral("value")
                                                   : QStringLiteral("values"))
                            .arg(names.size() == 1 ? QStringLiteral("it takes")
                                                   : QStringLiteral("they take"))
                            .arg(names.join(QStringLiteral(", ")));
    }
    if (!reader.unknown.empty()) {
        QStringList ids(reader.unknown.begin(), reader.unknown.end());
        read.m_notes << QStringLiteral("%1 %2 not known to this program and left out: %3.")
                            .arg(ids.size())
                            .arg(ids.size() == 1 ? QStringLiteral("parameter is")
                                                 : QStringLiteral("parameters are"))
                            .arg(ids.join(QStringLiteral(", ")));
    }
    // The map version of the saving unit is put first, and only when there are notes it helps to
    // explain.
    if (!read.m_notes.isEmpty() && read.sgmapVersion != PSET_SUMMARY::SgmapUnknown) {
        read.m_notes.prepend(QStringLiteral("The snapshot was saved from a unit with settings map "
                                            "version %1.")
                                 .arg(read.sgmapVersion));
    }
    *this = std::move(read);
    // Reached only after every check has passed; this object now holds the read snapshot and its
    // notes.
    return 0;
}

int tcSnapshot::save(const QString &path, QString *reason) const
{
    QString why;
    // The JSON is written through tcSafeFile with default permissions, and any failure reason is
    // passed on to the caller.
    if (tcSafeFile::writeFile(path, toJson(), tcSafeFile::DefaultPermissions, nullptr, &why) != 0) {
        if (reason) {
            *reason = why;
        }
        return -1;
    }
    return 0;
}

int tcSnapshot::load(const QString &path, QString *reason)
{
    const QFileInfo info(path);
    QFile file(path);
    // Directories and other paths that are not plain files are refused before opening, with a
    // reason that tells a missing file from the wrong kind of path.
    if (!info.isFile()) {
        if (reason) {
            *reason = info.exists() ? QStringLiteral("It is not a plain file.")
                                    : QStringLiteral("The file does not exist.");
        }
        return -1;
    }
    // Files over 16 MiB are refused before reading, and the read itself is capped at the same
    // size.
    if (info.size() > MaxFileSize) {
        if (reason) {
            *reason = QStringLiteral("The file is far larger than any snapshot.");
        }
        return -1;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason) {
            *reason = file.errorString();
        }
        return -1;
    }
    // Parse failures report through fromJson's reason.
    return fromJson(file.read(MaxFileSize), reason);
}
