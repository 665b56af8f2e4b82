/*
 * Sends log messages through one process-wide sink function. Messages are dropped while no sink is
 * set or the format is null. tcDebugOutputSink is a ready-made sink that formats the message and
 * writes it to a Qt logging category chosen by source and level.
 */
#include "tcLogMessage.h"

#include <QDebug>
#include <QLoggingCategory>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {
// Atomic so that setting the sink and logging from another thread do not race on the pointer.
std::atomic<tcLogSink> g_sink{nullptr};
// A separate category for trace-level messages, which are written only when its debug output is
// enabled.
Q_LOGGING_CATEGORY(lcLinkFrames, "q9.link.frames", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "q9.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLink, "q9.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSkin, "q9.skin", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPresets, "q9.presets", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPanel, "q9.panel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcData, "q9.data", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevices, "q9.devices", QtInfoMsg)

} // namespace

const QLoggingCategory &tcLogCategory(int source)
{
    switch (source) {
    case LogLink:
        return lcLink();
    case LogSkin:
        return lcSkin();
    case LogPresets:
        return lcPresets();
    case LogPanel:
        return lcPanel();
    case LogData:
        return lcData();
    case LogDevices:
        return lcDevices();
    // LogApp and any unknown source fall back to the q9.app category.
    default:
        return lcApp();
    }
}

void tcSetLogSink(tcLogSink sink)
{
    g_sink.store(sink);
}

tcLogSink tcGetLogSink()
{
    return g_sink.load();
}

void tcLogMessage(int source, int level, const char *format, ...)
{
    tcLogSink sink = g_sink.load();
    if (!sink || !format) {
        return;
    }
    va_list args;
    va_start(args, format);
    // The sink gets the live va_list, which ends right after the call. A sink that reads it more
    // than once must va_copy it first.
    sink(source, level, format, args);
    va_end(args);
}

void tcDebugMessage(const char *format, ...)
{
    tcLogSink sink = g_sink.load();
    if (!sink || !format) {
        return;
    }
    va_list args;
    va_start(args, format);
    sink(LogApp, LogInfo, format, args);
    va_end(args);
}

std::string tcFormatLogLine(const char *format, va_list args)
{
    // First try with 400 bytes. For a 450-character message, vsnprintf returns 450, the buffer
    // grows to 451 and the second pass fits.
    std::vector<char> buffer(400);
    for (;;) {
        va_list copy;
        // Each attempt works on a copy, so the caller's list stays usable for a retry.
        va_copy(copy, args);
        const int needed = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        // A negative result is a formatting error and gives an empty line.
        if (needed < 0) {
            return {};
        }
        if (size_t(needed) < buffer.size()) {
            std::string line(buffer.data(), size_t(needed));
            // Trailing line ends are dropped, so "x\n" and "x" log the same line.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            return line;
        }
        buffer.resize(size_t(needed) + 1);
    }
}

void tcDebugOutputSink(int source, int level, const char *format, va_list args)
{
    // Trace messages ignore their source and go only to the frames category.
    if (level == LogTrace) {
        if (lcLinkFrames().isDebugEnabled()) {
            const std::string line = tcFormatLogLine(format, args);
            qCDebug(lcLinkFrames).noquote() << QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
        }
        return;
    }
    const QLoggingCategory &category = tcLogCategory(source);
    const bool error = level >= LogError;
    // A disabled level returns before any formatting is done. LogError and higher count as
    // warnings, and lower levels count as info.
    if (error ? !category.isWarningEnabled() : !category.isInfoEnabled()) {
        return;
    }
    const std::string text = tcFormatLogLine(format, args);
    const QString line = QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
    if (error) {
        qCWarning(category).noquote() << line;
    } else {
        qCInfo(category).noquote() << line;
    }
}
