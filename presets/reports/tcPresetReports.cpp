/*
 * Turns a preset's settings, and in guru mode the globals, into report text: the rows of the view
 * table, the rows of a two-preset difference, printout lines, CSV bytes, and tabs expanded to
 * fixed columns. Each walks the parameter catalogue in its order, skipping secret parameters
 * outside guru mode, and takes names and value texts from the container. Numbers are formatted
 * through cformat, a printf into a fixed buffer. limits gathers a parameter's minimum, maximum,
 * default and value in printout form. The globals' RemotePw value text is given as
 * ReportHiddenText wherever it is shown.
 */
#include "tcPresetReports.h"

#include "tcGlobals.h"
#include "tcParamCatalogue.h"
#include "tcSettings.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Any kind other than these two is handled as a bool throughout.
constexpr uint8_t KindFloat = 1;
constexpr uint8_t KindInt = 2;

__attribute__((format(printf, 1, 2))) QByteArray cformat(const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // vsnprintf answers the length the full text would need. Longer text is cut to the 511 bytes
    // that fit before the terminator, and an encoding error gives an empty array.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) {
        return QByteArray();
    }
    return QByteArray(buffer, std::min(n, int(sizeof buffer) - 1));
}

QString latin(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

bool hidden(const tcParamContainer &container, uint16_t id)
{
    // The container is recognised by the address of its catalogue, so only the globals' catalogue
    // singleton matches, not a settings container with the same identifier.
    return &container.catalogue() == &tcParamCatalogue::globals() && id == tcParamId::RemotePw;
}

QByteArray currentText(const tcParamContainer &container, uint16_t id)
{
    if (hidden(container, id)) {
        return ReportHiddenText;
    }
    return QByteArray(container.current_text(id).c_str());
}

QByteArray nameOf(const tcParamContainer &container, uint16_t id)
{
    return QByteArray(container.name(id).c_str());
}

// Minimum, maximum, default and value of a parameter as the printouts and the CSV give them.
struct Limits
{
    QByteArray min, max, def, value;
};

Limits limits(const tcParamContainer &c, uint16_t id, uint8_t kind)
{
    Limits l;
    // Numbers are right-aligned in ten columns: a float of 3.5 gives "      3.50", and an int of
    // -7 gives "        -7". Bools have no range and show "--".
    if (kind == KindFloat) {
        l.min = cformat("%10.2f", double(c.min_value(id)));
        l.max = cformat("%10.2f", double(c.max_value(id)));
        l.def = cformat("%10.2f", double(c.default_value(id)));
        l.value = cformat("%10.2f", double(c.value(id)));
    } else if (kind == KindInt) {
        l.min = cformat("%10d", int(c.int_min(id)));
        l.max = cformat("%10d", int(c.int_max(id)));
        l.def = cformat("%10d", int(c.int_default(id)));
        l.value = cformat("%10d", int(c.int_value(id)));
    } else {
        l.min = "--";
        l.max = "--";
        l.def = c.bool_default(id) ? "True" : "False";
        l.value = c.bool_value(id) ? "True" : "False";
    }
    // Checked after the kind, so the hidden text replaces the value whatever the parameter's type.
    if (hidden(c, id)) {
        l.value = ReportHiddenText;
    }
    return l;
}

const char *typeName(uint8_t kind)
{
    return kind == KindFloat ? "float" : kind == KindInt ? "int" : "bool";
}

const char *typeLetter(uint8_t kind)
{
    return kind == KindFloat ? "F" : kind == KindInt ? "I" : "B";
}

// The view's "Type", "Min", "Max" and "Default" columns.
QStringList viewLimits(const tcParamContainer &c, uint16_t id, uint8_t kind)
{
    // Unlike limits, ints here are not padded and the bool default is lower case. The value itself
    // is not part of these columns.
    if (kind == KindFloat) {
        return {QStringLiteral("float"), latin(cformat("%10.2f", double(c.min_value(id)))),
                latin(cformat("%10.2f", double(c.max_value(id)))),
                latin(cformat("%10.2f", double(c.default_value(id))))};
    }
    if (kind == KindInt) {
        return {QStringLiteral("int"), latin(cformat("%d", int(c.int_min(id)))),
                latin(cformat("%d", int(c.int_max(id)))),
                latin(cformat("%d", int(c.int_default(id))))};
    }
    return {QStringLiteral("bool"), QStringLiteral("--"), QStringLiteral("--"),
            c.bool_default(id) ? QStringLiteral("true") : QStringLiteral("false")};
}

QString flagText(uint8_t flag)
{
    return flag ? QStringLiteral("TRUE") : QStringLiteral("false");
}

QString summaryName(const PSET_SUMMARY &summary)
{
    return latin(QByteArray(summary.name_text().c_str()));
}

} // namespace

