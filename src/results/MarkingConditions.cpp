/*
 * Builds the folder tree and extension list that the Advanced Marking and group filter windows
 * offer, tests a row against the chosen conditions, and applies them to a result list in passes
 * that can be resumed. BuildFolderTree and BuildExtensionList gather values from the rows that
 * collects admits, and IsMet combines the folder, extension, size and DOS-date tests. A
 * TConditionsPass keeps its cursor, counters and current group between Step calls. It opens the
 * list's bulk update in begin and closes it in finish, so a pass must be stepped until it ends or
 * be destroyed. DoMarking, DoFiltering and ShowAllGroups step a pass to its end in one call.
 */
#include "results/MarkingConditions.h"

#include "config/SizeText.h"
#include "results/Marking.h"
#include "results/ResultList.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brx {

namespace {

// The filter window takes every row. The marking window takes only visible rows, and for folders
// it also drops disabled rows, so a folder whose visible rows are all disabled gets no node.
bool collects(const TResultNodeRec &rec, TConditionsWindow window, bool forFolders)
{
    if (window == cwFilter)
        return true;
    return rec.isVisible() && !(forFolders && rec.isDisabled());
}

// Adds a folder ("/a/b/") below the roots, reusing nodes whose names match
// ignoring case.
void insertFolder(std::vector<TFolderNode> &roots, const QString &folder)
{
    // Walks down one level per path component; level always points at the children vector in which
    // the next component is looked up.
    std::vector<TFolderNode> *level = &roots;
    QString path;
    const QStringList parts = folder.split(QLatin1Char('/'));
    // A path starting with "/" gives an empty first part: the root folder "/".
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // A later empty part comes from the trailing or a doubled "/" and adds no level, so
        // "/a/b/" gives nodes whose paths are "/", "/a/" and "/a/b/".
        if (part.isEmpty() && i > 0)
            continue;
        const QString name = part.isEmpty() ? QStringLiteral("/") : part;
        // path adds the raw part, not name, so the root's path is "/" and not "//".
        path += part + QLatin1Char('/');
        auto found = std::find_if(
            level->begin(), level->end(), [&name](const TFolderNode &node) { return node.Name == name; });
        if (found == level->end()) {
            // A missing component is appended unchecked, and found is set again because push_back
            // may reallocate the vector and invalidate the old iterator.
            level->push_back(TFolderNode { name, path, false, {} });
            found = level->end() - 1;
        }
        level = &found->Children;
    }
}

// Depth-first with the parent before its children, so the output follows tree order.
void collectChecked(const std::vector<TFolderNode> &nodes, QStringList &out)
{
    for (const TFolderNode &node : nodes) {
        if (node.Checked)
            out << node.Path;
        collectChecked(node.Children, out);
    }
}

// The day of a DOS date-time as a count of days since 30 December 1899, the
// day that date-time values count from; -1 for an impossible date.
qint64 dosDayNumber(quint32 dos)
{
    // Decodes the DOS packed date in the high 16 bits: the year as an offset from 1980 in bits 25
    // to 31, the month in bits 21 to 24 and the day in bits 16 to 20. The time bits are ignored.
    const QDate date(int((dos >> 25) & 0x7F) + 1980, int((dos >> 21) & 0x0F), int((dos >> 16) & 0x1F));
    // A month of 0 or a day such as 31 April makes the QDate invalid. For example, 1 January 1980
    // gives 29221.
    return date.isValid() ? date.toJulianDay() - QDate(1899, 12, 30).toJulianDay() : -1;
}

