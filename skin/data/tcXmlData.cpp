/*
 * Loads and saves one data file. read() clears the object, runs an expat parser over the file in
 * growing blocks and hands each element to the subclass's state table, whose start actions,
 * attribute setters and end actions fill in the data. write() renders writeBody() into memory and
 * stores it through tcSafeFile, and flush() does so only when the object is marked dirty. Elements
 * are tracked on a fixed stack of Levels indexed by nesting depth, and each entry's state picks
 * which child elements the table accepts. External entities are read by sub-parsers through
 * readLoop() again, sharing depth, level stack and abort flag, while each file keeps its own Steps
 * record for the nesting rule. Includes that loop, lie outside the document's folder or pass the
 * count or depth limits are skipped, while size limits and abortParse() end the whole read.
 */
#include "tcXmlData.h"

#include "tcLogMessage.h"
#include "tcRegularFile.h"
#include "tcSafeFile.h"

#include <QLoggingCategory>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstring>
#include <expat.h>

namespace {
// Converts to the locale's 8-bit encoding for the printf-style log messages.
QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}
} // namespace

tcXmlData::tcXmlData(const QString &path) : m_path(path) {}

tcXmlData::~tcXmlData() = default;

// The base writes nothing and succeeds, so write() on a class that does not override it passes
// empty text to tcSafeFile.
int tcXmlData::writeBody(QTextStream &)
{
    return 0;
}

// The whole body is rendered in memory before the file is touched. A non-zero writeBody() result
// is returned as is and leaves the file on disk unchanged.
int tcXmlData::write()
{
    tcLogMessage(LogData, LogInfo, "Flushing database: %s\n", local(m_path).constData());
    if (m_path.isEmpty()) {
        return -1;
    }
    QByteArray text;
    int result;
    {
        QTextStream out(&text, QIODevice::WriteOnly);
        result = writeBody(out);
        out.flush();
    }
    if (result != 0) {
        return result;
    }
    QString error;
    if (tcSafeFile::writeFile(m_path, text, tcSafeFile::DefaultPermissions, &error) != 0) {
        tcLogMessage(LogData, LogError, "Error creating config file %s\n", local(m_path).constData());
        tcLogMessage(LogData, LogError, "%s\n", local(error).constData());
        return -1;
    }
    return 0;
}

// Clears before parsing so a read starts from empty data, and clears again when parsing fails so a
// half-read document is not kept. loaded() runs only after a successful parse. An empty path
// returns -1 after the first clear.
int tcXmlData::read()
{
    tcLogMessage(LogData, LogInfo, "Reading file: %s\n", local(m_path).constData());
    clear();
    if (m_path.isEmpty()) {
        return -1;
    }
    const int result = parse(m_path);
    if (result == -1) {
        clear();
    } else {
        loaded();
    }
    return result;
}

// QFile::remove also fails when the file does not exist, which gives -1 here.
int tcXmlData::remove()
{
    return QFile::remove(m_path) ? 0 : -1;
}

// Returns 0 without writing when nothing is marked dirty; otherwise returns the result of write().
int tcXmlData::flush()
{
    if (!m_dirty) {
        return 0;
    }
    m_dirty = false;
    const int result = write();
    if (result != 0) {
        // Keep the changes marked so that a later flush tries again.
        m_dirty = true;
    }
    return result;
}

// Opens through tcOpenRegularFile with the single-file size limit. Ownership of the returned
// device passes to the caller, and readLoop() hands it back to close(), which deletes it.
QIODevice *tcXmlData::open(const QString &path)
{
    QString error;
    std::unique_ptr<QFile> file = tcOpenRegularFile(path, MaxFileSize, &error);
    if (!file) {
        tcLogMessage(LogData, LogError, "Error %s reading: %s", local(error).constData(),
                     local(path).constData());
        return nullptr;
    }
    return file.release();
}

qint64 tcXmlData::readBlock(char *buffer, qint64 length, QIODevice *file)
{
    return file->read(buffer, length);
}

bool tcXmlData::atEnd(QIODevice *file)
{
    return file->atEnd();
}

// Only QFile devices can report a read error here; any other device is treated as never failing.
bool tcXmlData::failed(QIODevice *file)
{
    auto *qfile = qobject_cast<QFile *>(file);
    return qfile && qfile->error() != QFileDevice::NoError;
}

void tcXmlData::close(QIODevice *file)
{
    delete file;
}

void tcXmlData::clear() {}

void tcXmlData::loaded() {}

// Returns 0 when no parse is running, since m_parser is set only while readLoop() runs.
int tcXmlData::currentLine() const
{
    return m_parser ? int(XML_GetCurrentLineNumber(m_parser)) : 0;
}