tcViewTable preset_view_rows(const tcSettings &settings, const PSET_SUMMARY *summary,
                             const tcGlobals *globals, bool guru)
{
    tcViewTable table;
    if (guru) {
        table.headers = QStringList{"Setting", "Value", "Ord", "ID", "Type", "Min", "Max",
                                    "Default", "Follow Input", "Follow Output", "Secret",
                                    "Tweeker"};
    } else {
        table.headers = QStringList{"Setting", "Value"};
    }
    // Every row is padded with empty cells to the header width. A guru settings row of eleven
    // cells gets an empty "Tweeker" column, and a globals row of eight gets four empty cells.
    const int width = int(table.headers.size());
    const auto row = [width](QStringList cells) {
        while (cells.size() < width) {
            cells.append(QString());
        }
        return cells;
    };
    if (summary) {
        const QStringList first[3] = {
            {QStringLiteral("Name"), summaryName(*summary)},
            {QStringLiteral("Num IDs"), QString::number(summary->count_plain)},
            {QStringLiteral("CRC"), latin(cformat("%08X", unsigned(summary->crc_plain)))},
        };
        // In guru mode the summary rows take Ord 1 to 3.
        for (int i = 0; i < 3; ++i) {
            QStringList cells = first[i];
            if (guru) {
                cells.append(QString::number(i + 1));
            }
            table.rows.append(row(cells));
        }
    }
    // Parameter rows start at Ord 4 whether or not summary rows were added, and globals rows
    // continue the same count.
    int ord = 4;
    const tcParamCatalogue &catalogue = settings.catalogue();
    for (int i = 0; i < catalogue.count(); ++i) {
        const tcParamDescriptor &d = catalogue.at(i);
        if (d.secret && !guru) {
            continue;
        }
        QStringList cells{latin(nameOf(settings, d.id)), latin(currentText(settings, d.id))};
        if (guru) {
            // The identifier is shown in hexadecimal without a prefix: 0x1a shows as "1a".
            cells << QString::number(ord++) << QString::number(d.id, 16)
                  << viewLimits(settings, d.id, d.kind) << flagText(d.follow_in)
                  << flagText(d.follow_out) << flagText(d.secret);
        }
        table.rows.append(row(cells));
    }
    if (guru && globals) {
        const tcParamCatalogue &g = globals->catalogue();
        for (int i = 0; i < g.count(); ++i) {
            const tcParamDescriptor &d = g.at(i);
            QStringList cells{QStringLiteral("g:") + latin(nameOf(*globals, d.id)),
                              latin(currentText(*globals, d.id)), QString::number(ord++),
                              QString::number(d.id, 16)};
            cells << viewLimits(*globals, d.id, d.kind);
            table.rows.append(row(cells));
        }
    }
    return table;
}

QList<tcDiffRow> preset_diff_rows(const tcDiffSide &a, const tcDiffSide &b, bool guru)
{
    QList<tcDiffRow> rows;
    const QString nameA = summaryName(a.summary);
    const QString nameB = summaryName(b.summary);
    rows.append({QStringLiteral("Name"), nameA, nameB, nameA != nameB});
    rows.append({QStringLiteral("Num Parameters"), QString::number(a.summary.count_plain),
                 QString::number(b.summary.count_plain),
                 a.summary.count_plain != b.summary.count_plain});
    rows.append({QStringLiteral("CRC"), latin(cformat("%08X", unsigned(a.summary.crc_plain))),
                 latin(cformat("%08X", unsigned(b.summary.crc_plain))),
                 a.summary.crc_plain != b.summary.crc_plain});
    // Without both settings only the three summary rows are answered.
    if (!a.settings || !b.settings) {
        return rows;
    }
    // Parameters are taken from the settings catalogue singleton, not from either side's own
    // container.
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    for (int i = 0; i < catalogue.count(); ++i) {
        const tcParamDescriptor &d = catalogue.at(i);
        if (d.secret && !guru) {
            continue;
        }
        // Differences are judged on typed values, not on the shown texts, and floats compare
        // exactly.
        bool different;
        if (d.kind == KindFloat) {
            different = a.settings->value(d.id) != b.settings->value(d.id);
        } else if (d.kind == KindInt) {
            different = a.settings->int_value(d.id) != b.settings->int_value(d.id);
        } else {
            different = a.settings->bool_value(d.id) != b.settings->bool_value(d.id);
        }
        rows.append({latin(nameOf(*a.settings, d.id)), latin(currentText(*a.settings, d.id)),
                     latin(currentText(*b.settings, d.id)), different});
    }
    return rows;
}

QByteArray diff_print_line(const tcDiffRow &row)
{
    // Gives the marker "**" or two spaces, the label, an empty field between two tabs, then both
    // values tab-separated. Characters outside Latin-1 become question marks in toLatin1.
    return cformat("%s %s\t%s\t%s\t%s", row.different ? "**" : "  ",
                   row.label.toLatin1().constData(), "", row.a.toLatin1().constData(),
                   row.b.toLatin1().constData());
}

