#include "results/MarkingConditions.h"

#include "config/SizeText.h"
#include "results/ResultList.h"

#include <algorithm>
#include <cmath>

namespace brx {

namespace {

class BulkUpdate
{
public:
    explicit BulkUpdate(TResultList &list) : m_list(list) { m_list.BeginListUpdate(); }
    ~BulkUpdate() { m_list.EndListUpdate(); }
    BulkUpdate(const BulkUpdate &) = delete;
    BulkUpdate &operator=(const BulkUpdate &) = delete;

private:
    TResultList &m_list;
};

bool collects(const TResultNodeRec &rec, TConditionsWindow window, bool forFolders)
{
    if (window == cwFilter)
        return true;
    return rec.isVisible() && !(forFolders && rec.isDisabled());
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Adds a folder ("/a/b/") below the roots, reusing nodes whose names match
// ignoring case.
void insertFolder(std::vector<TFolderNode> &roots, const QString &folder)
{
    std::vector<TFolderNode> *level = &roots;
    QString path;
    const QStringList parts = folder.split(QLatin1Char('/'));
    // A path starting with "/" gives an empty first part: the root folder "/".
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.isEmpty() && i > 0)
            continue;
        const QString name = part.isEmpty() ? QStringLiteral("/") : part;
        path += part + QLatin1Char('/');
        auto found = std::find_if(level->begin(), level->end(), [&name](const TFolderNode &node) {
            return node.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == level->end()) {
            level->push_back(TFolderNode { name, path, false, {} });
            found = level->end() - 1;
        }
        level = &found->Children;
    }
}

void collectChecked(const std::vector<TFolderNode> &nodes, QStringList &out)
{
    for (const TFolderNode &node : nodes) {
        if (node.Checked)
            out << node.Path.toLower();
        collectChecked(node.Children, out);
    }
}

bool folderMatches(const QString &fileFolder, const QStringList &folders, bool includeSubFolders)
{
    for (const QString &folder : folders) {
        if (fileFolder == folder)
            return true;
        if (includeSubFolders) {
            const QString parent = withSlash(folder);
            if (fileFolder.size() > parent.size() && fileFolder.startsWith(parent))
                return true;
        }
    }
    return false;
}

// The day of a DOS date-time as a count of days since 30 December 1899, the
// day that date-time values count from; -1 for an impossible date.
qint64 dosDayNumber(quint32 dos)
{
    const QDate date(int((dos >> 25) & 0x7F) + 1980, int((dos >> 21) & 0x0F), int((dos >> 16) & 0x1F));
    return date.isValid() ? date.toJulianDay() - QDate(1899, 12, 30).toJulianDay() : -1;
}

// Reports every 100 rows walked.
void report(const TPassProgress &progress, int walked, int total)
{
    if (progress && walked % 100 == 0)
        progress(walked, total);
}

} // namespace

std::vector<TFolderNode> BuildFolderTree(const TResultList &list, TConditionsWindow window)
{
    QStringList folders;
    for (const TResultNodeRec &rec : list.rows())
        if (collects(rec, window, true))
            folders << folderPart(rec.Path).toString();
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    std::vector<TFolderNode> roots;
    QString previous;
    for (const QString &folder : folders) {
        const QString lower = folder.toLower();
        if (lower == previous || folder.isEmpty())
            continue;
        previous = lower;
        insertFolder(roots, folder);
    }
    return roots;
}

QStringList CheckedFolderPaths(const std::vector<TFolderNode> &roots)
{
    QStringList out;
    collectChecked(roots, out);
    return out;
}

void SetAllFolderChecks(std::vector<TFolderNode> &roots, bool checked)
{
    for (TFolderNode &node : roots) {
        node.Checked = checked;
        SetAllFolderChecks(node.Children, checked);
    }
}

QString ExtensionOf(QStringView path)
{
    const QStringView name = fileNamePart(path.toString());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toString().toLower();
}

std::vector<TExtensionEntry> BuildExtensionList(const TResultList &list, TConditionsWindow window)
{
    QStringList extensions;
    for (const TResultNodeRec &rec : list.rows())
        if (collects(rec, window, false))
            extensions << ExtensionOf(rec.Path);
    std::sort(extensions.begin(), extensions.end());
    std::vector<TExtensionEntry> out;
    for (const QString &extension : extensions)
        if (!extension.isEmpty() && (out.empty() || out.back().Extension != extension))
            out.push_back({ extension, false });
    return out;
}

QDateTime PeriodStart(const QDateTime &now, TDatePeriod period)
{
    switch (period) {
    case dp7Days:
        return now.addDays(-7);
    case dp30Days:
        return now.addDays(-30);
    case dp6Months:
        return now.addMonths(-6);
    case dp1Year:
        return now.addYears(-1);
    case dp5Years:
        return now.addYears(-5);
    case dp10Years:
        return now.addYears(-10);
    }
    return now;
}

bool TMarkingConditions::IsMet(const TResultNodeRec &rec) const
{
    if (UseFolder && !folderMatches(folderPart(rec.Path).toString().toLower(), Folders, IncludeSubFolders))
        return false;
    if (UseExtension && !Extensions.contains(ExtensionOf(rec.Path)))
        return false;
    if (UseSize && ((MinSize != -1 && rec.Size < MinSize) || (MaxSize != -1 && rec.Size > MaxSize)))
        return false;
    if (UseDate) {
        // The file's day counts as its midnight.
        const qint64 day = dosDayNumber(rec.FileDate);
        if (day < 0 || (From != 0 && double(day) < From) || (To != 0 && double(day) > To))
            return false;
    }
    return true;
}

TConditionsCheck CheckConditions(const TMarkingConditions &conditions)
{
    if (!conditions.UseFolder && !conditions.UseExtension && !conditions.UseSize && !conditions.UseDate)
        return { QStringLiteral("You need to select at least a criteria"), -1 };
    if (conditions.UseFolder && conditions.Folders.isEmpty())
        return { QStringLiteral("You need to select at least a folder"), cpFolder };
    if (conditions.UseExtension && conditions.Extensions.isEmpty())
        return { QStringLiteral("You need to select at least an extension"), cpExtension };
    return {};
}

TSizeBound SizeBoundFromText(const QString &text, int unit)
{
    if (text.trimmed().isEmpty())
        return {};
    const TSizeValue value = sizeFromEditText(text, unit);
    if (!value.ok())
        return { -1, value.error };
    return { value.bytes, {} };
}

bool DoMarking(TResultList &list, const TMarkingConditions &conditions, int action, bool exceptOne,
               const std::atomic<bool> &aborted, const TPassProgress &progress)
{
    BulkUpdate update(list);
    if (action == 0 || action == 1)
        for (int i = 0; i < list.count(); ++i)
            if (list.row(i).isVisible())
                list.SetMarked(i, action == 1);
    const bool markMet = action == 0 || action == 2;
    const int total = list.count();
    std::vector<int> group;
    const auto finishGroup = [&] {
        if (exceptOne && !group.empty()
            && std::all_of(group.begin(), group.end(), [&list](int row) { return list.row(row).isMarked(); }))
            list.SetMarked(group.front(), false);
        group.clear();
    };
    int walked = 0;
    for (int i = 0; i < list.count(); ++i) {
        if (aborted.load(std::memory_order_relaxed))
            return false;
        const TResultNodeRec &rec = list.row(i);
        if (!rec.isVisible())
            continue;
        if (!group.empty() && list.row(group.back()).GroupId != rec.GroupId)
            finishGroup();
        group.push_back(i);
        if (conditions.IsMet(rec))
            list.SetMarked(i, markMet);
        report(progress, ++walked, total);
    }
    finishGroup();
    return true;
}

bool DoFiltering(TResultList &list, const TMarkingConditions &conditions, int action, bool deleteIfNoPair,
                 const std::atomic<bool> &aborted, const TPassProgress &progress)
{
    bool completed = true;
    {
        BulkUpdate update(list);
        const int total = list.count();
        int groupStart = 0;
        for (int i = 0; i < total; ++i) {
            if (aborted.load(std::memory_order_relaxed)) {
                completed = false;
                break;
            }
            const bool groupEnds = i + 1 == total || list.row(i + 1).GroupId != list.row(i).GroupId;
            if (groupEnds) {
                bool matches = false;
                for (int r = groupStart; r <= i && !matches; ++r)
                    matches = conditions.IsMet(list.row(r));
                const bool show = action == 0 ? matches : !matches;
                for (int r = groupStart; r <= i; ++r)
                    list.SetHidden(r, !show);
                groupStart = i + 1;
            }
            report(progress, i + 1, total);
        }
    }
    list.CompactGroups(deleteIfNoPair);
    return completed;
}

bool ShowAllGroups(TResultList &list, bool deleteIfNoPair, const std::atomic<bool> &aborted,
                   const TPassProgress &progress)
{
    bool completed = true;
    {
        BulkUpdate update(list);
        const int total = list.count();
        for (int i = 0; i < total; ++i) {
            if (aborted.load(std::memory_order_relaxed)) {
                completed = false;
                break;
            }
            list.SetHidden(i, false);
            report(progress, i + 1, total);
        }
    }
    list.CompactGroups(deleteIfNoPair);
    return completed;
}

} // namespace brx
