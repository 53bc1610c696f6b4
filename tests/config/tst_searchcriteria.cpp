/*
 * Tests the translation between the search-criteria controls and TSearchCriteria.
 * GetSearchCriteria reads a TCriteriaControls into criteria and reports failure through a
 * TCriteriaResult. SetSearchCriteria fills the controls from criteria, using an IClock for empty
 * date pickers. ChangeSearchMode and criteriaForModeChange set up defaults when the mode changes,
 * and CheckSearchStart runs the pre-search checks and builds one TNodeDataSearch per folder. Tests
 * set the default locale for number text, and cleanup resets it to C after each one.
 */
#include "config/Clock.h"
#include "config/FilePattern.h"
#include "config/Prompts.h"
#include "engine/CriteriaControls.h"
#include "engine/FolderEntries.h"

#include <QTest>

using namespace brx;

namespace {

// Records every information box; no other prompt may appear here.
class RecordingPrompts final : public IPrompts
{
public:
    // Information texts are kept bare while every other kind is tagged, so an unexpected prompt
    // makes a comparison against plain message lists fail.
    QStringList shown;

    void information(const QString &text, const QString &) override { shown << text; }
    void warning(const QString &text, const QString &) override
    {
        shown << QStringLiteral("warning: ") + text;
    }
    void error(const QString &text, const QString &) override { shown << QStringLiteral("error: ") + text; }
    PromptButton ask(const QString &text, const QString &, PromptButtons, PromptIcon) override
    {
        shown << QStringLiteral("ask: ") + text;
        // Cancel is returned, so an unexpected question is answered negatively.
        return PromptButton::Cancel;
    }
    AlwaysAnswer askWithAlways(
        const QString &text, const QString &, const QString &, PromptButtons, PromptIcon) override
    {
        shown << QStringLiteral("ask: ") + text;
        return {};
    }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
};

class FixedClock final : public IClock
{
public:
    // now() returns this fixed moment, so a picker filled from the clock can be compared exactly.
    QDateTime at = QDateTime(QDate(2024, 5, 17), QTime(14, 30, 12));
    QDateTime now() const override { return at; }
};

// Exact text of the information box shown when no ticked box counts as a criterion for the mode.
const QString noCriterion = QStringLiteral("Please select at least a criteria");

// Every criterion box of every mode unticked.
TCriteriaControls nothingTicked(quint8 mode)
{
    TCriteriaControls c;
    c.mode = c.rememberedMode = mode;
    c.sameName = c.sameType = c.sameDate = false;
    c.sameContent = c.sameSize = c.similarNameSameSize = false;
    c.sameTitle = c.sameArtist = c.sameAlbum = false;
    c.visual = c.sameDimension = false;
    return c;
}

void tick(TCriteriaControls &c, const QString &box)
{
    // Pointers and names are paired by index, so both lists must keep the same order; "size3" is
    // the similar-name "Same size" box.
    bool *const boxes[] = { &c.sameName, &c.sameType, &c.sameDate, &c.sameContent, &c.sameSize,
        &c.similarNameSameSize, &c.sameTitle, &c.sameArtist, &c.sameAlbum, &c.visual, &c.sameDimension };
    static const QStringList names = { "name", "type", "date", "content", "size", "size3", "title", "artist",
        "album", "visual", "dimension" };
    const qsizetype i = names.indexOf(box);
    // An unknown box name fails the test instead of ticking nothing.
    QVERIFY2(i >= 0, qPrintable(box));
    *boxes[i] = true;
}

// Criteria unlike the defaults in every field the controls carry.
TSearchCriteria unusualCriteria()
{
    TSearchCriteria c;
    c.issearchhidden = true;
    c.isExcludeSysFolder = false;
    c.isSkipZeroFile = false;
    c.minfilesize = 1572864; // 1.50 MB
    c.maxfilesize = 3 * GB;
    c.minfiledate = toDateTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    c.maxfiledate = toDateTime(QDateTime(QDate(2023, 6, 7), QTime(8, 9, 10)));
    c.isCompareFilename = true;
    c.fnSim = 0.85;
    c.isCompareFileExt = true;
    c.isCompareFileDate = true;
    c.isCompareFileContent = false;
    c.isCompareFileSize = false;
    c.isCompareArtist = false;
    c.isCompareTitle = true;
    c.isCompareAlbum = false;
    c.artistSim = 0.5;
    c.titleSim = 0.75;
    c.albumSim = 0.2;
    c.picSim = 42;
    c.isComparePic = false;
    c.isComparePicDim = true;
    return c;
}

} // namespace