// The flag is checked by startElement(), endElement(), externalEntity() and readLoop(). Stopping
// the current parser therefore also unwinds every including file: each externalEntity() returns an
// error, and each outer readLoop() breaks on it.
void tcXmlData::abortParse()
{
    m_aborted = true;
    if (m_parser) {
        XML_StopParser(m_parser, XML_FALSE);
    }
}

// Step ends lie every BlockSize bytes of the current file, and each one at or before offset is
// judged with the depth as it is now. Example: with next at 1000, passSteps(2500) checks the ends
// at 1000 and 2000 and leaves next at 3000. Does nothing outside readLoop().
void tcXmlData::passSteps(qint64 offset)
{
    if (!m_steps) {
        return;
    }
    while (m_steps->next <= offset) {
        if (m_depth > MaxDepth) {
            m_steps->exceeded = true;
        }
        m_steps->next += BlockSize;
    }
}

void tcXmlData::passEventSteps()
{
    // Step ends inside the token of this event come before it: the token was not yet complete
    // there, so the nesting before the event counts.
    if (m_parser) {
        // Byte index plus byte count is the offset just past the event's token. For example, a
        // 10-byte start tag at 995 gives 1005, so passSteps(1004) judges the step end at 1000
        // before the depth rises.
        const qint64 end =
            qint64(XML_GetCurrentByteIndex(m_parser)) + XML_GetCurrentByteCount(m_parser);
        passSteps(end - 1);
        if (m_steps && m_steps->exceeded) {
            // Stopping makes XML_ParseBuffer fail. readLoop() then finds steps.exceeded and
            // reports a nesting error instead of a parse error.
            XML_StopParser(m_parser, XML_FALSE);
        }
    }
}

// Level 0 stands for the document itself with state 0, so top-level elements are looked up under
// the table's state 0. All deeper levels start as ignored.
void tcXmlData::resetLevels()
{
    m_depth = 0;
    m_includeDepth = 0;
    m_includeCount = 0;
    m_totalRead = 0;
    m_aborted = false;
    m_openFiles.clear();
    m_levels[0] = Level{0, nullptr};
    for (int i = 1; i <= MaxDepth; ++i) {
        m_levels[i] = Level{};
    }
}

// m_directory and m_root both come from the top document's folder, and includes are resolved
// against m_directory, also inside included files. The document itself goes on m_openFiles first,
// so an include of it is seen as a loop. Returns 0 on success and -1 on any failure.
int tcXmlData::parse(const QString &path)
{
    m_directory = QFileInfo(path).absolutePath();
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        tcLogMessage(LogData, LogError, "Couldn't allocate memory for %s XML parser\n",
                     local(path).constData());
        return -1;
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &tcXmlData::onStart, &tcXmlData::onEnd);
    XML_SetExternalEntityRefHandler(parser, &tcXmlData::onExternalEntity);
    resetLevels();
    m_root = m_directory;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    m_openFiles.append(canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical);
    const bool ok = readLoop(parser, path);
    XML_ParserFree(parser);
    // Cleared after the free so that currentLine() and abortParse() never use the freed parser.
    m_parser = nullptr;
    return ok ? 0 : -1;
}

