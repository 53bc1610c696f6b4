/*
 * Checks TApplicationOption: loading and saving its INI file, the font text written by EncodeFont
 * and read by DecodeFont, colour conversion, and date text in any locale. snapshot turns every
 * field into a "name=value" line, and with() swaps chosen lines, so one QCOMPARE of two snapshots
 * names every field that differs. loaded() always reads through a FixedClock set to testToday, so
 * "today" fallbacks are fixed. A file that does not exist serves as the baseline of fallbacks. The
 * default locale is reset to en_US before the first test and after each test, because several
 * tests change it.
 */
#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "config/Colors.h"
#include "config/FontSpec.h"

#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FixedClock.h"

using namespace brx;

namespace {

// The day that loaded() passes as today. A missing file, and a date that cannot be read, both give
// this day for delbxcdate, which is why 2024-03-07 appears in expected snapshots.
const QDate testToday(2024, 3, 7);

// Every field as "name=value", so a difference names the field.
QStringList snapshot(const TApplicationOption &o)
{
    // Flags become 0 or 1, and the date below is written in ISO form, so snapshot text does not
    // depend on the locale. copyFromSubset pairs entries of two snapshots by index, so the order
    // of this list must stay the same for every option.
    const auto b = [](bool v) { return QString::number(v ? 1 : 0); };
    return {
        QStringLiteral("deleteMethod=%1").arg(o.deleteMethod),
        QStringLiteral("minFileSizeToSkip=%1").arg(o.minFileSizeToSkip),
        QStringLiteral("allowSkip=%1").arg(b(o.allowSkip)),
        QStringLiteral("CthreadCount=%1").arg(o.CthreadCount),
        QStringLiteral("deleteIfNoPair=%1").arg(b(o.deleteIfNoPair)),
        QStringLiteral("useDigestCache=%1").arg(b(o.useDigestCache)),
        QStringLiteral("groupColor1=%1").arg(o.groupColor1),
        QStringLiteral("groupColor2=%1").arg(o.groupColor2),
        QStringLiteral("selColor=%1").arg(o.selColor),
        QStringLiteral("splitterColor=%1").arg(o.splitterColor),
        QStringLiteral("VTFont=%1").arg(EncodeFont(o.VTFont)),
        QStringLiteral("forceShutdown=%1").arg(b(o.forceShutdown)),
        QStringLiteral("minFileSizeToMultithreading=%1").arg(o.minFileSizeToMultithreading),
        QStringLiteral("isConfDelFile=%1").arg(b(o.isConfDelFile)),
        QStringLiteral("isConfDelFileModified=%1").arg(b(o.isConfDelFileModified)),
        QStringLiteral("isConfDelFileAll=%1").arg(b(o.isConfDelFileAll)),
        QStringLiteral("isConfRemItem=%1").arg(b(o.isConfRemItem)),
        QStringLiteral("isConfSaveHistory=%1").arg(b(o.isConfSaveHistory)),
        QStringLiteral("isConfDelNetwork=%1").arg(b(o.isConfDelNetwork)),
        QStringLiteral("isShowGrid=%1").arg(b(o.isShowGrid)),
        QStringLiteral("isSaveSessionWarning=%1").arg(b(o.isSaveSessionWarning)),
        QStringLiteral("isMinToTray=%1").arg(b(o.isMinToTray)),
        QStringLiteral("isShowGuide=%1").arg(b(o.isShowGuide)),
        QStringLiteral("isLastSessionAutoSavenShutdown=%1").arg(b(o.isLastSessionAutoSavenShutdown)),
        QStringLiteral("logOnDeleteFile=%1").arg(b(o.logOnDeleteFile)),
        QStringLiteral("logOnMoveFile=%1").arg(b(o.logOnMoveFile)),
        QStringLiteral("logOnRemoveItem=%1").arg(b(o.logOnRemoveItem)),
        QStringLiteral("logWriteDate=%1").arg(b(o.logWriteDate)),
        QStringLiteral("logWriteTime=%1").arg(b(o.logWriteTime)),
        QStringLiteral("logLimitNumber=%1").arg(o.logLimitNumber),
        QStringLiteral("logEnabled=%1").arg(b(o.logEnabled)),
        QStringLiteral("soundFile=%1").arg(o.soundFile),
        QStringLiteral("isPlaySoundAfterSearch=%1").arg(b(o.isPlaySoundAfterSearch)),
        QStringLiteral("delbxcdate=%1").arg(o.delbxcdate.toString(Qt::ISODate)),
        QStringLiteral("viewMode=%1").arg(o.viewMode),
    };
}

// Replaces the entries of the named fields in a snapshot.
QStringList with(QStringList snap, const QStringList &entries)
{
    for (const QString &entry : entries) {
        // The prefix keeps the '=', so "isConfDelFile=" replaces only that entry and not
        // "isConfDelFileModified=...". An entry whose name matches no field is dropped without
        // notice.
        const QString prefix = entry.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        for (QString &s : snap)
            if (s.startsWith(prefix))
                s = entry;
    }
    return snap;
}

// Every field away from both its default and its fallback.
TApplicationOption changedOptions()
{
    TApplicationOption o;
    o.deleteMethod = 1;
    // Both sizes are above the 32-bit range, so they show whether the fields keep 64-bit values
    // through a save and a load.
    o.minFileSizeToSkip = 9000000000LL;
    o.allowSkip = false;
    o.CthreadCount = 7;
    o.deleteIfNoPair = false;
    o.useDigestCache = false;
    o.groupColor1 = 255;
    o.groupColor2 = 65280;
    o.selColor = 16711680;
    o.splitterColor = -16777198;
    o.VTFont = { QStringLiteral("DejaVu Sans"), 11, -16777203, true, true, true, true };
    o.forceShutdown = true;
    o.minFileSizeToMultithreading = 6000000000LL;
    o.isConfDelFile = false;
    o.isConfDelFileModified = false;
    o.isConfDelFileAll = false;
    o.isConfRemItem = false;
    o.isConfSaveHistory = false;
    o.isConfDelNetwork = false;
    o.isShowGrid = false;
    o.isSaveSessionWarning = false;
    o.isMinToTray = true;
    o.isShowGuide = false;
    o.isLastSessionAutoSavenShutdown = true;
    o.logOnDeleteFile = false;
    o.logOnMoveFile = false;
    o.logOnRemoveItem = true;
    o.logWriteDate = false;
    o.logWriteTime = false;
    o.logLimitNumber = 500;
    o.logEnabled = false;
    // Leading and trailing spaces, quotes, a comma, '=', brackets and non-ASCII letters in one
    // value test how text is quoted in the file.
    o.soundFile = QStringLiteral("  /home/ünï/sounds, \"end\" =[x].wav ");
    o.isPlaySoundAfterSearch = false;
    o.delbxcdate = QDate(2023, 11, 28);
    o.viewMode = 0;
    return o;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so comparing it with expected text
    // fails and does not crash.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TApplicationOption loaded(const QString &path)
{
    TApplicationOption o;
    o.LoadFromIni(path, FixedClock(testToday));
    return o;
}

} // namespace

class TestApplicationOption : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void defaultsAndFallbacks();
    void roundTrip_data();
    void roundTrip();
    void freshFileText();
    void existingFileKeepsOtherKeys();
    void textValues_data();
    void textValues();
    void handEditedValues_data();
    void handEditedValues();
    void malformedFiles_data();
    void malformedFiles();
    void writeFailure();
    void copyFromSubset();
    void fontText_data();
    void fontText();
    void colors_data();
    void colors();
    void dates_data();
    void dates();
    void datesInEveryLocale();
};

