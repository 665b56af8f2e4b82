#pragma once

#include <QFile>
#include <QString>

#include <memory>

// Opens a file for reading only when it is a regular file (links are followed). Special files
// such as devices, pipes and sockets are refused without blocking on them, and so are files
// larger than maxSize bytes. On failure the answer is none and error holds the reason.
std::unique_ptr<QFile> tcOpenRegularFile(const QString &path, qint64 maxSize, QString *error);

// Whether path, with every link resolved, is folder itself or lies below it.
bool tcIsInsideFolder(const QString &path, const QString &folder);
