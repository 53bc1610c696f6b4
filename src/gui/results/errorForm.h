#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace brx {

// "Error": the files an action could not handle, one line each, in red.
class TformError : public QDialog
{
    Q_OBJECT
public:
    explicit TformError(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    QString text() const;

private:
    QPlainTextEdit *m_text;
};

} // namespace brx
