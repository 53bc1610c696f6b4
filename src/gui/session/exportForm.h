#pragma once

#include "storage/exporter.h"

#include <QDialog>

#include <optional>

class QCheckBox;

namespace brx {

class IPrompts;

// "Export Session": "What to export ?" with the check boxes "Search",
// "Result" and "Log", all checked when it opens, and "OK" / "Cancel". "OK"
// with nothing checked says "Please select exported item" and stays open.
class TformExport : public QDialog
{
    Q_OBJECT
public:
    explicit TformExport(IPrompts &prompts, QWidget *parent = nullptr);

    TExportChoice choice() const;

    // Shows the dialog modally; the choice, or nothing when cancelled.
    static std::optional<TExportChoice> Ask(IPrompts &prompts, QWidget *parent);

public slots:
    void okBtnClick();

private:
    IPrompts &m_prompts;
    QCheckBox *m_searchCK;
    QCheckBox *m_resultCK;
    QCheckBox *m_logCK;
};

} // namespace brx
