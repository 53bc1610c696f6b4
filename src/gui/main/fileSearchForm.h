#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace brx {

class ElapsedClock;
class ElidedPathLabel;

// "Searching for files...": the folder being read, the files found and the
// elapsed time while the folder scan runs; "Abort" asks the search to stop.
class TformSearchFile : public QWidget
{
    Q_OBJECT
public:
    explicit TformSearchFile(QWidget *parent = nullptr);
    ~TformSearchFile() override;

    // On showing: the search's clock, the folder label cleared and the
    // accepted count followed by " files".
    void begin(const ElapsedClock *clock, int acceptedFiles);
    void end();
    // A progress message of the scanner: the bare count replaces the text.
    void setProgress(int filesFound, const QString &folder);

    QString folderText() const;
    QString foundText() const;
    QPushButton *abortButton() const { return m_abort; }

signals:
    void abortClicked();

private:
    void tick();

    ElidedPathLabel *m_folder;
    QLabel *m_found;
    QLabel *m_elapsed;
    QPushButton *m_abort;
    QTimer *m_timer;
    const ElapsedClock *m_clock = nullptr;
};

} // namespace brx