void TestApplicationOption::initTestCase()
{
    // freshFileText expects the date as 12/30/1899, which needs the en_US default. cleanup
    // restores it after tests that set other locales.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestApplicationOption::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestApplicationOption::defaultsAndFallbacks()
{
    const TApplicationOption defaults;
    QCOMPARE(defaults.forceShutdown, false);
    QCOMPARE(defaults.delbxcdate, QDate(1899, 12, 30));
    QCOMPARE(defaults.VTFont.name, QStringLiteral("Tahoma"));
    QCOMPARE(defaults.VTFont.size, 8);
    QCOMPARE(defaults.splitterColor, -16777201);

    // A missing file gives the fallbacks: the defaults except for these two.
    TempTree tree;
    const TApplicationOption missing = loaded(tree.path(QStringLiteral("absent.ini")));
    // A folder or a FIFO where the file should be reads as missing, without blocking.
    QCOMPARE(snapshot(loaded(tree.folder(QStringLiteral("folder.ini")))), snapshot(missing));
    const QByteArray fifo = tree.path(QStringLiteral("fifo.ini")).toLocal8Bit();
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    QCOMPARE(snapshot(loaded(QString::fromLocal8Bit(fifo))), snapshot(missing));
    // The fallbacks from a missing file differ from a default-built object in exactly two fields:
    // forceShutdown becomes true and delbxcdate becomes today.
    QCOMPARE(snapshot(missing),
        with(snapshot(defaults),
            { QStringLiteral("forceShutdown=1"), QStringLiteral("delbxcdate=2024-03-07") }));

    // A file with other sections only reads the same, and the font keeps what it had.
    const QString other = tree.file(QStringLiteral("other.ini"), "[Elsewhere]\nforceShutdown=0\n");
    TApplicationOption o;
    o.VTFont.name = QStringLiteral("Keep");
    // Only the [Elsewhere] section holds forceShutdown, so it keeps its fallback of true. With no
    // VTFont key, the font set before the load is left as it was.
    o.LoadFromIni(other, FixedClock(testToday));
    QCOMPARE(o.forceShutdown, true);
    QCOMPARE(o.VTFont.name, QStringLiteral("Keep"));
}

void TestApplicationOption::roundTrip_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("en_US (yy)") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan);
    QTest::newRow("C") << QLocale::c();
}

