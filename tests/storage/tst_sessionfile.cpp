/*
 * Tests reading and writing session files through WriteSessionFile, ReadSessionFile and
 * ReadSearchDocument, largely at the byte level. A written file is an 11-byte magic string
 * followed by sections, each made of a 30-byte zero-padded name and a 64-bit little-endian size.
 * The sections are an XML search document, the binary result rows, the log history and the
 * identity data. layoutOf finds the sections from those sizes, and the tests patch bytes at the
 * offsets it gives. sampleSession supplies values that stress the format, and compareSessions
 * checks everything a round trip must keep. A failed read must leave the open session as it was,
 * and a failed write must leave the old file.
 */
#include "TempTree.h"

#include "results/ResultColumns.h"
#include "results/ResultList.h"
#include "storage/saveLoadDoc.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace brx;

namespace {

// Empty on failure, so comparing it with real content also fails.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the whole array was written; Truncate makes a shorter write replace the old bytes
// instead of overlaying them.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Reads a 64-bit little-endian value, the form used for section sizes and for the row and line
// counts.
qint64 i64At(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<qint64>(data.constData() + at);
}

// Overwrites four bytes in place; the caller must keep the offset inside the array.
void putI32(QByteArray &data, qsizetype at, quint32 v)
{
    qToLittleEndian(v, data.data() + at);
}

void putI64(QByteArray &data, qsizetype at, qint64 v)
{
    qToLittleEndian(v, data.data() + at);
}

TResultNodeRec row(const QString &path, qint64 size, qint32 group, bool marked = false)
{
    TResultNodeRec r;
    r.Path = path;
    r.Size = size;
    // A local time stored as a packed DOS date, whose two-second resolution the even 20 seconds
    // fit.
    r.FileDate = dosDateTimeFromLocal(QDateTime(QDate(2023, 5, 17), QTime(14, 30, 20)));
    r.GroupId = group;
    // Only the checked mark is set, so a round trip has a single state bit to keep.
    r.setState(rsChecked, marked);
    return r;
}

// A session of every kind of value, with folders that exist under tree.
TSessionData sampleSession(TempTree &tree, quint8 mode)
{
    TSessionData s;
    // Starts from the mode's defaults and then overrides fields, so each value type and the 64-bit
    // ranges are covered.
    s.Criteria = criteriaForMode(mode);
    s.Criteria.searchMode = mode;
    s.Criteria.isSearchFinish = true;
    s.Criteria.minfilesize = 1048576;
    s.Criteria.maxfilesize = 5368709120; // 5 GB: above 32 bits
    s.Criteria.minfiledate = 45000.25;
    s.Criteria.fnSim = 0.85;
    s.Criteria.artistSim = 0.7;
    s.Criteria.picSim = 93;
    s.Criteria.issearchhidden = true;
    // A name with XML-special characters checks escaping; /m does not exist and must still be kept
    // as written.
    s.Folders
        = { tree.folder(QStringLiteral("a & <b>")), tree.folder(QStringLiteral("c")), QStringLiteral("/m") };
    // CR and LF inside the text must survive the XML round trip.
    s.FileType = QStringLiteral("*.jpg;*.png\r\n*.gif;");
    s.ProtectedFolders = { QStringLiteral("/nowhere/kept as written") };
    s.Info.DeletedFile = 3;
    s.Info.DeletedSpace = 123456789012;
    s.Info.MovedFile = 1;
    s.Info.SrcTotalFile = 1000;
    s.Info.SrcTotalSpace = 6000000000;
    s.Info.SrcTotalGroup = 2;
    s.Info.SrcResTotalFile = 4;
    s.Info.SrcResWastedSpace = 3221225472; // 3 GB: above 2^31
    s.Info.SrcResBiggestFileSize = 4294967296;
    s.Info.SrcResSmallesFileSize = 10;
    s.Info.SrcStartTime = 45123.5;
    s.Info.SrcFinishTime = 45123.5 + 1.0 / 86400;
    // Accented letters and a character outside the basic plane, which becomes a surrogate pair,
    // check the UTF-16 path encoding.
    s.Rows.push_back(row(QStringLiteral("/m/\u00e9t\u00e9 \U0001F600.mp3"), 5000000, 1, true));
    s.Rows.push_back(row(QStringLiteral("/m/b.mp3"), 5000000, 1));
    s.Rows.push_back(row(QStringLiteral("/m/c"), 0, 2, true));
    // Sizes 0 and -1 must both read back, while malformedFiles shows that -2 is refused.
    s.Rows.push_back(row(QStringLiteral("/m/d"), -1, 2));
    // Only the first row gets identity values; the others keep the default.
    s.Rows[0].Identity = { 2049, 1234567, 1700000000123456789, 1700000001987654321 };
    if (mode == smMp3) {
        // Row 0 has an empty artist, and row 1 has an empty title and album with -1 numbers.
        s.Rows[0].tail() = { QString(), QStringLiteral("Title"), QStringLiteral("Album"), 320, 215, 0, 0 };
        s.Rows[1].tail() = { QStringLiteral("Artist"), QString(), QString(), -1, -1, 0, 0 };
    } else if (mode == smPicture) {
        s.Rows[0].tail().PicHeight = 600;
        s.Rows[0].tail().PicWidth = 800;
    }
    s.Log = { QStringLiteral("[2024-03-07 12:00:00] Delete /m/x.mp3"), QString(),
        QStringLiteral("[2024-03-07 12:01:00] Move /m/y to /n/y") };
    // The move entry reuses the last log line, which describes the same move.
    s.Moves = { { QStringLiteral("/m/y"), QStringLiteral("/n/y"), 7, { 1, 2, 3, 4 }, s.Log.last() } };
    return s;
}

void compareSessions(const TSessionData &got, const TSessionData &want)
{
    // The criteria are compared as a whole through operator==.
    QVERIFY(got.Criteria == want.Criteria);
    QCOMPARE(got.Folders, want.Folders);
    QCOMPARE(got.FileType, want.FileType);
    QCOMPARE(got.IsSearchAllFile, want.IsSearchAllFile);
    QCOMPARE(got.ProtectedFolders, want.ProtectedFolders);
    const TInfo &a = got.Info, &b = want.Info;
    QCOMPARE(a.DeletedFile, b.DeletedFile);
    QCOMPARE(a.DeletedSpace, b.DeletedSpace);
    QCOMPARE(a.MovedFile, b.MovedFile);
    QCOMPARE(a.MovedSpace, b.MovedSpace);
    QCOMPARE(a.SrcTotalFile, b.SrcTotalFile);
    QCOMPARE(a.SrcTotalSpace, b.SrcTotalSpace);
    QCOMPARE(a.SrcTotalGroup, b.SrcTotalGroup);
    QCOMPARE(a.SrcResTotalFile, b.SrcResTotalFile);
    QCOMPARE(a.SrcResTotalSpace, b.SrcResTotalSpace);
    QCOMPARE(a.SrcResWastedSpace, b.SrcResWastedSpace);
    QCOMPARE(a.SrcResBiggestFileSize, b.SrcResBiggestFileSize);
    QCOMPARE(a.SrcResSmallesFileSize, b.SrcResSmallesFileSize);
    QCOMPARE(a.SrcStartTime, b.SrcStartTime);
    QCOMPARE(a.SrcFinishTime, b.SrcFinishTime);
    QCOMPARE(got.Rows.size(), want.Rows.size());
    for (size_t i = 0; i < want.Rows.size(); ++i) {
        const TResultNodeRec &r = got.Rows[i], &w = want.Rows[i];
        QCOMPARE(r.Path, w.Path);
        QCOMPARE(r.Size, w.Size);
        QCOMPARE(r.FileDate, w.FileDate);
        QCOMPARE(r.GroupId, w.GroupId);
        // Of all state bits, only the mark survives reading.
        QCOMPARE(r.States, quint8(w.isMarked() ? rsChecked : 0));
        // Icons are not stored, so every row read back has index -1.
        QCOMPARE(r.IconIndex, -1);
        QVERIFY(r.tail() == w.tail());
        QVERIFY(r.Identity == w.Identity);
    }
    QCOMPARE(got.Log, want.Log);
    QVERIFY(got.Moves == want.Moves);
}

// Where each part of a written file starts.
struct Layout
{
    qint64 xmlSize = 0;
    qsizetype resultHeader = 0;
    qsizetype historyHeader = 0;
};

Layout layoutOf(const QByteArray &file)
{
    Layout l;
    // The search size follows the 11-byte magic and the 30-byte name, so it sits at 41 and the
    // document starts at 49.
    l.xmlSize = i64At(file, 11 + 30);
    l.resultHeader = 49 + qsizetype(l.xmlSize);
    // Each header is 38 bytes, a 30-byte name plus an 8-byte size, so the history header comes
    // right after the result data.
    l.historyHeader = l.resultHeader + 38 + qsizetype(i64At(file, l.resultHeader + 30));
    return l;
}

// Element names under a path of the search document, in document order.
QStringList childNames(const QByteArray &xml, const QStringList &path)
{
    // Keeps a stack of open element names; a start element whose enclosing stack equals path is a
    // direct child and is recorded.
    QXmlStreamReader r(xml);
    QStringList stack, names;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (stack == path)
                names += r.name().toString();
            stack += r.name().toString();
        } else if (r.isEndElement()) {
            stack.removeLast();
        }
    }
    return names;
}

} // namespace