class TestSearchCriteria : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void criterionPerMode_data();
    void criterionPerMode();
    void failureChangesOnlyScope();
    void roundTrip_data();
    void roundTrip();
    void setRules();
    void getRules();
    void invalidSize();
    void modeChange();
    void modeAfterSessionOpen();
    void searchStartChecks();
    void folderEntries_data();
    void folderEntries();
};

void TestSearchCriteria::criterionPerMode_data()
{
    // clang-format off
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("ok");
    const struct
    {
        int mode;
        QStringList passing;
    } modes[] = {
        { smTrueDuplicate, { "date", "name", "content", "size" } },
        { smMp3, { "date", "name", "artist", "album", "title" } },
        { smPicture, { "date", "name", "visual", "dimension" } },
        { smSimilarName, { "date", "name", "size3" } },
    };
    const QStringList all = { "name", "type", "date", "content", "size", "size3",
                              "title", "artist", "album", "visual", "dimension" };
    for (const auto &m : modes) {
        // Each mode gets one row with no box ticked and one row for each box alone, 4 × 12 = 48
        // rows; a row passes only when its box is in that mode's list.
        QTest::addRow("mode %d, nothing", m.mode) << m.mode << QStringList() << false;
        for (const QString &box : all)
            QTest::addRow("mode %d, only %s", m.mode, qPrintable(box))
                << m.mode << QStringList { box } << m.passing.contains(box);
    }
    // "Same type" never counts on its own, even with every other box of other modes.
    QTest::newRow("mode 3, everything but its own")
        << int(smSimilarName)
        << QStringList { "type", "content", "size", "title", "artist", "album", "visual", "dimension" } << false;
    // clang-format on
}

void TestSearchCriteria::criterionPerMode()
{
    QFETCH(int, mode);
    QFETCH(QStringList, ticked);
    QFETCH(bool, ok);
    TCriteriaControls c = nothingTicked(quint8(mode));
    for (const QString &box : ticked)
        tick(c, box);
    TSearchCriteria criteria;
    RecordingPrompts prompts;
    const TCriteriaResult result = GetSearchCriteria(c, criteria, prompts);
    QCOMPARE(result.ok(), ok);
    // A failure shows exactly one information box with the no-criterion text; a success shows
    // none.
    QCOMPARE(prompts.shown, ok ? QStringList() : QStringList { noCriterion });
    if (!ok)
        QCOMPARE(result.status, TCriteriaStatus::NoCriterion);
}

void TestSearchCriteria::failureChangesOnlyScope()
{
    TSearchCriteria criteria = unusualCriteria();
    criteria.issearchhidden = false;
    criteria.issearchreadonly = false;
    criteria.isSearchSystem = true; // as a session file may leave it
    TCriteriaControls c = nothingTicked(smSimilarName);
    // The size box is ticked with "7", yet the expected criteria keep the old minimum, since the
    // read stops at the criterion check.
    c.showHidden = true;
    c.fileSize = true;
    c.minSizeText = "7";

    // After the failed read only the three scope flags differ: hidden and read-only on, system
    // off; everything else, sizes included, stays as it was.
    TSearchCriteria expected = criteria;
    expected.issearchhidden = true;
    expected.issearchreadonly = true;
    expected.isSearchSystem = false;
    RecordingPrompts prompts;
    // Nothing counts as a criterion in similar-name mode, so the read fails after the scope is
    // already written.
    QVERIFY(!GetSearchCriteria(c, criteria, prompts).ok());
    QVERIFY(criteria == expected);
}

