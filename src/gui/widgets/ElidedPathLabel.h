#pragma once

#include <QLabel>

namespace brx {

// A label for a path: shortened in the middle with an ellipsis when it is
// wider than the label; the whole path is the tool tip and accessible text.
class ElidedPathLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedPathLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setPath(const QString &path);
    QString path() const { return m_path; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_path;
};

} // namespace brx
