#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace brx {

// "Group Properties": the title of a group of the file-type menu. "Ok" is
// enabled only while the title is not empty.
class TformGroupProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TformGroupProperties(const QString &title = {}, QWidget *parent = nullptr);

    // The title as typed.
    QString title() const;
    QLineEdit *titleEdit() const { return m_titleEdit; }
    QPushButton *okBtn() const { return m_okBtn; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }

private:
    QLineEdit *m_titleEdit;
    QPushButton *m_okBtn;
    QPushButton *m_cancelBtn;
};

} // namespace brx
