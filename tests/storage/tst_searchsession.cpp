/*
 * Drives TSearchSession through the steps around a search, wired to fakes for the platform,
 * prompts, clock and window. BeginSearch checks the page's folders and criteria, SearchEnded
 * applies protection, sound and the unsaved state, and AfterSearchEnded chooses what follows.
 * Further tests cover the automatic save-and-shutdown request, Snapshot of the search page, Clear,
 * loading a stored session, and writing a session file and an HTML report. A Fixture owns every
 * collaborator by value and passes their addresses to the session through TDependencies. Each test
 * can therefore read the effects straight from the fakes.
 */
#include "config/ApplicationOption.h"
#include "config/SearchCriteria.h"
#include "results/ActionJournal.h"
#include "results/ResultList.h"
#include "results/SessionLog.h"
#include "storage/LifetimeCounter.h"
#include "storage/SearchSession.h"
#include "storage/SessionLifecycle.h"
#include "storage/saveLoadDoc.h"

#include "FakePlatformServices.h"
#include "FixedClock.h"
#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace brx;

namespace {

// The window as the lifecycle sees it; only its caption matters here.
struct QuietView : ISessionView
{
    bool WriteSession(const QString &, QString *) override { return true; }
    void ClearSession(bool) override { }
    void ShowSession(TSessionData &) override { }
    void SetFormCaption(const QString &) override { }
    // The user aborts the countdown.
    bool RunShutdownCountdown() override
    {
        // Counts calls, so autoShutdownOnce can check that the countdown ran exactly once; the
        // true result keeps the platform from being asked to shut down.
        ++countdowns;
        return true;
    }
    int countdowns = 0;
};

// Every row gets the fixed size 10, so rows differ only by path and group.
TResultNodeRec row(const QString &path, qint32 group)
{
    TResultNodeRec r;
    r.Path = path;
    r.Size = 10;
    r.GroupId = group;
    return r;
}

// A search session over fakes, with a program folder that has the sound.
struct Fixture
{
    // Fields are built in declaration order. log and lifecycle take references to options, clock,
    // view, prompts and platform, so those must stay declared above them.
    TempTree data;
    TempTree program;
    FakePlatformServices platform;
    ScriptedPrompts prompts;
    // A fixed date keeps whatever the criteria and the log derive from the date the same on every
    // run.
    FixedClock clock { QDate(2026, 12, 13) };
    TApplicationOption options;
    TLifetimeCounter counters;
    TResultList list;
    TSessionLog log { options, clock };
    QuietView view;
    TSessionLifecycle lifecycle { view, options, prompts, platform };
    // Created in the constructor, once every dependency exists and the program folder holds its
    // sound file.
    std::unique_ptr<TSearchSession> session;

    Fixture()
    {
        // The sound file only needs to exist, since playing goes to the fake platform.
        program.file(QStringLiteral("tada.wav"), "RIFF");
        TSearchSession::TDependencies d;
        d.options = &options;
        d.counters = &counters;
        d.list = &list;
        d.log = &log;
        d.lifecycle = &lifecycle;
        d.platform = &platform;
        d.prompts = &prompts;
        d.programFolder = program.root();
        d.dataFolder = data.root();
        session = std::make_unique<TSearchSession>(d);
    }

    // A content search over the given folders, as the search page starts it.
    bool begin(const QStringList &folders)
    {
        TCriteriaControls controls;
        // Fills the controls from the current criteria as the search page would, so BeginSearch
        // sees a valid page.
        SetSearchCriteria(controls, true, session->Criteria(), clock);
        return session->BeginSearch(folders, controls).has_value();
    }

    // Two groups of two under root (ending in "/"): one row in keep, the others elsewhere.
    void fillList(const QString &root = QStringLiteral("/"))
    {
        list.SetLayout(smTrueDuplicate);
        // Paths starting with x or y go to group 2 and the rest to group 1, so keep/a and other/a
        // form one group and x/b and y/b the other.
        for (const char *path : { "keep/a", "other/a", "x/b", "y/b" })
            list.AddResultRow(row(root + QLatin1String(path), path[0] == 'x' || path[0] == 'y' ? 2 : 1));
    }
};

} // namespace

