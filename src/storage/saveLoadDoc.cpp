#include "storage/saveLoadDoc.h"

#include "config/PathText.h"
#include "config/SaveTarget.h"
#include "results/HeldPath.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSysInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace brx {

namespace {

constexpr char Magic[] = "pair2gon3.0";
constexpr qsizetype MagicSize = sizeof(Magic) - 1; // 11
constexpr char ContentHeader[] = "pair2Gon3.0 Content";
constexpr qsizetype ContentHeaderSize = sizeof(ContentHeader) - 1; // 19
constexpr qsizetype NameFieldSize = 30;
constexpr qsizetype SectionHeaderSize = NameFieldSize + 8;
constexpr quint8 MarkChecked = 2;
// The layout of the identity section written after the history.
constexpr qint32 IdentityVersion = 1;

// The search section holds criteria, folders and statistics: a few kilobytes.
// A larger one is not ours, and reading it whole could exhaust memory.
constexpr qint64 MaxSearchSectionSize = 64 * 1024 * 1024;

constexpr bool littleEndianHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

// The smallest row record of a mode: path count, size, date, mark, group id,
// and the tail's fixed fields.
qint64 minRowSize(quint8 mode)
{
    const qint64 base = 4 + 8 + 4 + 1 + 4;
    if (mode == smMp3)
        return base + 3 * 4 + 4 + 4;
    if (mode == smPicture)
        return base + 4 + 4;
    return base;
}

// ---------------------------------------------------------------- writing

// Writes the container through a buffer into a QSaveFile; a section's size is
// patched into its header once its body is written.
class TSessionWriter
{
public:
    explicit TSessionWriter(const QString &path)
        : m_file(path)
    {
        m_buffer.reserve(BufferSize);
    }

    bool open() { return m_file.open(QIODevice::WriteOnly); }

    void bytes(const char *data, qsizetype size)
    {
        m_buffer.append(data, size);
        if (m_buffer.size() >= BufferSize)
            flushBuffer();
    }
    void u8(quint8 v) { bytes(reinterpret_cast<const char *>(&v), 1); }
    void i32(qint32 v)
    {
        const qint32 le = qToLittleEndian(v);
        bytes(reinterpret_cast<const char *>(&le), 4);
    }
    void i64(qint64 v)
    {
        const qint64 le = qToLittleEndian(v);
        bytes(reinterpret_cast<const char *>(&le), 8);
    }
    // A counted wide string.
    void text(const QString &s)
    {
        i32(qint32(s.size()));
        if constexpr (littleEndianHost) {
            bytes(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
        } else {
            for (const QChar c : s) {
                const quint16 le = qToLittleEndian(c.unicode());
                bytes(reinterpret_cast<const char *>(&le), 2);
            }
        }
    }

    // A counted string of bytes.
    void rawText(const QByteArray &s)
    {
        i32(qint32(s.size()));
        bytes(s.constData(), s.size());
    }
    void identity(const TRowIdentity &id)
    {
        i64(qint64(id.Device));
        i64(qint64(id.Inode));
        i64(id.ModifyNs);
        i64(id.ChangeNs);
    }

    // Writes the header with a zero size; returns where the header starts.
    qint64 beginSection(const char *name)
    {
        const qint64 start = position();
        char field[NameFieldSize] = {};
        std::strncpy(field, name, NameFieldSize - 1);
        bytes(field, NameFieldSize);
        i64(0);
        return start;
    }

    void endSection(qint64 start)
    {
        const qint64 end = position();
        const qint64 size = qToLittleEndian(end - start - SectionHeaderSize);
        const qint64 at = start + NameFieldSize;
        if (at >= m_flushed) {
            std::memcpy(m_buffer.data() + (at - m_flushed), &size, 8);
            return;
        }
        flushBuffer();
        if (!m_ok)
            return;
        m_ok = m_file.seek(at) && m_file.write(reinterpret_cast<const char *>(&size), 8) == 8
            && m_file.seek(end);
    }

    // Commits the file when every write went through; otherwise the old file
    // stays as it was and the temporary file is removed.
    bool finish(QString *errorText)
    {
        flushBuffer();
        // Qt 6.4's commit() may report success after a short write: check first.
        if (m_ok)
            m_ok = m_file.flush() && m_file.error() == QFileDevice::NoError;
        if (m_ok)
            m_ok = m_file.commit();
        else
            m_file.cancelWriting();
        if (!m_ok && errorText)
            *errorText = reason();
        return m_ok;
    }

    QString reason() const
    {
        const QString why = m_file.errorString();
        return m_file.fileName() + QLatin1String(": ")
            + (why.isEmpty() || m_file.error() == QFileDevice::NoError
                    ? QStringLiteral("Error in writing data")
                    : why);
    }

private:
    static constexpr qsizetype BufferSize = 1 << 20;

    qint64 position() const { return m_flushed + m_buffer.size(); }

    void flushBuffer()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_ok)
            m_ok = m_file.write(m_buffer) == m_buffer.size();
        m_flushed += m_buffer.size();
        m_buffer.clear();
    }

