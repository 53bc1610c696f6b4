/*
 * Builds the plain-text end-of-search report and handles the report window's Save and Clear.
 * makeSearchInfo stores the start and finish times in info, then joins with CR LF the times, the
 * counts and sizes read from info, the options that were on, and the result section from the list.
 * SaveSearchInfo asks for a file name, writes the report's lines as UTF-8, and turns each failing
 * write status into an error prompt.
 */
#include "results/SearchInfo.h"

#include "config/Prompts.h"
#include "config/SaveFileName.h"
#include "config/SearchCriteria.h"
#include "config/TextFile.h"
#include "results/FileSizeText.h"
#include "results/Info.h"
#include "results/ResultList.h"

#include <cmath>

namespace brx {

QString elapsedTimeText(TDateTime start, TDateTime finish)
{
    // The difference of the two date-times is taken as days.
    const double days = finish - start;
    // Rounds to whole milliseconds first, then truncates to seconds: 1.9996 s of days gives 2000
    // ms and so 2 s. A zero or negative span gives 0.
    const qint64 seconds = days > 0 ? qint64(std::llround(days * 86400000.0) / 1000) : 0;
    // Hours do not wrap at 24: 90061 s gives "25:01:01".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString makeSearchInfo(TInfo &info, const TSearchCriteria &criteria, const TResultList &list,
    TDateTime startTime, TDateTime finishTime, const QLocale &locale)
{
    info.SrcStartTime = startTime;
    info.SrcFinishTime = finishTime;

    const QLatin1String crlf("\r\n");
    QString text;
    text += QLatin1String("Start time : ") + FormatDateTimeText(fromDateTime(startTime), locale) + crlf;
    text += QLatin1String("Finish : ") + FormatDateTimeText(fromDateTime(finishTime), locale) + crlf;
    text += QLatin1String("Elapsed time : ") + elapsedTimeText(startTime, finishTime) + crlf;
    text += QLatin1String("File scanned : ") + QString::number(info.SrcTotalFile) + crlf;
    text += QLatin1String("Total file size : ") + FormatFileSize(info.SrcTotalSpace, locale) + crlf;
    // The average is the total space over the file count, rounded half to even by
    // divRoundHalfEven.
    text += QLatin1String("Average file size : ")
        + FormatFileSize(divRoundHalfEven(info.SrcTotalSpace, info.SrcTotalFile), locale) + crlf;
    // The three problem counts each get a line only when they are above zero.
    if (info.SrcUnreadableFile > 0)
        text += QLatin1String("Files that could not be read : ") + QString::number(info.SrcUnreadableFile)
            + crlf;
    if (info.SrcUnreadableFolder > 0)
        text += QLatin1String("Folders that could not be read : ") + QString::number(info.SrcUnreadableFolder)
            + crlf;
    if (info.SrcUndecodablePicture > 0)
        text += QLatin1String("Pictures that could not be decoded : ")
            + QString::number(info.SrcUndecodablePicture) + crlf;
    text += crlf;

    text += QLatin1String("Parameter =>") + crlf;
    text += QLatin1String("Additional Options =>") + crlf;
    // Captions of the enabled options, listed in this fixed order.
    const std::pair<bool, const char *> options[] = {
        { criteria.isCompareFilename, "Compare File Name" },
        { criteria.isCompareFileDate, "Compare File Date" },
        { criteria.isExcludeSysFolder, "Exclude Windows and Program Folder" },
        { criteria.isSkipZeroFile, "Skip Zero Size File" },
        { criteria.isAutoShutdown, "Save and Shutdown" },
    };
    for (const auto &[on, caption] : options)
        if (on)
            text += QLatin1String(caption) + crlf;
    text += crlf;

    text += QLatin1String("Result =>") + crlf;
    // The list receives the same writable info that was filled above.
    text += list.GetListInfo(info, locale);
    return text;
}

bool SaveSearchInfo(const QString &report, IPrompts &prompts)
{
    const QString name = AskSaveFileName(prompts, QStringLiteral("Text File(*.TXT)"), QStringLiteral(".TXT"));
    // An empty name writes nothing and returns false.
    if (name.isEmpty())
        return false;
    switch (writeUtf8Lines(name, splitLines(report))) {
    case TTextWriteStatus::Written:
        return true;
    case TTextWriteStatus::CannotCreate:
        prompts.error(QLatin1String("Cannot create ") + name);
        return false;
    case TTextWriteStatus::WriteFailed:
        prompts.error(QLatin1String(ErrorInWritingDataText));
        return false;
    }
    // Reached only for a status outside the three handled cases.
    return false;
}

bool ConfirmClearSearchInfo(const QString &report, IPrompts &prompts)
{
    if (report.isEmpty())
        return true;
    // Only a Yes answer clears the report.
    return prompts.ask(QStringLiteral("Are you sure to clear ?"), QStringLiteral("Confirmation"),
               PromptButtons::YesNo, PromptIcon::Information)
        == PromptButton::Yes;
}

} // namespace brx
