#pragma once

#include <QDialog>

namespace brx {

// The about box (Help, "About..."), shown modally: the program's name and
// version, what it does, its licence (GPL-3.0-or-later) and the Qt version,
// with a "Close" button.
class TAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutDialog(QWidget *parent = nullptr);
};

} // namespace brx