void TestSearchCriteria::roundTrip_data()
{
    // clang-format off
    QTest::addColumn<int>("mode");
    QTest::addColumn<QLocale>("locale");
    // Each of the four modes runs in US English and in German, whose decimal comma checks that the
    // size text SetSearchCriteria writes is parsed back the same way.
    for (int mode = smTrueDuplicate; mode <= smSimilarName; ++mode) {
        QTest::addRow("mode %d en", mode) << mode << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::addRow("mode %d de", mode) << mode << QLocale(QLocale::German, QLocale::Germany);
    }
    // clang-format on
}

// What the controls show is what a search then uses.
void TestSearchCriteria::roundTrip()
{
    QFETCH(int, mode);
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    TSearchCriteria shown = unusualCriteria();
    shown.searchMode = quint8(mode);
    shown.isCompareFileSize = mode == smSimilarName; // the first box is free (content off)
    TCriteriaControls c;
    FixedClock clock;
    // true makes the mode radio follow shown.searchMode as well.
    SetSearchCriteria(c, true, shown, clock);
    QCOMPARE(GetMode(c), TSearchMode(mode));

    TSearchCriteria read;
    // read starts with the same mode, so that field cannot make the final comparison differ.
    read.searchMode = quint8(mode);
    RecordingPrompts prompts;
    const TCriteriaResult result = GetSearchCriteria(c, read, prompts);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QVERIFY(prompts.shown.isEmpty());
    // Single-field checks come first, so a failure names the fields that pass through text or
    // percent conversions before the whole-object comparison.
    QCOMPARE(read.fnSim, shown.fnSim);
    QCOMPARE(read.minfilesize, shown.minfilesize);
    QCOMPARE(read.maxfilesize, shown.maxfilesize);
    QCOMPARE(read.minfiledate, shown.minfiledate);
    QVERIFY(read == shown);
}

