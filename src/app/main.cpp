#include "app/main_window.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvello"));
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvello/tarvello.png")));

    tarvello::qt::QtPlatform platform;
    tarvello::Form1 form1(platform.Get());
    form1.Form_Load();
    form1.show();
    return QApplication::exec();
}