class TestSessionFile : public QObject
{
    Q_OBJECT

private slots:
    void emptySessionLayout();
    void roundTrip_data();
    void roundTrip();
    void rowRecordBytes_data();
    void rowRecordBytes();
    void nameFieldsWithBytesAfterZero();
    void rowStatesAfterReading();
    void malformedFiles_data();
    void malformedFiles();
    void truncatedAtEveryOffset();
    void foldersThatNoLongerExist();
    void searchDocumentValues_data();
    void searchDocumentValues();
    void decimalSeparator();
    void failedWriteKeepsOldFile();
    void rowsOutsideTheSearchAreRefused_data();
    void rowsOutsideTheSearchAreRefused();
    void rowsIntoList();
};

void TestSessionFile::emptySessionLayout()
{
    TempTree tree;
    TSessionData s;
    s.Info.SrcStartTime = 45000;
    s.Info.SrcFinishTime = 45000.5;
    const QString path = tree.path(QStringLiteral("empty.brx"));
    // A session with no rows, folders or log gives the smallest file, so every byte can be
    // checked.
    QVERIFY(WriteSessionFile(path, s));
    const QByteArray f = readAll(path);

    QCOMPARE(f.left(11), QByteArray("pair2gon3.0"));
    QCOMPARE(f.mid(11, 30), QByteArray("search") + QByteArray(24, '\0'));
    const Layout l = layoutOf(f);
    const QByteArray xml = f.mid(49, qsizetype(l.xmlSize));
    QVERIFY(xml.startsWith("<?xml"));
    QCOMPARE(f.mid(l.resultHeader, 30), QByteArray("result") + QByteArray(24, '\0'));
    // The result data is the 19-byte content tag plus an 8-byte row count of 0, which makes 27
    // bytes.
    QCOMPARE(i64At(f, l.resultHeader + 30), 27);
    QCOMPARE(f.mid(l.resultHeader + 38, 27), QByteArray("pair2Gon3.0 Content") + QByteArray(8, '\0'));
    QCOMPARE(f.mid(l.historyHeader, 30), QByteArray("history") + QByteArray(23, '\0'));
    // The history holds only an 8-byte line count of 0.
    QCOMPARE(i64At(f, l.historyHeader + 30), 8);
    QCOMPARE(f.mid(l.historyHeader + 38, 8), QByteArray(8, '\0'));
    // What the search recorded of the files follows, where older readers stop.
    const qsizetype identity = l.historyHeader + 46;
    QCOMPARE(f.mid(identity, 30), QByteArray("identity") + QByteArray(22, '\0'));
    // 36 bytes: one 4-byte value and four 8-byte values.
    QCOMPARE(i64At(f, identity + 30), 4 + 4 * 8);
    QCOMPARE(f.mid(identity + 38), QByteArray::fromHex("01000000") + QByteArray(32, '\0'));
    // 125 is the 49 bytes before the document plus the result and history headers of 38 each; then
    // come the two bodies, the identity header and its 36 bytes.
    QCOMPARE(f.size(), 125 + l.xmlSize + 27 + 8 + 38 + 36);

    const QStringList root { QStringLiteral("pr2g_3_file") };
    QCOMPARE(childNames(xml, root), (QStringList { "search", "result" }));
    QCOMPARE(childNames(xml, root + QStringList { "search" }),
        (QStringList { "parameter", "folder", "protectedfolder" }));
    // Element order is part of the format: the lists are compared in full, so adding or moving a
    // field fails here.
    QCOMPARE(childNames(xml, root + QStringList { "search", "parameter" }),
        (QStringList { "isSearchFinish", "minfilesize", "maxfilesize", "minfiledate", "maxfiledate",
            "issearchhidden", "issearchreadonly", "isSearchSystem", "isExcludeSysFolder", "isSkipZeroFile",
            "isCompareFilename", "isCompareFileExt", "isCompareFileDate", "isCompareFileContent",
            "isCompareFileSize", "isCompareArtist", "isCompareTitle", "isCompareAlbum", "isImmediateSearch",
            "searchMode", "picSim", "fnSim", "artistSim", "titleSim", "albumSim", "isComparePic",
            "isComparePicDim" }));
    QCOMPARE(childNames(xml, root + QStringList { "result" }),
        (QStringList { "DeletedFile", "DeletedSpace", "MovedFile", "MovedSpace", "SrcTotalFile",
            "SrcTotalSpace", "SrcTotalGroup", "SrcResTotalFile", "SrcResTotalSpace", "SrcResWastedSpace",
            "SrcResBiggestFileSize", "SrcResSmallesFileSize", "SrcStartTime", "SrcFinishTime" }));
    // Text forms: flags, integers, reals without trailing zeros.
    QVERIFY(xml.contains("<isSearchFinish>0</isSearchFinish>"));
    QVERIFY(xml.contains("<issearchreadonly>1</issearchreadonly>"));
    // An unset date is written as -1.
    QVERIFY(xml.contains("<minfiledate>-1</minfiledate>"));
    QVERIFY(xml.contains("<fnSim>1</fnSim>"));
    QVERIFY(xml.contains("<picSim>100</picSim>"));
    QVERIFY(xml.contains("<SrcFinishTime>45000.5</SrcFinishTime>"));
}