void TestSearchCriteria::setRules()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FixedClock clock;
    TCriteriaControls c;

    // Content ticked holds the first "Same size"; the second one always follows the field.
    TSearchCriteria criteria;
    criteria.isCompareFileContent = true;
    criteria.isCompareFileSize = false;
    criteria.fnSim = 0.555;
    criteria.artistSim = 0.05; // below what the spin box takes
    criteria.titleSim = 0.104;
    criteria.picSim = 250;
    // 1,073,741,823 bytes is one byte under 1 GiB, so it stays in MB: 1,073,741,823 / 1,048,576 =
    // 1023.999..., shown with two decimals as "1024,00" in German.
    criteria.minfilesize = 1073741823;
    criteria.maxfiledate = toDateTime(QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6)));
    c.minSizeUnit = c.maxSizeUnit = suGB;
    // The stale text must be cleared, since maxfilesize is 0 and the upper bound is unused.
    c.maxSizeText = "stale";
    SetSearchCriteria(c, false, criteria, clock);
    QVERIFY(c.sameContent);
    QVERIFY(c.sameSize);
    // With content ticked, "Same size" is both ticked and locked.
    QVERIFY(!c.sameSizeEnabled());
    QVERIFY(!c.similarNameSameSize);
    // 0.555 becomes 56 percent; 0.05 is raised to 10, 0.104 also shows as 10, and picSim 250 is
    // capped at 100.
    QCOMPARE(c.nameSim, 56);
    QCOMPARE(c.artistSim, 10);
    QCOMPARE(c.titleSim, 10);
    QCOMPARE(c.albumSim, 100);
    QCOMPARE(c.visualSim, 100);
    QVERIFY(c.fileSize);
    QCOMPARE(c.minSizeText, QString("1024,00"));
    QCOMPARE(c.minSizeUnit, int(suMB));
    QCOMPARE(c.maxSizeText, QString());
    QCOMPARE(c.maxSizeUnit, int(suGB)); // an unused bound keeps its unit
    QVERIFY(c.fileDate);
    // Only an upper date is set, so fileDate is ticked and the unused lower picker shows the
    // clock's time.
    QCOMPARE(c.minDate, clock.at);
    QCOMPARE(c.maxDate, QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6)));
    QCOMPARE(c.panels.nameCaption, QString("Same file name"));
    QVERIFY(c.panels.contentPanel && !c.panels.tagPanel && !c.panels.picturePanel);
    QVERIFY(!c.panels.nameSimilarity && !c.panels.similarNameSize);

    // Content off: the first "Same size" takes the field and can be changed.
    criteria.isCompareFileContent = false;
    SetSearchCriteria(c, false, criteria, clock);
    QVERIFY(!c.sameSize);
    QVERIFY(c.sameSizeEnabled());
    c.sameContent = true;
    // ContentClick applies the rule again: ticking content ticks "Same size".
    ContentClick(c);
    QVERIFY(c.sameSize);

    // No bounds: both boxes unticked, edits cleared, pickers at "now".
    SetSearchCriteria(c, false, TSearchCriteria(), clock);
    QVERIFY(!c.fileSize && !c.fileDate);
    QVERIFY(c.minSizeText.isEmpty() && c.maxSizeText.isEmpty());
    QCOMPARE(c.minDate, clock.at);
    QCOMPARE(c.maxDate, clock.at);
    QVERIFY(!c.sizeEditsEnabled() && !c.datePickersEnabled());
    // Every call so far passed false, so the mode is still the one the controls started with.
    QCOMPARE(c.mode, quint8(smTrueDuplicate));

    // Without the flag the radio group is left alone; panels follow what it shows.
    c.mode = smPicture;
    TSearchCriteria mp3;
    mp3.searchMode = smMp3;
    // With false the radio keeps pictures, and the panels follow it rather than the MP3 mode of
    // the criteria.
    SetSearchCriteria(c, false, mp3, clock);
    QCOMPARE(c.mode, quint8(smPicture));
    QVERIFY(c.panels.picturePanel && !c.panels.tagPanel && !c.panels.contentPanel);
    SetSearchCriteria(c, true, mp3, clock);
    QCOMPARE(c.mode, quint8(smMp3));
    QVERIFY(c.panels.tagPanel && !c.panels.picturePanel);

    // A mode a session file cannot mean reads as true duplicates.
    mp3.searchMode = 9;
    // 9 lies outside the four modes.
    SetSearchCriteria(c, true, mp3, clock);
    QCOMPARE(GetMode(c), smTrueDuplicate);
}

void TestSearchCriteria::getRules()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TCriteriaControls c;
    c.fileSize = true;
    // With a German decimal comma, 1.5 MB = 1.5 × 1,048,576 = 1,572,864 bytes.
    c.minSizeText = "1,5";
    c.minSizeUnit = suMB;
    c.maxSizeText = "";
    c.fileDate = true;
    c.minDate = QDateTime(QDate(2022, 3, 4), QTime(17, 45, 30));
    c.maxDate = QDateTime(); // a picker that gives no value
    c.sameContent = false;
    c.sameSize = true;
    c.similarNameSameSize = false;

    TSearchCriteria criteria;
    RecordingPrompts prompts;
    QVERIFY(GetSearchCriteria(c, criteria, prompts).ok());
    QCOMPARE(criteria.minfilesize, qint64(1572864));
    QCOMPARE(criteria.maxfilesize, qint64(0));
    QCOMPARE(criteria.minfiledate, toDateTime(c.minDate)); // the time of day too
    // A picker without a value reads as -1.0, the value for no date bound, and an empty size edit
    // reads as 0.
    QCOMPARE(criteria.maxfiledate, -1.0);
    QVERIFY(criteria.isCompareFileSize);

    // Unticked boxes ignore what the edits and pickers hold.
    c.fileSize = false;
    // The garbage text is never parsed, because its box is unticked.
    c.minSizeText = "garbage";
    c.fileDate = false;
    QVERIFY(GetSearchCriteria(c, criteria, prompts).ok());
    QCOMPARE(criteria.minfilesize, qint64(0));
    QCOMPARE(criteria.minfiledate, -1.0);

    // The similar-name mode takes "Same size" from its own box.
    c.mode = smSimilarName;
    c.sameName = true;
    QVERIFY(GetSearchCriteria(c, criteria, prompts).ok());
    // In similar-name mode isCompareFileSize follows similarNameSameSize (false here), not
    // sameSize, which is still true.
    QVERIFY(!criteria.isCompareFileSize);
    QVERIFY(prompts.shown.isEmpty());
}