void TestApplicationOption::roundTrip()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    TempTree tree;
    const QString path = tree.path(QStringLiteral("pair2Gon 1.0.ini"));
    const TApplicationOption written = changedOptions();
    QVERIFY(written.SaveToIni(path));
    const TApplicationOption read = loaded(path);
    // logLimitNumber is the one field that does not survive: the file gets 0 for it, as it gets 0
    // for 42 in freshFileText.
    QCOMPARE(snapshot(read), with(snapshot(written), { QStringLiteral("logLimitNumber=0") }));

    // The date is written with a four-digit year whatever the locale says.
    QVERIFY(readAll(path).contains("2023"));
}

void TestApplicationOption::freshFileText()
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("fresh.ini"));
    TApplicationOption o;
    o.logLimitNumber = 42;
    QVERIFY(o.SaveToIni(path));
    // The exact bytes pin down the order of sections, the order of keys within each section, and
    // the blank lines between sections. They also show removeEmptyFolders, which snapshot does not
    // cover, and logLimitNumber=0 even though the field was set to 42.
    const QByteArray expected = "[General]\n"
                                "deleteMethod=0\n"
                                "forceShutdown=0\n"
                                "isSaveSessionWarning=1\n"
                                "delbxcdate=12/30/1899\n"
                                "removeEmptyFolders=0\n"
                                "\n\n"
                                "[Check Content]\n"
                                "allowSkip=1\n"
                                "minFileSizeToSkip=104857600\n"
                                "deleteIfNoPair=1\n"
                                "minFileSizeToMultithreading=5242880\n"
                                "useDigestCache=1\n"
                                "\n\n"
                                "[Advanced]\n"
                                "CthreadCount=100\n"
                                "\n\n"
                                "[Preferences]\n"
                                "groupColor1=16777215\n"
                                "groupColor2=16446961\n"
                                "isPlaySoundAfterSearch=1\n"
                                "isMinToTray=0\n"
                                "soundFile=\n"
                                "selColor=14647357\n"
                                "splitterColor=-16777201\n"
                                "VTFont=Tahoma,8,-16777208,0,0,0,0\n"
                                "isShowGrid=1\n"
                                "isShowGuide=1\n"
                                "viewMode=2\n"
                                "isLastSessionAutoSavenShutdown=0\n"
                                "\n\n"
                                "[Confirmation]\n"
                                "isConfDelFile=1\n"
                                "isConfDelFileModified=1\n"
                                "isConfDelFileAll=1\n"
                                "isConfRemItem=1\n"
                                "isConfSaveHistory=1\n"
                                "isConfDelNetwork=1\n"
                                "\n\n"
                                "[Log]\n"
                                "logOnDeleteFile=1\n"
                                "logOnMoveFile=1\n"
                                "logOnRemoveItem=0\n"
                                "logWriteDate=1\n"
                                "logWriteTime=1\n"
                                "logEnabled=1\n"
                                "logLimitNumber=0\n";
    QCOMPARE(readAll(path), expected);

    // The flag is written as an integer, read back as a flag.
    o.isLastSessionAutoSavenShutdown = true;
    // The second save goes over an existing file. The leading and trailing newlines in the search
    // make it match a whole line only.
    QVERIFY(o.SaveToIni(path));
    QVERIFY(readAll(path).contains("\nisLastSessionAutoSavenShutdown=1\n"));
    QCOMPARE(loaded(path).isLastSessionAutoSavenShutdown, true);
}