void TestSessionFile::roundTrip_data()
{
    QTest::addColumn<quint8>("mode");
    QTest::addColumn<QString>("name");
    QTest::newRow("true duplicates") << quint8(smTrueDuplicate) << QStringLiteral("s.brx");
    QTest::newRow("mp3") << quint8(smMp3) << QStringLiteral("s.brx");
    QTest::newRow("picture") << quint8(smPicture) << QStringLiteral("s.brx");
    // A file with the older extension must round-trip the same way.
    QTest::newRow("similar name, older extension") << quint8(smSimilarName) << QStringLiteral("s.pr2g");
}

void TestSessionFile::roundTrip()
{
    QFETCH(quint8, mode);
    QFETCH(QString, name);
    TempTree tree;
    const TSessionData s = sampleSession(tree, mode);
    const QString path = tree.path(name);
    QString error;
    QVERIFY2(WriteSessionFile(path, s, &error), qPrintable(error));
    TSessionData got;
    QVERIFY(ReadSessionFile(path, got, &error));
    compareSessions(got, s);
    for (const TResultNodeRec &r : got.Rows) // rows carry the tail of their mode only
        QCOMPARE(bool(r.Tail), mode == smMp3 || mode == smPicture);
    QVERIFY(got.HasMoveInLog());

    // Saving again over the file gives the same bytes.
    const QByteArray first = readAll(path);
    // Writing what was read must give identical bytes, so reading drops or reorders nothing the
    // writer emits.
    QVERIFY(WriteSessionFile(path, got));
    QCOMPARE(readAll(path), first);
}

