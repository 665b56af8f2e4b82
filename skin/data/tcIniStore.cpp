#include "tcIniStore.h"

#include "tcLogMessage.h"
#include "tcSafeFile.h"

#include <QFile>

#include <cstring>
#include <expat.h>

namespace {

constexpr int XmlBlockSize = 1000;
constexpr qint64 ProfileLineLimit = 4096;

void escapeInto(std::string &out, const std::string &text)
{
    // Order matters: ampersands first, so that the entities added below stay intact.
    std::string step = text;
    const std::pair<const char *, const char *> rules[] = {
        {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}};
    for (const auto &[from, to] : rules) {
        std::string next;
        next.reserve(step.size());
        for (char c : step) {
            if (c == *from) {
                next += to;
            } else {
                next += c;
            }
        }
        step.swap(next);
    }
    out += step;
}

void onXmlStart(void *user, const char *name, const char **attributes)
{
    auto *values = static_cast<std::map<std::string, std::string> *>(user);
    if (std::strcmp(name, "INI") == 0) {
        return;
    }
    for (const char **a = attributes; a[0]; a += 2) {
        std::string key = name;
        key += ':';
        key += a[0];
        (*values)[key] = a[1];
    }
}

std::string trimmed(const std::string &text)
{
    const char *blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool sameName(const std::string &a, const char *b)
{
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

// One line of a profile file: a section header, a key line, or neither.
struct ProfileLine
{
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;
    std::string value;
};

ProfileLine classify(const std::string &raw)
{
    ProfileLine line;
    const std::string text = trimmed(raw);
    if (text.empty() || text[0] == ';' || text[0] == '#') {
        return line;
    }
    if (text[0] == '[') {
        const size_t close = text.find(']');
        if (close != std::string::npos) {
            line.kind = ProfileLine::Section;
            line.name = trimmed(text.substr(1, close - 1));
        }
        return line;
    }
    const size_t equals = text.find('=');
    if (equals != std::string::npos) {
        line.kind = ProfileLine::Key;
        line.name = trimmed(text.substr(0, equals));
        line.value = trimmed(text.substr(equals + 1));
    }
    return line;
}

// The lines of a profile file without their line ends; none when it cannot be read.
std::vector<std::string> readProfileLines(const QString &path)
{
    std::vector<std::string> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return lines;
    }
    while (!file.atEnd()) {
        std::string line = file.readLine().toStdString();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Replaces the key's line in the section, or adds it after the section's last key, or adds the
// section with the key at the end.
void setProfileLine(std::vector<std::string> &lines, const char *section, const char *key,
                    const std::string &newLine)
{
    int lastInSection = -1;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ProfileLine line = classify(lines[i]);
        if (line.kind == ProfileLine::Section) {
            inSection = sameName(line.name, section);
            if (inSection && lastInSection < 0) {
                lastInSection = int(i);
            }
        } else if (inSection && line.kind == ProfileLine::Key) {
            if (sameName(line.name, key)) {
                lines[i] = newLine;
                return;
            }
            lastInSection = int(i);
        }
    }
    if (lastInSection < 0) {
        lines.push_back(std::string("[") + section + "]");
        lines.push_back(newLine);
    } else {
        lines.insert(lines.begin() + lastInSection + 1, newLine);
    }
}

} // namespace

tcIniStore::tcIniStore(const QString &path, int mode)
    : m_path(path), m_mode(mode == ProfileMode ? ProfileMode : XmlMode),
      m_permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                    QFileDevice::ReadOther)
{
    if (m_mode == XmlMode) {
        readXml();
    }
    m_dirty = false;
}

tcIniStore::~tcIniStore()
{
    flush();
}

std::string tcIniStore::combinedKey(const char *section, const char *key)
{
    std::string combined = section ? section : "";
    combined += ':';
    combined += key ? key : "";
    return combined;
}

std::string tcIniStore::getText(const char *section, const char *key, const char *def) const
{
    if (m_mode == XmlMode) {
        const auto it = m_values.find(combinedKey(section, key));
        return it != m_values.end() ? it->second : std::string(def ? def : "");
    }
    bool found = false;
    std::string value = profileLookup(section, key, &found);
    if (!found) {
        value = def ? def : "";
    }
    if (value.size() > size_t(ProfileBufferSize - 1)) {
        value.resize(ProfileBufferSize - 1);
    }
    return value;
}

int tcIniStore::getText(const char *section, const char *key, const char *def, char *buffer,
                        int n) const
{
    if (!buffer || n <= 0) {
        return 0;
    }
    const std::string value = getText(section, key, def);
    const int length = int(std::min(value.size(), size_t(n - 1)));
    std::memcpy(buffer, value.data(), size_t(length));
    buffer[length] = '\0';
    return length;
}

int tcIniStore::toInt(const char *text)
{
    if (!text) {
        return 0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Wraps like a 32-bit register instead of overflowing.
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10u + uint32_t(*text - '0');
        ++text;
    }
    return int(negative ? 0u - value : value);
}

int tcIniStore::getInt(const char *section, const char *key, int def) const
{
    if (m_mode == ProfileMode) {
        bool found = false;
        const std::string value = profileLookup(section, key, &found);
        return found ? toInt(value.c_str()) : def;
    }
    const std::string defText = std::to_string(def);
    return toInt(getText(section, key, defText.c_str()).c_str());
}

bool tcIniStore::contains(const char *section, const char *key) const
{
    if (m_mode == XmlMode) {
        return m_values.count(combinedKey(section, key)) != 0;
    }
    bool found = false;
    profileLookup(section, key, &found);
    return found;
}

bool tcIniStore::getBool(const char *section, const char *key, bool def) const
{
    return getInt(section, key, def ? 1 : 0) != 0;
}

void tcIniStore::setText(const char *section, const char *key, const char *value)
{
    m_dirty = true;
    if (m_mode == XmlMode) {
        m_values[combinedKey(section, key)] = value ? value : "";
    } else {
        m_pending.emplace_back(section ? section : "", key ? key : "", value ? value : "");
        profileWrite();
    }
}

void tcIniStore::setInt(const char *section, const char *key, int value)
{
    setText(section, key, std::to_string(value).c_str());
}

void tcIniStore::setBool(const char *section, const char *key, bool value)
{
    setText(section, key, value ? "1" : "0");
}

int tcIniStore::flush()
{
    if (m_mode == ProfileMode) {
        return m_pending.empty() ? 0 : profileWrite();
    }
    if (!m_dirty) {
        return 0;
    }
    m_dirty = false;
    if (writeXml() != 0) {
        m_dirty = true;
        return -1;
    }
    return 0;
}

QByteArray tcIniStore::xmlText(const std::map<std::string, std::string> &values)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<INI>\n";
    std::string previous;
    bool open = false;
    for (const auto &[combined, value] : values) {
        const size_t colon = combined.find(':');
        const std::string section = combined.substr(0, colon);
        // The key is all that follows the section's colon. Cutting it at a further colon (as
        // in "b:c", a valid attribute name) would write "b:c" and "b:d" both as "b": a repeated
        // attribute, which makes the whole file unreadable from there on.
        const std::string key =
            colon == std::string::npos ? std::string() : combined.substr(colon + 1);
        // An element read with a name that starts with a colon gives an empty section, which
        // cannot be written as an element: writing "<" alone would make the rest of the file
        // unreadable. Such an entry (or one without a key) is left out.
        if (section.empty() || key.empty()) {
            continue;
        }
        if (!open || section != previous) {
            if (open) {
                out += "/>\n";
            }
            out += '<';
            escapeInto(out, section);
            out += '\n';
            previous = section;
            open = true;
        }
        out += "    ";
        escapeInto(out, key);
        out += "=\"";
        escapeInto(out, value);
        out += "\"\n";
    }
    if (open) {
        out += "/>\n";
    }
    out += "</INI>\n";
    return QByteArray(out.data(), qsizetype(out.size()));
}