void TestApplicationOption::existingFileKeepsOtherKeys()
{
    TempTree tree;
    const QString path = tree.file(QStringLiteral("old.ini"),
        "[Log]\nlogLimitNumber=250\nfuture=keep me\n"
        "[Window]\nwidth=800\n");
    // The hand-written limit of 250 is read, but it is saved as 0 below.
    TApplicationOption o = loaded(path);
    QCOMPARE(o.logLimitNumber, 250); // a limit put in by hand is honoured
    o.isMinToTray = true;
    QVERIFY(o.SaveToIni(path));
    const QByteArray text = readAll(path);
    // The file's own [Log] section stays first, its keys keep their order, the unknown key
    // "future" stays where it was, and missing keys are added after it. The [Window] section is
    // kept as well.
    QVERIFY(text.startsWith("[Log]\nlogLimitNumber=0\nfuture=keep me\nlogOnDeleteFile=1\n"));
    QVERIFY(text.contains("[Window]\nwidth=800\n"));
    QCOMPARE(loaded(path).isMinToTray, true);
}

void TestApplicationOption::textValues_data()
{
    QTest::addColumn<QString>("soundFile");
    QTest::addColumn<QString>("readBack");
    // Each of these texts must come back exactly as written, including quotes, heredoc-like
    // markers, tabs, INI special characters and spaces only.
    for (const QString &text : { QStringLiteral("\"quoted\""), QStringLiteral("\"half"),
             QStringLiteral(" \"a\" "), QStringLiteral("<<<END"), QStringLiteral("\t/tabs\t"),
             QStringLiteral("a=b;c#d[e]"), QStringLiteral("\""), QStringLiteral("   ") })
        QTest::newRow(qPrintable(text)) << text << text;
    // A file name with line breaks cannot be one line; it must not turn into keys.
    QTest::newRow("line breaks") << QStringLiteral("x\n[General]\r\nforceShutdown=0\n")
                                 << QStringLiteral("x [General] forceShutdown=0 ");
}

void TestApplicationOption::textValues()
{
    QFETCH(QString, soundFile);
    QFETCH(QString, readBack);
    TempTree tree;
    const QString path = tree.path(QStringLiteral("text.ini"));
    TApplicationOption o;
    // forceShutdown is set to true, the opposite of the injected "forceShutdown=0". If the line
    // breaks had turned into keys, the snapshot comparison below would catch the flag flipping.
    o.forceShutdown = true;
    o.soundFile = soundFile;
    QVERIFY(o.SaveToIni(path));
    const TApplicationOption read = loaded(path);
    QCOMPARE(read.soundFile, readBack);
    QCOMPARE(snapshot(read), with(snapshot(o), { QStringLiteral("soundFile=") + readBack }));
}

