#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace brx {

class IPrompts;

// The search report window "Search info": a tool window with the read-only
// report of the last search and the buttons "Save", "Clear" and "Close".
// Created once with the main window and kept for the life of the program;
// the end of every search hands it the text of makeSearchInfo. "Save" writes
// the report to a text file the user chooses, "Clear" empties it (asking
// first unless it is empty), "Close" (or Escape) hides the window. Errors and questions
// go through prompts, which must outlive the window.
class TformSearchInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TformSearchInfo(IPrompts &prompts, QWidget *parent = nullptr);

    // Replaces the report; lines may end in CR LF.
    void setReport(const QString &text);
    // The report as the window shows it, lines separated by LF.
    QString report() const;

    // Shows the window centred on the screen (the first time) and raises it.
    void showReport();

private:
    void saveBtnClick();
    void clearBtnClick();

    IPrompts &m_prompts;
    QPlainTextEdit *m_infoMemo;
    bool m_placed = false;
};

} // namespace brx
