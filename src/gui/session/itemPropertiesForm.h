#pragma once

#include "storage/ItemProperties.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace brx {

class IPrompts;

// "Item Properties": the title and the patterns of a file type of the menu.
// Files dropped on the window add their extensions.
class TformItemProperties : public QDialog
{
    Q_OBJECT
public:
    // Filled from caption when one is given.
    TformItemProperties(IPrompts &prompts, const QString &caption = {}, QWidget *parent = nullptr);

    const TItemProperties &properties() const { return m_properties; }
    // "Ok": the trimmed title, " (", the patterns joined by ";", ")".
    QString caption() const { return m_properties.ComposeCaption(); }

    // "Add" (and Enter in the entry box), "Delete", "Clear".
    void addBtnClick();
    void deleteBtnClick();
    void clearBtnClick();
    void addDroppedFiles(const QStringList &paths);

    QLineEdit *titleEdit() const { return m_titleEdit; }
    QListWidget *patternList() const { return m_patternList; }
    QLineEdit *entryEdit() const { return m_entryEdit; }
    QPushButton *addBtn() const { return m_addBtn; }
    QPushButton *deleteBtn() const { return m_deleteBtn; }
    QPushButton *clearBtn() const { return m_clearBtn; }
    QPushButton *okBtn() const { return m_okBtn; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPatterns();
    QList<int> selectedRows() const;

    IPrompts &m_prompts;
    TItemProperties m_properties;
    QLineEdit *m_titleEdit;
    QGroupBox *m_extensionsGrp;
    QListWidget *m_patternList;
    QLineEdit *m_entryEdit;
    QPushButton *m_addBtn;
    QPushButton *m_deleteBtn;
    QPushButton *m_clearBtn;
    QPushButton *m_okBtn;
    QPushButton *m_cancelBtn;
};

} // namespace brx