void TestSearchCriteria::invalidSize()
{
    TCriteriaControls c;
    c.showHidden = true;
    c.sameName = true;
    c.fileSize = true;
    c.minSizeText = "10";
    // Trailing letters make the text invalid instead of being read as 12.
    c.maxSizeText = "12abc";
    TSearchCriteria criteria;
    TSearchCriteria expected;
    expected.issearchhidden = true;
    RecordingPrompts prompts;
    const TCriteriaResult result = GetSearchCriteria(c, criteria, prompts);
    QCOMPARE(result.status, TCriteriaStatus::InvalidSize);
    QVERIFY2(result.error.contains("'12abc'"), qPrintable(result.error));
    QVERIFY(prompts.shown.isEmpty()); // the caller shows it
    // Apart from the hidden flag set by showHidden, the failed read leaves the criteria as a fresh
    // object.
    QVERIFY(criteria == expected);

    // A negative size is invalid too.
    c.maxSizeText = "-1";
    QCOMPARE(GetSearchCriteria(c, criteria, prompts).status, TCriteriaStatus::InvalidSize);
}

void TestSearchCriteria::modeChange()
{
    // Switching to the mode already set gives no new criteria.
    QVERIFY(!criteriaForModeChange(smPicture, smPicture));
    const std::optional<TSearchCriteria> similar = criteriaForModeChange(smTrueDuplicate, smSimilarName);
    QVERIFY(similar);
    // Similar-name criteria start with the name and the extension compared and size off, and
    // differ from a fresh object in exactly these three fields.
    QVERIFY(similar->isCompareFilename && similar->isCompareFileExt && !similar->isCompareFileSize);
    TSearchCriteria expected = *similar;
    expected.isCompareFilename = expected.isCompareFileExt = false;
    expected.isCompareFileSize = true;
    QVERIFY(expected == TSearchCriteria()); // nothing else differs from a fresh object
    QVERIFY(*criteriaForModeChange(smSimilarName, smMp3) == TSearchCriteria());

    FixedClock clock;
    TCriteriaControls c;
    TSearchCriteria criteria;
    c.allSupportedTypes = false;
    c.patternText = "*.txt";
    c.sameDate = true;
    // Returns true when it set up a new mode: name and type ticked, date and the similar-name size
    // box cleared, and "all supported types" ticked again while the typed pattern stays.
    QVERIFY(ChangeSearchMode(c, criteria, smSimilarName, clock));
    QVERIFY(c.sameName && c.sameType && !c.similarNameSameSize && !c.sameDate);
    QVERIFY(c.allSupportedTypes);
    QCOMPARE(c.patternText, QString("*.txt")); // only greyed out
    QCOMPARE(c.panels.nameCaption, QString("Name similarity at least"));
    QVERIFY(c.panels.nameSimilarity && c.panels.similarNameSize && !c.panels.contentPanel);
    QVERIFY(criteria.isCompareFilename && !criteria.isCompareFileSize);

    // A click on the mode already set up keeps what the user changed since.
    c.sameType = false;
    c.nameSim = 70;
    c.allSupportedTypes = false;
    criteria.fnSim = 0.7;
    // Another click on the same mode returns false and changes neither the controls nor the
    // criteria.
    QVERIFY(!ChangeSearchMode(c, criteria, smSimilarName, clock));
    QVERIFY(!c.sameType && !c.allSupportedTypes);
    QCOMPARE(c.nameSim, 70);
    QCOMPARE(criteria.fnSim, 0.7);

    // Back in true-duplicate mode, content and size are ticked and name and type are not.
    QVERIFY(ChangeSearchMode(c, criteria, smTrueDuplicate, clock));
    QVERIFY(!c.sameName && !c.sameType && c.sameContent && c.sameSize);
    QCOMPARE(c.panels.nameCaption, QString("Same file name"));
}

