// qiyu-demo-server: the stand-in for the newspaper group's servers, with the sample content.
#include "server/StandInServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the newspaper group's servers"));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port to listen on (0 = free port)."),
                               QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption contentOpt(QStringLiteral("content"), QStringLiteral("Sample content folder."),
                                  QStringLiteral("dir"));
    parser.addOption(portOpt);
    parser.addOption(contentOpt);
    parser.process(app);

    // The content folder value is empty when --content is not given.
    StandInServer server(parser.value(contentOpt));
    const int port = server.start(parser.value(portOpt).toInt());
    // A negative result means the server could not listen; otherwise the result is the port it
    // listens on.
    if (port < 0) {
        QTextStream(stderr) << "cannot listen on port " << parser.value(portOpt) << "\n";
        return 1;
    }
    QTextStream(stdout) << "listening on " << server.baseUrl() << Qt::endl;
    // SIGTERM and SIGINT end the event loop, so server.stop() still runs before the program
    // returns.
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    const int rc = app.exec();
    server.stop();
    return rc;
}
