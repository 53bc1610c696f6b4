/*
 * Builds the main window as a titled, centred "Step 1 : Search" label at a fixed starting size.
 */
#include "app/mainForm.h"

#include <QLabel>

namespace brx {

TformName::TformName(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Duplicate Finder"));
    auto *placeholder = new QLabel(tr("Step 1 : Search"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(900, 640);
}

} // namespace brx
