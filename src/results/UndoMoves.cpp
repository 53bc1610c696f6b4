#include "results/UndoMoves.h"

#include "config/PlatformServices.h"
#include "storage/SessionLog.h"

#include <algorithm>

namespace brx {

bool SplitMoveText(const QString &text, QString &origin, QString &destination)
{
    const qsizetype lastSlash = text.lastIndexOf(QLatin1Char('/'));
    if (lastSlash < 0)
        return false;
    const QLatin1String separator(" to ");
    // The separator must start before the last "/".
    const qsizetype at = lastSlash == 0 ? -1 : text.lastIndexOf(separator, lastSlash - 1);
    if (at < 0)
        return false;
    origin = text.left(at);
    destination = text.mid(at + separator.size());
    return true;
}

std::vector<TUndoEntry> UndoEntriesFromLog(const QStringList &lines)
{
    std::vector<TUndoEntry> entries;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = TSessionLog::UndoableMoveText(lines.at(i));
        TUndoEntry entry;
        if (text.isNull() || !SplitMoveText(text, entry.Origin, entry.Destination))
            continue;
        entry.Line = lines.at(i);
        entry.LineIndex = int(i);
        entries.push_back(std::move(entry));
    }
    return entries;
}

TUndoPass::TUndoPass(const TFileActionEnv &env, std::vector<TUndoEntry> selected)
    : TFileActionPass(env)
    , m_entries(std::move(selected))
{
    // Log order, so the lines can be deleted by their places.
    std::stable_sort(m_entries.begin(), m_entries.end(),
        [](const TUndoEntry &a, const TUndoEntry &b) { return a.LineIndex < b.LineIndex; });
    m_progress.total = int(m_entries.size());
}

bool TUndoPass::walk(int &budget)
{
    while (m_entry < m_entries.size()) {
        if (budget <= 0)
            return false;
        if (aborted()) {
            stop();
            return true;
        }
        --budget;
        const TUndoEntry &entry = m_entries[m_entry++];
        if (isDryRun()) {
            addAction(QLatin1String("Move ") + entry.Destination + QLatin1String(" to ") + entry.Origin);
            fileHandled(entry.Destination);
            continue;
        }
        const MoveResult result = m_env.platform->moveFile(entry.Destination, entry.Origin, false);
        if (result == MoveResult::Moved && probe().status(entry.Destination, false).isMissing()) {
            addAction(QLatin1String("Move ") + entry.Destination + QLatin1String(" to ") + entry.Origin);
            // Its place now: lines before it may have gone in earlier steps.
            const int index = entry.LineIndex - m_linesDeleted;
            const QStringList &lines = m_env.log->Lines();
            if (index >= 0 && index < lines.size() && lines.at(index) == entry.Line)
                m_doneLines.push_back(index);
            else if (const int found = int(lines.indexOf(entry.Line)); found >= 0)
                m_doneLines.push_back(found);
        } else {
            addError(QLatin1String("Can't move ") + entry.Destination + QLatin1String(" to ") + entry.Origin);
        }
        fileHandled(entry.Destination);
    }
    return true;
}

void TUndoPass::stepEnded()
{
    if (m_doneLines.empty())
        return;
    std::sort(m_doneLines.begin(), m_doneLines.end());
    m_doneLines.erase(std::unique(m_doneLines.begin(), m_doneLines.end()), m_doneLines.end());
    m_linesDeleted += m_env.log->DeleteLines(m_doneLines);
    m_doneLines.clear();
}

} // namespace brx