class TestSearchSession : public QObject
{
    Q_OBJECT
private slots:
    void beginChecksThePage();
    void finishedSearchSteps();
    void abortedSearchChangesNothing();
    void afterTheEnd_data();
    void afterTheEnd();
    void autoShutdownOnce();
    void snapshotTakesThePage();
    void clearAndLoad();
    void writesSessionAndReport();
};

void TestSearchSession::beginChecksThePage()
{
    Fixture f;
    // With no folders, BeginSearch returns no value, asks for a folder and records nothing.
    QVERIFY(!f.begin({}));
    QCOMPARE(f.prompts.texts(), QStringList { "Please select a folder first" });
    QVERIFY(f.session->SearchedFolders().isEmpty());

    // A size that is no number is shown as an error, and nothing starts.
    TCriteriaControls controls;
    SetSearchCriteria(controls, true, f.session->Criteria(), f.clock);
    controls.fileSize = true;
    controls.minSizeText = QStringLiteral("ten");
    // Clears earlier prompts, so only the size error is counted.
    f.prompts.shown.clear();
    QVERIFY(!f.session->BeginSearch({ f.data.root() }, controls));
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown.first().kind, QStringLiteral("error"));

    // A finish flag left over from before must be cleared when a new search starts.
    f.session->Criteria().isSearchFinish = true;
    QVERIFY(f.begin({ f.data.root(), f.program.root() }));
    QCOMPARE(f.session->SearchedFolders(), (QStringList { f.data.root(), f.program.root() }));
    QVERIFY(!f.session->Criteria().isSearchFinish);
}

void TestSearchSession::finishedSearchSteps()
{
    Fixture f;
    f.options.isPlaySoundAfterSearch = true;
    QVERIFY(f.begin({ f.data.root() }));
    f.fillList();
    // The search was not aborted, protection is on and /keep is protected, so only /keep/a, row 0,
    // is disabled.
    f.session->SearchEnded(false, true, { QStringLiteral("/keep") }, QStringLiteral("Total files : 4"));
    QVERIFY(f.session->Criteria().isSearchFinish);
    QVERIFY(f.list.row(0).isDisabled());
    for (int i = 1; i < 4; ++i)
        QVERIFY(!f.list.row(i).isDisabled());
    // With no sound file chosen by the test, the session falls back to tada.wav in the program
    // folder and stores that path in the options.
    QCOMPARE(f.options.soundFile, f.program.path(QStringLiteral("tada.wav")));
    QCOMPARE(f.platform.callsOf(QStringLiteral("playSound")).size(), 1);
    // A finished search leaves results that are not yet saved.
    QVERIFY(f.lifecycle.State().unsaved);
    QCOMPARE(f.session->SearchReport(), QStringLiteral("Total files : 4"));

    // Without the protect box the protected folders stay as they are; a
    // sound file that is gone is not played.
    Fixture g;
    g.options.isPlaySoundAfterSearch = true;
    g.options.soundFile = g.data.path(QStringLiteral("gone.wav"));
    QVERIFY(g.begin({ g.data.root() }));
    g.fillList();
    g.session->SearchEnded(false, false, { QStringLiteral("/keep") }, QString());
    QVERIFY(!g.list.row(0).isDisabled());
    QVERIFY(g.platform.callsOf(QStringLiteral("playSound")).isEmpty());
}

void TestSearchSession::abortedSearchChangesNothing()
{
    Fixture f;
    f.options.isPlaySoundAfterSearch = true;
    QVERIFY(f.begin({ f.data.root() }));
    // An aborted search leaves the finish flag, the sound, the unsaved state and the report
    // untouched, even when it passes a report text.
    f.session->SearchEnded(true, true, {}, QStringLiteral("partial"));
    QVERIFY(!f.session->Criteria().isSearchFinish);
    QVERIFY(f.platform.callsOf(QStringLiteral("playSound")).isEmpty());
    QVERIFY(!f.lifecycle.State().unsaved);
    QVERIFY(f.session->SearchReport().isEmpty());
}