void TestSessionFile::rowRecordBytes_data()
{
    QTest::addColumn<quint8>("mode");
    QTest::addColumn<QByteArray>("tail");
    // An MP3 row whose artist is empty: the count 0 and nothing else.
    QTest::newRow("mp3, empty artist") << quint8(smMp3)
                                       << QByteArray::fromHex("00000000"
                                                              "01000000"
                                                              "5400"
                                                              "02000000"
                                                              "41004200"
                                                              "40010000"
                                                              "ffffffff");
    QTest::newRow("picture") << quint8(smPicture)
                             << QByteArray::fromHex("58020000"
                                                    "20030000");
    QTest::newRow("similar name: no tail") << quint8(smSimilarName) << QByteArray();
}

void TestSessionFile::rowRecordBytes()
{
    QFETCH(quint8, mode);
    QFETCH(QByteArray, tail);
    TempTree tree;
    TSessionData s;
    s.Criteria = criteriaForMode(mode);
    s.Criteria.searchMode = mode;
    TResultNodeRec r;
    r.Path = QStringLiteral("/x");
    // 2^32, one past the 32-bit range, so the upper half of the size field is exercised.
    r.Size = 0x100000000;
    r.FileDate = 0x56AB7410;
    r.GroupId = 7;
    r.setState(rsChecked, true);
    // Every tail field is filled, and the mode decides which of them the record carries.
    r.tail() = { QString(), QStringLiteral("T"), QStringLiteral("AB"), 320, -1, 600, 800 };
    s.Rows.push_back(std::move(r));
    const QString path = tree.path(QStringLiteral("row.brx"));
    QVERIFY(WriteSessionFile(path, s));
    const QByteArray f = readAll(path);
    const Layout l = layoutOf(f);
    const QByteArray record = QByteArray::fromHex("02000000"
                                                  "2f007800"
                                                  "0000000001000000"
                                                  "1074ab56"
                                                  "02"
                                                  "07000000");
    // Expected bytes: the content tag, the row count, the record, the mode's tail, then the whole
    // empty history section.
    const QByteArray expected = QByteArray("pair2Gon3.0 Content") + QByteArray::fromHex("0100000000000000")
        + record + tail + QByteArray("history") + QByteArray(23, '\0')
        + QByteArray::fromHex("0800000000000000") + QByteArray(8, '\0');
    QCOMPARE(f.mid(l.resultHeader + 38, expected.size()), expected);
    // The result size grows beyond the empty 27 bytes by exactly the record and the tail.
    QCOMPARE(i64At(f, l.resultHeader + 30), 27 + record.size() + tail.size());
}

