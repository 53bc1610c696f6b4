/*
 * Checks the about dialog and the built-in program icon. The label named aboutLbl must contain the
 * program name, version, licence and the running Qt version, and the icon must render as a 64×64
 * pixmap with painted pixels.
 */
#include "gui/main/aboutDialog.h"
#include "gui/widgets/ProgramIcon.h"

#include <QLabel>
#include <QtTest>

using namespace brx;

class TestAboutDialog : public QObject
{
    Q_OBJECT
private slots:
    void namesProgramVersionLicenceAndQt()
    {
        TAboutDialog about;
        const QString text = about.findChild<QLabel *>(QStringLiteral("aboutLbl"))->text();
        for (const QString &expected : { QStringLiteral("Brennox Duplicate Finder"), QStringLiteral("3.7.3"),
                 QStringLiteral("GPL-3.0-or-later"), QString::fromLatin1(qVersion()) })
            QVERIFY2(text.contains(expected), qPrintable(expected));
    }

    // The built-in icon draws without an installed theme.
    void programIcon()
    {
        const QPixmap pixmap = ProgramIcon().pixmap(64, 64);
        QVERIFY(!pixmap.isNull());
        // Pixel (40, 40) lies inside the 64-pixel square, and a nonzero alpha there shows
        // something was drawn, not just an empty transparent pixmap.
        QVERIFY(pixmap.toImage().pixelColor(40, 40).alpha() > 0);
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
