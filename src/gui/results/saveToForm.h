#pragma once

#include "results/MovePass.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TformSaveTo;
}

namespace brx {

class IPrompts;

// "Move To": the destination folder and what to do with a file of the same
// name already there. Lives as long as the result window, so the last folder
// and choice stay for the next move.
class TformSaveTo : public QDialog
{
    Q_OBJECT
public:
    explicit TformSaveTo(IPrompts &prompts, QWidget *parent = nullptr);
    ~TformSaveTo() override;

    QString folder() const { return m_folder; }
    TMoveConflict conflict() const { return m_conflict; }

private:
    void browse();
    void confirm();

    std::unique_ptr<Ui::TformSaveTo> m_ui;
    IPrompts &m_prompts;
    QString m_folder;
    QString m_lastPicked;
    TMoveConflict m_conflict = mcAutoResolve;
};

} // namespace brx
