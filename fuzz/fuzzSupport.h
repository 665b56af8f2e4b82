#pragma once

// Small helpers shared by the file-reader fuzzers: a scratch folder (in memory where the system
// has one, so that the writes between runs stay cheap), writing an input to a file, and silence
// for Qt's own messages.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace fuzz {

inline void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Created once per process and removed when it ends normally.
inline const QString &scratch()
{
    static const QString memory = QStringLiteral("/dev/shm");
    static QTemporaryDir dir(QDir(memory).exists()
                                 ? memory + QStringLiteral("/q9fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/q9fuzz-XXXXXX"));
    static const QString path = [] {
        qInstallMessageHandler(quiet);
        return dir.path();
    }();
    return path;
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(data);
    }
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Splits an input at the first line "--8<--" into a main part and a second file's part.
inline std::pair<QByteArray, QByteArray> split(const QByteArray &input)
{
    const qsizetype cut = input.indexOf("\n--8<--\n");
    if (cut < 0) {
        return {input, QByteArray()};
    }
    return {input.left(cut), input.mid(cut + 8)};
}

} // namespace fuzz
