#pragma once

#include "tcString.h"

#include <QString>
#include <QStringList>

class QIODevice;
class QTextStream;
typedef struct XML_ParserStruct *XML_Parser;

// Reader for XML data files driven by a table of states, elements and attribute setters that
// each subclass supplies. Included files (external entities) are read by sub-parsers that share
// the level stack, so an included file continues the document where it is referenced.
class tcXmlData
{
public:
    static constexpr int MaxDepth = 9;
    // The nesting rule is kept per 1000 bytes of each file: a read fails when more than MaxDepth
    // elements are open where such a step ends. The file itself is read in larger blocks, since
    // the parser scans an unfinished token again on every block it is given.
    static constexpr int BlockSize = 1000;
    static constexpr int FirstReadSize = 64 * 1024;
    static constexpr int LargestReadSize = 8 * 1024 * 1024;
    // Size limits of one file and of a document with all its included files.
    static constexpr qint64 MaxFileSize = 32LL * 1024 * 1024;
    static constexpr qint64 MaxTotalSize = 64LL * 1024 * 1024;
    static constexpr int MaxIncludeDepth = 8;
    // Included files read by one parse in all; a file that includes others several times over
    // would otherwise multiply the reading without bound.
    static constexpr int MaxIncludes = 64;

    // Table records. Actions are plain functions that receive the reader; subclasses cast it.
    using StartAction = void (*)(tcXmlData *reader, const char *name, const char **attributes);
    using Setter = void (*)(tcXmlData *reader, const char *value, int selector);
    using EndAction = void (*)(tcXmlData *reader);

    struct AttributeEntry
    {
        const char *name; // nullptr ends the table
        int selector;
        Setter setter;
    };
    struct ElementEntry
    {
        const char *name; // nullptr ends the list
        const AttributeEntry *attributes;
        StartAction start;
    };
    struct StateEntry
    {
        int id; // -1 ends the table
        const ElementEntry *elements;
        EndAction end;
    };

    struct Level
    {
        int state = -1; // -1: ignore this element and everything inside it
        void *object = nullptr;
    };

    tcXmlData() = default;
    explicit tcXmlData(const QString &path);
    tcXmlData(const tcXmlData &) = delete;
    tcXmlData &operator=(const tcXmlData &) = delete;
    virtual ~tcXmlData();

    virtual int writeBody(QTextStream &out);
    virtual int write();
    virtual int read();
    virtual int remove();
    virtual int flush();
    virtual QIODevice *open(const QString &path);
    virtual qint64 readBlock(char *buffer, qint64 length, QIODevice *file);
    virtual bool atEnd(QIODevice *file);
    virtual bool failed(QIODevice *file);
    virtual void close(QIODevice *file);
    virtual void clear();
    virtual void loaded();
    virtual const StateEntry *stateTable() const = 0;
    virtual int parse(const QString &path);

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const QString &directory() const { return m_directory; }
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty = true) { m_dirty = dirty; }

    // Level stack access for actions and setters.
    int depth() const { return m_depth; }
    Level &level() { return m_levels[levelIndex(m_depth)]; }
    Level &parentLevel() { return m_levels[levelIndex(m_depth - 1)]; }
    Level &levelAt(int depth) { return m_levels[levelIndex(depth)]; }
    // Line of the element being handled (for messages).
    int currentLine() const;
    // Ends the read in progress, included files and all; the read then fails. For limits that a
    // document must not pass.
    void abortParse();
    bool parseAborted() const { return m_aborted; }

    // Stock start actions for child elements that only configure their parent.
    static void sameObject(tcXmlData *reader, const char *name, const char **attributes);
    static void reject(tcXmlData *reader, const char *name, const char **attributes);

private:
    static int levelIndex(int depth)
    {
        return depth < 0 ? 0 : (depth > MaxDepth ? MaxDepth : depth);
    }
    bool readLoop(XML_Parser parser, const QString &path);
    void resetLevels();
    // Applies the nesting rule to the steps of the file being read that end at or before offset.
    void passSteps(qint64 offset);
    void passEventSteps();
    void startElement(const char *name, const char **attributes);
    void endElement();
    int externalEntity(XML_Parser parser, const char *context, const char *base,
                       const char *systemId);

    static void onStart(void *user, const char *name, const char **attributes);
    static void onEnd(void *user, const char *name);
    static int onExternalEntity(XML_Parser parser, const char *context, const char *base,
                                const char *systemId, const char *publicId);

    QString m_path;
    QString m_directory;
    bool m_dirty = false;
    XML_Parser m_parser = nullptr;
    int m_depth = 0;
    int m_includeDepth = 0;
    int m_includeCount = 0;
    QStringList m_openFiles; // the document and the included files being read, innermost last
    QString m_root;          // folder that included files must lie in
    qint64 m_totalRead = 0;
    bool m_aborted = false;
    // Nesting rule of the file being read: the next step end to look at, and whether one was
    // passed with too many elements open.
    struct Steps
    {
        qint64 next = BlockSize;
        bool exceeded = false;
    };
    Steps *m_steps = nullptr;
    Level m_levels[MaxDepth + 1];
};
