#pragma once

#include "storage/MenuBuilderModel.h"
#include "storage/MenuBuilderTree.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace Ui {
class TformMenuBuilder;
}

namespace brx {

class IPrompts;
class TFileTypeMenu;

// "File Type Menu Builder": edits the general file-type menu as a tree below
// the root "Menu" and saves it to the user's menu file on "Ok".
class TformMenuBuilder : public QDialog
{
    Q_OBJECT
public:
    // menuPath: the user's copy that "Ok" writes; shippedMenuPath: the file
    // "Default" restores from.
    TformMenuBuilder(const TFileTypeMenu &menu, IPrompts &prompts, const QString &menuPath,
        const QString &shippedMenuPath, QWidget *parent = nullptr);
    ~TformMenuBuilder() override;

    TMenuBuilderTree &tree() { return m_tree; }
    TMenuBuilderModel &model() { return *m_model; }
    // The node the commands work on: the current one.
    TMenuNode *selectedNode() const;
    void selectNode(const TMenuNode *node);

    // The commands.
    void addGroupActExecute();
    void addItemActExecute();
    void propertiesActExecute();
    void deleteActExecute();
    void moveUpActExecute();
    void moveDownActExecute();
    void sortActExecute();
    void fullExpand();
    void fullCollapse();
    void defaultBtnClick();
    void okBtnClick();

    // The property dialogs, shown modally; tests replace them. Each returns
    // the new caption, or nothing when cancelled.
    std::function<std::optional<QString>(const QString &title)> editGroup;
    std::function<std::optional<QString>(const QString &caption)> editItem;

private:
    void selectionChanged();
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<Ui::TformMenuBuilder> m_ui;
    IPrompts &m_prompts;
    QString m_menuPath;
    QString m_shippedMenuPath;
    TMenuBuilderTree m_tree;
    TMenuBuilderModel *m_model;
    QMenu *m_popup;
};

} // namespace brx
