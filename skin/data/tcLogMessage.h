#pragma once

#include <cstdarg>
#include <string>

// Log levels in use. LogTrace is for a line per received frame: the program's sink sends it to
// the logging category "q9.link.frames" as debug output, which is off unless switched on with
// QT_LOGGING_RULES="q9.link.frames.debug=true".
enum : int { LogTrace = 0, LogInfo = 1, LogError = 3 };

// The sink receives every log call; the program installs one at start-up that writes each line
// to the debug output. Without a sink, log calls do nothing.
using tcLogSink = void (*)(int source, int level, const char *format, va_list args);

void tcSetLogSink(tcLogSink sink);
tcLogSink tcGetLogSink();

void tcLogMessage(int source, int level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Second entry point: format and arguments only, same sink (source 0, level 1).
void tcDebugMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The program's sink: formats printf-style, strips trailing CR/LF, writes to the debug output
// (trace lines to their category, formatted only when it is on).
void tcDebugOutputSink(int source, int level, const char *format, va_list args);

// Formats printf-style and strips trailing carriage returns and line feeds.
std::string tcFormatLogLine(const char *format, va_list args);
