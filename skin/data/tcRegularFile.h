#pragma once

#include <QFile>
#include <QString>

#include <memory>

// Opens a file for reading only when it is a regular file (links are followed). Special files
// such as devices, pipes and sockets are refused without blocking on them, and so are files
// larger than maxSize bytes. On failure the answer is none and error holds the reason.
std::unique_ptr<QFile> tcOpenRegularFile(const QString &path, qint64 maxSize, QString *error);

// Reads from the file's position to its end, but never more than maxSize + 1 bytes: an answer
// longer than maxSize means the file is larger than the caller accepts. The buffer grows with
// what is read, so a small file costs a small buffer whatever the limit.
QByteArray tcReadAtMost(QFile &file, qint64 maxSize);

// Whether path, with every link resolved, is folder itself or lies below it.
bool tcIsInsideFolder(const QString &path, const QString &folder);