void TestApplicationOption::handEditedValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    // Each row lists only the fields expected to differ from the missing-file fallbacks. Any other
    // field that changes fails the test.
    QTest::newRow("deleteMethod 2 stays 2")
        << QByteArray("[General]\ndeleteMethod=2\n") << QStringList { QStringLiteral("deleteMethod=2") };
    // The spaces around 12345 are ignored, "0x10" is read as hexadecimal 16, a negative colour is
    // kept, and 4294967296 does not fit in 32 bits but is kept whole.
    QTest::newRow("view mode, colours, sizes")
        << QByteArray("[Preferences]\nviewMode=1\ngroupColor1=-5\nsplitterColor=0x10\n"
                      "[Check Content]\nminFileSizeToSkip=  12345 \nminFileSizeToMultithreading=4294967296\n")
        << QStringList { QStringLiteral("viewMode=1"), QStringLiteral("groupColor1=-5"),
               QStringLiteral("splitterColor=16"), QStringLiteral("minFileSizeToSkip=12345"),
               QStringLiteral("minFileSizeToMultithreading=4294967296") };
    QTest::newRow("sizes that are no number keep the defaults")
        << QByteArray("[Check Content]\nminFileSizeToSkip=12MB\nminFileSizeToMultithreading=\n")
        << QStringList { QStringLiteral("minFileSizeToSkip=104857600"),
               QStringLiteral("minFileSizeToMultithreading=5242880") };
    // isMinToTray=7 and logOnRemoveItem=-1 both read as true. logEnabled=yes ends as 1, which is
    // also its fallback, so this row does not show whether that text was read or ignored.
    QTest::newRow("flags are numbers, any non-zero true")
        << QByteArray("[Preferences]\nisShowGrid=0\nisMinToTray=7\n[General]\nforceShutdown=0\n"
                      "[Log]\nlogOnRemoveItem=-1\nlogEnabled=yes\n")
        << QStringList { QStringLiteral("isShowGrid=0"), QStringLiteral("isMinToTray=1"),
               QStringLiteral("forceShutdown=0"), QStringLiteral("logOnRemoveItem=1"),
               QStringLiteral("logEnabled=1") };
    // 2147483648 is one more than the largest signed 32-bit value, so CthreadCount falls back to
    // 100, and groupColor2 falls back to its default colour.
    QTest::newRow("32-bit values out of range fall back")
        << QByteArray("[Preferences]\ngroupColor2=99999999999\n[Advanced]\nCthreadCount=2147483648\n")
        << QStringList { QStringLiteral("groupColor2=16446961"), QStringLiteral("CthreadCount=100") };
    QTest::newRow("names ignore case, text is UTF-8, with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF[preferences]\nSOUNDFILE=/tmp/été.wav\n")
        << QStringList { QStringLiteral("soundFile=/tmp/été.wav") };
    QTest::newRow("unreadable date becomes today") << QByteArray("[General]\ndelbxcdate=31/31/31\n")
                                                   << QStringList { QStringLiteral("delbxcdate=2024-03-07") };
    // "big" is no size, so the size keeps its default of 8 while the other fields are read.
    QTest::newRow("font partly readable") << QByteArray("[Preferences]\nVTFont=Arial,big,255,1,0,1,0\n")
                                          << QStringList { QStringLiteral("VTFont=Arial,8,255,1,0,1,0") };
}

void TestApplicationOption::handEditedValues()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    TempTree tree;
    const QString path = tree.file(QStringLiteral("hand.ini"), content);
    const TApplicationOption fallbacks = loaded(tree.path(QStringLiteral("absent.ini")));
    // The missing-file load is the baseline, so only the fields named in the row may differ from
    // it.
    QCOMPARE(snapshot(loaded(path)), with(snapshot(fallbacks), expected));
}

