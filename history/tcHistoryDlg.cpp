/*
 * Shows one processor's change log in a dialog: filter combo boxes, a table backed by
 * tcHistoryModel, a status line, and Export, Refresh and Close buttons. Each refresh builds a
 * tcChangeFilter from the combo boxes, asks the log for the matching records, and replaces the
 * model's rows all at once. When the log reports a write or a failure, a single-shot timer is
 * started, but only while the window is visible, so a burst of writes causes a single reread. Undo
 * notes and the undoable check come from callbacks set with setUndoInfo, and the model takes them
 * at each refresh. A double click on a row that can be undone emits sig_undo_to with the row's
 * seq.
 */
#include "tcHistoryDlg.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// This order is the order of the table's columns. ColumnCount must stay last, because it is both
// the column count and the size of the header titles.
enum Column {
    TimeColumn,
    ChannelColumn,
    ParameterColumn,
    ChangeColumn,
    SourceColumn,
    NoteColumn,
    ColumnCount
};

// The time choices of the window: label and how far back, 0 for all.
const struct
{
    const char *label;
    // Stored as the combo item's data. filter() subtracts it from the current time, and 0 leaves
    // the start of the range unset.
    int64_t ms;
} SinceChoices[] = {{"Any time", 0},
                    {"Last hour", int64_t(3600) * 1000},
                    {"Last 24 hours", int64_t(24) * 3600 * 1000},
                    {"Last 7 days", int64_t(7) * 24 * 3600 * 1000},
                    {"Last 30 days", int64_t(30) * 24 * 3600 * 1000}};

// A log write starts this delay before the reread. Other writes that arrive within it are covered
// by the same refresh.
constexpr int RefreshMs = 1000;
} // namespace