void TestSearchSession::afterTheEnd_data()
{
    // Columns: whether the search was aborted, whether the list has rows, the guide option, the
    // prompts expected, and whether ShowGuide is returned.
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("showGuide");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("guide");
    const QStringList none;
    const QStringList empty { QStringLiteral("No duplicates found") };
    // An aborted search shows nothing and returns no guide, even with the guide enabled.
    QTest::newRow("aborted") << true << false << true << none << false;
    // An empty finished search says so; the guide follows only when the option is on, whether or
    // not rows exist.
    QTest::newRow("nothing found") << false << false << false << empty << false;
    QTest::newRow("nothing found, guide") << false << false << true << empty << true;
    QTest::newRow("found, guide") << false << true << true << none << true;
    QTest::newRow("found") << false << true << false << none << false;
}

void TestSearchSession::afterTheEnd()
{
    QFETCH(bool, aborted);
    QFETCH(bool, rows);
    QFETCH(bool, showGuide);
    QFETCH(QStringList, shown);
    QFETCH(bool, guide);
    Fixture f;
    f.options.isShowGuide = showGuide;
    if (rows)
        f.fillList();
    // No search was begun in this fixture, so only the list contents and the options steer the
    // result.
    QCOMPARE(f.session->AfterSearchEnded(aborted) == TAfterSearch::ShowGuide, guide);
    QCOMPARE(f.prompts.texts(), shown);
}

// The automatic save and shutdown is asked for one search; a cancelled
// search clears it without saving, a finished one saves in its place of the
// questions.
void TestSearchSession::autoShutdownOnce()
{
    Fixture f;
    TempTree documents;
    // Points the known Documents folder into a temporary tree before the finished search saves.
    f.platform.knownFolders[KnownFolder::Documents] = QDir::cleanPath(documents.root());
    f.options.isShowGuide = true;
    f.session->Criteria().isAutoShutdown = true;
    // An aborted search drops the request without saving or counting down.
    QCOMPARE(f.session->AfterSearchEnded(true), TAfterSearch::Nothing);
    QVERIFY(!f.session->Criteria().isAutoShutdown);

    f.session->Criteria().isAutoShutdown = true;
    // The finished search saves to AutoSavePath and runs the countdown in place of the
    // empty-result prompt and the guide.
    QCOMPARE(f.session->AfterSearchEnded(false), TAfterSearch::Nothing);
    QVERIFY(!f.session->Criteria().isAutoShutdown);
    QVERIFY(f.prompts.shown.isEmpty()); // no "No duplicates found", no guide
    QCOMPARE(f.view.countdowns, 1);
    QCOMPARE(f.lifecycle.State().fileName, f.lifecycle.AutoSavePath());
    // The view aborts the countdown, so the platform is never asked to shut down.
    QVERIFY(f.platform.callsOf(QStringLiteral("shutdown")).isEmpty());
}

void TestSearchSession::snapshotTakesThePage()
{
    Fixture f;
    TSearchPageState page;
    page.mode = smPicture;
    page.checkedFolders = { QStringLiteral("/now") };
    page.protectedFolders = { QStringLiteral("/now/keep") };
    page.isSearchAllFile = true;
    page.fileType = QStringLiteral("*.JPG;");
    f.log.Add(QStringLiteral("a line"));
    // Before any search, the folders come from the page's checked folders.
    TSessionData data = f.session->Snapshot(page);
    QCOMPARE(data.Criteria.searchMode, quint8(smPicture));
    QCOMPARE(data.Folders, QStringList { "/now" });
    QCOMPARE(data.ProtectedFolders, QStringList { "/now/keep" });
    QVERIFY(data.FileType.isEmpty()); // "All Supported Types" keeps no pattern
    QCOMPARE(data.Log.size(), 1);
    // The snapshot does not carry the link to the lifetime counters.
    QVERIFY(!data.Info.LifetimeCounters);

    // After a search, the folders it looked in, whatever the tree shows now.
    QVERIFY(f.begin({ f.data.root() }));
    // With all types off, the page's pattern is kept.
    page.isSearchAllFile = false;
    data = f.session->Snapshot(page);
    QCOMPARE(data.Folders, QStringList { f.data.root() });
    QCOMPARE(data.FileType, QStringLiteral("*.JPG;"));
}