// After a session sets another mode, a click back on the previous one sets it up.
void TestSearchCriteria::modeAfterSessionOpen()
{
    FixedClock clock;
    TCriteriaControls c;
    TSearchCriteria session;
    session.searchMode = smPicture;
    // true sets the radio to pictures from the session, so a later switch to true duplicates
    // counts as a real change and its panels are set up.
    SetSearchCriteria(c, true, session, clock);
    TSearchCriteria criteria = session;
    QVERIFY(ChangeSearchMode(c, criteria, smTrueDuplicate, clock));
    QVERIFY(c.panels.contentPanel && !c.panels.picturePanel);
}

void TestSearchCriteria::searchStartChecks()
{
    TCriteriaControls c = nothingTicked(smTrueDuplicate);
    TSearchCriteria criteria;
    criteria.issearchreadonly = false;
    const TSearchCriteria before = criteria;
    {
        RecordingPrompts prompts;
        // With no folder the check stops first, shows one message and leaves the criteria
        // untouched.
        const TSearchStart start = CheckSearchStart({}, c, criteria, prompts);
        QCOMPARE(start.status, TCriteriaStatus::NoFolder);
        QCOMPARE(prompts.shown, QStringList { "Please select a folder first" });
        QVERIFY(criteria == before);
    }
    c.allSupportedTypes = false;
    // An empty pattern and one made only of separators and spaces both count as no file type.
    for (const QString &pattern : { QString(), QString(" ; ;") }) {
        c.patternText = pattern;
        RecordingPrompts prompts;
        const TSearchStart start = CheckSearchStart({ "/a" }, c, criteria, prompts);
        QCOMPARE(start.status, TCriteriaStatus::NoFileType);
        QCOMPARE(prompts.shown, QStringList { "Please select a file type" });
        QVERIFY(criteria == before);
    }
    c.patternText = "*.txt";
    {
        RecordingPrompts prompts;
        const TSearchStart start = CheckSearchStart({ "/a" }, c, criteria, prompts);
        QCOMPARE(start.status, TCriteriaStatus::NoCriterion);
        QCOMPARE(prompts.shown, QStringList { noCriterion });
        // On failure no folder entries are built.
        QVERIFY(start.folders.empty());
    }
    c.fileSize = true;
    c.minSizeText = "x";
    // Ticking date gives a criterion, so the check goes on to the size text, and its error quotes
    // 'x'.
    c.sameDate = true;
    {
        RecordingPrompts prompts;
        const TSearchStart start = CheckSearchStart({ "/a" }, c, criteria, prompts);
        QCOMPARE(start.status, TCriteriaStatus::InvalidSize);
        QVERIFY(start.error.contains("'x'"));
        QVERIFY(start.folders.empty());
    }
    c.minSizeText.clear();
    c.mode = smSimilarName;
    // isSearchFinish is set so the test can show that a successful check clears it and writes the
    // mode into the criteria.
    criteria.isSearchFinish = true;
    {
        RecordingPrompts prompts;
        const TSearchStart start = CheckSearchStart({ "/a" }, c, criteria, prompts);
        QVERIFY(start.ok());
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(criteria.searchMode, quint8(smSimilarName));
        QVERIFY(!criteria.isSearchFinish);
        QCOMPARE(start.folders.size(), size_t(1));
    }
}

