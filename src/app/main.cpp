#include "app/mainForm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Duplicate Finder"));
    QApplication::setOrganizationName(QStringLiteral("Brennox"));
    brx::TformName window;
    window.show();
    return app.exec();
}