void TestApplicationOption::malformedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("allFallbacks");

    QByteArray random(64 * 1024, Qt::Uninitialized);
    // A fixed seed makes the "random" bytes the same on every run, so a failure can be repeated.
    QRandomGenerator generator(20240307);
    for (char &c : random)
        c = static_cast<char>(generator.bounded(256));
    QTest::newRow("random bytes") << random << false;
    QTest::newRow("empty") << QByteArray() << true;
    // The array is static because fromRawData does not copy it, so it must outlive the test data.
    // sizeof - 1 drops only the closing terminator and keeps the NUL bytes inside.
    static const char binary[] = "[General]\0deleteMethod=1\n\0\0\xff\xfe";
    // Keys that appear before any section header are not read, so this file gives nothing but
    // fallbacks.
    QTest::newRow("no sections") << QByteArray("deleteMethod=1\nforceShutdown=0\n") << true;
    QTest::newRow("binary with NULs") << QByteArray::fromRawData(binary, sizeof binary - 1) << false;
    QTest::newRow("multi-line tag is plain text")
        << QByteArray("[Preferences]\nsoundFile=<<<END\nline\n[General]\nforceShutdown=0\n") << false;
    QTest::newRow("section without end") << QByteArray("[General\nforceShutdown=0\n") << false;
    QTest::newRow("one huge line") << QByteArray("[General]\nx=") + QByteArray(900 * 1024, 'a') << true;
    // The valid forceShutdown=0 at the top is not read either: a file this large is ignored as a
    // whole.
    QTest::newRow("larger than a settings file")
        << QByteArray("[General]\nforceShutdown=0\n") + QByteArray(2 * 1024 * 1024, '\n') << true;
    QTest::newRow("only brackets and equals") << QByteArray("[[[]]]\n===\n[]\n=\n;\n#\n") << true;

    // A file cut short: the keys before the cut are read.
    TempTree tree;
    const QString path = tree.path(QStringLiteral("whole.ini"));
    TApplicationOption o;
    o.deleteMethod = 1;
    QVERIFY(o.SaveToIni(path));
    const QByteArray whole = readAll(path);
    // The cut keeps ten characters of the key name, "forceShutd", with no '=' after it.
    // deleteMethod=1, which comes earlier in [General], is still read.
    QTest::newRow("truncated") << whole.left(whole.indexOf("forceShutdown") + 10) << false;
}

void TestApplicationOption::malformedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, allFallbacks);
    TempTree tree;
    const QString path = tree.file(QStringLiteral("bad.ini"), content);
    const TApplicationOption o = loaded(path);
    const TApplicationOption fallbacks = loaded(tree.path(QStringLiteral("absent.ini")));
    // Rows marked false only have to load without harm and pass the re-save check below, except
    // for the two rows checked by tag.
    if (allFallbacks)
        QCOMPARE(snapshot(o), snapshot(fallbacks));
    if (QByteArray(QTest::currentDataTag()) == "multi-line tag is plain text") {
        QCOMPARE(o.soundFile, QStringLiteral("<<<END"));
        QCOMPARE(o.forceShutdown, false);
    }
    if (QByteArray(QTest::currentDataTag()) == "truncated") {
        QCOMPARE(o.deleteMethod, quint8(1));
        QCOMPARE(o.forceShutdown, true); // "forceShut" is no key of ours
    }
    // Whatever was read, saving it again gives a file that reads back the same.
    QVERIFY(o.SaveToIni(path));
    QCOMPARE(snapshot(loaded(path)), snapshot(o));
}