QList<QByteArray> preset_print_lines(const tcSettings &settings, const tcGlobals *globals,
                                     bool guru)
{
    QList<QByteArray> lines;
    // Global lines come first, numbered from 1 by their catalogue position.
    if (guru && globals) {
        const tcParamCatalogue &g = globals->catalogue();
        for (int i = 0; i < g.count(); ++i) {
            const tcParamDescriptor &d = g.at(i);
            const Limits l = limits(*globals, d.id, d.kind);
            lines.append(cformat("G: %-3d (%04x)-%s: [%10.10s, %10.10s, %10.10s: %10.10s] %-10s %s",
                                 i + 1, unsigned(d.id), typeLetter(d.kind), l.min.constData(),
                                 l.max.constData(), l.def.constData(), l.value.constData(),
                                 currentText(*globals, d.id).constData(),
                                 nameOf(*globals, d.id).constData()));
        }
    }
    const tcParamCatalogue &catalogue = settings.catalogue();
    // number counts only the lines written, so outside guru mode skipped secret parameters leave
    // no gap in the numbering.
    int number = 1;
    for (int i = 0; i < catalogue.count(); ++i) {
        const tcParamDescriptor &d = catalogue.at(i);
        if (d.secret && !guru) {
            continue;
        }
        if (guru) {
            const Limits l = limits(settings, d.id, d.kind);
            // The %10.10s fields cut each limit to ten characters. "fios" gives follow in, follow
            // out and secret as T or f.
            lines.append(cformat(
                "p: %-3d (%04x)-%s: [%10.10s, %10.10s, %10.10s: %10.10s] %-10s fios: %-1s%-1s%-1s %s",
                number, unsigned(d.id), typeLetter(d.kind), l.min.constData(), l.max.constData(),
                l.def.constData(), l.value.constData(), currentText(settings, d.id).constData(),
                d.follow_in ? "T" : "f", d.follow_out ? "T" : "f", d.secret ? "T" : "f",
                nameOf(settings, d.id).constData()));
        } else {
            lines.append(cformat("%-3d:   %-25s    %8s", number, nameOf(settings, d.id).constData(),
                                 currentText(settings, d.id).constData()));
        }
        ++number;
    }
    return lines;
}

QByteArray preset_csv_bytes(const tcSettings &settings, const tcGlobals *globals, bool guru)
{
    QByteArray out;
    const tcParamCatalogue &catalogue = settings.catalogue();
    if (guru) {
        // The guru export lists every parameter, secret ones included, and numbers each by its
        // catalogue position.
        out += "Scope, Sequence, ID,Type, Min, Max, Default, Value, ValueText, Follow In, "
               "Follow Out, Secret, Name\n";
        if (globals) {
            const tcParamCatalogue &g = globals->catalogue();
            for (int i = 0; i < g.count(); ++i) {
                const tcParamDescriptor &d = g.at(i);
                const Limits l = limits(*globals, d.id, d.kind);
                // The ",," argument fills the Follow In, Follow Out and Secret columns of a global
                // row with empty fields, so the name stays in the thirteenth column as in the
                // preset rows.
                out += cformat("global, %-3d, 0x%04x,%s, %10.10s, %10.10s, %10.10s, %10.10s, %-10s, "
                               "%s, %s",
                               i + 1, unsigned(d.id), typeName(d.kind), l.min.constData(),
                               l.max.constData(), l.def.constData(), l.value.constData(),
                               currentText(*globals, d.id).constData(), ",,",
                               nameOf(*globals, d.id).constData());
                out += '\n';
            }
        }
        for (int i = 0; i < catalogue.count(); ++i) {
            const tcParamDescriptor &d = catalogue.at(i);
            const Limits l = limits(settings, d.id, d.kind);
            out += cformat("preset, %-3d, 0x%04x,%s, %10.10s, %10.10s, %10.10s, %10.10s, %-10s, "
                           "%-1s,%-1s,%-1s, %s",
                           i + 1, unsigned(d.id), typeName(d.kind), l.min.constData(),
                           l.max.constData(), l.def.constData(), l.value.constData(),
                           currentText(settings, d.id).constData(),
                           d.follow_in ? "true" : "false", d.follow_out ? "true" : "false",
                           d.secret ? "true" : "false", nameOf(settings, d.id).constData());
            out += '\n';
        }
        return out;
    }
    out += "Sequence, Name, Value\n";
    int number = 1;
    for (int i = 0; i < catalogue.count(); ++i) {
        const tcParamDescriptor &d = catalogue.at(i);
        // Outside guru mode secret parameters are always left out, and the sequence counts only
        // the rows written.
        if (d.secret) {
            continue;
        }
        out += cformat("%-3d,   %-25s,    %8s", number++, nameOf(settings, d.id).constData(),
                       currentText(settings, d.id).constData());
        out += '\n';
    }
    return out;
}

QByteArray expand_tabs(const QByteArray &text, const QList<int> &stops)
{
    QByteArray out;
    int column = 0;
    int tab = 0;
    for (const char c : text) {
        if (c != '\t') {
            out += c;
            ++column;
            continue;
        }
        // Stops are absolute columns counted over every byte since the start of text, one stop per
        // tab in turn. A tab past the list stops at eight times its zero-based position, so with
        // no stops the first tab adds nothing. A tab at or past its stop adds nothing: "ab\tc"
        // with stops {4} gives "ab  c", and with stops {1} gives "abc".
        const int stop = tab < stops.size() ? stops[tab] : tab * 8;
        ++tab;
        while (column < stop) {
            out += ' ';
            ++column;
        }
    }
    return out;
}