void tcIniStore::parseXml(const QByteArray &data, std::map<std::string, std::string> &values)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        return;
    }
    XML_SetUserData(parser, &values);
    XML_SetStartElementHandler(parser, &onXmlStart);
    XML_Parse(parser, data.constData(), int(data.size()), 1);
    XML_ParserFree(parser);
}

void tcIniStore::readXml()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        return;
    }
    XML_SetUserData(parser, &m_values);
    XML_SetStartElementHandler(parser, &onXmlStart);
    for (;;) {
        void *buffer = XML_GetBuffer(parser, XmlBlockSize);
        if (!buffer) {
            break;
        }
        const qint64 count = file.read(static_cast<char *>(buffer), XmlBlockSize);
        if (count < 0) {
            break;
        }
        const bool final = file.atEnd() || count == 0;
        if (XML_ParseBuffer(parser, int(count), final) == XML_STATUS_ERROR || final) {
            break;
        }
    }
    XML_ParserFree(parser);
}

int tcIniStore::writeXml()
{
    QString error;
    if (tcSafeFile::writeFile(m_path, xmlText(m_values), m_permissions, &error) != 0) {
        tcLogMessage(0, LogError, "Error creating config file %s\n", m_path.toLocal8Bit().constData());
        tcLogMessage(0, LogError, "%s\n", error.toLocal8Bit().constData());
        return -1;
    }
    return 0;
}

std::string tcIniStore::profileLookup(const char *section, const char *key, bool *found) const
{
    *found = false;
    // A value whose write failed is still the store's value until a flush puts it on disk.
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
        if (sameName(std::get<0>(*it), section ? section : "") &&
            sameName(std::get<1>(*it), key ? key : "")) {
            *found = true;
            return std::get<2>(*it);
        }
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    bool inSection = false;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine(ProfileLineLimit);
        // Only the start of an overlong line is looked at; the rest of it is no line of its
        // own (the writer keeps the line whole, so a "key=" inside it is no key either).
        for (QByteArray rest = raw; !rest.isEmpty() && !rest.endsWith('\n') && !file.atEnd();) {
            rest = file.readLine(ProfileLineLimit);
        }
        const ProfileLine line = classify(raw.toStdString());
        if (line.kind == ProfileLine::Section) {
            inSection = sameName(line.name, section ? section : "");
        } else if (line.kind == ProfileLine::Key && inSection &&
                   sameName(line.name, key ? key : "")) {
            *found = true;
            return line.value;
        }
    }
    return {};
}

int tcIniStore::profileWrite()
{
    std::vector<std::string> lines = readProfileLines(m_path);
    for (const auto &[section, key, value] : m_pending) {
        setProfileLine(lines, section.c_str(), key.c_str(), key + "=" + value);
    }
    QByteArray out;
    for (const std::string &line : lines) {
        out += QByteArray::fromStdString(line);
        out += '\n';
    }
    QString error;
    if (tcSafeFile::writeFile(m_path, out, m_permissions, &error) != 0) {
        tcLogMessage(0, LogError, "Error creating config file %s\n", m_path.toLocal8Bit().constData());
        tcLogMessage(0, LogError, "%s\n", error.toLocal8Bit().constData());
        return -1;
    }
    m_pending.clear();
    return 0;
}