void TestApplicationOption::writeFailure()
{
    TempTree tree;
    TApplicationOption o;
    QString error;

    // The folder cannot exist: its parent is a file.
    tree.file(QStringLiteral("plain"), "x");
    // The parent of this path is a plain file, so the folder can never be created and the save
    // must fail with the exact error text.
    const QString impossible = tree.path(QStringLiteral("plain/pair2Gon 1.0.ini"));
    QVERIFY(!o.SaveToIni(impossible, &error));
    QCOMPARE(error, QStringLiteral("Unable to write to %1").arg(impossible));

    // A write that fails half way leaves the old file as it was. A file-size
    // limit makes the write fail even for root.
    const QByteArray old = "[General]\ndeleteMethod=1\n";
    const QString path = tree.file(QStringLiteral("pair2Gon 1.0.ini"), old);
    error.clear();
    {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process. A limit of 100 bytes is far below the size of a full options file.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous {};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = 100;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = o.SaveToIni(path, &error);
        // The old limit and signal handler are restored before QVERIFY, which returns early on
        // failure and would otherwise leave them in place.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!saved);
    }
    QCOMPARE(error, QStringLiteral("Unable to write to %1").arg(path));
    QCOMPARE(readAll(path), old);
    // The two files are "plain" and the options file. Counting hidden files as well shows that no
    // temporary file, dot-named or not, was left behind.
    QCOMPARE(QDir(tree.root()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left

    // A folder the user may not write to (root may write anywhere).
    if (geteuid() != 0) {
        const QString locked = tree.folder(QStringLiteral("locked"));
        const QString lockedFile = tree.file(QStringLiteral("locked/pair2Gon 1.0.ini"), old);
        // Read and execute only, with no write permission, so the file inside can neither be
        // replaced nor have a new file created beside it.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        error.clear();
        QVERIFY(!o.SaveToIni(lockedFile, &error));
        // Write permission is given back before any check that could return early.
        QFile::setPermissions(
            locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(error, QStringLiteral("Unable to write to %1").arg(lockedFile));
        QCOMPARE(readAll(lockedFile), old);
    }
}

void TestApplicationOption::copyFromSubset()
{
    const TApplicationOption source = changedOptions();
    TApplicationOption target;
    const QStringList before = snapshot(target);
    // Afterwards each field must hold either the source value or its earlier value. Because
    // changedOptions moves every field away from its default, a field copied by mistake shows up
    // as a change.
    target.CopyFrom(source);

    // Exactly these; every other field (the view mode, the guide and autosave
    // flags, the log settings, delbxcdate, useDigestCache) stays.
    const QStringList copied = { "deleteMethod", "minFileSizeToSkip", "CthreadCount", "allowSkip",
        "deleteIfNoPair", "groupColor1", "groupColor2", "selColor", "VTFont", "isShowGrid", "forceShutdown",
        "minFileSizeToMultithreading", "isConfDelFile", "isConfDelFileModified", "isConfDelFileAll",
        "isConfSaveHistory", "isConfDelNetwork", "splitterColor", "isConfRemItem", "isPlaySoundAfterSearch",
        "soundFile", "isSaveSessionWarning", "isMinToTray" };
    const QStringList sourceSnap = snapshot(source);
    const QStringList after = snapshot(target);
    for (int i = 0; i < after.size(); ++i) {
        const QString name = after[i].section(QLatin1Char('='), 0, 0);
        // The snapshots are paired by index, which holds because snapshot lists the fields in one
        // fixed order.
        QCOMPARE(after[i], copied.contains(name) ? sourceSnap[i] : before[i]);
    }
}

void TestApplicationOption::fontText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // EncodeFont of the result, starting from the default font

    // Every row starts from the default font with bold set, so a text that sets styles must clear
    // bold first.
    QTest::newRow("Arial example") << QStringLiteral("Arial,abc,255,1,0,1,0")
                                   << QStringLiteral("Arial,8,255,1,0,1,0");
    // Empty text leaves the font untouched, bold included, while "face only" below clears bold to
    // 0.
    QTest::newRow("empty text") << QString() << QStringLiteral("Tahoma,8,-16777208,1,0,0,0");
    QTest::newRow("face only") << QStringLiteral("Courier") << QStringLiteral("Courier,8,-16777208,0,0,0,0");
    QTest::newRow("face and size") << QStringLiteral("Verdana,12")
                                   << QStringLiteral("Verdana,12,-16777208,0,0,0,0");
    QTest::newRow("all styles") << QStringLiteral("X,10,0,1,1,1,1") << QStringLiteral("X,10,0,1,1,1,1");
    // Any non-zero number, such as 2 or -1, turns a style on.
    QTest::newRow("non-zero numbers add styles")
        << QStringLiteral("X,10,0,2,-1,0,0") << QStringLiteral("X,10,0,1,1,0,0");
    // "yes", "true" and an empty field are no numbers and give 0. Only the trailing "1" turns its
    // style on.
    QTest::newRow("flags that are no numbers")
        << QStringLiteral("X,10,0,yes,true,,1") << QStringLiteral("X,10,0,0,0,0,1");
    // The last field takes the rest of the text, "1,extra", which is no number, so that style is
    // 0.
    QTest::newRow("last field runs to the end")
        << QStringLiteral("X,10,0,0,0,0,1,extra") << QStringLiteral("X,10,0,0,0,0,0");
    QTest::newRow("empty face") << QStringLiteral(",9,5") << QStringLiteral(",9,5,0,0,0,0");
    QTest::newRow("negative colour") << QStringLiteral("X,10,-16777201")
                                     << QStringLiteral("X,10,-16777201,0,0,0,0");
    // 4294967296 does not fit in an int, so the colour keeps the default value.
    QTest::newRow("colour out of range")
        << QStringLiteral("X,10,4294967296") << QStringLiteral("X,10,-16777208,0,0,0,0");
}

void TestApplicationOption::fontText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TFontSpec font;
    // The bold flag shows whether decoding a text resets the style or leaves it alone.
    font.bold = true; // a text clears the style before setting its own
    DecodeFont(text, font);
    QCOMPARE(EncodeFont(font), expected);

    // What EncodeFont writes, DecodeFont reads back.
    TFontSpec again;
    // Decoding into a fresh font must rebuild the same font, so EncodeFont loses nothing that
    // DecodeFont reads.
    DecodeFont(EncodeFont(font), again);
    QCOMPARE(again, font);
}

void TestApplicationOption::colors_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("expected");
    // 255 gives pure red, so the lowest byte holds red, then green, then blue. 0x010000FF gives
    // the same red, because any top byte other than 0xFF is ignored.
    QTest::newRow("red") << 255 << QColor(255, 0, 0);
    QTest::newRow("group colour 2") << 16446961 << QColor(241, 245, 250);
    QTest::newRow("selection") << 14647357 << QColor(61, 128, 223);
    QTest::newRow("white") << 16777215 << QColor(255, 255, 255);
    QTest::newRow("top byte other than 0xFF is plain") << 0x010000FF << QColor(255, 0, 0);
    // The three negative values are expected to resolve through the palette built in colors(), so
    // each row expects one of the colours set on it there.
    QTest::newRow("button face") << -16777201 << QColor(10, 20, 30);
    QTest::newRow("window text") << -16777208 << QColor(40, 50, 60);
    QTest::newRow("highlight") << -16777203 << QColor(70, 80, 90);
    QTest::newRow("unknown system colour") << static_cast<int>(0xFF0000C8) << QColor(0, 0, 0);
}