// The rows the window shows, as read from the log.
class tcHistoryModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row inside one model reset, so the views drop their selection and row
    // positions. The run and the note callback are taken again at each call, so a callback set
    // later only takes effect at the next reset.
    void reset(QList<tcChangeRecord> records, int64_t run, tcHistoryDlg::NoteSource notes)
    {
        beginResetModel();
        m_records = std::move(records);
        m_run = run;
        m_notes = std::move(notes);
        endResetModel();
    }
    const tcChangeRecord &at(int row) const { return m_records.at(row); }
    // Compares with the run passed to reset, which refresh takes from the log's run.
    bool isThisRun(int row) const { return m_records.at(row).run == m_run; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_records.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Must stay in the same order as the Column enum, because section indexes this array
        // directly.
        static const char *const titles[] = {"Time (UTC)",     "Channel", "Parameter",
                                             "Old \u2192 new", "Source",  "Note"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < ColumnCount) {
            return QString::fromUtf8(titles[section]);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_records.size()) {
            return {};
        }
        const tcChangeRecord &r = m_records.at(index.row());
        // A record counts as earlier when its run differs from the current one. It is then grey in
        // every column and has the tooltip below.
        const bool earlier = r.run != m_run;
        if (role == Qt::ForegroundRole && earlier) {
            return QColor(Qt::gray);
        }
        if (role == Qt::ToolTipRole && earlier) {
            // The run is the program's start time in milliseconds, so it can be shown as a date.
            return QStringLiteral("From an earlier run of the program (started %1 UTC)")
                .arg(QDateTime::fromMSecsSinceEpoch(r.run, Qt::UTC)
                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        switch (index.column()) {
        case TimeColumn:
            return QDateTime::fromMSecsSinceEpoch(r.timeMs, Qt::UTC)
                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case ChannelColumn:
            return r.channel >= 0 ? tcChangeRecord::channelText(r.channel)
                                  : QStringLiteral("Processor");
        case ParameterColumn:
            if (r.kind == tcChangeRecord::Kind::Value) {
                return r.parameter;
            } else {
                // Event rows show their kind with a capital first letter, for example "login"
                // becomes "Login".
                QString kind = tcChangeRecord::kindText(r.kind);
                kind[0] = kind[0].toUpper();
                return kind;
            }
        case ChangeColumn:
            // Value rows show the old and new texts joined by an arrow. Event rows show their note
            // here, which is why the Note column repeats a note only for value rows.
            return r.kind == tcChangeRecord::Kind::Value
                       ? QStringLiteral("%1 \u2192 %2").arg(r.oldText, r.newText)
                       : r.note;
        case SourceColumn:
            return tcChangeRecord::sourceText(r.source);
        case NoteColumn: {
            QStringList parts;
            if (earlier) {
                parts.append(QStringLiteral("earlier run"));
            }
            if (r.kind == tcChangeRecord::Kind::Value && !r.note.isEmpty()) {
                parts.append(r.note);
            }
            // seq is only an order within one run, so the undo callback is asked only about rows
            // of this run.
            if (!earlier && m_notes) {
                const QString note = m_notes(r.seq);
                if (!note.isEmpty()) {
                    parts.append(note);
                }
            }
            // The parts are joined with "; ", for example "earlier run; <note>". A row with no
            // parts shows an empty cell.
            return parts.join(QStringLiteral("; "));
        }
        default:
            return {};
        }
    }

private:
    QList<tcChangeRecord> m_records;
    int64_t m_run = 0;
    tcHistoryDlg::NoteSource m_notes;
};

tcHistoryDlg::tcHistoryDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("History"));
    setObjectName(QStringLiteral("HistoryDlg"));
    auto *layout = new QVBoxLayout(this);

    auto *filters = new QHBoxLayout;
    m_channel = new QComboBox(this);
    // Each item carries its filter value as data: AnyChannel for all channels, 0 to 3 for the
    // mics, and -1 for the processor as a whole, matching tcChangeRecord::channel.
    m_channel->addItem(QStringLiteral("All channels"), tcChangeFilter::AnyChannel);
    for (int c = 0; c < 4; ++c) {
        m_channel->addItem(tcChangeRecord::channelText(c), c);
    }
    m_channel->addItem(QStringLiteral("Processor"), -1);
    // Left empty here. fillParameters adds the names the log knows about once a log is set.
    m_parameter = new QComboBox(this);
    m_parameter->setMinimumContentsLength(22);
    m_source = new QComboBox(this);
    // -1 stands for all sources. The other items carry the Source enum's integer value.
    m_source->addItem(QStringLiteral("All sources"), -1);
    for (auto source : {tcChangeRecord::Source::ThisPanel, tcChangeRecord::Source::Processor,
                        tcChangeRecord::Source::OtherPanel}) {
        m_source->addItem(tcChangeRecord::sourceText(source), int(source));
    }
    m_since = new QComboBox(this);
    for (const auto &choice : SinceChoices) {
        // The value is stored as qlonglong because 30 days is 2,592,000,000 ms, which is more than
        // an int can hold.
        m_since->addItem(QString::fromUtf8(choice.label), qlonglong(choice.ms));
    }
    m_earlier = new QCheckBox(QStringLiteral("&Earlier runs"), this);
    m_earlier->setChecked(true);
    auto *channelLabel = new QLabel(QStringLiteral("&Channel:"), this);
    channelLabel->setBuddy(m_channel);
    auto *parameterLabel = new QLabel(QStringLiteral("&Parameter:"), this);
    parameterLabel->setBuddy(m_parameter);
    auto *sourceLabel = new QLabel(QStringLiteral("&Source:"), this);
    sourceLabel->setBuddy(m_source);
    auto *sinceLabel = new QLabel(QStringLiteral("&Time:"), this);
    sinceLabel->setBuddy(m_since);
    for (QWidget *w :
         std::initializer_list<QWidget *>{channelLabel, m_channel, parameterLabel, m_parameter,
                                          sourceLabel, m_source, sinceLabel, m_since, m_earlier}) {
        filters->addWidget(w);
    }
    filters->addStretch(1);
    layout->addLayout(filters);

    m_model = new tcHistoryModel(this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    layout->addWidget(m_table, 1);

    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *exportButton =
        buttons->addButton(QStringLiteral("E&xport CSV..."), QDialogButtonBox::ActionRole);
    QPushButton *refreshButton =
        buttons->addButton(QStringLiteral("&Refresh"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(exportButton, &QPushButton::clicked, this, &tcHistoryDlg::exportCsv);
    connect(refreshButton, &QPushButton::clicked, this, &tcHistoryDlg::refresh);

    // activated fires only on a user's choice, not on setCurrentIndex. So fillParameters can
    // restore the selection without starting a refresh.
    for (QComboBox *box : {m_channel, m_parameter, m_source, m_since}) {
        connect(box, &QComboBox::activated, this, &tcHistoryDlg::refresh);
    }
    connect(m_earlier, &QCheckBox::toggled, this, &tcHistoryDlg::refresh);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { onActivated(index.row()); });
    // activated also covers the keyboard, for example Enter on a row. Both paths check the row in
    // onActivated.
    connect(m_table, &QTableView::activated, this,
            [this](const QModelIndex &index) { onActivated(index.row()); });

    m_refreshTimer = new QTimer(this);
    // Single shot, and scheduleRefresh does not restart it while it is running. The reread
    // therefore comes one second after the first write of a burst.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(RefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &tcHistoryDlg::refresh);
    resize(900, 480);
}

tcHistoryDlg::~tcHistoryDlg() = default;

void tcHistoryDlg::setLog(tcChangeLog *log, const QString &processorName)
{
    // Drops every connection from the previous log to this dialog, so its writes no longer trigger
    // refreshes. Because m_log is a QPointer, a log that was deleted reads as null here.
    if (m_log) {
        disconnect(m_log, nullptr, this, nullptr);
    }
    m_log = log;
    m_processor = processorName;
    setWindowTitle(processorName.isEmpty() ? QStringLiteral("History")
                                           : QStringLiteral("History: %1").arg(processorName));
    if (m_log) {
        connect(m_log, &tcChangeLog::sig_log_written, this, &tcHistoryDlg::scheduleRefresh);
        connect(m_log, &tcChangeLog::sig_log_failed, this, &tcHistoryDlg::scheduleRefresh);
    }
    // The parameter list is rebuilt before the refresh, so the filter uses names from the new log.
    fillParameters();
    refresh();
}

void tcHistoryDlg::setUndoInfo(NoteSource notes, UndoableSource undoable)
{
    // Only stored here. The model gets the note source at the next refresh.
    m_notes = std::move(notes);
    m_undoable = std::move(undoable);
}

void tcHistoryDlg::scheduleRefresh()
{
    // A hidden window skips the reread entirely. Nothing catches up until refresh is next called.
    if (isVisible() && !m_refreshTimer->isActive()) {
        m_refreshTimer->start();
    }
}

void tcHistoryDlg::fillParameters()
{
    // The current choice is kept by its data (the parameter name). If the new list no longer has
    // that name, the combo falls back to index 0, "All parameters".
    const QString current = m_parameter->currentData().toString();
    m_parameter->clear();
    // Empty data means no parameter filter.
    m_parameter->addItem(QStringLiteral("All parameters"), QString());
    if (m_log) {
        for (const QString &name : m_log->parameters()) {
            m_parameter->addItem(name, name);
        }
    }
    const int index = m_parameter->findData(current);
    m_parameter->setCurrentIndex(index < 0 ? 0 : index);
}

tcChangeFilter tcHistoryDlg::filter() const
{
    tcChangeFilter f;
    f.channel = m_channel->currentData().toInt();
    f.parameter = m_parameter->currentData().toString();
    f.source = m_source->currentData().toInt();
    const qlonglong since = m_since->currentData().toLongLong();
    // "Any time" (0) leaves fromMs at the filter's default. For "Last hour", fromMs is the current
    // time minus 3,600,000.
    if (since > 0) {
        f.fromMs = QDateTime::currentMSecsSinceEpoch() - since;
    }
    f.earlierRuns = m_earlier->isChecked();
    return f;
}

void tcHistoryDlg::refresh()
{
    if (!m_log) {
        // Without a log the table is emptied, but the note callback is still passed on.
        m_model->reset({}, 0, m_notes);
        m_status->setText(
            QStringLiteral("No processor is chosen; its changes are kept once one is."));
        return;
    }
    // The combo holds one item per parameter plus "All parameters". A different count means the
    // log now knows other names. Only the counts are compared.
    if (m_parameter->count() != m_log->parameters().size() + 1) {
        fillParameters();
    }
    const tcChangeFilter f = filter();
    m_model->reset(m_log->records(f), m_log->run(), m_notes);
    QString status = QStringLiteral("%1 changes shown").arg(m_model->rowCount());
    // Reaching the filter's limit means more records may match than are shown, so the status
    // suggests narrowing the filters.
    if (m_model->rowCount() >= f.limit) {
        status +=
            QStringLiteral(" (the newest %1; narrow the filters for older ones)").arg(f.limit);
    }
    status += QStringLiteral(". Double-click a change of this run to undo back to it.");
    // A stopped log shows its failure text in place of its file path.
    if (m_log->isStopped()) {
        status += QStringLiteral("\nThe change log is not being written: ") + m_log->failure();
    } else {
        status += QStringLiteral("\nKept in %1").arg(QDir::toNativeSeparators(m_log->path()));
    }
    m_status->setText(status);
    // Widths follow the rows just loaded. The last column still stretches to fill the table.
    m_table->resizeColumnsToContents();
}

int tcHistoryDlg::rowCount() const
{
    return m_model->rowCount();
}

tcChangeRecord tcHistoryDlg::recordAt(int row) const
{
    return m_model->at(row);
}

void tcHistoryDlg::onActivated(int row)
{
    // A row outside the model does nothing and leaves the status as it is.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const tcChangeRecord &r = m_model->at(row);
    // Undo needs four things: a row of this run, a row from this panel, a callback that is set,
    // and the callback agreeing. Otherwise the status line explains why, until the next refresh
    // replaces it.
    if (!m_model->isThisRun(row) || r.source != tcChangeRecord::Source::ThisPanel || !m_undoable ||
        !m_undoable(r.seq)) {
        m_status->setText(QStringLiteral("Only this panel's own changes of this run that are not "
                                         "undone yet can be undone from here."));
        return;
    }
    emit sig_undo_to(qint64(r.seq));
    // The table is reread right after the signal, so it shows whatever the receivers changed by
    // then.
    refresh();
}

void tcHistoryDlg::exportCsv()
{
    if (!m_log) {
        return;
    }
    // Suggests "<processor> history <UTC date>.csv" in the home folder. "q9" stands in for an
    // empty processor name.
    const QString suggested = QDir::home().filePath(
        QStringLiteral("%1 history %2.csv")
            .arg(m_processor.isEmpty() ? QStringLiteral("q9") : m_processor,
                 QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd"))));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export History"), suggested, QStringLiteral("CSV files (*.csv)"));
    // An empty path means the save dialog was cancelled, so nothing is written.
    if (path.isEmpty()) {
        return;
    }
    tcChangeFilter f = filter();
    // Export lifts the row limit, so every record the filters match is written, not just the ones
    // the table shows.
    f.limit = std::numeric_limits<int>::max();
    QString reason;
    // A nonzero result means the file was not written. The reason filled in by writeCsv is shown
    // in the warning.
    if (tcChangeLog::writeCsv(path, m_log->records(f), &reason) != 0) {
        QMessageBox::warning(this, QStringLiteral("Export History"),
                             QStringLiteral("The file could not be written:\n%1\n\n%2")
                                 .arg(QDir::toNativeSeparators(path), reason));
    }
}