    QSaveFile m_file;
    QByteArray m_buffer;
    qint64 m_flushed = 0;
    bool m_ok = true;
};

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Element text that reads back the same: a carriage return goes out as a
// character reference (a parser turns a raw one into a line feed), and a
// character XML cannot hold (a control character in a file name) becomes
// U+FFFD, so one odd name cannot make the whole document unreadable.
void writeTextElement(QXmlStreamWriter &xml, const QString &name, const QString &value)
{
    xml.writeStartElement(name);
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            xml.writeCharacters(run);
        run.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            run += c;
            run += value.at(++i);
        } else if (c == QLatin1Char('\r')) {
            flush();
            xml.writeEntityReference(QStringLiteral("#13"));
        } else if (c.isSurrogate() || !isXmlChar(c.unicode())) {
            run += QChar(QChar::ReplacementCharacter);
        } else {
            run += c;
        }
    }
    flush();
    xml.writeEndElement();
}

QString flagText(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

// The general form with at most 15 significant digits and the locale's
// decimal separator; digits and exponent stay ASCII.
QString realText(double v, const QLocale &locale)
{
    QString text = QString::number(v, 'g', 15);
    const QString separator = locale.decimalPoint();
    if (separator != QLatin1String("."))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

QByteArray buildSearchDocument(const TSessionData &session, const QLocale &locale)
{
    const TSearchCriteria &c = session.Criteria;
    const TInfo &info = session.Info;
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("pr2g_3_file"));
    xml.writeStartElement(QStringLiteral("search"));

    xml.writeStartElement(QStringLiteral("parameter"));
    const auto flag
        = [&](const char *name, bool v) { writeTextElement(xml, QLatin1String(name), flagText(v)); };
    const auto integer
        = [&](const char *name, qint64 v) { writeTextElement(xml, QLatin1String(name), QString::number(v)); };
    const auto real = [&](const char *name, double v) {
        writeTextElement(xml, QLatin1String(name), realText(v, locale));
    };
    flag("isSearchFinish", c.isSearchFinish);
    integer("minfilesize", c.minfilesize);
    integer("maxfilesize", c.maxfilesize);
    real("minfiledate", c.minfiledate);
    real("maxfiledate", c.maxfiledate);
    flag("issearchhidden", c.issearchhidden);
    flag("issearchreadonly", c.issearchreadonly);
    flag("isSearchSystem", c.isSearchSystem);
    flag("isExcludeSysFolder", c.isExcludeSysFolder);
    flag("isSkipZeroFile", c.isSkipZeroFile);
    flag("isCompareFilename", c.isCompareFilename);
    flag("isCompareFileExt", c.isCompareFileExt);
    flag("isCompareFileDate", c.isCompareFileDate);
    flag("isCompareFileContent", c.isCompareFileContent);
    flag("isCompareFileSize", c.isCompareFileSize);
    flag("isCompareArtist", c.isCompareArtist);
    flag("isCompareTitle", c.isCompareTitle);
    flag("isCompareAlbum", c.isCompareAlbum);
    flag("isImmediateSearch", c.isImmediateSearch);
    integer("searchMode", c.searchMode);
    integer("picSim", c.picSim);
    real("fnSim", c.fnSim);
    real("artistSim", c.artistSim);
    real("titleSim", c.titleSim);
    real("albumSim", c.albumSim);
    flag("isComparePic", c.isComparePic);
    flag("isComparePicDim", c.isComparePicDim);
    xml.writeEndElement(); // parameter

    xml.writeStartElement(QStringLiteral("folder"));
    for (const QString &folder : session.Folders) {
        xml.writeStartElement(QStringLiteral("item"));
        writeTextElement(xml, QStringLiteral("folder"), folder);
        writeTextElement(xml, QStringLiteral("filetype"), session.FileType);
        writeTextElement(xml, QStringLiteral("issearchallfile"), flagText(session.IsSearchAllFile));
        xml.writeEndElement();
    }
    xml.writeEndElement(); // folder

    xml.writeStartElement(QStringLiteral("protectedfolder"));
    for (const QString &folder : session.ProtectedFolders) {
        xml.writeStartElement(QStringLiteral("item"));
        writeTextElement(xml, QStringLiteral("folder"), folder);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // protectedfolder
    xml.writeEndElement(); // search

    xml.writeStartElement(QStringLiteral("result"));
    integer("DeletedFile", info.DeletedFile);
    integer("DeletedSpace", info.DeletedSpace);
    integer("MovedFile", info.MovedFile);
    integer("MovedSpace", info.MovedSpace);
    integer("SrcTotalFile", info.SrcTotalFile);
    integer("SrcTotalSpace", info.SrcTotalSpace);
    integer("SrcTotalGroup", info.SrcTotalGroup);
    integer("SrcResTotalFile", info.SrcResTotalFile);
    integer("SrcResTotalSpace", info.SrcResTotalSpace);
    integer("SrcResWastedSpace", info.SrcResWastedSpace);
    integer("SrcResBiggestFileSize", info.SrcResBiggestFileSize);
    integer("SrcResSmallesFileSize", info.SrcResSmallesFileSize);
    real("SrcStartTime", info.SrcStartTime);
    real("SrcFinishTime", info.SrcFinishTime);
    xml.writeEndElement(); // result

    xml.writeEndElement(); // pr2g_3_file
    xml.writeEndDocument();
    return out;
}

// ---------------------------------------------------------------- reading

// Reads the file through a buffer and never past the length it had when it
// was opened, so every count can be checked against what is left.
class TSessionReader
{
public:
    explicit TSessionReader(QFile &file)
        : m_file(file)
        , m_size(file.size())
    {
    }

    qint64 remaining() const { return m_size - m_pos; }

    bool bytes(char *out, qint64 size)
    {
        if (size < 0 || size > remaining())
            return false;
        while (size > 0) {
            if (m_bufPos == m_buffer.size() && !refill())
                return false;
            const qint64 n = std::min<qint64>(size, m_buffer.size() - m_bufPos);
            std::memcpy(out, m_buffer.constData() + m_bufPos, size_t(n));
            m_bufPos += n;
            m_pos += n;
            out += n;
            size -= n;
        }
        return true;
    }
    bool u8(quint8 &v) { return bytes(reinterpret_cast<char *>(&v), 1); }
    bool i32(qint32 &v)
    {
        if (!bytes(reinterpret_cast<char *>(&v), 4))
            return false;
        v = qFromLittleEndian(v);
        return true;
    }
    bool u32(quint32 &v)
    {
        if (!bytes(reinterpret_cast<char *>(&v), 4))
            return false;
        v = qFromLittleEndian(v);
        return true;
    }
    bool i64(qint64 &v)
    {
        if (!bytes(reinterpret_cast<char *>(&v), 8))
            return false;
        v = qFromLittleEndian(v);
        return true;
    }
    // A counted wide string; a count the rest of the file cannot hold fails
    // before anything is allocated.
    bool text(QString &s)
    {
        qint32 count = 0;
        if (!i32(count) || count < 0 || qint64(count) * 2 > remaining())
            return false;
        if (count == 0) {
            s.clear();
            return true;
        }
        s = QString(count, Qt::Uninitialized);
        if (!bytes(reinterpret_cast<char *>(s.data()), qint64(count) * 2))
            return false;
        if constexpr (!littleEndianHost)
            for (QChar &c : s)
                c = QChar(qFromLittleEndian(c.unicode()));
        return true;
    }
    // A section header; the name is not checked, the size is returned.
    bool sectionHeader(qint64 &size)
    {
        char name[NameFieldSize];
        return bytes(name, NameFieldSize) && i64(size);
    }
    // An 8-byte count whose low 32 bits are the signed count; a negative one
    // counts nothing. Fails when that many records of at least recordSize
    // bytes cannot follow.
    bool count(qint32 &n, qint64 recordSize)
    {
        qint64 wide = 0;
        if (!i64(wide))
            return false;
        n = std::max<qint32>(0, qint32(quint32(quint64(wide))));
        return qint64(n) <= remaining() / recordSize;
    }
    // An 8-byte count that is a 32-bit count sign-extended; fails on any
    // other value, on a negative count and when that many records of at least
    // recordSize bytes cannot follow.
    bool exactCount(qint32 &n, qint64 recordSize)
    {
        qint64 wide = 0;
        if (!i64(wide) || wide < 0 || wide > std::numeric_limits<qint32>::max())
            return false;
        n = qint32(wide);
        return qint64(n) <= remaining() / recordSize;
    }

private:
    bool refill()
    {
        const qint64 want = std::min<qint64>(BufferSize, remaining());
        m_buffer.resize(qsizetype(want));
        m_bufPos = 0;
        qint64 got = 0;
        while (got < want) {
            const qint64 n = m_file.read(m_buffer.data() + got, want - got);
            if (n <= 0)
                break;
            got += n;
        }
        m_buffer.resize(qsizetype(got));
        return got > 0;
    }

    static constexpr qint64 BufferSize = 1 << 20;

    QFile &m_file;
    const qint64 m_size;
    qint64 m_pos = 0;
    QByteArray m_buffer;
    qsizetype m_bufPos = 0;
};

// What the search section holds, collected in full before any of it is
// applied, so a document that turns out broken changes nothing.
struct TSearchDocument
{
    QHash<QString, QString> parameters; // first element of each name
    QStringList folders;
    bool hasFolderItem = false;
    std::optional<QString> fileType; // as the last item that had one left it
    std::optional<QString> searchAllFile;
    QStringList protectedFolders;
    QHash<QString, QString> statistics;
};

// The text of every child element of the current element, first of each name.
void readTextChildren(QXmlStreamReader &xml, QHash<QString, QString> &values)
{
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (!values.contains(name))
            values.insert(name, text);
    }
}

void readItems(QXmlStreamReader &xml, TSearchDocument &doc, bool protectedList)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("item")) {
            xml.skipCurrentElement();
            continue;
        }
        QHash<QString, QString> item;
        readTextChildren(xml, item);
        const QString folder = item.value(QStringLiteral("folder"));
        if (protectedList) {
            doc.protectedFolders += folder;
            continue;
        }
        doc.hasFolderItem = true;
        doc.folders += folder;
        if (const auto it = item.constFind(QStringLiteral("filetype")); it != item.cend())
            doc.fileType = *it;
        if (const auto it = item.constFind(QStringLiteral("issearchallfile")); it != item.cend())
            doc.searchAllFile = *it;
    }
}