void TestApplicationOption::colors()
{
    QFETCH(int, value);
    QFETCH(QColor, expected);
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    palette.setColor(QPalette::Text, QColor(40, 50, 60));
    palette.setColor(QPalette::Highlight, QColor(70, 80, 90));
    QCOMPARE(ColorToQColor(value, palette), expected);
    // Only plain colours convert back. The comparison masks to the low 24 bits, so 0x010000FF is
    // expected back as 255.
    if (!isSystemColor(value))
        QCOMPARE(QColorToColor(expected), value & 0xFFFFFF);
}

void TestApplicationOption::dates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("four-digit year") << us << QStringLiteral("11/28/2023") << QDate(2023, 11, 28);
    // With today in 2024, "23" reads as 2023 but "99" reads as 1999.
    QTest::newRow("two-digit year, this century") << us << QStringLiteral("11/28/23") << QDate(2023, 11, 28);
    QTest::newRow("two-digit year, last century") << us << QStringLiteral("11/28/99") << QDate(1999, 11, 28);
    QTest::newRow("date not set") << us << QStringLiteral("12/30/1899") << QDate(1899, 12, 30);
    QTest::newRow("German") << de << QStringLiteral("28.11.2023") << QDate(2023, 11, 28);
    // An ISO date is accepted even when the locale's own format is German.
    QTest::newRow("ISO from another locale") << de << QStringLiteral("2023-11-28") << QDate(2023, 11, 28);
    QTest::newRow("garbage") << us << QStringLiteral("soon") << QDate();
    QTest::newRow("no such day") << us << QStringLiteral("2/30/2023") << QDate();
}

void TestApplicationOption::dates()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QLocale::setDefault(locale);
    // An invalid QDate is expected when the text is no date or names a day that does not exist,
    // such as 30 February.
    QCOMPARE(TApplicationOption::dateFromText(text, testToday), expected);
}

void TestApplicationOption::datesInEveryLocale()
{
    const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // For every locale Qt knows, writing a date and reading it back must give the same day,
    // including a leap day and the not-set date. The message names the locale and the text that
    // failed.
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        for (const QDate date :
            { QDate(2023, 11, 28), QDate(2024, 2, 29), TApplicationOption::notSetDate() }) {
            const QString text = TApplicationOption::dateToText(date);
            QVERIFY2(TApplicationOption::dateFromText(text, testToday) == date,
                qPrintable(locale.name() + QLatin1Char(' ') + text));
        }
    }
}

// The test class is declared in this .cpp file, so its moc output is included here.
QTEST_GUILESS_MAIN(TestApplicationOption)
#include "tst_applicationoption.moc"
