#pragma once

#include "config/DateTime.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace brx {

class TResultList;
struct TResultNodeRec;

// A node of the folder tree of the Advanced Marking and filter windows: one
// path component, and the path up to and including it and its "/".
struct TFolderNode
{
    QString Name;
    QString Path;
    bool Checked = false;
    std::vector<TFolderNode> Children;
};

// Which rows a window collects for its folder tree and extension list:
// Advanced Marking the visible rows (and for folders only unprotected ones),
// the filter every row.
enum TConditionsWindow : int { cwMarking = 0, cwFilter = 1 };

// The folder tree over the folders of the rows, folders compared ignoring
// letter case.
std::vector<TFolderNode> BuildFolderTree(const TResultList &list, TConditionsWindow window);
// The lower-cased paths of every checked node, at any depth.
QStringList CheckedFolderPaths(const std::vector<TFolderNode> &roots);
void SetAllFolderChecks(std::vector<TFolderNode> &roots, bool checked);

struct TExtensionEntry
{
    QString Extension; // lower case, without the dot
    bool Checked = false;
};
// The distinct extensions of the rows, sorted ignoring case.
std::vector<TExtensionEntry> BuildExtensionList(const TResultList &list, TConditionsWindow window);
// The extension of a path: after the last "." of the file name, lower-cased;
// empty when the name has none.
QString ExtensionOf(QStringView path);

// The periods of the date page, in list order.
enum TDatePeriod : int { dp7Days, dp30Days, dp6Months, dp1Year, dp5Years, dp10Years };
// The start of a period ending now: calendar arithmetic that keeps the time of day.
QDateTime PeriodStart(const QDateTime &now, TDatePeriod period);

// The four conditions; one whose Use box is off counts as met.
struct TMarkingConditions
{
    bool UseFolder = false;
    bool UseExtension = false;
    bool UseSize = false;
    bool UseDate = false;
    QStringList Folders; // lower-cased checked folder paths
    bool IncludeSubFolders = false;
    QSet<QString> Extensions; // checked, lower case without the dot
    qint64 MinSize = -1; // inclusive; -1 no bound
    qint64 MaxSize = -1; // inclusive; -1 no bound
    TDateTime From = 0; // 0 no bound
    TDateTime To = 0; // 0 no bound

    bool IsMet(const TResultNodeRec &rec) const;
};

// What the OK button finds wrong, checked in this order; empty when nothing.
enum TConditionsPage : int { cpFolder = 0, cpExtension = 1, cpSize = 2, cpDate = 3 };
struct TConditionsCheck
{
    QString message;
    int page = -1; // the page to show with the message, -1 none
    bool ok() const { return message.isEmpty(); }
};
TConditionsCheck CheckConditions(const TMarkingConditions &conditions);

// A size bound from the edit's text: blank is no bound (-1).
struct TSizeBound
{
    qint64 bytes = -1;
    QString error;
};
TSizeBound SizeBoundFromText(const QString &text, int unit);

// Progress of a pass over the list: rows walked and the total, reported
// every 100 rows.
using TPassProgress = std::function<void(int walked, int total)>;

// A pass of the Advanced Marking window or of the group filter, run in steps
// so a window stays responsive and Abort can stop it between rows. The list
// is in one bulk update from the first step until the pass ends, so a view
// hears of it once.
class TConditionsPass
{
public:
    // Advanced Marking over the visible rows (the actions and the except-one
    // rule of same-folder marking).
    static TConditionsPass Marking(
        TResultList &list, const TMarkingConditions &conditions, int action, bool exceptOne);
    // The group filter over all rows: a group matches when one of its rows
    // meets the conditions; action 0 shows matching groups and hides the
    // others, action 1 the reverse. Ends with CompactGroups(deleteIfNoPair).
    static TConditionsPass Filtering(
        TResultList &list, const TMarkingConditions &conditions, int action, bool deleteIfNoPair);
    // Shows every row again, then CompactGroups(deleteIfNoPair).
    static TConditionsPass ShowAll(TResultList &list, bool deleteIfNoPair);

    TConditionsPass(TConditionsPass &&other) noexcept;
    TConditionsPass &operator=(TConditionsPass &&) = delete;
    ~TConditionsPass();

    // Walks at most budget rows; true once the pass has ended, because it ran
    // to the end or because aborted was set (the rows handled so far stay).
    bool Step(int budget, const std::atomic<bool> &aborted, const TPassProgress &progress = {});
    // True when the pass ran to the end.
    bool completed() const { return m_completed; }

private:
    enum class Kind { Marking, Filtering, ShowAll };
    TConditionsPass(
        Kind kind, TResultList &list, const TMarkingConditions &conditions, int action, bool flag);
    void begin();
    void finish(bool completed);
    void finishMarkingGroup();
    void markingRow(int row);
    void filteringRow(int row);

    Kind m_kind;
    TResultList *m_list;
    TMarkingConditions m_conditions;
    int m_action = 0;
    bool m_flag = false; // except one (marking), deleteIfNoPair (filter, show all)
    int m_total = 0;
    int m_next = 0;
    int m_walked = 0;
    int m_groupStart = 0;
    std::vector<int> m_group; // visible rows of the current group (marking)
    bool m_begun = false;
    bool m_ended = false;
    bool m_completed = false;
};

// The passes run to the end at once (the command line, tests). True when
// they were not aborted.
bool DoMarking(TResultList &list, const TMarkingConditions &conditions, int action, bool exceptOne,
    const std::atomic<bool> &aborted, const TPassProgress &progress = {});
bool DoFiltering(TResultList &list, const TMarkingConditions &conditions, int action, bool deleteIfNoPair,
    const std::atomic<bool> &aborted, const TPassProgress &progress = {});
bool ShowAllGroups(TResultList &list, bool deleteIfNoPair, const std::atomic<bool> &aborted,
    const TPassProgress &progress = {});

} // namespace brx
