/*
 * Edits one file type's title and list of extension patterns in a modal dialog backed by a
 * TItemProperties value. Every edit goes to m_properties first, then showPatterns rebuilds the
 * list from it and re-checks whether Ok is enabled. Edits can come from a button, from Enter or
 * Delete, or from a file drop. The widgets only show that state; the caller reads the result
 * through properties() or caption() after the dialog is accepted.
 */
#include "gui/session/itemPropertiesForm.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace brx {

namespace {

// Builds one of the dialog's buttons. Auto-default is off, so focusing a button never makes it the
// one Enter presses; Enter in the entry box is handled by the event filter instead.
QPushButton *button(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Members are initialised in their declaration order, so m_properties is already filled when
// m_titleEdit reads its Title. An empty caption selects the default TItemProperties constructor.
TformItemProperties::TformItemProperties(IPrompts &prompts, const QString &caption, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
    , m_properties(caption.isEmpty() ? TItemProperties() : TItemProperties(caption))
    , m_titleEdit(new QLineEdit(m_properties.Title))
    , m_extensionsGrp(new QGroupBox(QStringLiteral("Extensions")))
    , m_patternList(new QListWidget)
    , m_entryEdit(new QLineEdit)
    , m_addBtn(button(QStringLiteral("Add"), "addBtn"))
    , m_deleteBtn(button(QStringLiteral("Delete"), "deleteBtn"))
    , m_clearBtn(button(QStringLiteral("Clear"), "clearBtn"))
    , m_okBtn(button(QStringLiteral("Ok"), "okBtn"))
    , m_cancelBtn(button(QStringLiteral("Cancel"), "cancelBtn"))
{
    setObjectName(QStringLiteral("formItemProperties"));
    setWindowTitle(QStringLiteral("Item Properties"));
    // Without this, dragEnterEvent and dropEvent are never called.
    setAcceptDrops(true);

    m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
    m_titleEdit->setAccessibleName(QStringLiteral("Title"));
    m_extensionsGrp->setObjectName(QStringLiteral("extensionsGrp"));
    m_patternList->setObjectName(QStringLiteral("patternList"));
    m_patternList->setAccessibleName(QStringLiteral("Extensions"));
    m_patternList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filters let the dialog see key presses on the list and the entry box before those
    // widgets handle them.
    m_patternList->installEventFilter(this);
    m_entryEdit->setObjectName(QStringLiteral("entryEdit"));
    m_entryEdit->setAccessibleName(QStringLiteral("Extension"));
    m_entryEdit->setToolTip(QStringLiteral("An extension (mp3) or patterns (*.JPG;*.PNG); Enter adds them"));
    m_entryEdit->installEventFilter(this);

    auto *extensions = new QGridLayout(m_extensionsGrp);
    // The list spans rows 0 to 3 of column 0, and row 3 takes the spare height. This keeps Delete
    // and Clear at the top and the entry box with Add at the bottom.
    extensions->addWidget(m_patternList, 0, 0, 4, 1);
    extensions->addWidget(m_deleteBtn, 0, 1);
    extensions->addWidget(m_clearBtn, 1, 1);
    extensions->addWidget(m_entryEdit, 4, 0);
    extensions->addWidget(m_addBtn, 4, 1);
    extensions->setRowStretch(3, 1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), m_titleEdit);
    m_okBtn->setDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_extensionsGrp, 1);
    layout->addLayout(buttons);
    resize(380, 360);

    // The entry box turns what is typed into upper case.
    connect(m_entryEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires only for the user's typing, so the setText below does not re-enter this
        // handler. The cursor is saved because setText moves it to the end. Typing "mp3" shows
        // "MP3".
        const int cursor = m_entryEdit->cursorPosition();
        m_entryEdit->setText(text.toUpper());
        m_entryEdit->setCursorPosition(cursor);
    });
    connect(m_titleEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Ok follows the title as it is typed, by the same CanAccept rule that showPatterns
        // applies after pattern changes.
        m_properties.Title = text;
        m_okBtn->setEnabled(m_properties.CanAccept());
    });
    connect(m_addBtn, &QPushButton::clicked, this, &TformItemProperties::addBtnClick);
    connect(m_deleteBtn, &QPushButton::clicked, this, &TformItemProperties::deleteBtnClick);
    connect(m_clearBtn, &QPushButton::clicked, this, &TformItemProperties::clearBtnClick);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the list and sets Ok's first state from the properties loaded above.
    showPatterns();
}

void TformItemProperties::showPatterns()
{
    // The whole list is rebuilt from the properties, so any selection in it is dropped after each
    // change.
    m_patternList->clear();
    m_patternList->addItems(m_properties.Patterns());
    m_okBtn->setEnabled(m_properties.CanAccept());
}

QList<int> TformItemProperties::selectedRows() const
{
    QList<int> rows;
    // The list has one column, so each selected index stands for one selected row.
    for (const QModelIndex &index : m_patternList->selectionModel()->selectedIndexes())
        rows.append(index.row());
    return rows;
}

void TformItemProperties::addBtnClick()
{
    // The text is passed as shown, already upper-cased. The box is cleared and refocused so the
    // next entry can be typed at once.
    m_properties.AddEntry(m_entryEdit->text());
    m_entryEdit->clear();
    m_entryEdit->setFocus();
    showPatterns();
}

void TformItemProperties::deleteBtnClick()
{
    // The list is refreshed only when DeleteSelected, which is given the prompts, reports a
    // change.
    if (m_properties.DeleteSelected(selectedRows(), m_prompts))
        showPatterns();
}

void TformItemProperties::clearBtnClick()
{
    m_properties.Clear();
    showPatterns();
}

void TformItemProperties::addDroppedFiles(const QStringList &paths)
{
    // AddDroppedFiles turns the paths into patterns; the list is then rebuilt from the result.
    m_properties.AddDroppedFiles(paths);
    showPatterns();
}

void TformItemProperties::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag carrying URLs is accepted here; which of them are local files is sorted out on
    // drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TformItemProperties::dropEvent(QDropEvent *event)
{
    QStringList paths;
    // Only local files contribute, so a drop of web links alone reaches addDroppedFiles with an
    // empty list.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    addDroppedFiles(paths);
    event->acceptProposedAction();
}

bool TformItemProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the entry box acts as Add and is consumed so nothing else reacts to it.
        if (watched == m_entryEdit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            addBtnClick();
            return true;
        }
        // The Delete key removes the selected rows directly through RemoveRows, without the
        // prompts that the Delete button passes to DeleteSelected.
        if (watched == m_patternList && key == Qt::Key_Delete) {
            m_properties.RemoveRows(selectedRows());
            showPatterns();
            return true;
        }
    }
    // All other events go on to the watched widget.
    return QDialog::eventFilter(watched, event);
}

} // namespace brx
