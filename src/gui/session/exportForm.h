#pragma once

#include "storage/exporter.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TformExport;
}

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
    ~TformExport() override;

    TExportChoice choice() const;

    // Shows the dialog modally; the choice, or nothing when cancelled.
    static std::optional<TExportChoice> Ask(IPrompts &prompts, QWidget *parent);

public slots:
    void okBtnClick();

private:
    std::unique_ptr<Ui::TformExport> m_ui;
    IPrompts &m_prompts;
};

} // namespace brx
