#pragma once

#include "results/MarkingConditions.h"

#include <QDateTime>
#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QTreeWidgetItem;

namespace Ui {
class TformConditions;
}

namespace brx {

class IPrompts;
class TResultList;

// The shared design of "Advanced Marking" and "Filter shown groups": four
// pages (folder, file type, size, date), each with a Use box that shows its
// controls, the action group and the buttons. OK checks the conditions and
// keeps them for the pass that the result window runs afterwards.
class TformConditions : public QDialog
{
    Q_OBJECT
public:
    ~TformConditions() override;

    // The list whose rows fill the folder tree and the extension list.
    void setList(const TResultList *list) { m_list = list; }

    // What OK kept.
    const TMarkingConditions &conditions() const { return m_conditions; }
    int action() const { return m_action; }

    // Checks the folder node and the extension entry with these texts.
    bool checkFolder(const QString &path);
    bool checkExtension(const QString &extension);

    // Rebuilds the folder tree / the extension list from the list.
    void refreshFolders();
    void refreshExtensions();

protected:
    TformConditions(TConditionsWindow window, IPrompts &prompts, QWidget *parent);
    // The page titles and action captions differ between the two windows.
    void build(const QString &typePage, const QString &typeUse, const QStringList &actions);
    QHBoxLayout *buttonRow() const;
    void reset();
    // The OK checks; true when the window may close.
    bool confirm();

private:
    void setUpFolderPage();
    void setUpTypePage();
    void setUpDatePage();
    void useToggled(QCheckBox *box, QWidget *controls, bool on);
    void addFolderNodes(QTreeWidgetItem *parent, const std::vector<TFolderNode> &nodes);

    std::unique_ptr<Ui::TformConditions> m_ui;
    TConditionsWindow m_window;
    IPrompts &m_prompts;
    const TResultList *m_list = nullptr;
    TMarkingConditions m_conditions;
    int m_action = 0;
    bool m_foldersBuilt = false;
    bool m_extensionsBuilt = false;

    QButtonGroup *m_fldActionGrp = nullptr;
};

// "Advanced Marking": marks or unmarks the rows that meet the conditions.
class TformCheckingEngine : public TformConditions
{
    Q_OBJECT
public:
    explicit TformCheckingEngine(IPrompts &prompts, QWidget *parent = nullptr);
    // Closed with "Mark except one ".
    bool exceptOne() const { return m_exceptOne; }

private:
    bool m_exceptOne = false;
};

// "Filter shown groups": shows or hides whole groups by the conditions.
class TformFilter : public TformConditions
{
    Q_OBJECT
public:
    explicit TformFilter(IPrompts &prompts, QWidget *parent = nullptr);
};

} // namespace brx
