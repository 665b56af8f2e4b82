#include "tcIniStore.h"

#include "tcLogMessage.h"
#include "tcRegularFile.h"
#include "tcSafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <expat.h>
#include <memory>
#include <utility>

namespace {

constexpr qint64 ProfileLineLimit = 4096;

constexpr char32_t Replacement = 0xFFFD;

// One character of UTF-8 text at p (before end): its code point and length, or a length of 0 when
// the bytes there are not a well-formed UTF-8 sequence (overlong forms and surrogates included).
std::pair<char32_t, int> utf8Char(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = *p;
    if (lead < 0x80) {
        return {lead, 1};
    }
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return {0, 0};
    }
    if (end - p < length) {
        return {0, 0};
    }
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return {0, 0};
        }
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {0, 0};
    }
    return {code, length};
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isUtf8(const char *text, size_t size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = p + size;
    while (p < end) {
        const int length = utf8Char(p, end).second;
        if (length == 0) {
            return false;
        }
        p += length;
    }
    return true;
}

// Text as an attribute value of a UTF-8 file. The markup characters become entities (ampersands
// first), and tab, line feed and carriage return character references, since a reader turns them
// into spaces when they stand in an attribute as they are. Bytes that are not UTF-8 are taken as
// Latin-1 characters, which is what the program wrote before it kept its files in UTF-8.
// Characters that XML 1.0 cannot carry at all, not even as references (the other control
// characters), become U+FFFD.
void escapeInto(std::string &out, const std::string &text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const unsigned char *end = p + text.size();
    while (p < end) {
        auto [code, length] = utf8Char(p, end);
        if (length == 0) {
            code = *p;
            length = 1;
        }
        p += length;
        switch (code) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            appendUtf8(out, isXmlChar(code) ? code : Replacement);
            break;
        }
    }
}

// Whether a name read from a file can be written back as an element name (or, with attribute
// set, an attribute name) of a UTF-8 file. An eight-bit file is read as Latin-1, where expat
// takes a few letters into names (the micro sign, the ordinal indicators) that its UTF-8 reading
// refuses; written back as they are, such a name would make the rest of the file unreadable, and
// with it every setting after it. Plain ASCII names are decided here, the rest by expat itself.
bool isWritableName(const std::string &name, bool attribute)
{
    if (name.empty()) {
        return false;
    }
    const auto plain = [](unsigned char c, bool first) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
               (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':'));
    };
    bool ascii = true;
    for (size_t i = 0; i < name.size() && ascii; ++i) {
        ascii = plain(static_cast<unsigned char>(name[i]), i == 0);
    }
    if (ascii) {
        return true;
    }
    const std::string probe = attribute ? "<a " + name + "=\"\"/>" : "<" + name + "/>";
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) {
        return false;
    }
    const bool good = XML_Parse(parser, probe.data(), int(probe.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return good;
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

bool tcIniStore::isUsableName(const char *name)
{
    if (!name || !*name) {
        return false;
    }
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (!letter(name[0])) {
        return false;
    }
    for (const char *p = name + 1; *p; ++p) {
        if (!letter(*p) && !(*p >= '0' && *p <= '9') && *p != '-' && *p != '.') {
            return false;
        }
    }
    return true;
}

int tcIniStore::setText(const char *section, const char *key, const char *value)
{
    // Sections and keys are the element and attribute names of the file; the root element's
    // name would read back as no section at all.
    if (!isUsableName(section) || !isUsableName(key) ||
        (m_mode == XmlMode && std::strcmp(section, "INI") == 0)) {
        tcLogMessage(LogData, LogError, "Settings name refused: section \"%s\", key \"%s\"\n",
                     section ? section : "", key ? key : "");
        return -1;
    }
    if (m_mode == XmlMode) {
        // A value set to what it already is leaves the file alone: the start-up sets several
        // settings to their stored values, and each rewrite waits for the disk.
        const std::string name = combinedKey(section, key);
        const char *text = value ? value : "";
        const auto it = m_values.find(name);
        if (it == m_values.end() || it->second != text) {
            m_values[name] = text;
            m_dirty = true;
        }
    } else {
        m_dirty = true;
        m_pending.emplace_back(section ? section : "", key ? key : "", value ? value : "");
        profileWrite();
    }
    return 0;
}

int tcIniStore::setInt(const char *section, const char *key, int value)
{
    return setText(section, key, std::to_string(value).c_str());
}

int tcIniStore::setBool(const char *section, const char *key, bool value)
{
    return setText(section, key, value ? "1" : "0");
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
        std::string sectionName;
        std::string keyName;
        escapeInto(sectionName, section);
        escapeInto(keyName, key);
        if (!isWritableName(sectionName, false) || !isWritableName(keyName, true)) {
            continue;
        }
        if (!open || section != previous) {
            if (open) {
                out += "/>\n";
            }
            out += '<';
            out += sectionName;
            out += '\n';
            previous = section;
            open = true;
        }
        out += "    ";
        out += keyName;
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
    // Files are UTF-8; one that is not was written as 8-bit text by an earlier version and is
    // read as Latin-1, so that nothing after its first accented letter is lost.
    const bool utf8 = isUtf8(data.constData(), size_t(data.size()));
    XML_Parser parser = XML_ParserCreate(utf8 ? nullptr : "ISO-8859-1");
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
    QString error;
    std::unique_ptr<QFile> file = tcOpenRegularFile(m_path, MaxFileSize, &error);
    if (!file) {
        if (QFileInfo::exists(m_path)) {
            tcLogMessage(LogData, LogError, "Settings file %s not read: %s\n",
                         m_path.toLocal8Bit().constData(), error.toLocal8Bit().constData());
        }
        return;
    }
    // Read whole: the parser scans an unfinished token again on every block it is given.
    const QByteArray data = tcReadAtMost(*file, MaxFileSize);
    if (data.size() > MaxFileSize) {
        tcLogMessage(LogData, LogError, "Settings file %s not read: larger than %lld bytes\n",
                     m_path.toLocal8Bit().constData(), static_cast<long long>(MaxFileSize));
        return;
    }
    parseXml(data, m_values);
}

int tcIniStore::writeXml()
{
    QString error;
    if (tcSafeFile::writeFile(m_path, xmlText(m_values), m_permissions, &error, &m_failure) != 0) {
        tcLogMessage(LogData, LogError, "Error creating config file %s\n",
                     m_path.toLocal8Bit().constData());
        tcLogMessage(LogData, LogError, "%s\n", error.toLocal8Bit().constData());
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
    if (tcSafeFile::writeFile(m_path, out, m_permissions, &error, &m_failure) != 0) {
        tcLogMessage(LogData, LogError, "Error creating config file %s\n",
                     m_path.toLocal8Bit().constData());
        tcLogMessage(LogData, LogError, "%s\n", error.toLocal8Bit().constData());
        return -1;
    }
    m_pending.clear();
    return 0;
}
