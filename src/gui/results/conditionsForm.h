#pragma once

#include "results/MarkingConditions.h"

#include <QDateTime>
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace brx {

class DatePicker;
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
    // The list whose rows fill the folder tree and the extension list.
    void setList(const TResultList *list) { m_list = list; }

    // What OK kept.
    const TMarkingConditions &conditions() const { return m_conditions; }
    int action() const { return m_action; }

    // --- the controls, for tests ---
    QTabWidget *pages() const { return m_pages; }
    QCheckBox *useFolderBox() const { return m_useFolderCK; }
    QCheckBox *useExtensionBox() const { return m_useExtCK; }
    QCheckBox *useSizeBox() const { return m_useSizeCK; }
    QCheckBox *useDateBox() const { return m_useDateCK; }
    QCheckBox *subfolderBox() const { return m_subfolderCK; }
    QTreeWidget *folderTree() const { return m_folderVT; }
    QListWidget *extensionList() const { return m_extList; }
    QLineEdit *minimumEdit() const { return m_minEdit; }
    QComboBox *minimumUnit() const { return m_minUnit; }
    QCheckBox *customBox() const { return m_customCK; }
    DatePicker *fromEdit() const { return m_fromEdit; }
    DatePicker *toEdit() const { return m_toEdit; }
    QButtonGroup *actionGroup() const { return m_fldActionGrp; }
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
    QHBoxLayout *buttonRow() const { return m_buttonRow; }
    void reset();
    // The OK checks; true when the window may close.
    bool confirm();

private:
    QWidget *buildFolderPage();
    QWidget *buildTypePage(const QString &typeUse);
    QWidget *buildSizePage();
    QWidget *buildDatePage();
    void useToggled(QCheckBox *box, QWidget *controls, bool on);
    void addFolderNodes(QTreeWidgetItem *parent, const std::vector<TFolderNode> &nodes);

    TConditionsWindow m_window;
    IPrompts &m_prompts;
    const TResultList *m_list = nullptr;
    TMarkingConditions m_conditions;
    int m_action = 0;
    bool m_foldersBuilt = false;
    bool m_extensionsBuilt = false;

    QTabWidget *m_pages = nullptr;
    QCheckBox *m_useFolderCK = nullptr;
    QCheckBox *m_useExtCK = nullptr;
    QCheckBox *m_useSizeCK = nullptr;
    QCheckBox *m_useDateCK = nullptr;
    QWidget *m_folderControls = nullptr;
    QWidget *m_typeControls = nullptr;
    QWidget *m_sizeControls = nullptr;
    QWidget *m_dateControls = nullptr;
    QTreeWidget *m_folderVT = nullptr;
    QCheckBox *m_subfolderCK = nullptr;
    QListWidget *m_extList = nullptr;
    QLineEdit *m_minEdit = nullptr;
    QLineEdit *m_maxEdit = nullptr;
    QComboBox *m_minUnit = nullptr;
    QComboBox *m_maxUnit = nullptr;
    QComboBox *m_period = nullptr;
    QCheckBox *m_customCK = nullptr;
    DatePicker *m_fromEdit = nullptr;
    DatePicker *m_toEdit = nullptr;
    QButtonGroup *m_fldActionGrp = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
};

// "Advanced Marking": marks or unmarks the rows that meet the conditions.
class TformCheckingEngine : public TformConditions
{
    Q_OBJECT
public:
    explicit TformCheckingEngine(IPrompts &prompts, QWidget *parent = nullptr);
    // Closed with "Mark except one ".
    bool exceptOne() const { return m_exceptOne; }
    QPushButton *markButton() const { return m_mark; }
    QPushButton *markExceptOneButton() const { return m_markExceptOne; }

private:
    QPushButton *m_mark;
    QPushButton *m_markExceptOne;
    bool m_exceptOne = false;
};

// "Filter shown groups": shows or hides whole groups by the conditions.
class TformFilter : public TformConditions
{
    Q_OBJECT
public:
    explicit TformFilter(IPrompts &prompts, QWidget *parent = nullptr);
    QPushButton *okButton() const { return m_ok; }

private:
    QPushButton *m_ok;
};

} // namespace brx