// Reads one file into parser, which is either the top parser or an include's sub-parser. The
// current parser and Steps are saved and restored around the loop because externalEntity() calls
// this again from inside XML_ParseBuffer. After it returns, the outer file's events must see their
// own parser and steps. Returns true only when the whole file parsed without breaking the nesting
// rule.
bool tcXmlData::readLoop(XML_Parser parser, const QString &path)
{
    const QByteArray localPath = local(path);
    QIODevice *file = open(path);
    if (!file) {
        tcLogMessage(LogData, LogError, "Failed to open file: %s\n", localPath.constData());
        tcLogMessage(LogData, LogInfo, "Leaving file: %s - %s\n", localPath.constData(), "FAILURE");
        return false;
    }
    XML_Parser outer = m_parser;
    Steps *outerSteps = m_steps;
    Steps steps;
    m_parser = parser;
    m_steps = &steps;
    bool ok = false;
    qint64 offset = 0;
    // Block sizes double from 64 KiB up to 8 MiB (64, 128, 256 KiB and so on), so a small file
    // takes one read and a large one takes few.
    int readSize = FirstReadSize;
    const auto nestingExceeded = [&]() {
        tcLogMessage(LogData, LogError, "XML nesting exceeded max depth at line %d of the xml file: %s\n",
                     int(XML_GetCurrentLineNumber(parser)), localPath.constData());
    };
    for (;;) {
        void *buffer = XML_GetBuffer(parser, readSize);
        if (!buffer) {
            tcLogMessage(LogData, LogError,
                         "XML memory allocation error at line %d:%s of the xml file: %s\n",
                         int(XML_GetCurrentLineNumber(parser)),
                         XML_ErrorString(XML_GetErrorCode(parser)), localPath.constData());
            break;
        }
        const qint64 count = readBlock(static_cast<char *>(buffer), readSize, file);
        if (count < 0 || failed(file)) {
            tcLogMessage(LogData, LogError, "XML file read error: %s\n", localPath.constData());
            break;
        }
        // offset counts this file only, while m_totalRead counts the document with all its
        // includes. Both limits are checked before the block is parsed, so a block that passes
        // them never reaches expat.
        offset += count;
        m_totalRead += count;
        if (offset > MaxFileSize || m_totalRead > MaxTotalSize) {
            tcLogMessage(LogData, LogError, "XML file too large (more than %lld bytes): %s\n",
                         static_cast<long long>(offset > MaxFileSize ? MaxFileSize : MaxTotalSize),
                         localPath.constData());
            abortParse();
            break;
        }
        const bool final = atEnd(file);
        if (XML_ParseBuffer(parser, int(count), final) == XML_STATUS_ERROR) {
            // An aborted read ends here without a parse-error message.
            if (m_aborted) {
                break;
            }
            // The nesting rule is applied up to where parsing stopped, so a stop raised by
            // passEventSteps() is reported as nesting, not as a parse error.
            passSteps(XML_GetCurrentByteIndex(parser));
            if (steps.exceeded) {
                nestingExceeded();
                break;
            }
            const int line = int(XML_GetCurrentLineNumber(parser));
            const char *error = XML_ErrorString(XML_GetErrorCode(parser));
            tcLogMessage(LogData, LogError, "Parse error at line %d:%s of the xml file: %s\n", line,
                         error, localPath.constData());
            qCWarning(tcLogCategory(LogData)).noquote() << QStringLiteral("Parse error at line %1:%2 of the xml file: %3\n")
                                      .arg(line)
                                      .arg(QString::fromLatin1(error), path);
            break;
        }
        // Step ends left in this block are judged at the depth after its last complete event. At
        // the end of the file, the last partial step has no end, so the depth is checked once more
        // directly.
        passSteps(offset);
        if (steps.exceeded || (final && m_depth > MaxDepth)) {
            nestingExceeded();
            break;
        }
        if (final) {
            ok = true;
            break;
        }
        readSize = int(qMin<qint64>(qint64(readSize) * 2, LargestReadSize));
    }
    close(file);
    m_parser = outer;
    m_steps = outerSteps;
    tcLogMessage(LogData, LogInfo, "Leaving file: %s - %s\n", localPath.constData(),
                 ok ? "SUCCESS" : "FAILURE");
    return ok;
}

// The nesting rule is applied before the depth changes. Depth rises on every start tag, even
// ignored or aborted ones, so endElement() always lowers it in step.
void tcXmlData::startElement(const char *name, const char **attributes)
{
    passEventSteps();
    ++m_depth;
    if (m_aborted || (m_steps && m_steps->exceeded)) {
        return;
    }
    const StateEntry *table = stateTable();
    // Elements deeper than MaxDepth get no Level, and their contents are not handled.
    if (m_depth > MaxDepth || !table) {
        return;
    }
    Level &current = m_levels[m_depth];
    const int parentState = m_levels[m_depth - 1].state;
    const StateEntry *state = nullptr;
    for (const StateEntry *s = table; s->id != -1; ++s) {
        if (s->id == parentState) {
            state = s;
            break;
        }
    }
    const ElementEntry *element = nullptr;
    // The parent's state picks the table entry. An ignored parent (-1) never matches, so
    // everything inside an ignored element is ignored too, and an unknown element name marks its
    // own level as ignored.
    if (state && state->elements && parentState != -1) {
        for (const ElementEntry *e = state->elements; e->name; ++e) {
            if (std::strcmp(e->name, name) == 0) {
                element = e;
                break;
            }
        }
    }
    if (!element) {
        current = Level{};
        return;
    }
    // State 1 and no object are the defaults. The start action may replace them through level(),
    // as sameObject() and reject() do.
    current = Level{1, nullptr};
    if (element->start) {
        element->start(this, name, attributes);
    }
    if (!element->attributes || m_aborted) {
        return;
    }
    // Attributes are applied in the table's order, not the document's, and each table entry is
    // matched against every attribute the element carries. A setter that sets the level's state to
    // -1 stops the remaining attributes.
    for (const AttributeEntry *a = element->attributes; a->name; ++a) {
        if (m_levels[m_depth].state == -1) {
            break;
        }
        for (const char **attr = attributes; attr && attr[0]; attr += 2) {
            if (std::strcmp(attr[0], a->name) == 0 && a->setter) {
                a->setter(this, attr[1], a->selector);
            }
        }
    }
}

