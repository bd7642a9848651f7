// 栖屿: the newspaper group's news client in a phone-sized window.
#include "net/HttpTransport.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    HttpTransport::globalInit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qiyu"));
    QApplication::setOrganizationName(QStringLiteral("qiyu"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("栖屿"));
    window.setFixedSize(375, 667);
    window.show();
    return app.exec();
}
