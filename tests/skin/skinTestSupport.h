#pragma once

#include "tcLogMessage.h"
#include "tcZR5Bench.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

// A bench that keeps its messages, and the reader's log lines, for the tests to look at.
class RecordingBench : public tcZR5Bench
{
public:
    using tcZR5Bench::tcZR5Bench;

    void messageV(const char *format, va_list args) override
    {
        messages.push_back(tcFormatLogLine(format, args));
    }
    bool said(const std::string &text) const
    {
        for (const std::string &line : messages) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    int count(const std::string &text) const
    {
        int n = 0;
        for (const std::string &line : messages) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> messages;
};

// Log lines of the XML reader (the first log entry point).
inline std::vector<std::string> &readerLog()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void recordingSink(int, int, const char *format, va_list args)
{
    readerLog().push_back(tcFormatLogLine(format, args));
}

inline bool readerLogged(const std::string &text)
{
    for (const std::string &line : readerLog()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
}

// "skin.xml" in a folder of the temporary directory: the body goes inside <skin>.
inline QString writeSkin(const QTemporaryDir &dir, const QByteArray &body,
                         const QByteArray &doctype = QByteArray())
{
    const QString folder = dir.filePath(QStringLiteral("gp_skins/test"));
    writeFile(folder + QStringLiteral("/skin.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                                                        doctype + "<skin>\n" + body +
                                                        "\n</skin>\n");
    return folder;
}