// Reports every 100 rows walked.
void report(const TPassProgress &progress, int walked, int total)
{
    // report is only called after the walked count grows, so the callback fires at 100, 200 and so
    // on. A walk of 250 rows reports twice and never reports 250.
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
    // Listed without regard to case, as a file manager lists them; two
    // spellings are two folders.
    std::stable_sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        // Case-insensitive order with exact order as the tie-break is a strict total order, so
        // identical strings end up adjacent and "Docs" sorts just before "docs".
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<TFolderNode> roots;
    QString previous;
    for (const QString &folder : folders) {
        // Because identical strings are adjacent, comparing with the previous one drops every
        // duplicate. A row with no folder part gives an empty string and is skipped.
        if (folder == previous || folder.isEmpty())
            continue;
        previous = folder;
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
    // Recurses, so nodes at every depth get the same state.
    for (TFolderNode &node : roots) {
        node.Checked = checked;
        SetAllFolderChecks(node.Children, checked);
    }
}

QString ExtensionOf(QStringView path)
{
    const QString whole = path.toString(); // name views into it
    const QStringView name = fileNamePart(whole);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot is searched in the file name only, so "/a.b/c" has no extension. "x.tar.gz" gives
    // "gz", and "name." gives an empty string, which callers treat like no extension.
    return dot < 0 ? QString() : name.mid(dot + 1).toString().toLower();
}

std::vector<TExtensionEntry> BuildExtensionList(const TResultList &list, TConditionsWindow window)
{
    QStringList extensions;
    for (const TResultNodeRec &rec : list.rows())
        if (collects(rec, window, false))
            extensions << ExtensionOf(rec.Path);
    // Extensions are already lower case, so plain sorting puts equal ones next to each other. The
    // loop then keeps one of each and drops the empty ones.
    std::sort(extensions.begin(), extensions.end());
    std::vector<TExtensionEntry> out;
    for (const QString &extension : extensions)
        if (!extension.isEmpty() && (out.empty() || out.back().Extension != extension))
            out.push_back({ extension, false });
    return out;
}

QDateTime PeriodStart(const QDateTime &now, TDatePeriod period)
{
    // Month and year arithmetic clamps to the end of a shorter month, so 31 August minus 6 months
    // gives the last day of February.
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
    // An unlisted period value returns now unchanged.
    return now;
}

bool TMarkingConditions::IsMet(const TResultNodeRec &rec) const
{
    // Each enabled condition can only reject, and a row passes when no enabled test rejects it.
    if (UseFolder && !FolderMatches(folderPart(rec.Path).toString(), Folders, IncludeSubFolders))
        return false;
    if (UseExtension && !Extensions.contains(ExtensionOf(rec.Path)))
        return false;
    // Both bounds are inclusive: with MinSize 100 and MaxSize 200, sizes 100 and 200 pass, while
    // 99 and 201 fail.
    if (UseSize && ((MinSize != -1 && rec.Size < MinSize) || (MaxSize != -1 && rec.Size > MaxSize)))
        return false;
    if (UseDate) {
        // The file's day counts as its midnight.
        const qint64 day = dosDayNumber(rec.FileDate);
        // Example: with To at day 45000 plus half a day, a file dated day 45000 passes, while with
        // From at that value it fails. A date that cannot be decoded always rejects the row.
        if (day < 0 || (From != 0 && double(day) < From) || (To != 0 && double(day) > To))
            return false;
    }
    return true;
}

TConditionsCheck CheckConditions(const TMarkingConditions &conditions)
{
    // The first problem found is returned, in this order: no condition enabled, then an empty
    // folder choice, then an empty extension choice. Size and date need no selection to be valid.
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
    // Blank or whitespace-only text means no bound. Text that sizeFromEditText rejects also gives
    // -1 but with its error, so callers tell the two apart by error.
    if (text.trimmed().isEmpty())
        return {};
    const TSizeValue value = sizeFromEditText(text, unit);
    if (!value.ok())
        return { -1, value.error };
    return { value.bytes, {} };
}

TConditionsPass::TConditionsPass(
    Kind kind, TResultList &list, const TMarkingConditions &conditions, int action, bool flag)
    : m_kind(kind)
    , m_list(&list)
    , m_conditions(conditions)
    , m_action(action)
    , m_flag(flag)
{
}

// m_list is taken, leaving the moved-from pass with a null list, so its destructor skips finish
// and the bulk update is closed only by the pass that ends up owning it.
TConditionsPass::TConditionsPass(TConditionsPass &&other) noexcept
    : m_kind(other.m_kind)
    , m_list(std::exchange(other.m_list, nullptr))
    , m_conditions(std::move(other.m_conditions))
    , m_action(other.m_action)
    , m_flag(other.m_flag)
    , m_total(other.m_total)
    , m_next(other.m_next)
    , m_walked(other.m_walked)
    , m_groupStart(other.m_groupStart)
    , m_group(std::move(other.m_group))
    , m_begun(other.m_begun)
    , m_ended(other.m_ended)
    , m_completed(other.m_completed)
{
}

TConditionsPass::~TConditionsPass()
{
    // A pass dropped before its end still closes its bulk update.
    if (m_begun && !m_ended && m_list)
        finish(false);
}

TConditionsPass TConditionsPass::Marking(
    TResultList &list, const TMarkingConditions &conditions, int action, bool exceptOne)
{
    return TConditionsPass(Kind::Marking, list, conditions, action, exceptOne);
}

TConditionsPass TConditionsPass::Filtering(
    TResultList &list, const TMarkingConditions &conditions, int action, bool deleteIfNoPair)
{
    return TConditionsPass(Kind::Filtering, list, conditions, action, deleteIfNoPair);
}

TConditionsPass TConditionsPass::ShowAll(TResultList &list, bool deleteIfNoPair)
{
    return TConditionsPass(Kind::ShowAll, list, {}, 0, deleteIfNoPair);
}

void TConditionsPass::begin()
{
    // m_total is fixed at the first step, and rows are walked by index up to it.
    m_begun = true;
    m_total = m_list->count();
    // The bulk update opened here is closed only in finish.
    m_list->BeginListUpdate();
    // Action 0 first unmarks every visible row and action 1 marks them all, so for those two
    // actions the conditions alone decide the final marks. Any other action keeps the marks
    // already set.
    if (m_kind == Kind::Marking && (m_action == 0 || m_action == 1))
        for (int i = 0; i < m_total; ++i)
            if (m_list->row(i).isVisible())
                m_list->SetMarked(i, m_action == 1);
}

void TConditionsPass::finish(bool completed)
{
    // m_ended is set first, so a later Step or the destructor will not finish again.
    m_ended = true;
    m_completed = completed;
    // The last group has no following row to close it, so it is closed here. An aborted pass
    // leaves the except-one rule unapplied to that group.
    if (completed && m_kind == Kind::Marking)
        finishMarkingGroup();
    m_list->EndListUpdate();
    // Compacting runs only after the bulk update has ended.
    if (m_kind != Kind::Marking)
        m_list->CompactGroups(m_flag);
}

void TConditionsPass::finishMarkingGroup()
{
    TResultList &list = *m_list;
    // With except-one, when every visible row of a group is marked, the group's first visible row
    // is unmarked so that one file of the group stays.
    if (m_flag && !m_group.empty()
        && std::all_of(m_group.begin(), m_group.end(), [&list](int row) { return list.row(row).isMarked(); }))
        list.SetMarked(m_group.front(), false);
    m_group.clear();
}

void TConditionsPass::markingRow(int row)
{
    const TResultNodeRec &rec = m_list->row(row);
    if (!rec.isVisible())
        return;
    // The rows of a group are taken to be consecutive: a GroupId change from the last visible row
    // closes the previous group. Hidden rows are neither grouped nor counted in m_walked.
    if (!m_group.empty() && m_list->row(m_group.back()).GroupId != rec.GroupId)
        finishMarkingGroup();
    m_group.push_back(row);
    if (m_conditions.IsMet(rec))
        m_list->SetMarked(row, m_action == 0 || m_action == 2);
    ++m_walked;
}

void TConditionsPass::filteringRow(int row)
{
    ++m_walked;
    if (m_kind == Kind::ShowAll) {
        m_list->SetHidden(row, false);
        return;
    }
    // A group is decided only at its last row, found when the next row has another GroupId or the
    // list ends. Earlier rows return at once, so an abort in the middle of a group leaves that
    // group as it was.
    const bool groupEnds = row + 1 == m_total || m_list->row(row + 1).GroupId != m_list->row(row).GroupId;
    if (!groupEnds)
        return;
    bool matches = false;
    // Stops at the first row that meets the conditions. Example: for a group of rows 4 to 6 where
    // only row 5 matches, action 0 shows all three rows and action 1 hides them.
    for (int r = m_groupStart; r <= row && !matches; ++r)
        matches = m_conditions.IsMet(m_list->row(r));
    const bool show = m_action == 0 ? matches : !matches;
    for (int r = m_groupStart; r <= row; ++r)
        m_list->SetHidden(r, !show);
    m_groupStart = row + 1;
}

bool TConditionsPass::Step(int budget, const std::atomic<bool> &aborted, const TPassProgress &progress)
{
    // Stepping a pass that has already ended does nothing.
    if (m_ended)
        return true;
    if (!m_begun)
        begin();
    for (int done = 0; done < budget && m_next < m_total; ++done) {
        // Abort is checked before each row. The rows already handled keep their changes, and
        // finish still closes the bulk update.
        if (aborted.load(std::memory_order_relaxed)) {
            finish(false);
            return true;
        }
        const int row = m_next++;
        // Progress is reported only when the row was counted, which leaves out hidden rows during
        // marking.
        const int walkedBefore = m_walked;
        if (m_kind == Kind::Marking)
            markingRow(row);
        else
            filteringRow(row);
        if (m_walked != walkedBefore)
            report(progress, m_walked, m_total);
    }
    // A list with no rows begins and finishes within the first Step.
    if (m_next >= m_total)
        finish(true);
    return m_ended;
}

namespace {

bool runToEnd(TConditionsPass pass, const std::atomic<bool> &aborted, const TPassProgress &progress)
{
    // Each step walks up to 1 << 20 (1048576) rows. The pass is destroyed on return, after finish
    // has already closed its bulk update.
    while (!pass.Step(1 << 20, aborted, progress)) { }
    return pass.completed();
}

} // namespace

bool DoMarking(TResultList &list, const TMarkingConditions &conditions, int action, bool exceptOne,
    const std::atomic<bool> &aborted, const TPassProgress &progress)
{
    return runToEnd(TConditionsPass::Marking(list, conditions, action, exceptOne), aborted, progress);
}

bool DoFiltering(TResultList &list, const TMarkingConditions &conditions, int action, bool deleteIfNoPair,
    const std::atomic<bool> &aborted, const TPassProgress &progress)
{
    return runToEnd(TConditionsPass::Filtering(list, conditions, action, deleteIfNoPair), aborted, progress);
}

bool ShowAllGroups(
    TResultList &list, bool deleteIfNoPair, const std::atomic<bool> &aborted, const TPassProgress &progress)
{
    return runToEnd(TConditionsPass::ShowAll(list, deleteIfNoPair), aborted, progress);
}

} // namespace brx