void readSearch(QXmlStreamReader &xml, TSearchDocument &doc)
{
    bool parameter = false, folder = false, protectedFolder = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("parameter") && !parameter) {
            parameter = true;
            readTextChildren(xml, doc.parameters);
        } else if (xml.name() == QLatin1String("folder") && !folder) {
            folder = true;
            readItems(xml, doc, false);
        } else if (xml.name() == QLatin1String("protectedfolder") && !protectedFolder) {
            protectedFolder = true;
            readItems(xml, doc, true);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The document's elements nest at most this deep; the format needs five levels.
constexpr int MaxElementDepth = 32;

// True when data is one well-formed document whose elements nest no deeper
// than MaxElementDepth. Checked before the values are read, so a deeply
// nested document costs no more than its first levels.
bool wellFormedAndShallow(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > MaxElementDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return !xml.hasError();
}

bool parseSearchDocument(const QByteArray &data, TSearchDocument &doc)
{
    if (!wellFormedAndShallow(data))
        return false;
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("pr2g_3_file"))
        return false;
    bool search = false, result = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("search") && !search) {
            search = true;
            readSearch(xml, doc);
        } else if (xml.name() == QLatin1String("result") && !result) {
            result = true;
            readTextChildren(xml, doc.statistics);
        } else {
            xml.skipCurrentElement();
        }
    }
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    return !xml.hasError();
}