// The end action of the element's state runs before its level is reset. An ignored element has
// state -1, which is also the table's end marker, so it never finds an end action. Depth is
// lowered in every case, matching startElement().
void tcXmlData::endElement()
{
    passEventSteps();
    if (m_depth <= MaxDepth && m_depth >= 0 && !m_aborted) {
        const StateEntry *table = stateTable();
        const int state = m_levels[m_depth].state;
        if (table) {
            for (const StateEntry *s = table; s->id != -1; ++s) {
                if (s->id == state) {
                    if (s->end) {
                        s->end(this);
                    }
                    break;
                }
            }
        }
        m_levels[m_depth] = Level{};
    }
    --m_depth;
}

// An entity without a system id is ignored. Returning XML_STATUS_OK for a skipped include lets the
// including document go on, while XML_STATUS_ERROR stops it.
int tcXmlData::externalEntity(XML_Parser parser, const char *context, const char *,
                              const char *systemId)
{
    if (!systemId) {
        return XML_STATUS_OK;
    }
    const QString resolved = QDir(m_directory).absoluteFilePath(QString::fromLocal8Bit(systemId));
    if (m_aborted) {
        return XML_STATUS_ERROR;
    }
    if (m_includeDepth >= MaxIncludeDepth) {
        tcLogMessage(LogData, LogError, "XML include nesting too deep: %s\n",
                     local(resolved).constData());
        return XML_STATUS_OK;
    }
    // Included files come from the document's own folder, by any route of links; anything
    // else (absolute paths, "..", devices) is not read.
    const QString canonical = QFileInfo(resolved).canonicalFilePath();
    // An empty canonical path means the file could not be resolved. The folder check is then
    // skipped, and the open in readLoop() fails and is logged.
    if (!canonical.isEmpty() && !tcIsInsideFolder(canonical, m_root)) {
        tcLogMessage(LogData, LogError, "XML include outside the document's folder: %s\n",
                     local(resolved).constData());
        return XML_STATUS_OK;
    }
    // A file that is already being read would include itself again; it is skipped.
    const QString known = canonical.isEmpty() ? QFileInfo(resolved).absoluteFilePath() : canonical;
    if (m_openFiles.contains(known)) {
        tcLogMessage(LogData, LogError, "XML include loop: %s\n", local(resolved).constData());
        return XML_STATUS_OK;
    }
    // The count rises before the sub-parser is created, so includes that fail to start still
    // count.
    if (++m_includeCount > MaxIncludes) {
        tcLogMessage(LogData, LogError, "XML include limit exceeded: %s\n", local(resolved).constData());
        return XML_STATUS_OK;
    }
    XML_Parser sub = XML_ExternalEntityParserCreate(parser, context, nullptr);
    if (!sub) {
        tcLogMessage(LogData, LogError, "Couldn't allocate memory for XML parser\n");
        return XML_STATUS_ERROR;
    }
    ++m_includeDepth;
    m_openFiles.append(known);
    const int depthBefore = m_depth;
    // The result is not used: an include that fails to read is logged but fails the including
    // document only if it aborted the parse.
    readLoop(sub, canonical.isEmpty() ? resolved : canonical);
    // An included file that breaks off leaves its open elements behind; they are closed here so
    // that the including document goes on at its own level.
    while (m_depth > depthBefore) {
        endElement();
    }
    m_openFiles.removeLast();
    --m_includeDepth;
    XML_ParserFree(sub);
    return m_aborted ? XML_STATUS_ERROR : XML_STATUS_OK;
}

void tcXmlData::onStart(void *user, const char *name, const char **attributes)
{
    static_cast<tcXmlData *>(user)->startElement(name, attributes);
}

void tcXmlData::onEnd(void *user, const char *)
{
    static_cast<tcXmlData *>(user)->endElement();
}

int tcXmlData::onExternalEntity(XML_Parser parser, const char *context, const char *base,
                                const char *systemId, const char *)
{
    auto *self = static_cast<tcXmlData *>(XML_GetUserData(parser));
    return self->externalEntity(parser, context, base, systemId);
}

void tcXmlData::sameObject(tcXmlData *reader, const char *, const char **)
{
    reader->level() = Level{2, reader->parentLevel().object};
}

void tcXmlData::reject(tcXmlData *reader, const char *, const char **)
{
    reader->level() = Level{};
}
