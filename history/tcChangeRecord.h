#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// One line of the change history: a value that changed, a preset action, or a connection or
// login event on one processor. Plain data, so it can travel between threads and files.
struct tcChangeRecord
{
    enum class Kind : int { Value = 0, Preset = 1, Connection = 2, Login = 3 };
    // Who made the change, as far as the panel can tell (README: "Where a change came from").
    enum class Source : int { ThisPanel = 0, Processor = 1, OtherPanel = 2 };

    int64_t timeMs = 0; // UTC, milliseconds since 1970
    int64_t run = 0;    // the run of the program that saw it (its start time)
    int64_t seq = 0;    // order within the run
    Kind kind = Kind::Value;
    Source source = Source::ThisPanel;
    int channel = -1;  // 0 to 3 for "Mic 1" to "Mic 4"; -1 for the processor as a whole
    QString parameter; // in the panel's words ("Compressor threshold"); empty for events
    QString oldText;   // as the panel shows the value, with its unit
    QString newText;
    QString note; // what an event or preset action did ("Took preset 12 Speech")

    static QString sourceText(Source source);
    // -1 for a text that names no source.
    static int sourceFromText(QStringView text);
    static QString kindText(Kind kind);
    // "Mic 2", or empty for the processor as a whole.
    static QString channelText(int channel);
};