std::optional<qint64> toInteger(const QString *text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A real with the locale's decimal separator; a text with another separator
// does not convert.
std::optional<double> toReal(const QString *text, const QLocale &locale)
{
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    const QString separator = locale.decimalPoint();
    if (separator != QLatin1String(".")) {
        if (t.contains(QLatin1Char('.')))
            return std::nullopt;
        t.replace(separator, QStringLiteral("."));
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

const QString *find(const QHash<QString, QString> &values, const char *name)
{
    const auto it = values.constFind(QLatin1String(name));
    return it != values.cend() ? &*it : nullptr;
}

void readFlag(const QHash<QString, QString> &values, const char *name, bool &field)
{
    if (const auto v = toInteger(find(values, name)))
        field = *v != 0;
}

template <typename T> void readInteger(const QHash<QString, QString> &values, const char *name, T &field)
{
    const auto v = toInteger(find(values, name));
    if (!v)
        return;
    if constexpr (sizeof(T) == 4) {
        // 32-bit values are unsigned in the file; either reading of the bits is taken.
        if (*v < std::numeric_limits<qint32>::min() || *v > qint64(std::numeric_limits<quint32>::max()))
            return;
        field = T(quint32(*v));
    } else {
        field = T(*v);
    }
}

void readReal(const QHash<QString, QString> &values, const char *name, double &field, const QLocale &locale)
{
    if (const auto v = toReal(find(values, name), locale))
        field = *v;
}

void applySearchDocument(const TSearchDocument &doc, TSessionData &session, const QLocale &locale)
{
    TSearchCriteria &c = session.Criteria;
    const auto &p = doc.parameters;
    readFlag(p, "isSearchFinish", c.isSearchFinish);
    readInteger(p, "minfilesize", c.minfilesize);
    readInteger(p, "maxfilesize", c.maxfilesize);
    readReal(p, "minfiledate", c.minfiledate, locale);
    readReal(p, "maxfiledate", c.maxfiledate, locale);
    readFlag(p, "issearchhidden", c.issearchhidden);
    readFlag(p, "issearchreadonly", c.issearchreadonly);
    readFlag(p, "isSearchSystem", c.isSearchSystem);
    readFlag(p, "isExcludeSysFolder", c.isExcludeSysFolder);
    readFlag(p, "isSkipZeroFile", c.isSkipZeroFile);
    readFlag(p, "isCompareFilename", c.isCompareFilename);
    readFlag(p, "isCompareFileExt", c.isCompareFileExt);
    readFlag(p, "isCompareFileDate", c.isCompareFileDate);
    readFlag(p, "isCompareFileContent", c.isCompareFileContent);
    readFlag(p, "isCompareFileSize", c.isCompareFileSize);
    readFlag(p, "isCompareArtist", c.isCompareArtist);
    readFlag(p, "isCompareTitle", c.isCompareTitle);
    readFlag(p, "isCompareAlbum", c.isCompareAlbum);
    readFlag(p, "isImmediateSearch", c.isImmediateSearch);
    // A mode the program does not know would leave every later step without
    // a row layout: it does not convert.
    qint32 mode = -1;
    readInteger(p, "searchMode", mode);
    if (mode >= smTrueDuplicate && mode <= smSimilarName)
        c.searchMode = quint8(mode);
    readInteger(p, "picSim", c.picSim);
    readReal(p, "fnSim", c.fnSim, locale);
    readReal(p, "artistSim", c.artistSim, locale);
    readReal(p, "titleSim", c.titleSim, locale);
    readReal(p, "albumSim", c.albumSim, locale);
    readFlag(p, "isComparePic", c.isComparePic);
    readFlag(p, "isComparePicDim", c.isComparePicDim);

    // Every folder of the search, also one that is gone since: the rows found
    // in it are still rows of this search (the folder tree leaves it out).
    session.Folders.clear();
    for (const QString &folder : doc.folders)
        if (!folder.isEmpty())
            session.Folders += folder;
    session.IsSearchAllFile = false;
    session.FileType.clear();
    if (doc.hasFolderItem) {
        if (const auto all = toInteger(doc.searchAllFile ? &*doc.searchAllFile : nullptr))
            session.IsSearchAllFile = *all != 0;
        // The file types are taken only when not all supported types are searched.
        if (!session.IsSearchAllFile)
            session.FileType = doc.fileType.value_or(QString());
    }
    session.ProtectedFolders = doc.protectedFolders;

    TInfo &info = session.Info;
    const auto &s = doc.statistics;
    readInteger(s, "DeletedFile", info.DeletedFile);
    readInteger(s, "DeletedSpace", info.DeletedSpace);
    readInteger(s, "MovedFile", info.MovedFile);
    readInteger(s, "MovedSpace", info.MovedSpace);
    readInteger(s, "SrcTotalFile", info.SrcTotalFile);
    readInteger(s, "SrcTotalSpace", info.SrcTotalSpace);
    readInteger(s, "SrcTotalGroup", info.SrcTotalGroup);
    readInteger(s, "SrcResTotalFile", info.SrcResTotalFile);
    readInteger(s, "SrcResTotalSpace", info.SrcResTotalSpace);
    readInteger(s, "SrcResWastedSpace", info.SrcResWastedSpace);
    readInteger(s, "SrcResBiggestFileSize", info.SrcResBiggestFileSize);
    readInteger(s, "SrcResSmallesFileSize", info.SrcResSmallesFileSize);
    readReal(s, "SrcStartTime", info.SrcStartTime, locale);
    readReal(s, "SrcFinishTime", info.SrcFinishTime, locale);
}

// A DOS date-time that names a real moment; 0 and -1 (a file found
// missing when it was measured) stand for no date.
bool possibleDosDateTime(quint32 dos)
{
    if (dos == 0 || dos == 0xFFFFFFFFu)
        return true;
    const quint32 date = dos >> 16;
    const quint32 time = dos & 0xFFFF;
    const int hour = int(time >> 11);
    const int minute = int((time >> 5) & 0x3F);
    const int second = int(time & 0x1F) * 2;
    return QDate::isValid(int(date >> 9) + 1980, int((date >> 5) & 0x0F), int(date & 0x1F)) && hour < 24
        && minute < 60 && second < 60;
}

bool readRow(TSessionReader &in, quint8 mode, TResultNodeRec &row)
{
    quint8 mark = 0;
    if (!in.text(row.Path) || !in.i64(row.Size) || !in.u32(row.FileDate) || !in.u8(mark)
        || !in.i32(row.GroupId))
        return false;
    // -1 is the size of a file that could not be opened when it was measured.
    if (row.Size < -1 || !possibleDosDateTime(row.FileDate))
        return false;
    // Both checked states of the list control (normal and pressed) are a mark.
    row.States = (mark == MarkChecked || mark == MarkChecked + 1) ? rsChecked : 0;
    row.IconIndex = -1;
    if (mode == smMp3) {
        TResultTail &t = row.tail();
        return in.text(t.Artist) && in.text(t.Title) && in.text(t.Album) && in.i32(t.Bitrate)
            && in.i32(t.TrackLength);
    }
    if (mode == smPicture) {
        TResultTail &t = row.tail();
        return in.i32(t.PicHeight) && in.i32(t.PicWidth);
    }
    return true;
}

bool readRawText(TSessionReader &in, QByteArray &bytes)
{
    qint32 length = 0;
    if (!in.i32(length) || length < 0 || length > in.remaining())
        return false;
    bytes.resize(length);
    return in.bytes(bytes.data(), length);
}

bool readIdentityOf(TSessionReader &in, TRowIdentity &id)
{
    qint64 device = 0, inode = 0;
    if (!in.i64(device) || !in.i64(inode) || !in.i64(id.ModifyNs) || !in.i64(id.ChangeNs))
        return false;
    id.Device = quint64(device);
    id.Inode = quint64(inode);
    return true;
}

// The names of folders byte for byte, one per text of names; a count that
// does not match leaves the texts as they are.
bool readFolderBytes(TSessionReader &in, QStringList &names)
{
    qint32 count = 0;
    if (!in.exactCount(count, 4))
        return false;
    QStringList exact;
    for (qint32 i = 0; i < count; ++i) {
        QByteArray bytes;
        if (!readRawText(in, bytes))
            return false;
        exact << PathToText(bytes);
    }
    if (exact.size() == names.size())
        names = exact;
    return true;
}

// The identity section: what the search recorded of every row's file, the
// folders byte for byte and the moves undo can take back. Older readers stop
// before it.
bool readIdentity(TSessionReader &in, TSessionData &session)
{
    qint64 size = 0;
    qint32 version = 0;
    qint32 rowCount = 0;
    if (!in.sectionHeader(size) || size != in.remaining() || !in.i32(version) || version != IdentityVersion
        || !in.exactCount(rowCount, 32) || size_t(rowCount) != session.Rows.size())
        return false;
    for (TResultNodeRec &row : session.Rows)
        if (!readIdentityOf(in, row.Identity))
            return false;
    if (!readFolderBytes(in, session.Folders) || !readFolderBytes(in, session.ProtectedFolders))
        return false;
    qint32 moveCount = 0;
    if (!in.exactCount(moveCount, 4 * 3 + 8 * 5))
        return false;
    session.Moves.resize(size_t(moveCount));
    for (TMoveRecord &move : session.Moves)
        if (!in.text(move.Origin) || !in.text(move.Destination) || !in.text(move.Line) || !in.i64(move.Size)
            || !readIdentityOf(in, move.Identity))
            return false;
    return in.remaining() == 0;
}

bool readSession(QFile &file, TSessionData &session, const QLocale &locale)
{
    TSessionReader in(file);
    char magic[MagicSize];
    if (!in.bytes(magic, MagicSize) || std::memcmp(magic, Magic, MagicSize) != 0)
        return false;

    qint64 size = 0;
    if (!in.sectionHeader(size) || size < 0 || size > in.remaining() || size > MaxSearchSectionSize)
        return false;
    QByteArray xml(qsizetype(size), Qt::Uninitialized);
    if (!in.bytes(xml.data(), size))
        return false;
    // A search section that is no well-formed document is no session.
    if (!ReadSearchDocument(xml, session, locale))
        return false;
    xml = QByteArray();

    const quint8 mode = session.Criteria.searchMode;
    char contentHeader[ContentHeaderSize];
    qint32 rowCount = 0;
    if (!in.sectionHeader(size) || !in.bytes(contentHeader, ContentHeaderSize)
        || !in.count(rowCount, minRowSize(mode)))
        return false;
    session.Rows.resize(size_t(rowCount));
    for (TResultNodeRec &row : session.Rows)
        if (!readRow(in, mode, row))
            return false;

    qint32 lineCount = 0;
    if (!in.sectionHeader(size) || !in.exactCount(lineCount, 4))
        return false;
    session.Log.reserve(lineCount);
    QString line;
    for (qint32 i = 0; i < lineCount; ++i) {
        if (!in.text(line))
            return false;
        session.Log += line;
    }
    // Programs that wrote no identity section end here.
    if (in.remaining() == 0)
        return true;
    return readIdentity(in, session);
}

} // namespace

QString InvalidFileFormatText()
{
    return QStringLiteral("Invalid file format");
}

bool WriteSessionFile(const QString &path, const TSessionData &session,
    const std::vector<TResultNodeRec> &rows, QString *errorText, const QLocale &locale)
{
    const quint8 mode = session.Criteria.searchMode;
    const QByteArray xml = buildSearchDocument(session, locale);

    const QString target = SaveTargetOf(path, errorText);
    if (target.isEmpty())
        return false;
    TSessionWriter out(target);
    if (!out.open()) {
        if (errorText)
            *errorText = out.reason();
        return false;
    }
    out.bytes(Magic, MagicSize);

    qint64 start = out.beginSection("search");
    out.bytes(xml.constData(), xml.size());
    out.endSection(start);

    start = out.beginSection("result");
    out.bytes(ContentHeader, ContentHeaderSize);
    out.i64(qint64(rows.size()));
    for (const TResultNodeRec &row : rows) {
        out.text(row.Path);
        out.i64(row.Size);
        out.i32(qint32(row.FileDate));
        out.u8(row.isMarked() ? MarkChecked : 0);
        out.i32(row.GroupId);
        if (mode == smMp3) {
            const TResultTail &t = row.tail();
            out.text(t.Artist);
            out.text(t.Title);
            out.text(t.Album);
            out.i32(t.Bitrate);
            out.i32(t.TrackLength);
        } else if (mode == smPicture) {
            const TResultTail &t = row.tail();
            out.i32(t.PicHeight);
            out.i32(t.PicWidth);
        }
    }
    out.endSection(start);

    start = out.beginSection("history");
    out.i64(session.Log.size());
    for (const QString &line : session.Log)
        out.text(line);
    out.endSection(start);

    start = out.beginSection("identity");
    out.i32(IdentityVersion);
    out.i64(qint64(rows.size()));
    for (const TResultNodeRec &row : rows)
        out.identity(row.Identity);
    for (const QStringList *names : { &session.Folders, &session.ProtectedFolders }) {
        out.i64(names->size());
        for (const QString &name : *names)
            out.rawText(TextToPath(name));
    }
    out.i64(qint64(session.Moves.size()));
    for (const TMoveRecord &move : session.Moves) {
        out.text(move.Origin);
        out.text(move.Destination);
        out.text(move.Line);
        out.i64(move.Size);
        out.identity(move.Identity);
    }
    out.endSection(start);

    return out.finish(errorText);
}

bool WriteSessionFile(
    const QString &path, const TSessionData &session, QString *errorText, const QLocale &locale)
{
    return WriteSessionFile(path, session, session.Rows, errorText, locale);
}

bool ReadSessionFile(const QString &path, TSessionData &session, QString *errorText, const QLocale &locale)
{
    // A fresh session with the default criteria and statistics; the caller's
    // value changes only when the whole file has been read.
    TSessionData fresh;
    fresh.Info.OnStatisticsChanged = session.Info.OnStatisticsChanged;
    fresh.Info.LifetimeCounters = session.Info.LifetimeCounters;
    bool ok = false;
    QFile file(path);
    // Only a regular file: a FIFO or a device would block or never end.
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
        ok = readSession(file, fresh, locale);
        file.close();
    }
    if (!ok) {
        if (errorText)
            *errorText = InvalidFileFormatText();
        return false;
    }
    // A row is a file the search found in one of its folders; anything else
    // (an edited file) could aim an action anywhere.
    for (const TResultNodeRec &row : fresh.Rows) {
        if (const QString why = CheckRowPath(row.Path, fresh.Folders); !why.isEmpty()) {
            if (errorText)
                *errorText
                    = QStringLiteral("The session lists \"%1\", which is %2: the session is not opened")
                          .arg(row.Path, why);
            return false;
        }
    }
    session = std::move(fresh);
    return true;
}

bool ReadSearchDocument(const QByteArray &xml, TSessionData &session, const QLocale &locale)
{
    TSearchDocument doc;
    if (!parseSearchDocument(xml, doc))
        return false;
    applySearchDocument(doc, session, locale);
    return true;
}

} // namespace brx
