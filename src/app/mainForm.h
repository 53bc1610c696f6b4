#pragma once

#include <QMainWindow>

namespace brx {

// The main window: "Step 1 : Search" and "Step 2 : Process".
class TformName : public QMainWindow
{
    Q_OBJECT
public:
    explicit TformName(QWidget *parent = nullptr);
};

} // namespace brx