void TestSessionFile::nameFieldsWithBytesAfterZero()
{
    TempTree tree;
    const TSessionData s = sampleSession(tree, smMp3);
    const QString path = tree.path(QStringLiteral("s.brx"));
    QVERIFY(WriteSessionFile(path, s));
    QByteArray f = readAll(path);
    const Layout l = layoutOf(f);
    // The search header's name starts right after the 11-byte magic. Bytes 8 to 29 of each 30-byte
    // name become X. Every name here is at most 7 bytes, so its terminating zero survives, and the
    // reader must ignore what follows it.
    for (const qsizetype header : { qsizetype(11), l.resultHeader, l.historyHeader })
        for (qsizetype i = 8; i < 30; ++i)
            f[header + i] = 'X';
    QVERIFY(writeAll(path, f));
    TSessionData got;
    QVERIFY(ReadSessionFile(path, got));
    compareSessions(got, s);
}

void TestSessionFile::rowStatesAfterReading()
{
    // Protection and the group filter are not part of a session: after reading
    // every row is shown and only the mark is kept.
    TempTree tree;
    TSessionData s;
    s.Folders = { QStringLiteral("/") };
    s.Rows.push_back(row(QStringLiteral("/a"), 1, 1, true));
    s.Rows.push_back(row(QStringLiteral("/b"), 1, 1));
    // Hidden and disabled are set before writing, to check that they do not come back.
    s.Rows[0].States |= rsHidden | rsDisabled;
    s.Rows[1].States |= rsHidden;
    const QString path = tree.path(QStringLiteral("s.brx"));
    QVERIFY(WriteSessionFile(path, s));
    TSessionData got;
    QVERIFY(ReadSessionFile(path, got));
    QCOMPARE(got.Rows[0].States, quint8(rsChecked));
    QCOMPARE(got.Rows[1].States, quint8(0));
}

void TestSessionFile::malformedFiles_data()
{
    // Each case damages a valid MP3 session with one row and three log lines.
    QTest::addColumn<QString>("damage");
    QTest::newRow("wrong magic") << "magic";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("search size beyond the file") << "searchsize";
    QTest::newRow("negative search size") << "searchnegative";
    QTest::newRow("path count 2^31") << "count2^31";
    QTest::newRow("path count 2^31-1") << "countmax";
    QTest::newRow("row count 2^31-1") << "rows";
    QTest::newRow("row count one too many") << "rowsplusone";
    QTest::newRow("line count 2^31-1") << "lines";
    QTest::newRow("a folder, not a file") << "folder";
    QTest::newRow("search section not well-formed") << "xml";
    QTest::newRow("search section nested 100000 deep") << "nested";
    QTest::newRow("size below -1") << "size-2";
    QTest::newRow("month 0") << "month0";
    QTest::newRow("day 31 of month 15") << "month15";
    QTest::newRow("second 62") << "second62";
    QTest::newRow("hour 24") << "hour24";
    QTest::newRow("line count 2^31") << "lines2^31";
    QTest::newRow("line count -1") << "lines-1";
}

