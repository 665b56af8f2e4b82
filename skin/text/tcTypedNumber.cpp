/*
 * Parses a number typed into a display's box and converts it to the box's unit. read skips blanks
 * and takes an optional sign. It then takes ASCII digits with at most one point or comma, and
 * treats the rest of the text as a unit. A typed unit must match the box's own text or be a unit
 * of the same quantity in the Units table, whose factors give the conversion. A refusal carries a
 * state, a message and the index where the problem starts. unitsFor and sameQuantity use the same
 * table and folding.
 */
#include "tcTypedNumber.h"

#include <cmath>

namespace {

enum class Quantity { None, Frequency, Time, Level, Ratio, Octaves };

struct UnitRow
{
    const char *name; // as shown in messages
    Quantity quantity;
    double factor; // in the quantity's base unit
};

// Compared without case and blanks, so "khz", "K Hz" and "kHz" are one unit. A box without a unit
// (ratio and bandwidth displays) still takes the notation its display shows.
const UnitRow Units[] = {
    {"Hz", Quantity::Frequency, 1.0},   {"kHz", Quantity::Frequency, 1000.0},
    {"k", Quantity::Frequency, 1000.0}, {"ms", Quantity::Time, 0.001},
    {"s", Quantity::Time, 1.0},         {"dB", Quantity::Level, 1.0},
    {"dBFS", Quantity::Level, 1.0},     {"FS", Quantity::Level, 1.0},
    {":1", Quantity::Ratio, 1.0},       {"oct", Quantity::Octaves, 1.0},
};

// Lower-cases each character and drops every blank, so "K Hz" becomes "khz".
QString folded(const QString &unit)
{
    QString out;
    for (const QChar c : unit) {
        if (!c.isSpace()) {
            out += c.toLower();
        }
    }
    return out;
}

const UnitRow *findUnit(const QString &unit)
{
    const QString key = folded(unit);
    for (const UnitRow &row : Units) {
        // The first row whose folded name matches is returned.
        if (key == folded(QString::fromLatin1(row.name))) {
            return &row;
        }
    }
    return nullptr;
}

bool accepts(const QString &boxUnit, const UnitRow &typed)
{
    // A box without a unit accepts only the ratio and octave units, so it takes ":1" or "oct" but
    // not "Hz".
    if (folded(boxUnit).isEmpty()) {
        return typed.quantity == Quantity::Ratio || typed.quantity == Quantity::Octaves;
    }
    const UnitRow *box = findUnit(boxUnit);
    // A box unit that is not in the table accepts only the same text, compared folded.
    return box ? box->quantity == typed.quantity : folded(boxUnit) == folded(typed.name);
}

bool isSign(QChar c)
{
    // U+2212 is the minus sign a copied value may carry.
    return c == QLatin1Char('-') || c == QLatin1Char('+') || c == QChar(0x2212);
}

bool isDecimalMark(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

QString quoted(const QString &text)
{
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

// "Hz, kHz or k".
QString spoken(const QStringList &names)
{
    if (names.size() < 2) {
        return names.join(QString());
    }
    // Example: Hz, kHz and k give "Hz, kHz or k"; a single name is returned as it is, and no names
    // give an empty string.
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           names.last();
}

tcTypedNumber refused(tcTypedNumber::State state, const QString &reason, int position)
{
    tcTypedNumber result;
    result.state = state;
    result.reason = reason;
    result.errorPosition = position;
    return result;
}

} // namespace

tcTypedNumber tcTypedNumber::read(const QString &text, const QString &unit)
{
    const int length = int(text.size());
    int i = 0;
    const auto skipBlanks = [&] {
        while (i < length && text.at(i).isSpace()) {
            ++i;
        }
    };
    skipBlanks();
    if (i == length) {
        return refused(State::Empty, QStringLiteral("Type a value"), -1);
    }
    bool negative = false;
    if (isSign(text.at(i))) {
        // Any minus form, including U+2212, makes the value negative; "+" is simply skipped.
        negative = text.at(i) != QLatin1Char('+');
        ++i;
        skipBlanks(); // the displays write "- 9.0 dB"
    }
    QString digits;
    bool marked = false;
    for (; i < length; ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 0x80) {
            digits += c;
        } else if (isDecimalMark(c)) {
            // A second mark is refused at its own index: in "1.2.3" that is index 3.
            if (marked) {
                return refused(State::Invalid,
                               QStringLiteral("A number has one decimal mark: %1 is one too many")
                                   .arg(quoted(c)),
                               i);
            }
            marked = true;
            digits += QLatin1Char('.');
        } else {
            break;
        }
    }
    // With a sign or mark but no digits, the result is Incomplete when nothing follows (as for
    // "-") and Invalid when other text does (as for "-x").
    bool hasDigit = false;
    for (const QChar c : digits) {
        hasDigit = hasDigit || c.isDigit();
    }
    skipBlanks();
    const int unitStart = i;
    // Everything after the number, trimmed, is the typed unit; errors in it are reported at its
    // start index.
    const QString typedUnit = text.mid(unitStart).trimmed();
    if (!hasDigit) {
        if (typedUnit.isEmpty()) {
            return refused(State::Incomplete, QStringLiteral("Type the digits of the value"), -1);
        }
        return refused(State::Invalid,
                       QStringLiteral("%1 is not a number").arg(quoted(text.trimmed())), unitStart);
    }
    double factor = 1.0;
    // A unit equal to the box's own text, compared folded, needs no table entry and keeps a factor
    // of 1.
    if (!typedUnit.isEmpty() && folded(typedUnit) != folded(unit)) {
        const UnitRow *row = findUnit(typedUnit);
        if (!row || !accepts(unit, *row)) {
            // Text made only of letters and blanks is reported as a wrong unit, listing the
            // accepted ones. Anything else is reported as not part of a number.
            bool letters = true;
            for (const QChar c : typedUnit) {
                letters = letters && (c.isLetter() || c.isSpace());
            }
            if (!letters) {
                // "1e3", "1 5", "12#": the rest is shown as it was typed, never dropped.
                return refused(State::Invalid,
                               QStringLiteral("%1 is not part of a number").arg(quoted(typedUnit)),
                               unitStart);
            }
            const QStringList known = unitsFor(unit);
            return refused(
                State::Invalid,
                known.isEmpty()
                    ? QStringLiteral("%1 is not a unit of this value").arg(quoted(typedUnit))
                    : QStringLiteral("%1 is not a unit here: use %2")
                          .arg(quoted(typedUnit), spoken(known)),
                unitStart);
        }
        const UnitRow *box = findUnit(unit);
        // The factor converts typed units to box units. A typed "s" in an "ms" box gives 1.0/0.001
        // = 1000, so "1.5 s" reads as 1500. When the box unit is not in the table, the typed
        // factor divides by itself and gives 1.
        const double boxFactor = box && box->quantity == row->quantity ? box->factor : row->factor;
        factor = row->factor / boxFactor;
    }
    bool converted = false;
    const double number = digits.toDouble(&converted);
    // Refused at index 0 when the text cannot be converted or gives a number that is not finite.
    if (!converted || !std::isfinite(number)) {
        return refused(State::Invalid, QStringLiteral("This is not a number"), 0);
    }
    tcTypedNumber result;
    result.state = State::Ok;
    result.value = (negative ? -number : number) * factor;
    // The unit is kept exactly as typed, even when it was converted, and is empty for a bare
    // number.
    result.unit = typedUnit;
    return result;
}

QStringList tcTypedNumber::unitsFor(const QString &unit)
{
    QStringList names;
    for (const UnitRow &row : Units) {
        // Names come out in table order, so "kHz" boxes list "Hz, kHz or k".
        if (accepts(unit, row)) {
            names << QString::fromLatin1(row.name);
        }
    }
    return names;
}

bool tcTypedNumber::sameQuantity(const QString &a, const QString &b)
{
    const UnitRow *first = findUnit(a);
    const UnitRow *second = findUnit(b);
    if (first && second) {
        return first->quantity == second->quantity;
    }
    // Units outside the table match only when their folded texts are equal.
    return folded(a) == folded(b);
}
