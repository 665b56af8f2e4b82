#pragma once

#include <QFileDevice>
#include <QString>

#include <map>
#include <string>
#include <tuple>
#include <vector>

// The program's settings store: values under sections and keys, kept either in the program's own
// small XML format (XmlMode) or in a plain profile-style INI file (ProfileMode).
class tcIniStore
{
public:
    enum Mode : int { ProfileMode = 0, XmlMode = 1 };

    tcIniStore(const QString &path, int mode);
    tcIniStore(const tcIniStore &) = delete;
    tcIniStore &operator=(const tcIniStore &) = delete;
    ~tcIniStore();

    std::string getText(const char *section, const char *key, const char *def) const;
    // Copies at most n - 1 characters into buffer and terminates it; returns the copied length.
    int getText(const char *section, const char *key, const char *def, char *buffer, int n) const;
    int getInt(const char *section, const char *key, int def) const;
    bool contains(const char *section, const char *key) const;
    bool getBool(const char *section, const char *key, bool def) const;

    // Values are UTF-8 texts. Section and key names must be XML names of ASCII letters, digits,
    // "_", "-" and "." (not starting with a digit, "-" or "."); other names are refused with -1
    // and nothing is stored.
    int setText(const char *section, const char *key, const char *value);
    int setInt(const char *section, const char *key, int value);
    int setBool(const char *section, const char *key, bool value);
    static bool isUsableName(const char *name);

    // Writes the file when something changed; returns 0, or -1 when the file could not be
    // written (the changes then stay pending for the next flush). In profile mode each set
    // writes at once; a set whose write failed is kept and written by the next set or flush.
    int flush();
    // Why the last write failed, in plain words ("No space left on device"); empty after a
    // write that succeeded.
    const QString &lastFailure() const { return m_failure; }

    int mode() const { return m_mode; }
    const QString &path() const { return m_path; }
    bool isDirty() const { return m_dirty; }

    // Files holding secrets (device files) are created readable and writable by the owner only.
    void setFilePermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }

    // Decimal conversion used by getInt: optional sign, digits up to the first other character.
    static int toInt(const char *text);

    // The INI XML text of a value map, exactly as flush writes it.
    static QByteArray xmlText(const std::map<std::string, std::string> &values);
    // Entries of an INI XML text; what was read before an error stays.
    static void parseXml(const QByteArray &data, std::map<std::string, std::string> &values);

    static constexpr int ProfileBufferSize = 2048;
    // Settings and device files hold a few dozen keys; larger files are not read.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

private:
    void readXml();
    int writeXml();
    std::string profileLookup(const char *section, const char *key, bool *found) const;
    // Writes the pending profile values into the file; 0, or -1 with them still pending.
    int profileWrite();
    static std::string combinedKey(const char *section, const char *key);

    QString m_path;
    QString m_failure;
    int m_mode;
    bool m_dirty = false;
    std::map<std::string, std::string> m_values;
    // Profile mode: values set but not yet on disk (section, key, value), in the order set.
    std::vector<std::tuple<std::string, std::string, std::string>> m_pending;
    QFileDevice::Permissions m_permissions;
};
