#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::fputs("usage: duplicate-finder-cli COMMAND ...\n", stderr);
    return 2;
}
