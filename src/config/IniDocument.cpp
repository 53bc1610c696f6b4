#include "config/IniDocument.h"

#include "config/IntegerText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// ConvertUTF (the header's default converter on Linux) is not packaged; the
// narrow document keeps UTF-8 bytes as they are, which is all we need.
// Debian's header keeps the template bodies behind SI_IMPLEMENTATION; its
// library only holds the ICU wide-character build, so this file instantiates
// the narrow one itself. Other INI users should go through TIniDocument.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <string>

namespace brx {

class TIniDocument::Impl
{
public:
    Impl() { reset(); }

    void reset()
    {
        ini.Reset();
        ini.SetUnicode(true);
        ini.SetSpaces(false);
        // One line per value: multi-line blocks are off, since their end tag
        // could appear inside a value and "<<<" could start one by accident.
        // Values with outer blanks are written in quotes.
        ini.SetQuotes(true);
        ini.SetMultiLine(false);
    }

    CSimpleIniA ini { true, false, false };
};

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

TIniDocument::TIniDocument()
    : m_impl(std::make_unique<Impl>())
{
}

TIniDocument::~TIniDocument() = default;

bool TIniDocument::load(const QString &path)
{
    m_impl->reset();
    // Only regular files: opening a FIFO or a device could block or never end.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > MaxFileSize)
        return false;
    // Read at most one byte past the limit: a file that grows meanwhile, or a
    // special file without a size, still cannot flood memory.
    const QByteArray data = file.read(MaxFileSize + 1);
    if (data.size() > MaxFileSize)
        return false;
    loadData(data);
    return true;
}

void TIniDocument::loadData(const QByteArray &data)
{
    m_impl->reset();
    if (m_impl->ini.LoadData(data.constData(), static_cast<size_t>(data.size())) < 0)
        m_impl->reset();
}

bool TIniDocument::hasKey(const QString &section, const QString &key) const
{
    return m_impl->ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr) != nullptr;
}

QString TIniDocument::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const char *value = m_impl->ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr);
    return value ? QString::fromUtf8(value) : fallback;
}

qint32 TIniDocument::readInteger(const QString &section, const QString &key, qint32 fallback) const
{
    const char *value = m_impl->ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr);
    if (!value)
        return fallback;
    return parseInt32(QString::fromUtf8(value)).value_or(fallback);
}

bool TIniDocument::readBool(const QString &section, const QString &key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    // A line break would end the value and let the rest of it read as keys
    // of their own; it is written as a blank.
    QString text = value;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Reading drops one pair of outer quotes; a value that has its own keeps
    // them by getting one more pair.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = QLatin1Char('"') + text + QLatin1Char('"');
    // SimpleIni copies the texts it keeps.
    m_impl->ini.SetValue(utf8(section).constData(), utf8(key).constData(), utf8(text).constData());
}

void TIniDocument::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void TIniDocument::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TIniDocument::toData() const
{
    std::string out;
    if (m_impl->ini.Save(out, false) < 0)
        return {};
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

bool TIniDocument::save(const QString &path, QString *errorText) const
{
    std::string data;
    bool ok = m_impl->ini.Save(data, false) >= 0;
    QSaveFile file(path);
    ok = ok && file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(data.data(), static_cast<qint64>(data.size())) == static_cast<qint64>(data.size());
    // A short write (disk full, size limit) must not reach the commit.
    if (ok)
        ok = file.flush() && file.error() == QFileDevice::NoError;
    if (ok)
        ok = file.commit();
    else
        file.cancelWriting();
    if (!ok && errorText)
        *errorText = QStringLiteral("Unable to write to %1").arg(path);
    return ok;
}

} // namespace brx