void TestSearchCriteria::folderEntries_data()
{
    // clang-format off
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("allTypes");
    QTest::addColumn<QString>("filetype");
    QTest::addColumn<bool>("allFiles");
    const QString pattern = " *.txt;;*.Doc ";
    const QString pictures = "*.BMP;*.RLE;*.DIB;*.JPG;*.JPEG;*.JPE;*.PNG;*.GIF;*.ICO;*.TIF;*.TIFF;*.TGA;*.VST;"
                             "*.ICB;*.VDA;*.WIN;*.PSD;*.PDD;*.PSP;*.FAX;*.BW;*.RGB;*.RGBA;*.SGI;*.SCR;*.RLA;"
                             "*.RPF;*.CEL;*.PIC;*.PCX;*.PCC;*.PCD;*.PPM;*.PGM;*.PBM;*.CUT;*.PAL;";
    // With all types, true-duplicate and similar-name modes search every file and leave filetype
    // empty; MP3 and picture modes use their fixed pattern lists and do not search all files.
    QTest::newRow("true duplicates, all") << int(smTrueDuplicate) << true << QString() << true;
    QTest::newRow("similar names, all") << int(smSimilarName) << true << QString() << true;
    QTest::newRow("mp3, all") << int(smMp3) << true << QString("*.MP3;") << false;
    QTest::newRow("pictures, all") << int(smPicture) << true << pictures << false;
    // With "all supported types" unticked, every mode passes the typed pattern on untouched,
    // spaces and the empty part included.
    for (int mode = smTrueDuplicate; mode <= smSimilarName; ++mode)
        QTest::addRow("mode %d, own pattern", mode) << mode << false << pattern << false;
    // clang-format on
}

void TestSearchCriteria::folderEntries()
{
    QFETCH(int, mode);
    QFETCH(bool, allTypes);
    QFETCH(QString, filetype);
    QFETCH(bool, allFiles);
    TCriteriaControls c;
    c.mode = quint8(mode);
    c.sameName = true;
    c.allSupportedTypes = allTypes;
    c.patternText = " *.txt;;*.Doc ";
    // The folders are unsorted on purpose; the entries must keep this order.
    const QStringList folders = { "/home/u/z", "/home/u/a", "/media/disk" };
    TSearchCriteria criteria;
    RecordingPrompts prompts;
    const TSearchStart start = CheckSearchStart(folders, c, criteria, prompts);
    QVERIFY2(start.ok(), qPrintable(prompts.shown.join('|')));
    QCOMPARE(start.folders.size(), size_t(folders.size()));
    for (size_t i = 0; i < start.folders.size(); ++i) {
        const TNodeDataSearch &e = start.folders[i];
        QCOMPARE(e.folder, folders[qsizetype(i)]);
        QCOMPARE(e.filetype, filetype);
        QCOMPARE(e.issearchallfile, allFiles);
        // Every entry recurses, and none has anyFolder set.
        QVERIFY(e.recurse);
        QVERIFY(!e.anyFolder);
    }
    if (mode == smMp3 && allTypes) {
        const TFilePattern scanned(start.folders.front().filetype);
        // The MP3 pattern matches the extension in any case, but not another extension or a bare
        // name "mp3".
        QVERIFY(scanned.matches(u"song.mp3") && scanned.matches(u"SONG.MP3") && scanned.matches(u"a.Mp3"));
        QVERIFY(!scanned.matches(u"song.wav") && !scanned.matches(u"mp3"));
    }
}

QTEST_GUILESS_MAIN(TestSearchCriteria)
#include "tst_searchcriteria.moc"