void TestSessionFile::malformedFiles()
{
    QFETCH(QString, damage);
    TempTree tree;
    // A broken search section would also leave the mode at its default, which
    // misreads MP3 rows: those cases use rows of the default mode.
    const bool xmlDamage = damage == "xml" || damage == "nested";
    const TSessionData s = sampleSession(tree, xmlDamage ? smTrueDuplicate : smMp3);
    QString path = tree.path(QStringLiteral("s.brx"));
    QVERIFY(WriteSessionFile(path, s));
    QByteArray f = readAll(path);
    const Layout l = layoutOf(f);
    const qsizetype rowCountAt = l.resultHeader + 38 + 19;
    // After the 19-byte content tag come the 8-byte row count and the first row's 32-bit path
    // length. The path is UTF-16 at two bytes per unit, so the size follows the length and the
    // characters.
    const qsizetype sizeAt
        = rowCountAt + 8 + 4 + 2 * qFromLittleEndian<qint32>(f.constData() + rowCountAt + 8);
    const qsizetype dateAt = sizeAt + 8;
    const auto dos = [](int year, int month, int day, int hour, int minute, int second) {
        // Packs a date and time into DOS form: the year from 1980 in the top bits, then month,
        // day, hour, minute and the seconds halved.
        return quint32((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second / 2);
    };
    // A size of -2 is below the lowest accepted -1. Month 0, month 15, second 62 and hour 24 each
    // fit their DOS bit field but are out of range. A search size equal to the file size runs past
    // the end. A path length of 2^31 is negative as a signed 32-bit value, and 2^31-1 is far more
    // than the file holds. A row count of 5 is one more than the sample's 4 rows.
    if (damage == "xml" || damage == "nested") {
        // A document nested 100000 levels deep must be refused with the usual error, like a
        // document that is not well-formed.
        const QByteArray body = damage == "xml"
            ? f.mid(49, qsizetype(l.xmlSize)).replace("</pr2g_3_file>", "</pr2g_3_file")
            : QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
        // Rebuilds the file with the new document between the first 41 bytes and the rest, then
        // patches the search size so the later sections still line up.
        f = f.left(41) + QByteArray(8, 0) + body + f.mid(49 + qsizetype(l.xmlSize));
        putI64(f, 41, body.size());
    } else if (damage == "size-2")
        putI64(f, sizeAt, -2);
    else if (damage == "month0")
        putI32(f, dateAt, dos(2023, 0, 17, 14, 30, 20));
    else if (damage == "month15")
        putI32(f, dateAt, dos(2023, 15, 31, 14, 30, 20));
    else if (damage == "second62")
        putI32(f, dateAt, dos(2023, 5, 17, 14, 30, 62));
    else if (damage == "hour24")
        putI32(f, dateAt, dos(2023, 5, 17, 24, 30, 20));
    else if (damage == "lines2^31")
        putI64(f, l.historyHeader + 38, qint64(1) << 31);
    else if (damage == "lines-1")
        putI64(f, l.historyHeader + 38, -1);
    else if (damage == "magic")
        f[4] = 'G';
    else if (damage == "empty")
        f.clear();
    else if (damage == "searchsize")
        putI64(f, 41, f.size());
    else if (damage == "searchnegative")
        putI64(f, 41, -1);
    else if (damage == "count2^31")
        putI32(f, rowCountAt + 8, 0x80000000u);
    else if (damage == "countmax")
        putI32(f, rowCountAt + 8, 0x7FFFFFFFu);
    else if (damage == "rows")
        putI64(f, rowCountAt, 0x7FFFFFFF);
    else if (damage == "rowsplusone")
        putI64(f, rowCountAt, 5);
    else if (damage == "lines")
        putI64(f, l.historyHeader + 38, 0x7FFFFFFF);
    else if (damage == "folder")
        path = tree.folder(QStringLiteral("dir.brx"));
    // The folder case has no bytes to write, because its path is a directory.
    if (damage != "folder")
        QVERIFY(writeAll(path, f));

    // The session that was open stays as it was.
    TSessionData open = sampleSession(tree, smPicture);
    QString error;
    QVERIFY(!ReadSessionFile(path, open, &error));
    QCOMPARE(error, QStringLiteral("Invalid file format"));
    compareSessions(open, sampleSession(tree, smPicture));
}

void TestSessionFile::truncatedAtEveryOffset()
{
    TempTree tree;
    TSessionData s = sampleSession(tree, smMp3);
    // Two rows keep the file small, since it is read once for every prefix length.
    s.Rows.resize(2);
    const QString path = tree.path(QStringLiteral("s.brx"));
    QVERIFY(WriteSessionFile(path, s));
    const QByteArray f = readAll(path);
    const QString cut = tree.path(QStringLiteral("cut.brx"));
    // A file that ends where the identity section begins is what older programs write.
    const qsizetype older = f.indexOf(QByteArray("identity") + QByteArray(22, '\0'));
    QVERIFY(older > 0);
    // Every prefix from empty to one byte short must fail, except the one that ends exactly at the
    // identity header.
    for (qsizetype n = 0; n < f.size(); ++n) {
        QVERIFY(writeAll(cut, f.left(n)));
        TSessionData open;
        open.Log = { QStringLiteral("kept") };
        QString error;
        if (n == older) {
            QVERIFY(ReadSessionFile(cut, open, &error));
            // Without the identity section, the rows keep an unknown identity.
            QVERIFY(!open.Rows.front().Identity.isKnown());
            continue;
        }
        QVERIFY2(!ReadSessionFile(cut, open, &error), qPrintable(QString::number(n)));
        QCOMPARE(error, QStringLiteral("Invalid file format"));
        QCOMPARE(open.Log, QStringList { QStringLiteral("kept") });
    }
}

void TestSessionFile::rowsOutsideTheSearchAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("why");
    QTest::newRow("outside") << "/etc/passwd"
                             << "not inside a searched folder";
    QTest::newRow("relative") << "m/b.mp3"
                              << "not an absolute path";
    // The path is checked as written: a .. part is refused even where it would resolve elsewhere.
    QTest::newRow("escaping by ..") << "/m/../etc/passwd"
                                    << "not a plain path (it has an empty, \".\" or \"..\" part)";
    QTest::newRow("empty") << ""
                           << "not an absolute path";
}

// An edited session cannot aim an action at a file the search never saw.
void TestSessionFile::rowsOutsideTheSearchAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, why);
    TempTree tree;
    TSessionData s = sampleSession(tree, smTrueDuplicate);
    // Only the second row is changed, and one bad row rejects the whole session.
    s.Rows[1].Path = path;
    const QString file = tree.path(QStringLiteral("edited.brx"));
    QVERIFY(WriteSessionFile(file, s));
    TSessionData open;
    open.Log = { QStringLiteral("kept") };
    QString error;
    QVERIFY(!ReadSessionFile(file, open, &error));
    // The error quotes the path and the reason.
    QCOMPARE(error, "The session lists \"" + path + "\", which is " + why + ": the session is not opened");
    QCOMPARE(open.Log, QStringList { QStringLiteral("kept") });
}

