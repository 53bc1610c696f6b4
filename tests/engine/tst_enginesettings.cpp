/*
 * Checks that MakeEngineSettings turns TApplicationOption values, plus TEngineOverrides, into the
 * TEngineSettings a search reads. It compares the result of default options with a
 * default-constructed TEngineSettings, and checks that explicit option values carry over. It
 * checks that DigestCachePath depends on three inputs and that overrides beat the options. It also
 * checks that values loaded by LoadFromIni reach the result. Each slot builds its own inputs, so
 * no state passes between slots.
 */
#include "TempTree.h"

#include "config/ApplicationOption.h"
#include "engine/DigestCache.h"
#include "engine/EngineSettings.h"

#include <QTest>

using namespace brx;

class TestEngineSettings : public QObject
{
    Q_OBJECT
private slots:
    void settingsCarryOver();
    void digestCachePath_data();
    void digestCachePath();
    void overridesWin();
    void readFromTheSettingsFile();
};

// Every setting a search reads comes from the options, defaults and others alike.
void TestEngineSettings::settingsCarryOver()
{
    // Default options must give the same values as a default-constructed TEngineSettings, so the
    // two sets of defaults cannot drift apart.
    const TEngineSettings defaults = MakeEngineSettings(TApplicationOption());
    const TEngineSettings engine;
    QCOMPARE(defaults.minFileSizeToMultithreading, engine.minFileSizeToMultithreading);
    QCOMPARE(defaults.CthreadCount, engine.CthreadCount);
    QCOMPARE(defaults.allowSkip, engine.allowSkip);
    QCOMPARE(defaults.minFileSizeToSkip, engine.minFileSizeToSkip);
    QCOMPARE(defaults.deleteIfNoPair, engine.deleteIfNoPair);
    QCOMPARE(defaults.readsInFlight, engine.readsInFlight);
    QCOMPARE(defaults.contentMemoryBudget, engine.contentMemoryBudget);

    // Each field gets its own distinct value, so a value copied into the wrong member would show
    // up in the compares below.
    TApplicationOption options;
    options.minFileSizeToMultithreading = 123456;
    options.CthreadCount = 7;
    options.allowSkip = false;
    options.minFileSizeToSkip = 987654321;
    options.deleteIfNoPair = false;
    TEngineOverrides overrides;
    overrides.dataFolder = QStringLiteral("/data/");
    const TEngineSettings set = MakeEngineSettings(options, overrides);
    QCOMPARE(set.minFileSizeToMultithreading, int64_t(123456));
    QCOMPARE(set.CthreadCount, 7);
    QVERIFY(!set.allowSkip);
    QCOMPARE(set.minFileSizeToSkip, int64_t(987654321));
    QVERIFY(!set.deleteIfNoPair);
    // No option is set for these two fields, so they keep the TEngineSettings defaults while the
    // other fields change.
    QCOMPARE(set.readsInFlight, engine.readsInFlight);
    QCOMPARE(set.contentMemoryBudget, engine.contentMemoryBudget);
}

// The path is set only when useDigestCache is on, noDigestCache is off and a data folder is given.
// If any of the three fails, the path is empty.
void TestEngineSettings::digestCachePath_data()
{
    QTest::addColumn<bool>("useDigestCache");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<bool>("noDigestCache");
    QTest::addColumn<QString>("path");
    const QString folder = QStringLiteral("/home/u/.local/share/df/");
    // The folder already ends in "/", so the expected path is a plain concatenation of the folder
    // and the file name.
    const QString inFolder = folder + QLatin1String(DigestCacheFileName);
    QTest::newRow("on") << true << folder << false << inFolder;
    QTest::newRow("off in the settings") << false << folder << false << QString();
    QTest::newRow("off by the caller") << true << folder << true << QString();
    QTest::newRow("no data folder") << true << QString() << false << QString();
}

void TestEngineSettings::digestCachePath()
{
    QFETCH(bool, useDigestCache);
    QFETCH(QString, dataFolder);
    QFETCH(bool, noDigestCache);
    QFETCH(QString, path);
    TApplicationOption options;
    options.useDigestCache = useDigestCache;
    TEngineOverrides overrides;
    overrides.dataFolder = dataFolder;
    overrides.noDigestCache = noDigestCache;
    QCOMPARE(MakeEngineSettings(options, overrides).DigestCachePath, path);
}

void TestEngineSettings::overridesWin()
{
    TApplicationOption options;
    options.allowSkip = true;
    TEngineOverrides overrides;
    overrides.noSkip = true;
    overrides.readsInFlight = 2;
    // 64 << 20 is 64 MiB, that is 67108864 bytes.
    overrides.contentMemoryBudget = int64_t(64) << 20;
    const TEngineSettings engine = MakeEngineSettings(options, overrides);
    QVERIFY(!engine.allowSkip);
    QCOMPARE(engine.readsInFlight, 2);
    QCOMPARE(engine.contentMemoryBudget, int64_t(64) << 20);
    // Turning Skip off never turns it on.
    options.allowSkip = false;
    overrides.noSkip = false;
    QVERIFY(!MakeEngineSettings(options, overrides).allowSkip);
}

// The window and the command line read the same file; what it says reaches the search.
void TestEngineSettings::readFromTheSettingsFile()
{
    // The temporary root serves both as the folder holding the file and as the data folder. With
    // useDigestCache=1 the cache path would therefore point into it.
    TempTree data;
    data.file(QLatin1String(SettingsFileName),
        "[Check Content]\nallowSkip=0\ndeleteIfNoPair=0\nuseDigestCache=0\nminFileSizeToSkip=2048\n"
        "minFileSizeToMultithreading=4096\n[Advanced]\nCthreadCount=3\n");
    TApplicationOption options;
    // The keys sit in two sections, [Check Content] and [Advanced]. The test expects each key to
    // land in the option field of the same name.
    options.LoadFromIni(data.path(QLatin1String(SettingsFileName)));
    TEngineOverrides overrides;
    overrides.dataFolder = data.root();
    const TEngineSettings engine = MakeEngineSettings(options, overrides);
    QVERIFY(!engine.allowSkip);
    QVERIFY(!engine.deleteIfNoPair);
    // useDigestCache=0 from the file empties the path even though a data folder is given, as in
    // the "off in the settings" row.
    QVERIFY(engine.DigestCachePath.isEmpty());
    QCOMPARE(engine.minFileSizeToSkip, int64_t(2048));
    QCOMPARE(engine.minFileSizeToMultithreading, int64_t(4096));
    QCOMPARE(engine.CthreadCount, 3);
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The .moc include supplies the
// meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestEngineSettings)
#include "tst_enginesettings.moc"
