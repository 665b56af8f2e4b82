#pragma once

#include <cstdarg>
#include <string>

class QLoggingCategory;

// Log levels in use. LogTrace is for a line per received frame: the program's sink sends it to
// the logging category "q9.link.frames" as debug output, which is off unless switched on with
// QT_LOGGING_RULES="q9.link.frames.debug=true". LogInfo lines are info output and LogError lines
// warnings of their source's category.
enum : int { LogTrace = 0, LogInfo = 1, LogError = 3 };

// Log sources: the subsystem a line comes from, each with its logging category ("q9.app",
// "q9.link", "q9.skin", "q9.presets", "q9.panel", "q9.data", "q9.devices"), so that one
// subsystem can be listened to, or silenced, with QT_LOGGING_RULES.
enum : int { LogApp = 0, LogLink = 1, LogSkin = 2, LogPresets = 3, LogPanel = 4, LogData = 5,
             LogDevices = 6 };

// The sink receives every log call; the program installs one at start-up that writes each line
// to the debug output. Without a sink, log calls do nothing.
using tcLogSink = void (*)(int source, int level, const char *format, va_list args);

void tcSetLogSink(tcLogSink sink);
tcLogSink tcGetLogSink();

void tcLogMessage(int source, int level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Second entry point: format and arguments only, same sink (source LogApp, level LogInfo).
void tcDebugMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The program's sink: formats printf-style, strips trailing CR/LF and writes the line to its
// source's logging category at its level (formatted only when that is on).
void tcDebugOutputSink(int source, int level, const char *format, va_list args);

// The logging category of a source (LogApp for an unknown one).
const QLoggingCategory &tcLogCategory(int source);

// Formats printf-style and strips trailing carriage returns and line feeds.
std::string tcFormatLogLine(const char *format, va_list args);