void TestSessionFile::foldersThatNoLongerExist()
{
    TempTree tree;
    TSessionData s = sampleSession(tree, smTrueDuplicate);
    // Adds a path that is a file, not a folder.
    s.Folders += tree.file(QStringLiteral("plain file")); // not a folder
    // A name XML cannot hold goes out changed and is then dropped like a
    // vanished folder; the rest of the document stays readable.
    s.Folders += tree.folder(QStringLiteral("control\x01char"));
    const QString path = tree.path(QStringLiteral("s.brx"));
    QVERIFY(WriteSessionFile(path, s));
    // Removes the first folder after writing, so reading meets a folder that has gone.
    QVERIFY(QDir(s.Folders[0]).removeRecursively());

    // Every folder of the search reads back, byte for byte (the control
    // character too), gone or not: the folder tree leaves out the gone ones.
    TSessionData got;
    QVERIFY(ReadSessionFile(path, got));
    QCOMPARE(got.Folders, s.Folders);
    QCOMPARE(got.FileType, s.FileType);
    QCOMPARE(got.Rows.size(), s.Rows.size());
    QCOMPARE(got.Log, s.Log);
    QCOMPARE(got.ProtectedFolders, s.ProtectedFolders); // no existence test
}

void TestSessionFile::searchDocumentValues_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QString>("expect");

    // The common start of each document, up to the open parameter element.
    const QByteArray head = "<?xml version=\"1.0\"?><pr2g_3_file><search><parameter>";
    // minfilesize abc, searchMode 7, fnSim with a comma and an empty picSim all leave their
    // defaults, while isSearchSystem 2 counts as true. In the result, DeletedFile x stays 0, and a
    // value above 2^31 is read whole.
    QTest::newRow("bad texts keep defaults") << head
            + "<minfilesize>abc</minfilesize><searchMode>7</searchMode><fnSim>0,5</fnSim>"
              "<picSim></picSim><isSearchSystem>2</isSearchSystem></parameter></search>"
              "<result><SrcResWastedSpace>3221225472</SrcResWastedSpace><DeletedFile>x</DeletedFile></result>"
              "</pr2g_3_file>" << true << "defaults,system,wasted";
    QTest::newRow("isSearchFinish 0 and a mode") << head
            + "<isSearchFinish>0</isSearchFinish><searchMode>3</searchMode><fnSim>0.85</fnSim>"
              "</parameter><folder/></search></pr2g_3_file>"
                                                 << true << "similar";
    QTest::newRow("no folder items: no file types")
        << head + "</parameter><folder></folder></search></pr2g_3_file>" << true << "nofiletype";
    QTest::newRow("last item's file types, first of each name") << head
            + "<picSim>50</picSim><picSim>60</picSim></parameter><folder>"
              "<item><folder>/gone</folder><filetype>*.a</filetype><issearchallfile>1</issearchallfile></"
              "item>"
              "<item><folder>/gone2</folder><filetype>*.b</filetype><issearchallfile>0</issearchallfile></"
              "item>"
              "</folder></search></pr2g_3_file>" << true << "lastitem";
    QTest::newRow("all supported types: the file types are not taken") << head
            + "</parameter><folder><item><folder>/gone</folder><filetype>*.a</filetype>"
              "<issearchallfile>1</issearchallfile></item></folder></search></pr2g_3_file>"
                                                                       << true << "alltypes";
    // XML 1.0 does not allow a character reference to this control character, so parsing fails and
    // nothing changes.
    QTest::newRow("a control character written as a reference")
        << head + "</parameter><folder><item><folder>&#1;</folder></item></folder></search></pr2g_3_file>"
        << false << "unchanged";
    QTest::newRow("wrong root") << QByteArray("<other><search/></other>") << false << "unchanged";
    // Values seen before the fault are not applied either.
    QTest::newRow("not well-formed, values before the fault")
        << head + "<picSim>5</picSim></parameter></search>" << false << "unchanged";
    QTest::newRow("empty") << QByteArray() << false << "unchanged";
}

