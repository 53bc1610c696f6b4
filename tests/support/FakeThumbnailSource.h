#pragma once

#include "results/ShellImageExtract.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <condition_variable>
#include <mutex>

// A thumbnail source for the thumbnail worker: every picture is one solid
// colour; records the files asked for, in order, and can hold the worker
// inside a call until the test opens the gate. The waits run no events.
class FakeThumbnailSource final : public brx::IThumbnailSource
{
public:
    explicit FakeThumbnailSource(const QColor &colour = Qt::darkGreen);

    QImage MakeThumbnail(const QString &path) override;
    // Closed: the next calls are held inside until it is open again.
    void setOpen(bool open);
    // Waits until the worker is inside a call for path.
    bool waitInside(const QString &path);
    // Waits until the worker has asked for count files.
    bool waitAsked(int count);
    QStringList asked() const;

private:
    const QColor m_colour;
    mutable std::mutex m_mutex;
    std::condition_variable m_gate;
    std::condition_variable m_entered;
    QStringList m_asked;
    bool m_open = true;
};