void TestSearchSession::clearAndLoad()
{
    Fixture f;
    int statisticsShown = 0;
    f.session->Info().OnStatisticsChanged = [&] { ++statisticsShown; };
    QVERIFY(f.begin({ f.data.root() }));
    f.fillList();
    f.log.Add(QStringLiteral("a line"));
    f.session->SearchEnded(false, false, {}, QString());

    // "New session with the same search" keeps the criteria, not the finish.
    const quint8 mode = f.session->Criteria().searchMode;
    // Returns a reference to the session's own TInfo, not a separate object.
    TInfo &fresh = f.session->Clear(false);
    QCOMPARE(&fresh, &f.session->Info());
    QVERIFY(!f.session->Criteria().isSearchFinish);
    QCOMPARE(f.session->Criteria().searchMode, mode);
    QVERIFY(f.list.isEmpty());
    QVERIFY(f.log.Lines().isEmpty());
    QVERIFY(f.session->SearchedFolders().isEmpty());
    // The cleared statistics still feed the fixture's lifetime counters.
    QCOMPARE(f.session->Info().LifetimeCounters, static_cast<ILifetimeCounters *>(&f.counters));

    // A session read from a file: no automatic shutdown, its rows and log,
    // the window's hooks kept, rows under protected folders disabled.
    f.session->Info().OnStatisticsChanged = [&] { ++statisticsShown; };
    // The hook is installed again before loading, so the check after LoadResult covers only what
    // loading keeps.
    TSessionData read;
    read.Criteria.searchMode = smTrueDuplicate;
    read.Criteria.isAutoShutdown = true;
    read.Criteria.isSearchFinish = true;
    read.Folders = { QStringLiteral("/keep"), QStringLiteral("/other") };
    read.Rows = { row("/keep/a", 1), row("/other/a", 1) };
    read.Info.SrcTotalFile = 2;
    read.Log = { QStringLiteral("stored line") };
    f.session->LoadCriteria(read);
    // LoadCriteria drops the stored automatic shutdown but keeps the finish flag.
    QVERIFY(!f.session->Criteria().isAutoShutdown);
    QVERIFY(f.session->Criteria().isSearchFinish);
    // Rows under the protected folder passed here are disabled, as they are after a search.
    f.session->LoadResult(read, { QStringLiteral("/keep") });
    QCOMPARE(f.list.count(), 2);
    QVERIFY(f.list.row(0).isDisabled());
    QCOMPARE(f.session->SearchedFolders(), read.Folders);
    QCOMPARE(f.session->Info().SrcTotalFile, 2);
    QVERIFY(f.session->Info().OnStatisticsChanged);
    QCOMPARE(f.log.Lines().size(), 1);

    // "New session" resets the criteria.
    f.session->Clear(true);
    // Clear(true) puts every criterion back to its default, unlike Clear(false) above.
    QVERIFY(f.session->Criteria() == TSearchCriteria());
}

void TestSearchSession::writesSessionAndReport()
{
    Fixture f;
    QVERIFY(f.begin({ f.data.root() }));
    f.fillList(f.data.root());
    f.session->SearchEnded(false, false, {}, QString());
    TSearchPageState page;
    page.mode = smTrueDuplicate;

    const QString path = f.data.path(QStringLiteral("s.brx"));
    // An empty journal file next to the session must be removed by a successful write.
    QFile journal(TActionJournal::PathFor(path));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.close();
    QString error;
    QVERIFY2(f.session->WriteSession(path, page, &error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(TActionJournal::PathFor(path)));
    TSessionData read;
    QVERIFY(ReadSessionFile(path, read, &error));
    QCOMPARE(read.Rows.size(), size_t(4));
    QCOMPARE(read.Folders, QStringList { f.data.root() });

    // Only the first column is included in the report.
    std::array<bool, ResultColumnCount> shown {};
    shown[0] = true;
    const QString report = f.data.path(QStringLiteral("r.htm"));
    QVERIFY2(f.session->WriteReport(report, TExportChoice(), page, shown, {}, &error), qPrintable(error));
    // The report is UTF-16 with a byte-order mark.
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Skips the two-byte byte-order mark; the rest is read as 16-bit code units, half as many as
    // the bytes.
    const QByteArray bytes = file.readAll().mid(2);
    const QString text
        = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    QVERIFY(text.contains(QDir::cleanPath(f.data.root()))); // the searched folder

    // A folder that cannot be written to gives the reason.
    QVERIFY(!f.session->WriteSession(f.data.path(QStringLiteral("no/such/s.brx")), page, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestSearchSession)
#include "tst_searchsession.moc"