void TestSessionFile::searchDocumentValues()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, parses);
    QFETCH(QString, expect);
    TSessionData s;
    s.FileType = QStringLiteral("before");
    const TSearchCriteria defaults;
    // Under the C locale, reals need a dot.
    QCOMPARE(ReadSearchDocument(xml, s, QLocale::c()), parses);
    if (expect == "unchanged") {
        QVERIFY(s.Criteria == defaults);
        QCOMPARE(s.FileType, QStringLiteral("before"));
    } else if (expect == "defaults,system,wasted") {
        TSearchCriteria want;
        want.isSearchSystem = true; // any non-zero flag is true
        QVERIFY(s.Criteria == want);
        QCOMPARE(s.Info.SrcResWastedSpace, 3221225472);
        QCOMPARE(s.Info.DeletedFile, 0);
    } else if (expect == "similar") {
        QCOMPARE(s.Criteria.isSearchFinish, false);
        QCOMPARE(s.Criteria.searchMode, quint8(smSimilarName));
        QCOMPARE(s.Criteria.fnSim, 0.85);
    } else if (expect == "alltypes") {
        QCOMPARE(s.IsSearchAllFile, true);
        QCOMPARE(s.FileType, QString());
    } else if (expect == "nofiletype") {
        QCOMPARE(s.FileType, QString());
        QCOMPARE(s.IsSearchAllFile, false);
    } else if (expect == "lastitem") {
        QCOMPARE(s.Criteria.picSim, 50);
        QCOMPARE(s.Folders.last(), QStringLiteral("/gone2")); // gone folders stay folders of the search
        QCOMPARE(s.FileType, QStringLiteral("*.b"));
        QCOMPARE(s.IsSearchAllFile, false);
    }
}

void TestSessionFile::decimalSeparator()
{
    // Reals go out with the user's separator and come back with it; under a
    // locale with another separator the value keeps its default.
    TempTree tree;
    TSessionData s = sampleSession(tree, smSimilarName);
    const QString path = tree.path(QStringLiteral("s.brx"));
    const QLocale german(QLocale::German, QLocale::Germany);
    // German uses a comma as decimal separator.
    QVERIFY(WriteSessionFile(path, s, nullptr, german));
    QVERIFY(readAll(path).contains("<fnSim>0,85</fnSim>"));
    QVERIFY(readAll(path).contains("<minfiledate>45000,25</minfiledate>"));
    TSessionData got;
    QVERIFY(ReadSessionFile(path, got, nullptr, german));
    compareSessions(got, s);
    // The read as a whole still succeeds under the C locale; only the comma values fall back to
    // defaults, while an integer such as picSim still parses.
    QVERIFY(ReadSessionFile(path, got, nullptr, QLocale::c()));
    QCOMPARE(got.Criteria.fnSim, criteriaForMode(smSimilarName).fnSim);
    QCOMPARE(got.Criteria.minfiledate, -1.0);
    QCOMPARE(got.Criteria.picSim, 93);
}

void TestSessionFile::failedWriteKeepsOldFile()
{
    TempTree tree;
    TSessionData s = sampleSession(tree, smMp3);
    const QString path = tree.path(QStringLiteral("s.brx"));
    QVERIFY(WriteSessionFile(path, s));
    const QByteArray old = readAll(path);

    // A write that comes up short (disk full, size limit) never replaces it.
    s.Rows.resize(20000, row(QStringLiteral("/a rather long path to make the file big enough"), 1, 1));
    QString error;
    {
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; while it is
        // ignored, the write call fails with an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous {};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = WriteSessionFile(path, s, &error);
        // The limit and the handler are restored before QVERIFY, which returns from the test on
        // failure.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!saved);
    }
    // The error begins with the file's path.
    QVERIFY(error.startsWith(path));
    QCOMPARE(readAll(path), old);
    // Hidden entries are listed too, so a leftover temporary file would show.
    const QStringList left = QDir(tree.root()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList { QStringLiteral("s.brx") });

    const QString nowhere = tree.path(QStringLiteral("missing/s.brx"));
    QVERIFY(!WriteSessionFile(nowhere, s, &error));
    QVERIFY(error.startsWith(nowhere));
}

void TestSessionFile::rowsIntoList()
{
    TempTree tree;
    TSessionData s = sampleSession(tree, smMp3);
    s.Rows.push_back(row(QStringLiteral("/alone"), 1, 3, true));
    TResultList list;
    // Sorting first lets the test check that moving rows in resets the sort column.
    list.Sort(ctSize, true);
    // Moves the rows out of the session, leaving its vector empty.
    s.MoveRowsInto(list, true);
    QVERIFY(s.Rows.empty());
    QCOMPARE(list.Layout(), quint8(smMp3));
    // The added group 3 has one row and is dropped, which leaves the sample's 4.
    QCOMPARE(list.count(), 4); // the group of one is dropped
    QCOMPARE(list.SortColumn(), -1);
    QVERIFY(list.row(0).isMarked());
    QCOMPARE(list.row(1).tail().Artist, QStringLiteral("Artist"));
    // Rows of the first group get band 1, and rows of the second group band 0.
    QCOMPARE(list.row(0).Band, quint8(1));
    QCOMPARE(list.row(2).Band, quint8(0));
}

QTEST_GUILESS_MAIN(TestSessionFile)
#include "tst_sessionfile.moc"
