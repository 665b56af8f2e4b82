#pragma once

#include <QString>
#include <QStringList>

// A value typed into a display's typing box, read in the unit the box shows.
//
// The number may carry a sign, a point or a comma as its decimal mark, and a unit of the same
// quantity as the box's unit: in a "kHz" box "6", "6k", "6 kHz" and "6000 Hz" all read as 6 kHz;
// in an "mS" box "1.5 s" reads as 1500 mS. Anything else is refused with the reason, never
// read as another number.
struct tcTypedNumber
{
    enum class State {
        Ok,
        Empty,      // nothing typed
        Incomplete, // a sign or a decimal mark without digits
        Invalid,    // a character that is not part of a number, or a unit of another quantity
    };

    State state = State::Empty;
    double value = 0.0;     // in the box's unit
    QString reason;         // why the text is not a value, for the box
    int errorPosition = -1; // index of the first refused character in the text, -1 for none
    QString unit;           // the unit the text named, as typed; empty for a bare number

    bool ok() const { return state == State::Ok; }

    // Reads text in the given unit (the display's unit text; surrounding blanks are ignored).
    static tcTypedNumber read(const QString &text, const QString &unit);
    // The units a box with that unit accepts, as they are written ("Hz", "kHz", "k").
    static QStringList unitsFor(const QString &unit);
    // Whether the two unit texts measure the same quantity ("S" and "mS", "Hz" and "kHz").
    static bool sameQuantity(const QString &a, const QString &b);
};
