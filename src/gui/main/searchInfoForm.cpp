/*
 * Builds and runs the "Search info" tool window: a read-only, unwrapped text box that holds the
 * report, with Save, Clear and Close buttons and an Escape shortcut. setReport turns CR LF line
 * ends into LF before showing the text, and report reads the box back. Both button handlers pass
 * that text and the prompts to SaveSearchInfo or ConfirmClearSearchInfo. showReport centres the
 * window on its first call only, then shows it and brings it to the front.
 */
#include "gui/main/searchInfoForm.h"

#include "results/SearchInfo.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace brx {

namespace {

// Each button gets an object name and an accessible name, and auto-default is turned off.
QPushButton *makeButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Qt::Tool makes this a tool window that belongs to its parent, not a plain child widget.
TformSearchInfo::TformSearchInfo(IPrompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_prompts(prompts)
    , m_infoMemo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("formSearchInfo"));
    setWindowTitle(QStringLiteral("Search info"));

    m_infoMemo->setObjectName(QStringLiteral("infoMemo"));
    m_infoMemo->setAccessibleName(QStringLiteral("Search info"));
    m_infoMemo->setReadOnly(true);
    // With no wrapping and both scroll bars always on, each report line stays on one row, and long
    // lines scroll sideways.
    m_infoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_infoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_infoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QPushButton *saveBtn = makeButton(QStringLiteral("Save"), "saveBtn", this);
    QPushButton *clearBtn = makeButton(QStringLiteral("Clear"), "clearBtn", this);
    QPushButton *closeBtn = makeButton(QStringLiteral("Close"), "closeBtn", this);
    connect(saveBtn, &QPushButton::clicked, this, &TformSearchInfo::saveBtnClick);
    connect(clearBtn, &QPushButton::clicked, this, &TformSearchInfo::clearBtnClick);
    // close only hides the window, because no delete-on-close is set, so the widget and its report
    // survive until the next showReport.
    connect(closeBtn, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(saveBtn);
    buttons->addWidget(clearBtn);
    buttons->addStretch();
    buttons->addWidget(closeBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_infoMemo);
    layout->addLayout(buttons);
    resize(460, 420);
}

void TformSearchInfo::setReport(const QString &text)
{
    // For example, "a\r\nb" is shown as two lines and reads back through report() as "a\nb".
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_infoMemo->setPlainText(shown);
}

QString TformSearchInfo::report() const
{
    return m_infoMemo->toPlainText();
}

void TformSearchInfo::showReport()
{
    // The screen comes from the parent, or is the primary screen. If neither gives a screen, the
    // window stays where it is but still counts as placed, so later calls never move it.
    if (!m_placed) {
        const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        m_placed = true;
    }
    // raise and activateWindow bring a window that is already open to the front.
    show();
    raise();
    activateWindow();
}

void TformSearchInfo::saveBtnClick()
{
    SaveSearchInfo(report(), m_prompts);
}

void TformSearchInfo::clearBtnClick()
{
    // The text is emptied only when ConfirmClearSearchInfo returns true.
    if (ConfirmClearSearchInfo(report(), m_prompts))
        m_infoMemo->clear();
}

} // namespace brx
